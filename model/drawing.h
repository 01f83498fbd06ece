// The face the model and the search draw through, and all they know of a
// picture: the model owns it, and whatever shows the picture implements it
// (the picture in memory, graphics/picture/picture.cpp, which a window shows).
// A test links its own definitions in their place (for example
// tests/support/recording_graphics.cpp, which records every call), so that the model
// runs unchanged with no picture at all.
#pragma once

// Where the world lies in the picture: the plot square, the world points
// inside (-12, 12) on both axes, spans pixels 50 to 650 of each axis, the
// rows counting down as y goes up. A world unit is thus 25 pixels and the
// world's origin is pixel (350, 350). plot (model.h) maps a point with these
// numbers as they stand; the views beside the picture, and the web page, use
// the scale and the origin.
constexpr double plot_half_side = 12;      // the plot square's half side, in world units
constexpr double plot_side_pixels = 600;   // its side, in pixels
constexpr double plot_margin_pixels = 50;  // its first column, and its first row
// The pixels of a world unit, and the column (and the row) of the world's origin.
constexpr double picture_scale = plot_side_pixels / (2 * plot_half_side);
constexpr double picture_origin = plot_margin_pixels + plot_half_side * picture_scale;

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
