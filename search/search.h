// The costate search: one loop shared by all three programs, into which each
// program plugs its move set. Each player's costates are moved by trial steps
// of size dp to lower that player's own cost; dp doubles after an iteration
// that changed the costs and halves after one that did not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "model/model.h"

// Indices into the costate set, always in this order. A set without pa2
// (planesweep) has five costates.
enum { px1, py1, pa1, px2, py2, pa2, max_costates };

class trials;

// A move set runs once per iteration and tries its candidates through trials.
using move_set = void (*)(trials& t);

// Work an unpaced search leaves out without changing a single result, each on
// a switch of its own so that tests can compare and the benchmark can measure.
struct savings {
    bool stop_early = true;  // a pursuer candidate stops as soon as it cannot win
    bool reuse = true;       // an evaluation already known in this search is not run again
    int lanes = max_lanes;   // pursuer candidates integrated together ahead of their turn
                             // (1 to max_lanes; only with reuse, whose table keeps their results)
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

// What the silent evaluations of one search found, keyed on the exact bits of
// the five costates that traj depends on (pa2 has no influence, and tmax is
// the search's own): both costs, or, for a pursuer candidate stopped early, a
// lower bound of the pursuer's cost.
struct evaluation_key {
    uint32_t bits[traj_costates];
    bool operator==(const evaluation_key& o) const;
};
struct evaluation_key_hash {
    std::size_t operator()(const evaluation_key& k) const;
};
struct known_costs {
    bool whole;  // c1 and c2 are the costs; else c1 is a lower bound of the pursuer's
    float c1, c2;
};
using evaluation_memo = std::unordered_map<evaluation_key, known_costs, evaluation_key_hash>;

// An integration of one search: its costates' bits and its costs.
struct kept_integration {
    bool whole = false;  // it ran the whole horizon (false: nothing is kept)
    evaluation_key key;
    float c1, c2;
};

// A trial step: offsets added to count costates from first on; each moved
// costate is the current float plus its offset, rounded to float.
struct move {
    int first, count;
    float offset[3];
};

struct search {
    const search_setup* setup;
    float tmax;
    float p[max_costates];  // current costates
    float sl1, sl2;         // their costs, always from one evaluation of p
    float dp;               // trial step
    int s;                  // iteration counter
    long evaluations;       // evaluations judged or drawn so far (calls of traj by the rules)
    long integrations = 0;  // of those, the ones integrated, plus those run ahead of their turn
    long steps_saved = 0;   // integration steps left out by stopping candidates early
    int horizon = 0;        // the steps of a whole integration
    evaluation_memo memo = {};
    kept_integration latest[max_lanes] = {};  // the latest integrations, run together
    path latest_paths[max_lanes] = {};        // their paths, when the search draws
    kept_integration current = {};            // one of p, kept to be shown again
    path current_path = {};                   // its path, when the search draws
};

// What a move set sees of the search: the current step, and the ways to try
// a move, each made from the costates current at its turn. Only an accepted
// candidate changes the costates, and always together with its own costs.
class trials {
   public:
    explicit trials(search& run) : run_(run) {}
    float dp() const { return run_.dp; }
    bool has_pa2() const { return run_.setup->has_pa2; }
    // Tries a move for the pursuer (judged on sl1) or the evader (on sl2): it
    // becomes current when its cost is strictly lower. Returns whether it did.
    bool try_pursuer(const move& m);
    bool try_evader(const move& m);
    // Tries n moves in order, as many calls of the above would.
    void try_pursuer_in_turn(const move* moves, int n);
    void try_evader_in_turn(const move* moves, int n);

   private:
    search& run_;
};

// Runs the whole search from the start point, printing the start, progress and
// end lines, and returns it as it ended: the final costs and costates, the
// iteration counter, the step and the number of evaluations.
search solve(const search_setup& setup, float tmax, float dpmin, int nmax);

// The search at its start point, evaluated with drawing, before any line.
search start_search(const search_setup& setup, float tmax);

// One iteration from the current costates: redraw them, print the progress
// line, run the move set, double or halve dp.
void iterate(search& run);

// Evaluates costates p with traj; draw is 1 (show) or 0 (silent).
void evaluate(search& run, const float* p, int draw, float* c1, float* c2);

// The move sets.
void pattern_moves(trials& t);  // chauffeur: forward, else back, per direction
void lattice_sweep(trials& t);  // gridsweep and planesweep: -dp, 0, +dp per costate
