// The 640 x 480 picture in memory and its palette, with no window system:
// what the drawing calls write and what a window backend shows. Only the
// program's thread writes it; a window thread may read it at any time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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

// What a kept picture shows beyond its pixels (drawing.h's trace_point and
// label_picture): its console line, the iteration whose head it is (0 the
// start point, -1 the final picture), the trial step, and every point of its
// paths in the order drawn: point i at world (xy[2i], xy[2i + 1]), drawn in
// colors[i] (a player's colour), so that a whole planesweep's take about two
// megabytes.
struct picture_facts {
    std::string line;
    int iteration = 0;
    float dp = 0, sl1 = 0, sl2 = 0;
    std::vector<float> xy;
    std::vector<unsigned char> colors;
};
// Copies kept picture k's facts into out, from any thread; false when the
// picture has none (not kept, or not labelled yet).
bool picture_kept_facts(int k, picture_facts* out);
// How many kept pictures have facts so far, from any thread: the last of them
// is the picture the search last finished drawing.
int picture_facts_count();

// The bytes that the kept pictures take.
long picture_kept_bytes();
