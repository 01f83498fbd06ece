// A stand-in for the graphics layer that records every drawing call, for
// tests of the model and the search that look at what traj draws.
#pragma once

#include <cstdint>
#include <vector>

struct drawn_pixel {
    int x, y, color;
};

struct drawing_record {
    int clears = 0;
    int traced = 0;  // world points traced, inside the picture or not
    std::vector<drawn_pixel> pixels;
    uint64_t digest = 1469598103934665603u;  // of every clear and pixel, in order
    std::vector<uint64_t> pictures;          // the same of each picture: a clear and its pixels
    int count(int color) const;
};

// Everything drawn since the last call of start_recording.
extern drawing_record recorded;
void start_recording();
