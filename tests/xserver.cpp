// Xvfb and Xlib for the window tests.
#include "tests/xserver.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "graphics/graphics.h"

// Runs a private X server as a child process and lets a test find, read and close windows on it as
// an outside client. The pid and display name from the start feed the other calls. Each lookup,
// capture or close opens its own connection and closes it before returning.
extern char** environ;

namespace {

Display* open_display(const std::string& display) {
    // Xlib's default handler exits the process on a protocol error. This one is process-wide and
    // stays set.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });  // a window gone is no failure
    return XOpenDisplay(display.c_str());
}

}  // namespace

xserver start_xserver() {
    xserver x;
    int fds[2];
    if (pipe(fds) != 0) return x;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 3);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {"Xvfb",        "-displayfd", "3",   "-screen", "0",
                          "1024x768x24", "-nolisten",  "tcp", nullptr};
    if (posix_spawnp(&x.pid, "Xvfb", &fa, nullptr, const_cast<char**>(argv), environ) != 0)
        x.pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    // With the parent's write end still open, the read below would never see end of file if Xvfb
    // died without reporting.
    close(fds[1]);
    char number[16] = {0};
    // Blocks until the server reports its display number: "99\n" becomes ":99".
    ssize_t n = x.pid > 0 ? read(fds[0], number, sizeof number - 1) : 0;
    close(fds[0]);
    if (n > 0) x.display = ":" + std::string(number, strcspn(number, "\n"));
    return x;
}

void stop_xserver(xserver& x, bool sudden) {
    if (x.pid <= 0) return;
    kill(x.pid, sudden ? SIGKILL : SIGTERM);
    // Reaps the child; the -1 then makes a second stop do nothing.
    waitpid(x.pid, nullptr, 0);
    x.pid = -1;
}

// Only sleeps count towards the timeout: 25 ms gives three tries, at 0, 10 and 20, and 0 gives
// none. Only direct children of the root are searched; 0 means not found.
unsigned long find_window(const std::string& display, const std::string& title, int timeout_ms) {
    Display* d = open_display(display);
    if (!d) return 0;
    Window found = 0;
    for (int waited = 0; !found && waited < timeout_ms; waited += 10) {
        Window root, parent, *children = nullptr;
        unsigned n = 0;
        if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) {
            for (unsigned i = 0; i < n && !found; i++) {
                char* name = nullptr;
                if (XFetchName(d, children[i], &name) && name) {
                    if (title == name) found = children[i];
                    XFree(name);
                }
            }
            if (children) XFree(children);
        }
        if (!found) usleep(10000);
    }
    XCloseDisplay(d);
    return found;
}

std::vector<uint32_t> window_pixels(const std::string& display, unsigned long window) {
    std::vector<uint32_t> pixels;
    Display* d = open_display(display);
    if (!d) return pixels;
    // Fails with null, so an empty result, if the window is gone or unmapped.
    XImage* image = XGetImage(d, window, 0, 0, graph_width, graph_height, AllPlanes, ZPixmap);
    if (image) {
        // Row by row: pixel (x, y) lands at y * graph_width + x.
        for (int y = 0; y < graph_height; y++)
            for (int x = 0; x < graph_width; x++)
                pixels.push_back((uint32_t)XGetPixel(image, x, y) & 0xFFFFFF);
        XDestroyImage(image);
    }
    XCloseDisplay(d);
    return pixels;
}

void close_window(const std::string& display, unsigned long window) {
    Display* d = open_display(display);
    if (!d) return;
    XEvent e;
    std::memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
    e.xclient.data.l[1] = CurrentTime;
    // An empty event mask sends the request to the client that created the window.
    XSendEvent(d, window, False, NoEventMask, &e);
    XSync(d, False);
    XCloseDisplay(d);
}
