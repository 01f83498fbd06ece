// The face the model and the search draw through, and all they know of a
// picture: the model owns it, and whatever shows the picture implements it
// (the picture in memory, graphics/picture/picture.cpp, which a window shows).
// A test links its own definitions in their place (for example
// tests/support/recording_graphics.cpp, which records every call), so that the model
// runs unchanged with no picture at all.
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

// What the picture just drawn shows: its console line (without the newline),
// the iteration whose head it is (0 the start point, -1 the final picture),
// the search's trial step and the costs of the costates drawn.
struct picture_label {
    const char* line;
    int iteration;
    float dp, sl1, sl2;
};

// Labels the picture just drawn, before its console line is printed.
void label_picture(const picture_label& label);
