// A small bitmap font for the window's views: the printable ASCII
// characters, each 5 pixels wide and 7 tall, drawn into a picture buffer.
#pragma once

#include <cstdint>

enum { glyph_width = 5, glyph_height = 7, text_advance = 6, text_line = 10 };

// Draws text with its top-left corner at (x, y) into rgb, a buffer width by
// height of 0xRRGGBB values, in color; what falls outside is dropped, and a
// character the font lacks is drawn as '?'. Returns the x after the text.
int draw_text(uint32_t* rgb, int width, int height, int x, int y, const char* text, uint32_t color);

// The width in pixels that text takes.
int text_width(const char* text);
