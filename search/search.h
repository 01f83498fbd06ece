// The costate search: one loop shared by all three programs, into which each
// program plugs its move set. Each player's costates are moved by trial steps
// of size dp to lower that player's own cost; dp doubles after an iteration
// that changed the costs and halves after one that did not.
#pragma once

#include "search/evaluator.h"
#include "search/setup.h"

struct search {
    const search_setup* setup;
    float p[max_costates];  // current costates
    float sl1, sl2;         // their costs (pursuer, evader), always from one evaluation of p
    float dp;               // trial step
    int s;                  // iteration counter
    long evaluations;       // evaluations judged or shown so far, each one call of traj's worth
    evaluator eval;         // how the evaluations are found
};

// What a move set sees of the search: the current step, and the ways to try
// a move, each made from the costates current at its turn. Only an accepted
// candidate changes the costates, and always together with its own costs.
class trials {
   public:
    explicit trials(search& s) : search_(s) {}
    float dp() const { return search_.dp; }
    bool has_pa2() const { return search_.setup->has_pa2; }
    // Tries a move for the pursuer (judged on sl1) or the evader (on sl2): it
    // becomes current when its cost is strictly lower. Returns whether it did.
    bool try_pursuer(const move& m);
    bool try_evader(const move& m);
    // Tries n moves in order, as many calls of the above would.
    void try_pursuer_in_turn(const move* moves, int n);
    void try_evader_in_turn(const move* moves, int n);

   private:
    search& search_;
};

// Runs the whole search from the start point, printing the start, progress and
// end lines, and returns it as it ended: the final costs and costates, the
// iteration counter, the step and the number of evaluations.
search solve(const search_setup& setup, float tmax, float dpmin, int nmax);

// The search at its start point, evaluated with drawing, before any line.
search start_search(const search_setup& setup, float tmax);

// One iteration from the current costates: redraw them, print the progress
// line, run the move set, double or halve dp.
void iterate(search& s);

// Evaluates costates p with traj; draw is 1 (show) or 0 (silent).
void evaluate(search& s, const float* p, int draw, float* c1, float* c2);

// The move sets.
void pattern_moves(trials& t);  // chauffeur: forward, else back, per direction
void lattice_sweep(trials& t);  // gridsweep and planesweep: -dp, 0, +dp per costate
