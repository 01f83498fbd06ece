// The 640 x 480 picture in memory and its palette, with no window system:
// what the drawing calls write and what a window backend shows. Only the
// program's thread writes it; a window thread may read it at any time.
#pragma once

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
