// Loaded into a program by LD_PRELOAD in a window test, it brings about a
// fault of the display around the window:
// - KILL_DISPLAY_BEFORE_WINDOW=PID: at the moment SDL is about to create the
//   window, its display server (process PID) is killed, and only once it is
//   dead does window creation go on, into a broken connection;
// - REFUSED_REQUEST_AT_CLOSE=1: as SDL closes the window, the program sends
//   an event to a window that does not exist, as a window that is closing may;
//   the server's refusal arrives while the connection closes;
// - CRASH_WINDOW_AT=create or done: SDL faults (SIGSEGV, a write through a
//   null pointer) as it creates the window, or as it sets the title that says
//   the run is over.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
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

Display* display = nullptr;  // the window's, once it exists

int* volatile nowhere = nullptr;

void crash_at(const char* place) {
    const char* at = std::getenv("CRASH_WINDOW_AT");
    if (at && std::strcmp(at, place) == 0) *nowhere = 1;
}

}  // namespace

extern "C" void SDL_SetWindowTitle(SDL_Window* window, const char* title) {
    if (std::strstr(title, " - done")) crash_at("done");
    auto real = (decltype(&SDL_SetWindowTitle))dlsym(RTLD_NEXT, "SDL_SetWindowTitle");
    real(window, title);
}

extern "C" SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h,
                                        Uint32 flags) {
    crash_at("create");
    if (const char* pid = std::getenv("KILL_DISPLAY_BEFORE_WINDOW")) {
        kill(std::atoi(pid), SIGKILL);
        for (int i = 0; i < 10000 && !ended(pid); i++) usleep(1000);
    }
    auto real = (decltype(&SDL_CreateWindow))dlsym(RTLD_NEXT, "SDL_CreateWindow");
    SDL_Window* window = real(title, x, y, w, h, flags);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
        display = info.info.x11.display;
    return window;
}

extern "C" void SDL_QuitSubSystem(Uint32 flags) {
    if (display && std::getenv("REFUSED_REQUEST_AT_CLOSE")) {
        XEvent e = {};
        e.xclient.type = ClientMessage;
        e.xclient.format = 32;
        XSendEvent(display, 0x7ffffff0, False, 0, &e);  // no such window
    }
    auto real = (decltype(&SDL_QuitSubSystem))dlsym(RTLD_NEXT, "SDL_QuitSubSystem");
    real(flags);
}
