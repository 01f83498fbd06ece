// The X-image presenter (x11_image.h): the palette's colours are allocated
// from the window's colour map, or widened into a true-colour visual's
// channels, which gives the exact pixel for any visual; the picture is scaled
// to the window by nearest pixels, as SDL's logical size does.
#include "graphics/backends/x11_image.h"

#if X11_IMAGES
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>

#include "graphics/picture/picture.h"
#include "graphics/window/window.h"

// The window's picture as an X image in the window's own visual, put by us:
// the palette's colours are allocated from the window's colour map, which
// gives the exact pixel for any visual (a 30-bit colour's top eight bits per
// channel are the palette's own, as the server widens 16-bit values).
struct x_image {
    Display* display = nullptr;
    Window window = 0;
    GC gc = nullptr;
    XImage* image = nullptr;  // the window's size, scaled from the picture
    unsigned long pixel_of[16];
    bool stale = true;  // the window's contents need putting again
};

namespace {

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

}  // namespace

void own_display_errors() {
    XSetIOErrorHandler(on_io_error);
    XSetErrorHandler(on_protocol_error);
}

namespace {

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

unsigned long x_pixel(const x_image& x, uint32_t rgb) {
    for (int c = 0; c < 16; c++)
        if (palette_rgb(c) == rgb) return x.pixel_of[c];
    return x.pixel_of[0];
}

int bits_in(unsigned long mask) {
    int bits = 0;
    for (; mask; mask &= mask - 1) bits++;
    return bits;
}

}  // namespace

// SDL's renderer knows the pixel format of a full-colour visual, but not that
// of a 30-bit screen.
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

x_image* open_x_image(SDL_Window* window) {
    x_image* x = new x_image;
    XWindowAttributes a;
    bool made = x_window_of(window, &x->display, &x->window, &a);
    for (int c = 0; made && c < 16; c++)
        made = palette_pixel(x->display, a, palette_rgb(c), &x->pixel_of[c]);
    if (made) x->gc = XCreateGC(x->display, x->window, 0, nullptr);
    if (made && x->gc) return x;
    close_x_image(x);
    return nullptr;
}

void close_x_image(x_image* x) {
    if (!x) return;
    if (x->image) XDestroyImage(x->image);
    if (x->gc) XFreeGC(x->display, x->gc);
    delete x;
}

void mark_x_image_stale(x_image* x) {
    if (x) x->stale = true;
}

bool x_image_stale(const x_image* x) { return x && x->stale; }

bool x11_window_size(SDL_Window* window, int* width, int* height) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    Window root;
    int x, y;
    unsigned w, h, border, depth;
    if (!XGetGeometry(info.info.x11.display, info.info.x11.window, &root, &x, &y, &w, &h, &border,
                      &depth))
        return false;
    *width = (int)w;
    *height = (int)h;
    return true;
}

// Puts the picture into the window, scaled to its size with the picture's
// proportions (nearest pixel, black beside it), as SDL's logical size does.
void present_x_image(x_image* screen, const uint32_t* pixels, int width, int height) {
    x_image& x = *screen;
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
#endif
