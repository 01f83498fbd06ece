// What makes one program: its settings, which are data (its search rules,
// limits and pause), run by the entry that all three programs share.
#pragma once

#include <functional>
#include <string>

#include "search/search.h"

struct program {
    search_setup setup;
    float tmax;                         // horizon of every evaluation
    float dpmin;                        // the search ends once its step falls below this
    int nmax;                           // at most this many iterations
    int pause;                          // delai units after the result block
    scenario game = built_in_scenario;  // the game it plays
    std::array<float, max_costates> start = built_in_start;  // before the rotation by rho
    bool start_turned = false;  // start is already turned by rho
};

// How a program is run: with its window (or none, and no word of it), and
// with its pauses and the wait for Enter (or without: a search at full
// speed that ends at once).
struct run_mode {
    bool window = true;
    bool paused = true;
    // What the caller writes of the search found, after the result block
    // (pursuit's files), or nothing; false when it could not. keep_history:
    // the search keeps every line's figures for it.
    std::function<bool(const search& found)> write_out;
    bool keep_history = false;
    int threads = 1;  // for the candidates of an unpaced search (search_options::threads)
};

// The run function of every program, named chauffeur in all three after the
// first of them: the search, the result block, what the mode writes out, the
// pause. False when that could not be written.
bool chauffeur(const program& prog, const run_mode& mode = {});

// prog's search at full speed: without its pacing and the pause before its
// first iteration, neither of which changes a result; else as options say.
// By default unseen and unprinted: a sweep's point, a check's. The search's
// setup is prog's (which must outlive it) or, where prog's is paced, a copy
// without pacing kept for the rest of the process.
search full_speed_search(const program& prog, search_options options = unseen_search);

// The result block a search ends with: an empty line, "Résultat pour
// rho=…:" and the costs and costates, each line with its end.
std::string result_block_text(const search& found);

// The result block's write, as the window's close meets it.
enum class result_block { to_come, printing, printed };
result_block result_state();
// Waits until the result block's write has ended.
void wait_until_result_printed();

// Waits for one line on the file descriptor in: at most 999 characters, up to
// and including the newline, and nothing past it; end of input ends the wait
// too.
void wait_for_line(int in);

// The whole program: opens the window, runs the search, waits for Enter.
int program_main(const program& prog, const run_mode& mode = {});
