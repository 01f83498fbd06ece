// What a search is made of, and how it may run: the order of the costate set,
// a trial move, a program's search rules, the options that change how the
// evaluations are found but no result, and what they cost.
#pragma once

#include <array>
#include <string>

#include "model/model.h"

// Indices into the costate set, always in this order. A set without pa2
// (planesweep) has five costates.
enum { px1, py1, pa1, px2, py2, pa2, max_costates };

// Where every program's search starts, before the rotation by rho.
constexpr std::array<float, max_costates> built_in_start = {0, 0, 0, 1, 0, 0};

// A trial step: offsets added to count costates from first on; each moved
// costate is the current float plus its offset, rounded to float.
struct move {
    int first, count;
    float offset[3];
};

// The candidate that move m makes from costates p.
void apply_move(const float* p, const move& m, float* candidate);

// Whose cost judges a candidate: the pursuer's (sl1) or the evader's (sl2).
enum class player { pursuer, evader };

class trials;

// A move set runs once per iteration and tries its candidates through trials.
using move_set = void (*)(trials& t);

// A program's search rules.
struct search_setup {
    move_set moves;
    bool has_pa2;  // the evader's heading costate is part of the set
    pacing pace;   // pacing inside every evaluation
};

// The costates a program's set holds, the first ones of the order above: all
// six, or five without pa2. What a set does not hold is neither searched nor
// printed, and a CSV leaves its field empty.
inline int costate_count(const search_setup& setup) { return setup.has_pa2 ? max_costates : pa2; }

// Work an unpaced search leaves out without changing a single result, each on
// a switch of its own so that tests can compare and the benchmark can measure.
struct savings {
    bool stop_early = true;  // a pursuer candidate stops as soon as it cannot win
    bool reuse = true;       // an evaluation already known in this search is not run again
    int lanes = max_lanes;   // pursuer candidates integrated together ahead of their turn
    bool replay = true;      // the shown evaluation of costates just accepted draws the path
                             // recorded while they were judged
};

// How a search runs beside its rules and limits. None of it changes a result.
struct search_options {
    bool drawn = true;  // the shown evaluations draw (traj's draw 1); false: the search is unseen
    savings saving = {};
    bool printed = true;        // the start, progress and end lines are printed
    bool paused = true;         // the pause between the start line and the first iteration
    bool keep_history = false;  // the figures of every line are kept in the search's history
    // Where given, the lines that would be printed are added to it instead,
    // each with its line end: the transcript of a search run from a library.
    std::string* lines = nullptr;
    // Threads that integrate an unpaced search's next candidates at once,
    // both players', ahead of their turn; each result is taken in the order
    // the search asks for it, so every line, picture and count is the one
    // thread's.
    int threads = 1;
};

// A search neither drawn, printed nor paused: a sweep's point, a check's.
inline constexpr search_options unseen_search = {false, {}, false, false, false};

// The figures of one line of the search (the start, the head of an
// iteration, the end): the iteration (0 at the start; the end's is the
// counter as the search ended), the step, the costs and the costates.
struct search_line {
    int iteration;
    float dp, sl1, sl2;
    float p[max_costates];
};

// What the evaluations of a search cost.
struct search_stats {
    long evaluations = 0;   // judged or shown, each worth one call of traj
    long integrations = 0;  // integrations run for them, those run ahead of their turn included
    long steps_saved = 0;   // integration steps left out by early stops
    // Integrations that had to follow one another: a group run at once, on
    // the lanes of one thread or on every thread of a team, is one round.
    long rounds = 0;
};
