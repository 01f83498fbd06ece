// What a search is made of: the order of the costate set, a trial move, the
// work an unpaced search may leave out, and a program's search setup.
#pragma once

#include "model/model.h"

// Indices into the costate set, always in this order. A set without pa2
// (planesweep) has five costates.
enum { px1, py1, pa1, px2, py2, pa2, max_costates };

// A trial step: offsets added to count costates from first on; each moved
// costate is the current float plus its offset, rounded to float.
struct move {
    int first, count;
    float offset[3];
};

// The candidate that move m makes from costates p.
void apply_move(const float* p, const move& m, float* candidate);

class trials;

// A move set runs once per iteration and tries its candidates through trials.
using move_set = void (*)(trials& t);

// Work an unpaced search leaves out without changing a single result, each on
// a switch of its own so that tests can compare and the benchmark can measure.
struct savings {
    bool stop_early = true;  // a pursuer candidate stops as soon as it cannot win
    bool reuse = true;       // an evaluation already known in this search is not run again
    int lanes = max_lanes;   // pursuer candidates integrated together ahead of their turn
    bool replay = true;      // the shown evaluation of costates just accepted draws the path
                             // recorded while they were judged
};

// How a program's search runs.
struct search_setup {
    move_set moves;
    bool has_pa2;  // the evader's heading costate is part of the set
    pacing pace;   // pacing inside every evaluation
    int show = 1;  // draw argument of the shown evaluations; 0 runs the search unseen
    savings saving = {};
};
