// The window backend over SDL2. The window thread owns everything of SDL: it
// opens the window, pumps its events and presents the picture every frame.
// On X11 it draws with plain X images (SDL's software renderer, no OpenGL),
// or, on a screen whose pixel format SDL does not know (30-bit colour, a
// colour map), through the X-image presenter (x11_image.h); on Wayland it
// takes SDL's default renderer, which that driver needs. What the process
// sets up around SDL is in sdl_guards.h. It is built as a module of its own,
// loaded only where a display is named (window_module.h).
#include <SDL2/SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "graphics/backends/sdl_guards.h"
#include "graphics/backends/x11_image.h"
#include "graphics/picture/picture.h"
#include "graphics/window/window.h"
#include "graphics/window/window_module.h"
#include "platform/platform.h"

namespace {

const int frame_ms = 16;  // the picture is presented about 60 times a second

// Said after the display's name where it cannot be reached: an authority
// file put aside (sdl_guards.h), else empty.
const char* endless_authority = nullptr;

struct screen;

// What a frame hands its presenter: what changed in it (frame_picture), the
// window's size, and whether SDL was told a wrong one.
struct frame_shown {
    int what, width, height;
    bool told_wrong;
};

struct screen {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    x_image* x = nullptr;  // used where SDL's renderer could not be made
    // The presenter, chosen when the screen opens: SDL's renderer or X images.
    void (*show)(screen& sc, const frame_shown& f) = nullptr;
    uint32_t pixels[graph_width * graph_height];
};

// Through SDL's renderer: the picture scaled to the window, in proportion.
void show_with_renderer(screen& sc, const frame_shown& f) {
    if (f.what & frame_picture)
        SDL_UpdateTexture(sc.texture, nullptr, sc.pixels, graph_width * sizeof(uint32_t));
    SDL_SetRenderDrawColor(sc.renderer, 0, 0, 0, 255);
    SDL_RenderClear(sc.renderer);
    SDL_RenderCopy(sc.renderer, sc.texture, nullptr, nullptr);
    SDL_RenderPresent(sc.renderer);
}

// Through X images (x11_image.h), drawn again only when something changed.
void show_with_x_image(screen& sc, const frame_shown& f) {
    if ((f.what & frame_picture) || x_image_stale(sc.x) || f.told_wrong)
        present_x_image(sc.x, sc.pixels, f.width, f.height);
}

// SDL's video driver: the user's own choice if set, else the desktop's.
const char* desktop_driver() {
    if (std::getenv("SDL_VIDEODRIVER")) return nullptr;
    if (std::getenv("DISPLAY")) return "x11";
    return "wayland";
}

// Whether an X display name (":0.1", "host:0.2") names a screen after the
// first. SDL lists the screens' monitors through RandR from screen 0 on, and
// puts a new window on the first it lists, whatever screen the name gives;
// without RandR it lists the named screen alone.
bool names_a_later_screen(const char* display) {
    const char* colon = display ? std::strrchr(display, ':') : nullptr;
    const char* dot = colon ? std::strchr(colon, '.') : nullptr;
    return dot && std::strtol(dot + 1, nullptr, 10) > 0;
}

// Whether SDL may take its Wayland driver: ours, or among the user's choice.
bool may_take_wayland(const char* driver) {
    if (driver) return std::strcmp(driver, "wayland") == 0;
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return !asked || !*asked || std::strstr(asked, "wayland");
}

bool on_x11() {
    const char* d = SDL_GetCurrentVideoDriver();
    return d && std::strcmp(d, "x11") == 0;
}

SDL_Window* create_window(const char* title) {
    return SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, graph_width,
                            graph_height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
}

// Opens the window, hidden; on failure returns why (else nullptr).
const char* open_screen(screen& sc, const char* title) {
    static char why[300];
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl-C stays the program's
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");  // a close is the window's event
    const char* driver = desktop_driver();
    if (driver) SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    if (names_a_later_screen(std::getenv("DISPLAY"))) SDL_SetHint(SDL_HINT_VIDEO_X11_XRANDR, "0");
    if (may_take_wayland(driver))
        if (const char* problem = wayland_display_problem()) return problem;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        // SDL's X11 and Wayland drivers are there whenever they are built
        // in: what failed is the connection to the display named.
        if (driver && std::strcmp(driver, "x11") == 0) {
            std::snprintf(why, sizeof why, "could not connect to display %.200s%s",
                          std::getenv("DISPLAY"), endless_authority ? endless_authority : "");
        } else if (driver && std::strcmp(driver, "wayland") == 0) {
            const char* socket = std::getenv("WAYLAND_DISPLAY");
            bool placed = (socket && socket[0] == '/') || std::getenv("XDG_RUNTIME_DIR");
            std::snprintf(why, sizeof why, "could not connect to Wayland display %.200s%s",
                          socket ? socket : "wayland-0",
                          placed ? "" : " (XDG_RUNTIME_DIR is not set)");
        } else {
            std::snprintf(why, sizeof why, "no window could be opened (%s)", SDL_GetError());
        }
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
    // Hidden until the layer has taken it as open: a window the layer has
    // given up waiting for never appears.
    sc.window = create_window(title);
    if (sc.window && on_x11() && use_colour_map_visual(sc.window)) {
        SDL_DestroyWindow(sc.window);
        sc.window = create_window(title);
    }
    // SDL's renderer where it shows the picture exactly, else X images.
    if (sc.window && (!on_x11() || full_colour(sc.window)))
        sc.renderer = SDL_CreateRenderer(sc.window, -1, renderer_flags);
    if (sc.window && !sc.renderer && on_x11() && (sc.x = open_x_image(sc.window))) {
        sc.show = show_with_x_image;
        return nullptr;
    }
    if (sc.renderer) {
        // The picture scales with the window, keeping its proportions.
        SDL_RenderSetLogicalSize(sc.renderer, graph_width, graph_height);
        sc.texture = SDL_CreateTexture(sc.renderer, SDL_PIXELFORMAT_RGB888,
                                       SDL_TEXTUREACCESS_STREAMING, graph_width, graph_height);
    }
    if (sc.texture) {
        sc.show = show_with_renderer;
        return nullptr;
    }
    std::snprintf(why, sizeof why, "no window could be opened (%s)", SDL_GetError());
    return why;
}

void close_screen(screen& sc) {
    close_x_image(sc.x);
    sc.x = nullptr;
    if (sc.texture) SDL_DestroyTexture(sc.texture);
    if (sc.renderer) SDL_DestroyRenderer(sc.renderer);
    if (sc.window) SDL_DestroyWindow(sc.window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

// Presents at the window's real size. On X11 SDL takes the size from the
// events it gets, which anyone may forge: where SDL's size is not the
// server's, SDL is set to the real one, which remakes what it draws into.
void present(screen& sc) {
    char title[window_title_capacity];
    int what = window_frame(sc.pixels, title, sizeof title);
    if (what & frame_title) SDL_SetWindowTitle(sc.window, title);
    int width, height, real_width, real_height;
    SDL_GetWindowSize(sc.window, &width, &height);
    bool known = x11_window_size(sc.window, &real_width, &real_height);
    bool told_wrong = known && (real_width != width || real_height != height);
    if (told_wrong) SDL_SetWindowSize(sc.window, real_width, real_height);
    if (known) {
        width = real_width;
        height = real_height;
    }
    sc.show(sc, {what, width, height, told_wrong});
}

// The keys the window answers, and what each does.
const struct {
    SDL_Keycode code;
    window_key key;
} keys[] = {{SDLK_RETURN, window_key::enter},  {SDLK_KP_ENTER, window_key::enter},
            {SDLK_ESCAPE, window_key::enter},  {SDLK_HOME, window_key::first},
            {SDLK_LEFT, window_key::previous}, {SDLK_RIGHT, window_key::next},
            {SDLK_END, window_key::last},      {SDLK_SPACE, window_key::play},
            {SDLK_s, window_key::save},        {SDLK_o, window_key::overlay},
            {SDLK_w, window_key::world},       {SDLK_h, window_key::help},
            {SDLK_SLASH, window_key::help},    {SDLK_QUESTION, window_key::help}};

void key_pressed(SDL_Keycode code) {
    for (const auto& k : keys)
        if (k.code == code) window_key_pressed(k.key);
}

void pump_events_for(screen& sc, int ms) {
    Uint32 deadline = SDL_GetTicks() + (Uint32)ms;
    SDL_Event e;
    for (;;) {
        int left = (int)(deadline - SDL_GetTicks());
        if (left <= 0 || !SDL_WaitEventTimeout(&e, left)) return;
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)
            window_close_clicked();
        if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                          e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
            mark_x_image_stale(sc.x);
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

}  // namespace

void window_module_prepare() {
    endless_authority = set_aside_endless_authority();
    prepare_environment_for_sdl();
}

void window_module_thread(const char* title) {
    block_pipe_signal_on_this_thread();
    contain_faults_of_this_thread();
    own_display_errors();
    static screen sc;  // the window thread's own; large, and never destroyed under it
    // What SDL and the window system's libraries print as they start (a
    // missing extension, a refused connection) is theirs, not the program's:
    // the user gets our one-line reason instead.
    quiet_library_messages(true);
    if (const char* why = open_screen(sc, title)) {
        close_screen(sc);
        quiet_library_messages(false);
        window_failed(why);
        return;
    }
    present(sc);
    bool taken = window_opened();
    if (!taken) close_screen(sc);  // the layer gave up waiting: the window never shows
    quiet_library_messages(false);
    if (!taken) park_thread();
    SDL_ShowWindow(sc.window);
    while (!window_closing()) {
        pump_events_for(sc, frame_ms);
        present(sc);
    }
    close_screen(sc);
    window_closed();
}
