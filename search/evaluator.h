// The evaluations of one search. The search's rules ask two things of it: the
// costs of a candidate, judged against the current pursuer cost, and the
// shown evaluation of the current costates. It answers exactly as a call of
// traj would, and in an unpaced search (the sweep programs) with less work:
// - a pursuer candidate stops as soon as its cost can no longer end below the
//   current one (that cost only grows during an integration);
// - a candidate whose five costates that traj uses were evaluated before in
//   this search takes the costs found then (reuse);
// - the pursuer's next candidates are integrated together, ahead of their
//   turn (lanes), so that their chains of library calls overlap;
// - the shown evaluation of costates just accepted draws the path recorded
//   while they were judged (replay).
// A paced search (chauffeur) integrates every evaluation as it comes: each
// must last its pacing units.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "model/model.h"
#include "search/setup.h"

// The exact bits of the five costates that traj depends on (pa2 has no
// influence, and tmax is the search's own).
struct evaluation_key {
    uint32_t bits[traj_costates];
    bool operator==(const evaluation_key& o) const;
};
struct evaluation_key_hash {
    std::size_t operator()(const evaluation_key& k) const;
};

// What an evaluation found: both costs, or, for a pursuer candidate stopped
// early, a lower bound of the pursuer's cost.
struct known_costs {
    bool complete;  // c1 and c2 are the costs; else c1 is a lower bound of the pursuer's
    float c1, c2;
};

// A recent integration: its costates' bits and what it found.
struct kept_integration {
    bool held = false;  // false: the entry holds nothing
    evaluation_key key;
    known_costs costs;
};

class evaluator {
   public:
    evaluator(const search_setup& setup, float tmax);

    // The costs of the current costates p, shown as the setup's draw argument
    // says.
    void show(const float* p, float* c1, float* c2);

    // The costs of a candidate for the pursuer or the evader, while the
    // pursuer's current cost is sl1. False when the candidate is known to
    // lose (its cost cannot end below sl1); else *c1 and *c2 are its costs.
    bool judge(const float* candidate, bool pursuer, float sl1, float* c1, float* c2);

    // The candidate last judged, p with costs c1 and c2, became the current
    // costates.
    void accepted(const float* p, float c1, float c2);

    // Before each pursuer candidate that the search tries in turn: moves[0]
    // makes it from the current costates p, and the moves after it are those
    // the search will try next, in order, until one is accepted.
    void look_ahead(const float* p, const move* moves, int n, float sl1);

    // One plain call of traj for costates p.
    void integrate(const float* p, int draw, float* c1, float* c2);

    long integrations = 0;  // integrations run, those run ahead of their turn included
    long steps_saved = 0;   // integration steps left out by stopping candidates early

   private:
    bool replaying() const;
    const known_costs* decided(const evaluation_key& key, bool pursuer, float sl1) const;
    void integrate_latest(const float* const* sets, int n, bool pursuer, float sl1);
    void keep_latest(int i);

    const search_setup* setup_;
    float tmax_;
    bool unpaced_;        // the evaluations need not last: work may be left out
    int horizon_;         // the steps of a whole integration
    int ahead_left_ = 0;  // candidates integrated ahead and not yet judged
    std::unordered_map<evaluation_key, known_costs, evaluation_key_hash> memo_;
    kept_integration latest_[max_lanes] = {};  // the latest integrations, run together
    path latest_paths_[max_lanes] = {};        // their paths, when the search draws
    kept_integration current_ = {};            // one of the current costates, to be shown
    path current_path_ = {};                   // its path, when the search draws
};
