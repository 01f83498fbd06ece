// Xvfb and Xlib for the window tests.
#include "tests/support/xserver.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>

#include "graphics/picture/picture.h"

extern char** environ;

namespace {

Display* open_display(const std::string& display) {
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });  // a window gone is no failure
    return XOpenDisplay(display.c_str());
}

// A window's UTF-8 _NET_WM_NAME, the title a window manager shows.
std::string utf8_name(Display* d, Window w) {
    std::string name;
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), 0, 1024, False,
                           XInternAtom(d, "UTF8_STRING", False), &type, &format, &items, &after,
                           &data) == Success &&
        data) {
        name.assign((const char*)data, items);
        XFree(data);
    }
    return name;
}

// A window's name: its _NET_WM_NAME (UTF-8), else its WM_NAME (which is
// Latin-1, or all that some windows set).
std::string name_of(Display* d, Window w) {
    std::string name = utf8_name(d, w);
    if (!name.empty()) return name;
    char* plain = nullptr;
    if (!XFetchName(d, w, &plain) || !plain) return name;
    name = plain;
    XFree(plain);
    return name;
}

// The window titled title among the children of parent, or below them (a
// window manager puts each top-level window into a frame of its own).
Window window_titled(Display* d, Window parent, const std::string& title) {
    Window root, up, *children = nullptr, found = 0;
    unsigned n = 0;
    if (!XQueryTree(d, parent, &root, &up, &children, &n)) return 0;
    for (unsigned i = 0; i < n && !found; i++) {
        std::string name = name_of(d, children[i]);  // the title, or it with more after it
        if (name == title || name.rfind(title + " ", 0) == 0) found = children[i];
    }
    for (unsigned i = 0; i < n && !found; i++) found = window_titled(d, children[i], title);
    if (children) XFree(children);
    return found;
}

}  // namespace

xserver start_xserver(int depth, const std::vector<std::string>& extra) {
    xserver x;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return x;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 3);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    // -noreset: a server left without clients resets, and a client that
    // connects meanwhile (wine's desktop, while a test looks for a window) can
    // fail; the lookups below connect and disconnect all the time.
    std::vector<std::string> args = {
        "Xvfb",      "-displayfd", "3",       "-screen", "0", "2048x1536x" + std::to_string(depth),
        "-nolisten", "tcp",        "-noreset"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (posix_spawnp(&x.pid, "Xvfb", &fa, nullptr, argv.data(), environ) != 0) x.pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    // Xvfb writes its display number and then a newline, in two writes, and
    // fails if the pipe is gone by the second: read up to the newline, and
    // keep the pipe open as long as the server runs.
    std::string number;
    char ch;
    while (x.pid > 0 && read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
    x.answer_fd = fds[0];
    if (!number.empty()) x.display = ":" + number;
    return x;
}

void stop_xserver(xserver& x, bool sudden) {
    if (x.pid > 0) {
        kill(x.pid, sudden ? SIGKILL : SIGTERM);
        waitpid(x.pid, nullptr, 0);
    }
    if (x.answer_fd >= 0) close(x.answer_fd);
    x.pid = -1;
    x.answer_fd = -1;
}

compositor start_weston(const std::string& display) {
    compositor w;
    char dir[] = "/tmp/weston-XXXXXX";
    if (!mkdtemp(dir)) return w;
    w.runtime_dir = dir;
    std::string socket = "wayland-test";
    std::vector<std::string> env = {"DISPLAY=" + display, "XDG_RUNTIME_DIR=" + w.runtime_dir};
    for (char** e = environ; *e; e++)
        if (std::strncmp(*e, "DISPLAY=", 8) && std::strncmp(*e, "XDG_RUNTIME_DIR=", 16) &&
            std::strncmp(*e, "WAYLAND_DISPLAY=", 16))
            env.push_back(*e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const char* argv[] = {
        "weston",
        display.empty() ? "--backend=headless-backend.so" : "--backend=x11-backend.so",
        "--socket=wayland-test",
        "--width=800",
        "--height=600",
        "--idle-time=0",
        nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&w.pid, "weston", &fa, nullptr, const_cast<char**>(argv), envp.data()) != 0)
        w.pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    // Ready once its socket is there (it is created with the lock file).
    std::string path = w.runtime_dir + "/" + socket;
    for (int waited = 0; w.pid > 0 && waited < 20000; waited += 10) {
        if (access(path.c_str(), F_OK) == 0) {
            w.socket = socket;
            break;
        }
        if (waitpid(w.pid, nullptr, WNOHANG) == w.pid) {
            w.pid = -1;
            break;
        }
        usleep(10000);
    }
    return w;
}

void stop_weston(compositor& w) {
    if (w.pid > 0) {
        kill(w.pid, SIGTERM);
        waitpid(w.pid, nullptr, 0);
    }
    w.pid = -1;
    if (!w.runtime_dir.empty()) {
        std::string rm = "rm -rf '" + w.runtime_dir + "'";
        if (std::system(rm.c_str()) != 0) {
        }
    }
}

unsigned long find_window(const std::string& display, const std::string& title, int timeout_ms) {
    Window found = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!found && std::chrono::steady_clock::now() < end) {
        if (Display* d = open_display(display)) {
            found = window_titled(d, DefaultRootWindow(d), title);
            XCloseDisplay(d);
        }
        if (!found) usleep(10000);
    }
    return found;
}

namespace {

// The window's width by height pixel values as the server holds them, row by
// row, on the connection d; empty if the window is gone.
std::vector<unsigned long> pixel_values(Display* d, unsigned long window, int width, int height) {
    std::vector<unsigned long> values;
    if (XImage* image = XGetImage(d, window, 0, 0, width, height, AllPlanes, ZPixmap)) {
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++) values.push_back(XGetPixel(image, x, y));
        XDestroyImage(image);
    }
    return values;
}

}  // namespace

std::vector<uint32_t> window_pixels(const std::string& display, unsigned long window, int width,
                                    int height) {
    std::vector<uint32_t> pixels;
    Display* d = open_display(display);
    if (!d) return pixels;
    XWindowAttributes a;
    if (XGetWindowAttributes(d, window, &a)) {
        // What the screen shows for each pixel value, as the window's colour
        // map says (on any visual: 24-bit, 30-bit, a colour map's indices).
        std::map<unsigned long, uint32_t> shown;
        for (unsigned long value : pixel_values(d, window, width, height)) {
            auto known = shown.find(value);
            if (known == shown.end()) {
                XColor c;
                c.pixel = value;
                XQueryColor(d, a.colormap, &c);
                uint32_t rgb = (uint32_t)(c.red >> 8) << 16 | (uint32_t)(c.green >> 8) << 8 |
                               (uint32_t)(c.blue >> 8);
                known = shown.emplace(value, rgb).first;
            }
            pixels.push_back(known->second);
        }
    }
    XCloseDisplay(d);
    return pixels;
}

std::vector<unsigned long> window_pixel_values(const std::string& display, unsigned long window) {
    Display* d = open_display(display);
    if (!d) return {};
    std::vector<unsigned long> values = pixel_values(d, window, 640, 480);
    XCloseDisplay(d);
    return values;
}

std::vector<uint32_t> pixels_once_equal(const std::string& display, unsigned long window,
                                        const std::vector<uint32_t>& expected, int timeout_ms,
                                        int width, int height) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    std::vector<uint32_t> seen = window_pixels(display, window, width, height);
    while (seen != expected && std::chrono::steady_clock::now() < end) {
        usleep(10000);
        seen = window_pixels(display, window, width, height);
    }
    return seen;
}

void resize_window(const std::string& display, unsigned long window, int width, int height) {
    Display* d = open_display(display);
    if (!d) return;
    XMoveResizeWindow(d, window, 0, 0, (unsigned)width, (unsigned)height);  // all on the screen
    XSync(d, False);
    XCloseDisplay(d);
}

void forge_configure(const std::string& display, unsigned long window, int width, int height) {
    Display* d = open_display(display);
    if (!d) return;
    XEvent e = {};
    e.xconfigure.type = ConfigureNotify;
    e.xconfigure.event = window;
    e.xconfigure.window = window;
    e.xconfigure.width = width;
    e.xconfigure.height = height;
    XSendEvent(d, window, False, StructureNotifyMask, &e);
    XSync(d, False);
    XCloseDisplay(d);
}

std::string window_title(const std::string& display, unsigned long window) {
    Display* d = open_display(display);
    if (!d) return "";
    std::string title = utf8_name(d, window);
    XCloseDisplay(d);
    return title;
}

window_area window_on_screen(const std::string& display, unsigned long window) {
    window_area area;
    Display* d = open_display(display);
    if (!d) return area;
    XWindowAttributes a;
    Window child;
    if (XGetWindowAttributes(d, window, &a) &&
        XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &area.x, &area.y, &child)) {
        area.width = a.width;
        area.height = a.height;
    }
    XCloseDisplay(d);
    return area;
}

void press_key(const std::string& display, unsigned long window, unsigned long keysym) {
    Display* d = open_display(display);
    if (!d) return;
    XSetInputFocus(d, window, RevertToParent, CurrentTime);
    KeyCode code = XKeysymToKeycode(d, keysym);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    XSync(d, False);
    XCloseDisplay(d);
}

window_watch::window_watch(const std::string& display) : connection(open_display(display)) {
    if (Display* d = (Display*)connection) {
        XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
        XSync(d, False);
    }
}

window_watch::~window_watch() {
    if (connection) XCloseDisplay((Display*)connection);
}

void window_watch::count(int* created, int* shown) {
    *created = *shown = 0;
    Display* d = (Display*)connection;
    if (!d) return;
    XSync(d, False);  // the server has sent every event it had made by now
    while (XPending(d)) {
        XEvent e;
        XNextEvent(d, &e);
        *created += e.type == CreateNotify;
        *shown += e.type == MapNotify;
    }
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
    XSendEvent(d, window, False, NoEventMask, &e);
    XSync(d, False);
    XCloseDisplay(d);
}
