// A stand-in for the graphics layer that records every drawing call, for
// tests of the model and the search that look at what traj draws.
#pragma once

#include <vector>

struct drawn_pixel {
    int x, y, color;
};

struct drawing_record {
    int clears = 0;
    std::vector<drawn_pixel> pixels;
    int count(int color) const;
};

// Everything drawn since the last call of start_recording.
extern drawing_record recorded;
void start_recording();
