// Loaded into a program by LD_PRELOAD in a window test: at the moment SDL is
// about to create the window, its display server (the process that the
// variable KILL_DISPLAY_BEFORE_WINDOW names) is killed, and only once it is
// dead does window creation go on, into a broken connection.
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Whether process pid has ended (a zombie keeps no connection open).
bool ended(const std::string& pid) {
    std::ifstream status("/proc/" + pid + "/status");
    std::string key, value;
    while (status >> key >> value)
        if (key == "State:") return value == "Z";
    return true;
}

}  // namespace

extern "C" SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h,
                                        Uint32 flags) {
    if (const char* pid = std::getenv("KILL_DISPLAY_BEFORE_WINDOW")) {
        kill(std::atoi(pid), SIGKILL);
        for (int i = 0; i < 10000 && !ended(pid); i++) usleep(1000);
    }
    auto real = (decltype(&SDL_CreateWindow))dlsym(RTLD_NEXT, "SDL_CreateWindow");
    return real(title, x, y, w, h, flags);
}
