// The window backend over SDL2. The window thread owns everything of SDL: it
// opens the window, pumps its events and presents the picture every frame.
// On X11 it draws with plain X images (SDL's software renderer, no OpenGL);
// on Wayland it takes SDL's default renderer, which that driver needs.
#include <SDL2/SDL.h>
#include <pthread.h>
#include <signal.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "graphics/picture.h"
#include "graphics/window.h"

#if SDL_VIDEO_DRIVER_X11 && HAVE_X11
#include <X11/Xlib.h>
#endif

namespace {

const int frame_ms = 16;  // the picture is presented about 60 times a second

struct screen {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    uint32_t pixels[graph_width * graph_height];
};

#if SDL_VIDEO_DRIVER_X11 && HAVE_X11
// Xlib's answer to a broken display connection is to end the process, from
// whichever thread met it. Here it is always the window thread, which instead
// reports the loss and sleeps for good: the handler never returns, so Xlib
// never reaches its exit. Set once, before SDL opens any connection, it covers
// every connection SDL opens.
int on_io_error(Display*) {
    window_lost();
    park_thread();
}
// Its answer to a request the server refused (such as an event sent to a
// window destroyed meanwhile, which happens as a window closes) is to print
// it and end the process with status 1. No such refusal harms the picture or
// the run: it is ignored. SDL puts a handler of its own in front of this one
// while its video runs, calls this one from it, and puts this one back as it
// closes, before the last replies arrive.
int on_protocol_error(Display*, XErrorEvent*) { return 0; }
void own_display_errors() {
    XSetIOErrorHandler(on_io_error);
    XSetErrorHandler(on_protocol_error);
}
#else
void own_display_errors() {}
#endif

// SDL's video driver: the user's own choice if set, else the desktop's.
const char* desktop_driver() {
    if (std::getenv("SDL_VIDEODRIVER")) return nullptr;
    if (std::getenv("DISPLAY")) return "x11";
    return "wayland";
}

bool on_x11() {
    const char* d = SDL_GetCurrentVideoDriver();
    return d && std::strcmp(d, "x11") == 0;
}

// Opens the window; on failure returns why (else nullptr).
const char* open_screen(screen& sc, const char* title) {
    static char why[300];
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl-C stays the program's
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");  // a close is the window's event
    const char* driver = desktop_driver();
    if (driver) SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        // SDL's X11 driver is there whenever it is built in: what failed
        // is the connection to the display DISPLAY names.
        if (driver && std::strcmp(driver, "x11") == 0)
            std::snprintf(why, sizeof why, "could not connect to display %.200s",
                          std::getenv("DISPLAY"));
        else
            std::snprintf(why, sizeof why, "no window could be opened (%s)", SDL_GetError());
        return why;
    }
    // Only a window a person can see counts: SDL's dummy and offscreen
    // drivers draw nowhere.
    const char* current = SDL_GetCurrentVideoDriver();
    if (current && (std::strcmp(current, "dummy") == 0 || std::strcmp(current, "offscreen") == 0)) {
        std::snprintf(why, sizeof why, "no display (SDL's %s video driver shows no window)",
                      current);
        return why;
    }
    Uint32 renderer_flags = 0;
    if (on_x11()) {
        // A 640 x 480 picture needs no graphics driver: plain X images.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        renderer_flags = SDL_RENDERER_SOFTWARE;
    }
    sc.window = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                 graph_width, graph_height, SDL_WINDOW_RESIZABLE);
    if (sc.window) sc.renderer = SDL_CreateRenderer(sc.window, -1, renderer_flags);
    if (sc.renderer) {
        // The picture scales with the window, keeping its proportions.
        SDL_RenderSetLogicalSize(sc.renderer, graph_width, graph_height);
        sc.texture = SDL_CreateTexture(sc.renderer, SDL_PIXELFORMAT_RGB888,
                                       SDL_TEXTUREACCESS_STREAMING, graph_width, graph_height);
    }
    if (sc.texture) return nullptr;
    std::snprintf(why, sizeof why, "no window could be opened (%s)", SDL_GetError());
    return why;
}

void close_screen(screen& sc) {
    if (sc.texture) SDL_DestroyTexture(sc.texture);
    if (sc.renderer) SDL_DestroyRenderer(sc.renderer);
    if (sc.window) SDL_DestroyWindow(sc.window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

void present(screen& sc) {
    char title[200];
    int what = window_frame(sc.pixels, title, sizeof title);
    if (what & frame_picture)
        SDL_UpdateTexture(sc.texture, nullptr, sc.pixels, graph_width * sizeof(uint32_t));
    if (what & frame_title) SDL_SetWindowTitle(sc.window, title);
    SDL_SetRenderDrawColor(sc.renderer, 0, 0, 0, 255);
    SDL_RenderClear(sc.renderer);
    SDL_RenderCopy(sc.renderer, sc.texture, nullptr, nullptr);
    SDL_RenderPresent(sc.renderer);
}

// The keys the window answers, and what each does.
const struct {
    SDL_Keycode code;
    window_key key;
} keys[] = {{SDLK_RETURN, window_key::enter},  {SDLK_KP_ENTER, window_key::enter},
            {SDLK_ESCAPE, window_key::enter},  {SDLK_HOME, window_key::first},
            {SDLK_LEFT, window_key::previous}, {SDLK_RIGHT, window_key::next},
            {SDLK_END, window_key::last},      {SDLK_SPACE, window_key::play},
            {SDLK_s, window_key::save}};

void key_pressed(SDL_Keycode code) {
    for (const auto& k : keys)
        if (k.code == code) window_key_pressed(k.key);
}

void pump_events_for(int ms) {
    Uint32 deadline = SDL_GetTicks() + (Uint32)ms;
    SDL_Event e;
    for (;;) {
        int left = (int)(deadline - SDL_GetTicks());
        if (left <= 0 || !SDL_WaitEventTimeout(&e, left)) return;
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)
            window_close_clicked();
        // With no quit on the last window's close, SDL posts SDL_QUIT only as
        // its display connection breaks (a compositor that went away): the
        // display is lost, and SDL must not be called again.
        if (e.type == SDL_QUIT) {
            window_lost();
            park_thread();
        }
        if (e.type == SDL_KEYDOWN) key_pressed(e.key.keysym.sym);
    }
}

// SDL would connect to the desktop's session bus (for the screen saver and
// input methods), which the window needs nothing of: a missing bus would make
// libdbus start a daemon (a process that outlives the program), an
// autolaunch: address would start dbus-launch, a hung bus would hold the
// window's start. "disabled:" makes it go without, whatever was set.
void go_without_session_bus() { setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1); }

}  // namespace

// A display that has not answered by then (a stopped or stalled server) is none.
const int window_start_limit_ms = 5000;

bool window_can_open(const char** reason) {
    if (std::getenv("SDL_VIDEODRIVER") || std::getenv("DISPLAY") ||
        std::getenv("WAYLAND_DISPLAY")) {
        go_without_session_bus();
        return true;
    }
    *reason = "no display (DISPLAY is not set)";
    return false;
}

void window_thread(const char* title) {
    // A write to a display connection that broke raises SIGPIPE in the thread
    // that wrote: blocked here, the write fails and the loss is handled, while
    // the program's thread keeps SIGPIPE for its standard output.
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
    own_display_errors();
    static screen sc;  // the window thread's own; large, and never destroyed under it
    if (const char* why = open_screen(sc, title)) {
        close_screen(sc);
        window_failed(why);
        return;
    }
    present(sc);
    if (!window_opened()) park_thread();  // the layer gave up waiting: never touch SDL again
    while (!window_closing()) {
        pump_events_for(frame_ms);
        present(sc);
    }
    close_screen(sc);
    window_closed();
}
