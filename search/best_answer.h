// Whether a search's end is an equilibrium: with the other player's costates
// held, a search of one player's own costates from the final ones, for the
// lowest own cost that player finds alone. A local, open-loop statement, at
// the resolution searched: no lower cost within reach of those moves.
#pragma once

#include "search/search.h"

// A player's best answer to the other's held costates: what it found alone.
struct best_answer_found {
    player who;
    float cost;             // its own cost at the search's end
    float best;             // the lowest own cost it found alone (cost when none is lower)
    float p[max_costates];  // the costates where it found best (its own moved, the other's held)
    long evaluations;       // the integrations the check ran
    bool at_limit;          // it stopped on its evaluation limit, not on its finest step
};

// The finest step of the check: a thousandth of the search's dpmin.
const float check_step_ratio = 0.001f;
// The most integrations the check of one player runs.
const long check_evaluations = 200000;

// Searches who's own costates of the search found, in its game, over its
// horizon tmax: each costate moved by +step, else -step, a move kept when
// the player's cost is strictly lower; the step starts at 0.5 and halves
// after a round that kept none, until it falls below dpmin times
// check_step_ratio, or until it has run limit integrations. The evader's pa2
// changes no cost: it is not searched.
best_answer_found best_answer(const search& found, player who, float tmax, float dpmin,
                              long limit = check_evaluations);
