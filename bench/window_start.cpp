// Started by the benchmarks under a display: times initgraph (the window is
// mapped and shows its first, black, picture when it returns), then one drawn
// pixel until the X server shows it. Prints both in microseconds.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <errno.h>
#include <time.h>

#include <cstdio>
#include <cstring>

#include "graphics/graphics.h"

namespace {

double now_us() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

Window find_own_window(Display* d) {
    Window root, parent, *children = nullptr, found = 0;
    unsigned n = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) return 0;
    for (unsigned i = 0; i < n && !found; i++) {
        char* name = nullptr;
        if (XFetchName(d, children[i], &name) && name) {
            if (std::strcmp(name, program_invocation_short_name) == 0) found = children[i];
            XFree(name);
        }
    }
    if (children) XFree(children);
    return found;
}

}  // namespace

int main() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 1;
    double start = now_us();
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    double visible = now_us();
    if (graphresult() != graph_ok) return 1;
    Window w = find_own_window(d);
    if (!w) return 1;

    const int x = 350, y = 350;
    double drawn = now_us();
    putpixel(x, y, 15);
    for (;;) {
        XImage* image = XGetImage(d, w, x, y, 1, 1, AllPlanes, ZPixmap);
        bool lit = image && (XGetPixel(image, 0, 0) & 0xFFFFFF) == 0xFFFFFF;
        if (image) XDestroyImage(image);
        if (lit) break;
    }
    double shown = now_us();
    std::printf("%.0f %.0f\n", visible - start, shown - drawn);
    XCloseDisplay(d);
    return 0;
}
