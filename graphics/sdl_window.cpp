// The window backend over SDL2. The window thread owns everything of SDL: it
// opens the window, pumps its events and presents the picture every frame.
// On X11 it draws with plain X images (SDL's software renderer, no OpenGL),
// or, on a screen whose pixel format SDL does not know (30-bit colour, a
// colour map), with X images of its own; on Wayland it takes SDL's default
// renderer, which that driver needs.
#include <SDL2/SDL.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "graphics/picture.h"
#include "graphics/window.h"
#include "platform/platform.h"

#if SDL_VIDEO_DRIVER_X11 && HAVE_X11
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace {

const int frame_ms = 16;  // the picture is presented about 60 times a second

#if SDL_VIDEO_DRIVER_X11 && HAVE_X11
// The window's picture as an X image in the window's own visual, put by us:
// the palette's colours are allocated from the window's colour map, which
// gives the exact pixel for any visual (a 30-bit colour's top eight bits per
// channel are the palette's own, as the server widens 16-bit values).
struct x_screen {
    Display* display = nullptr;
    Window window = 0;
    GC gc = nullptr;
    XImage* image = nullptr;  // the window's size, scaled from the picture
    unsigned long pixel_of[16];
    bool stale = true;  // the window's contents need putting again
};
#else
struct x_screen {};
#endif

struct screen {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    x_screen x;  // used where SDL's renderer could not be made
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

// A channel's 8-bit value in the bits of mask, widened by repeating its bits
// (0xAA as 10 bits is 0x2AA), so that its top eight bits are the value.
unsigned long channel(unsigned value, unsigned long mask) {
    int shift = 0, bits = 0;
    while (mask && !(mask >> shift & 1)) shift++;
    while (mask >> (shift + bits) & 1) bits++;
    unsigned long wide = 0;
    for (int filled = 0; filled < bits; filled += 8)
        wide |= bits - filled >= 8 ? (unsigned long)value << (bits - filled - 8)
                                   : value >> (8 - (bits - filled));
    return wide << shift;
}

// The pixel of a palette colour: from the visual's masks where its pixels
// hold the colour itself, else allocated from the window's colour map.
bool palette_pixel(Display* d, const XWindowAttributes& a, unsigned rgb, unsigned long* pixel) {
    if (a.visual->c_class == TrueColor) {
        *pixel = channel(rgb >> 16, a.visual->red_mask) |
                 channel(rgb >> 8 & 0xFF, a.visual->green_mask) |
                 channel(rgb & 0xFF, a.visual->blue_mask);
        return true;
    }
    XColor colour;
    colour.red = (unsigned short)((rgb >> 16) * 257);
    colour.green = (unsigned short)((rgb >> 8 & 0xFF) * 257);
    colour.blue = (unsigned short)((rgb & 0xFF) * 257);
    colour.flags = DoRed | DoGreen | DoBlue;
    if (!XAllocColor(d, a.colormap, &colour)) return false;
    *pixel = colour.pixel;
    return true;
}

// The X display and window of an SDL window, with its attributes.
bool x_window_of(SDL_Window* window, Display** d, Window* w, XWindowAttributes* a) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    *d = info.info.x11.display;
    *w = info.info.x11.window;
    return XGetWindowAttributes(*d, *w, a) != 0;
}

int bits_in(unsigned long mask) {
    int bits = 0;
    for (; mask; mask &= mask - 1) bits++;
    return bits;
}

// Whether the window's visual is true colour with eight bits or more a
// channel, where SDL's renderer shows the palette exactly (when it knows the
// pixel format: not that of a 30-bit screen).
bool full_colour(SDL_Window* window) {
    Display* d;
    Window w;
    XWindowAttributes a;
    return x_window_of(window, &d, &w, &a) && a.visual->c_class == TrueColor &&
           bits_in(a.visual->red_mask) >= 8 && bits_in(a.visual->green_mask) >= 8 &&
           bits_in(a.visual->blue_mask) >= 8;
}

// Where the window's visual is not full colour (an 8-bit screen's 3-3-2) and
// the screen has a colour-map visual of its depth, which shows the palette
// exactly, SDL is told to make its windows with that one; returns whether.
bool use_colour_map_visual(SDL_Window* window) {
    Display* d;
    Window w;
    XWindowAttributes a;
    XVisualInfo colour_map;
    if (full_colour(window) || !x_window_of(window, &d, &w, &a) ||
        a.visual->c_class == PseudoColor ||
        !XMatchVisualInfo(d, XScreenNumberOfScreen(a.screen), a.depth, PseudoColor, &colour_map))
        return false;
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", colour_map.visualid);
    SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, id);
    return true;
}

bool open_x_screen(SDL_Window* window, x_screen& x) {
    XWindowAttributes a;
    if (!x_window_of(window, &x.display, &x.window, &a)) return false;
    for (int c = 0; c < 16; c++)
        if (!palette_pixel(x.display, a, palette_rgb(c), &x.pixel_of[c])) return false;
    x.gc = XCreateGC(x.display, x.window, 0, nullptr);
    return x.gc != nullptr;
}

void close_x_screen(x_screen& x) {
    if (x.image) XDestroyImage(x.image);
    if (x.gc) XFreeGC(x.display, x.gc);
}

void mark_stale(x_screen& x) { x.stale = true; }

unsigned long x_pixel(const x_screen& x, uint32_t rgb) {
    for (int c = 0; c < 16; c++)
        if (palette_rgb(c) == rgb) return x.pixel_of[c];
    return x.pixel_of[0];
}

// Puts the picture into the window, scaled to its size with the picture's
// proportions (nearest pixel, black beside it), as SDL's logical size does.
void present_x_screen(x_screen& x, const uint32_t* pixels, int width, int height) {
    if (!x.image || x.image->width != width || x.image->height != height) {
        if (x.image) XDestroyImage(x.image);
        XWindowAttributes a;
        XGetWindowAttributes(x.display, x.window, &a);
        x.image = XCreateImage(x.display, a.visual, (unsigned)a.depth, ZPixmap, 0, nullptr,
                               (unsigned)width, (unsigned)height, 32, 0);
        if (!x.image) return;
        x.image->data = (char*)std::malloc((size_t)x.image->bytes_per_line * (size_t)height);
        if (!x.image->data) {
            XDestroyImage(x.image);
            x.image = nullptr;
            return;
        }
    }
    bool wider = width * graph_height > height * graph_width;
    int shown_w = wider ? height * graph_width / graph_height : width;
    int shown_h = wider ? height : width * graph_height / graph_width;
    int left = (width - shown_w) / 2, top = (height - shown_h) / 2;
    for (int y = 0; y < height; y++)
        for (int px = 0; px < width; px++) {
            bool inside = px >= left && px < left + shown_w && y >= top && y < top + shown_h;
            uint32_t rgb = inside ? pixels[(y - top) * graph_height / shown_h * graph_width +
                                           (px - left) * graph_width / shown_w]
                                  : palette_rgb(0);
            XPutPixel(x.image, px, y, x_pixel(x, rgb));
        }
    XPutImage(x.display, x.window, x.gc, x.image, 0, 0, 0, 0, (unsigned)width, (unsigned)height);
    XFlush(x.display);
    x.stale = false;
}
#else
void own_display_errors() {}
bool full_colour(SDL_Window*) { return true; }
bool use_colour_map_visual(SDL_Window*) { return false; }
bool open_x_screen(SDL_Window*, x_screen&) { return false; }
void close_x_screen(x_screen&) {}
void mark_stale(x_screen&) {}
void present_x_screen(x_screen&, const uint32_t*, int, int) {}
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
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        // SDL's X11 and Wayland drivers are there whenever they are built
        // in: what failed is the connection to the display named.
        if (driver && std::strcmp(driver, "x11") == 0) {
            std::snprintf(why, sizeof why, "could not connect to display %.200s",
                          std::getenv("DISPLAY"));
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
    if (sc.window && !sc.renderer && on_x11() && open_x_screen(sc.window, sc.x)) return nullptr;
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
    close_x_screen(sc.x);
    if (sc.texture) SDL_DestroyTexture(sc.texture);
    if (sc.renderer) SDL_DestroyRenderer(sc.renderer);
    if (sc.window) SDL_DestroyWindow(sc.window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

void present(screen& sc) {
    char title[200];
    int what = window_frame(sc.pixels, title, sizeof title);
    if (what & frame_title) SDL_SetWindowTitle(sc.window, title);
    if (!sc.renderer) {
        int width, height;
        SDL_GetWindowSize(sc.window, &width, &height);
        if ((what & frame_picture) || sc.x.stale) present_x_screen(sc.x, sc.pixels, width, height);
        return;
    }
    if (what & frame_picture)
        SDL_UpdateTexture(sc.texture, nullptr, sc.pixels, graph_width * sizeof(uint32_t));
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
            mark_stale(sc.x);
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

// SDL's X11 driver takes a direct-colour visual where the screen has one,
// whose colours are only right while its colour map is installed; a
// true-colour visual (else the screen's colour map) shows them always.
void prefer_true_colour() { setenv("SDL_VIDEO_X11_NODIRECTCOLOR", "1", 1); }

// Xlib reads the authority file XAUTHORITY names to its end: a device or a
// pipe (/dev/zero, a FIFO) never ends, and the window thread would read it
// for the rest of the run. Where X11 is used, such a file is why there is no
// window (else nullptr).
const char* unreadable_authority() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    const char* display = std::getenv("DISPLAY");
    const char* authority = std::getenv("XAUTHORITY");
    bool x11 = display && (!driver || !*driver || std::strcmp(driver, "x11") == 0);
    struct stat st;
    if (!x11 || !authority || stat(authority, &st) != 0 || S_ISREG(st.st_mode)) return nullptr;
    static char why[300];
    std::snprintf(why, sizeof why,
                  "could not connect to display %.100s (XAUTHORITY names %.100s, "
                  "which is not a file)",
                  display, authority);
    return why;
}

}  // namespace

// A display that has not answered by then (a stopped or stalled server) is none.
const int window_start_limit_ms = 5000;
const bool window_has_thread = true;

bool window_can_open(const char** reason) {
    if (const char* why = unreadable_authority()) {
        *reason = why;
        return false;
    }
    if (std::getenv("SDL_VIDEODRIVER") || std::getenv("DISPLAY") ||
        std::getenv("WAYLAND_DISPLAY")) {
        go_without_session_bus();
        prefer_true_colour();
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
