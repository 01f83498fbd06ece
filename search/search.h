// The costate search: one loop shared by all three programs, into which each
// program plugs its move set. Each player's costates are moved by trial steps
// of size dp to lower that player's own cost; dp doubles after an iteration
// that changed the costs and halves after one that did not.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "search/setup.h"

class evaluator;  // how the loop finds its evaluations (search/evaluator.h), its own business

// A search as it stands: its costates and costs, its step and counter.
struct search {
    const search_setup* setup;
    scenario game;          // the game it plays
    float p[max_costates];  // current costates
    float sl1, sl2;         // their costs (pursuer, evader), always from one evaluation of p
    float dp;               // trial step
    int s;                  // iteration counter
    search_options options;
    std::vector<search_line> history;  // every line's figures, when the options keep them

    search(const search_setup& setup, const scenario& game, float tmax,
           const search_options& options);
    search(search&&) noexcept;
    ~search();
    // What its evaluations have cost so far.
    search_stats stats() const;

   private:
    friend struct search_loop;  // the loop's steps (search/search.cpp), the evaluator's only users
    std::unique_ptr<evaluator> eval_;
};

// What a move set sees of the search: the current step, and the ways to try
// moves, each made from the costates current at its turn. Only an accepted
// candidate changes the costates, and always together with its own costs.
class trials {
   public:
    explicit trials(search& s) : search_(s) {}
    float dp() const { return search_.dp; }
    // The scenario's orientation, along which the pattern moves turn.
    float rho() const { return search_.game.rho; }
    bool has_pa2() const { return search_.setup->has_pa2; }
    // Tries a move for player: it becomes current when that player's cost is
    // strictly lower. Returns whether it did.
    bool try_move(player who, const move& m);
    // Tries n moves in order for player, every one of them whatever the
    // others did.
    void try_each(player who, const move* moves, int n);

   private:
    search& search_;
};

// Runs the whole search of game from the start costates start (given before
// their rotation by the game's rho, or, start_turned, already turned, taken
// as they are: where another search ended; without them, the built-in 0, 0,
// 0, 1, 0, 0 rotated), printing the start, progress and end lines, and
// returns it as it ended: the final costs and costates, the iteration
// counter and the step.
search solve(const search_setup& setup, const scenario& game, float tmax, float dpmin, int nmax,
             const search_options& options = {}, const float* start = nullptr,
             bool start_turned = false);

// The search at its start point, evaluated with drawing, before any line:
// from the costates from (taken as they are), or, without them, from the
// built-in start rotated by the game's rho.
search start_search(const search_setup& setup, const scenario& game, float tmax,
                    const search_options& options = {}, const float* from = nullptr);

// One iteration from the current costates: redraw them, print the progress
// line, run the move set, double or halve dp.
void iterate(search& s);

// The costates p of a set as the console prints them, into out:
// "px1=… py1=… pa1=…", gap, "px2=… py2=…", then " pa2=…" where the set
// holds it (the search's lines part the groups by two spaces, the result
// block by one).
void format_costates(char* out, size_t size, const search_setup& setup, const float* p,
                     const char* gap);

// The move sets.
void pattern_moves(trials& t);  // chauffeur: forward, else back, per direction
void lattice_moves(trials& t);  // gridsweep and planesweep: -dp, 0, +dp per costate
