// Each player's best answer to the other's costates: with the other player's
// costates held, a search of one player's own costates for the lowest own
// cost it can find alone. The evader's search is global over its costates'
// direction and size (a scan, then local refinements); the pursuer's is local,
// from its own costates and from starts scattered about them, every step
// scaled to the costate's size. The local searches are NLopt's
// derivative-free ones. What it finds is an open-loop statement: a lower cost
// found is a proof that the player does better alone; none found says only
// that these searches found none.
#pragma once

#include "search/setup.h"

// A point of a game to judge: both players' costates, in the frame --start
// takes them (turned by the game's rho before the integration), or already
// turned (--start-turned), and what every evaluation of them integrates.
struct judged_point {
    scenario game;
    float tmax;
    bool has_pa2;                // the set holds the evader's heading costate (it changes no cost)
    bool turned = false;         // q is already turned by rho
    float q[max_costates] = {};  // the costates, in that frame
};

// The costates traj integrates for the costates q of point's frame.
void integrated_costates(const judged_point& point, const float* q, float* p);

// Both costs of the costates q in point's frame, as traj gives them.
void costs_at(const judged_point& point, const float* q, float* sl1, float* sl2);

// How much a best answer may cost.
struct answer_budget {
    long evaluations = 100000;  // the most integrations of one player's search
    int threads = 0;           // threads that run its searches at once; 0: one a core
};

// A player's best answer to the other's held costates: what it found alone.
struct best_answer_found {
    player who;
    float cost;             // its own cost at the point judged
    float best;             // the lowest own cost it found (cost when none is lower)
    float q[max_costates];  // where it found best, in the point's frame (the other's held)
    long evaluations;       // the integrations it ran
    bool searched;          // it evaluated at least one other point
    bool at_limit;          // it stopped on its budget before its searches ended
};

// Searches who's own costates against the other's held at point. Every
// figure is the same on every platform and for any number of threads.
best_answer_found best_answer(const judged_point& point, player who,
                              const answer_budget& budget = {});
