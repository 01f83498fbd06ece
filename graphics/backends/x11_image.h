// The X-image presenter, for the X11 screens that SDL's renderer cannot show
// exactly (30-bit colour, a colour map): the window's picture as an X image
// in the window's own visual, scaled to its size, put by us. Its face is the
// same in every build; a build without Xlib (or an SDL without X11) gets the
// stubs below, which never present anything.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>

#if SDL_VIDEO_DRIVER_X11 && HAVE_X11
#define X11_IMAGES 1
#else
#define X11_IMAGES 0
#endif

struct x_image;  // the presenter of one window

#if X11_IMAGES
// Xlib's handlers for a broken connection and a refused request, set once
// on the window thread before SDL opens any connection (x11_image.cpp says
// what each does).
void own_display_errors();
// Whether the window's visual is true colour with eight bits or more a
// channel, where SDL's renderer shows the palette exactly.
bool full_colour(SDL_Window* window);
// Where the window's visual is not full colour and the screen has a
// colour-map visual of its depth, SDL is told to make its windows with that
// one; returns whether.
bool use_colour_map_visual(SDL_Window* window);
// The presenter of an SDL window on X11; nullptr when it cannot be made.
x_image* open_x_image(SDL_Window* window);
void close_x_image(x_image* x);
// The window's contents need putting again (an exposure, a new size).
void mark_x_image_stale(x_image* x);
bool x_image_stale(const x_image* x);
// Puts the picture (graph_width by graph_height 0xRRGGBB values) into the
// window of width by height pixels, scaled with its proportions kept.
void present_x_image(x_image* x, const uint32_t* pixels, int width, int height);
// The window's size as the server has it: an event that anyone may send (a
// forged ConfigureNotify) changes SDL's idea of it, not this. False when it
// cannot be asked (not an X11 window).
bool x11_window_size(SDL_Window* window, int* width, int* height);
#else
inline void own_display_errors() {}
inline bool full_colour(SDL_Window*) { return true; }
inline bool use_colour_map_visual(SDL_Window*) { return false; }
inline x_image* open_x_image(SDL_Window*) { return nullptr; }
inline void close_x_image(x_image*) {}
inline void mark_x_image_stale(x_image*) {}
inline bool x_image_stale(const x_image*) { return false; }
inline void present_x_image(x_image*, const uint32_t*, int, int) {}
inline bool x11_window_size(SDL_Window*, int*, int*) { return false; }
#endif
