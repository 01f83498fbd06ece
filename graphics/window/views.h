// The views a window adds to the exact picture, each on a key: the overlay
// (the world's axes with their scale, the legend, each path's start, end and
// direction marks, and the shown picture's figures), the whole world (every
// point of the paths with the plot square and the picture's frame, fitted to
// the window) and the help (every key). With none on, the window shows the
// exact picture alone.
#pragma once

#include <cstdint>

#include "graphics/picture/picture.h"

struct view_switches {
    bool overlay = false, world = false, help = false;
    bool any() const { return overlay || world || help; }
};

// Draws into rgb (graph_width by graph_height 0xRRGGBB values, holding the
// exact picture) what the switches ask, for the picture whose facts are given
// (nullptr while it has none). what names the picture ("iteration 12").
void draw_views(uint32_t* rgb, const view_switches& on, const picture_facts* facts,
                const char* what);

// "dp=D sl1=A sl2=B" for a picture: A and B as its console line prints them;
// out has room for picture_figures_capacity bytes, enough for any floats.
enum { picture_figures_capacity = 1024 };
void picture_figures(const picture_facts& facts, char* out, int size);

// What a picture is, from its iteration: "the start point", "iteration 12",
// "the final picture".
void picture_what(const picture_facts& facts, char* out, int size);
