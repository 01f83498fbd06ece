// A private X server (Xvfb) for the window tests, and what a user sees of a
// program's window on it: its pixels, and the close button.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

struct xserver {
    pid_t pid = -1;
    std::string display;  // ":N", empty when the server could not start
    int answer_fd = -1;   // the pipe of its -displayfd answer, open while it runs
};

// Starts Xvfb on a free display, its screen depth bits deep, with the extra
// arguments.
xserver start_xserver(int depth = 24, const std::vector<std::string>& extra = {});
// Stops the server; with sudden, at once, as a crash would.
void stop_xserver(xserver& x, bool sudden = false);

// A Wayland compositor (weston): nested, showing in a window on an X display,
// or with no display given, headless (no screen, and no seat: no keyboard or
// pointer).
struct compositor {
    pid_t pid = -1;
    std::string runtime_dir;  // its XDG_RUNTIME_DIR, holding the socket
    std::string socket;       // WAYLAND_DISPLAY; empty when it could not start
};
compositor start_weston(const std::string& display);
void stop_weston(compositor& w);

// The window titled title (alone, or followed by a space and more) on the
// display, or 0 after timeout_ms.
unsigned long find_window(const std::string& display, const std::string& title, int timeout_ms);

// The window's pixels as 0xRRGGBB (the colours shown, eight bits of each),
// row by row, width by height from its top
// left corner (the picture's 640 x 480 unless said); empty if it is gone.
std::vector<uint32_t> window_pixels(const std::string& display, unsigned long window,
                                    int width = 640, int height = 480);

// The window's 640 x 480 pixel values as the server holds them (on a 30-bit
// screen, ten bits a channel), row by row; empty if it is gone.
std::vector<unsigned long> window_pixel_values(const std::string& display, unsigned long window);

// The window's pixels once they equal expected (the window presents a few
// frames late), or the last ones seen after timeout_ms.
std::vector<uint32_t> pixels_once_equal(const std::string& display, unsigned long window,
                                        const std::vector<uint32_t>& expected, int timeout_ms,
                                        int width = 640, int height = 480);

// Sends the window a ConfigureNotify event that says it is width by height,
// which it is not, as any client may.
void forge_configure(const std::string& display, unsigned long window, int width, int height);

// Resizes the window to width by height, as a user dragging its corner does.
void resize_window(const std::string& display, unsigned long window, int width, int height);

// The window's title as the window manager sees it (UTF-8).
std::string window_title(const std::string& display, unsigned long window);

// Where the window is on the screen: its top left corner (on the root
// window) and its size; all 0 when it is gone.
struct window_area {
    int x = 0, y = 0, width = 0, height = 0;
};
window_area window_on_screen(const std::string& display, unsigned long window);

// Presses and releases a key (an X keysym, such as XK_Home) in the window,
// as a user does, with the window focused first.
void press_key(const std::string& display, unsigned long window, unsigned long keysym);

// What top-level windows a display has created and shown since the watch
// began: it sees every window any client makes.
struct window_watch {
    explicit window_watch(const std::string& display);
    ~window_watch();
    // Counts what happened since the last call (all that the server had done
    // by the time of the call).
    void count(int* created, int* shown);
    void* connection;
};

// Asks the window to close, as its close button does.
void close_window(const std::string& display, unsigned long window);
