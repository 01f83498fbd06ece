// The 640 x 480 picture in memory and its palette, with no window system:
// what the drawing calls write and what a window backend shows. Only the
// program's thread writes it; a window thread may read it at any time.
#pragma once

#include <cstddef>
#include <cstdint>

enum { graph_width = 640, graph_height = 480 };  // the picture, in pixels

// The colour of pixel (x, y) in the picture; 0 outside it.
int getpixel(int x, int y);

// The red, green and blue of a palette colour, as 0xRRGGBB.
unsigned palette_rgb(int color);

// Whether the picture was written since the last call (for the window thread).
bool picture_take_changed();

// Row y of the picture as 0xRRGGBB values, graph_width of them.
void picture_row_rgb(int y, uint32_t* out);

// The pictures drawn, kept from the moment a window shows them so that it
// can replay them: each cleardevice starts a new picture, kept as the pixels
// written since. Written by the program's thread; read by the window thread
// only once the program has stopped drawing.
void picture_start_keeping();
// No more pictures come: the store gives back what it does not use.
void picture_stop_keeping();
int picture_kept_count();
// Kept picture k (0 the first) as rows of 0xRRGGBB, graph_width by graph_height.
void picture_kept_rgb(int k, uint32_t* out);
// The kept pictures as they are stored, for a backend that hands them on (the
// web page draws them itself): count entries, each a pixel's index
// (y * graph_width + x) times 16 plus its colour, written in that order;
// picture k is its entries from picture_kept_start(k) on.
const uint32_t* picture_kept_entries(std::size_t* count);
std::size_t picture_kept_start(int k);
// The bytes that the kept pictures take.
long picture_kept_bytes();
