// The SDL window backend's stand-in in the program: it says whether a
// display is named, and only then loads the backend's module
// (window_module.h) and hands the window thread to it. A run without a
// display so starts without SDL, the X and Wayland libraries and the fifty
// or so they bring, and without the dynamic loader's work on them.
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "graphics/window/window.h"
#include "graphics/window/window_module.h"

// A display that has not answered by then (a stopped or stalled server) is none.
const int window_start_limit_ms = 5000;
const bool window_has_thread = true;

namespace {

void (*module_prepare)() = nullptr;
void (*module_thread)(const char*) = nullptr;

// The folder of the running program, with its slash.
std::string program_folder() {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "";
    std::string p(path, (size_t)n);
    return p.substr(0, p.rfind('/') + 1);
}

// Why the file at path cannot be the module, before the loader maps it (a
// FIFO would block it, a file cut short would fault on its first use), or
// nullptr: a regular file that holds every byte its loaded segments span.
const char* unfit_module(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return nullptr;  // none: the loader says so
    if (!S_ISREG(st.st_mode)) return "it is not a regular file";
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return nullptr;
    ElfW(Ehdr) head;
    bool fits = std::fread(&head, sizeof head, 1, f) == 1;
    for (int i = 0; fits && i < head.e_phnum; i++) {
        ElfW(Phdr) segment;
        fits = std::fseek(f, (long)(head.e_phoff + (size_t)i * head.e_phentsize), SEEK_SET) == 0 &&
               std::fread(&segment, sizeof segment, 1, f) == 1 &&
               (segment.p_type != PT_LOAD ||
                segment.p_offset + segment.p_filesz <= (ElfW(Off))st.st_size);
    }
    std::fclose(f);
    return fits ? nullptr : "it is cut short";
}

// Loads the module from the first place that has it; why not, if none.
const char* load_module() {
    if (module_thread) return nullptr;
    std::string folder = program_folder();
    const char* error = "not found beside the program";
    for (const char* place : {"", "../", "../lib/pursuit/"}) {
        std::string file = folder + place + WINDOW_MODULE_NAME;
        if (const char* unfit = unfit_module(file)) {
            error = unfit;
            continue;
        }
        void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            if (access(file.c_str(), F_OK) == 0) error = dlerror();  // there, but it cannot load
            continue;
        }
        module_prepare = (void (*)())dlsym(module, "window_module_prepare");
        module_thread = (void (*)(const char*))dlsym(module, "window_module_thread");
        if (module_prepare && module_thread) return nullptr;
        error = "it lacks its entry points";
        module_thread = nullptr;
    }
    static std::string why;
    why =
        std::string("the window module " WINDOW_MODULE_NAME " could not be loaded (") + error + ")";
    return why.c_str();
}

}  // namespace

bool window_can_open(const char** reason) {
    if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY") &&
        !std::getenv("WAYLAND_DISPLAY")) {
        *reason = "no display (DISPLAY is not set)";
        return false;
    }
    if (const char* why = load_module()) {
        *reason = why;
        return false;
    }
    module_prepare();
    return true;
}

void window_thread(const char* title) { module_thread(title); }
