// The costate search: one loop shared by all three programs, into which each
// program plugs its move set. Each player's costates are moved by trial steps
// of size dp to lower that player's own cost; dp doubles after an iteration
// that changed the costs and halves after one that did not.
#pragma once

#include "model/model.h"

// Indices into the costate set, always in this order. A five-costate set
// (planesweep) has no evader heading costate pa2.
enum { px1, py1, pa1, px2, py2, pa2, max_costates };

struct search;

// A move set runs once per iteration and tries candidates through the try_
// functions below.
using move_set = void (*)(search& s);

// What a program plugs into the loop.
struct game {
    move_set moves;
    int costates;  // 6, or 5 without pa2
    pacing pace;   // pacing inside every evaluation
    int show = 1;  // draw argument of the shown evaluations; 0 runs the search unseen
};

struct search {
    const game* g;
    float tmax;
    float p[max_costates];  // current costates
    float sl1, sl2;         // their costs, always from one evaluation of p
    float dp;               // trial step
    int s;                  // iteration counter
    long evaluations;       // calls of traj so far
};

// Runs the whole search from the start point, printing the start, progress and
// end lines, and returns it as it ended: the final costs and costates, the
// iteration counter, the step and the number of evaluations.
search solve(const game& g, float tmax, float dpmin, int nmax);

// The search at its start point, evaluated with drawing, before any line.
search start_search(const game& g, float tmax);

// One iteration from the current costates: redraw them, print the progress
// line, run the move set, double or halve dp.
void iterate(search& s);

// Evaluates costates p with traj; draw is 1 (show) or 0 (silent).
void evaluate(search& s, const float* p, int draw, float* c1, float* c2);

// Tries a candidate for the pursuer (judged on sl1) or the evader (on sl2):
// it becomes current when its cost is strictly lower. Returns whether it did.
bool try_pursuer(search& s, const float* candidate);
bool try_evader(search& s, const float* candidate);

// The move sets.
void pattern_moves(search& s);  // chauffeur: forward, else back, per direction
void lattice_sweep(search& s);  // gridsweep and planesweep: -dp, 0, +dp per costate
