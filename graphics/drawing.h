// The drawing calls the model and the search make, and all they know of
// graphics. They are defined by the picture in memory (graphics/picture.cpp),
// which a window shows; a test links its own definitions in their place
// instead (for example tests/recording_graphics.cpp, which records every
// call), so that the model runs unchanged with no picture at all.
#pragma once

// Clears the picture to black (colour 0).
void cleardevice();

// Sets pixel (x, y) to palette colour color (0 to 15); outside the picture it
// is dropped.
void putpixel(int x, int y, int color);

// A world point a path passed through, inside the picture or beyond it: what
// the views beside the exact picture (the overlay's marks, the whole world)
// draw from. It sets no pixel.
void trace_point(float x, float y, int color);

// What the picture just drawn shows, said before its console line is
// printed: that line (its text without the newline), the iteration whose head
// it is (0 the start point, -1 the final picture) and the search's trial step.
void label_picture(const char* line, int iteration, float dp);
