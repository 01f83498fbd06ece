// The evaluations of one search, private to the search loop. The loop asks it
// for an evaluation, shown (the current costates) or judged (a candidate,
// against the current pursuer cost), and tells it which candidate was
// accepted. It answers exactly as a call of traj would, and in an unpaced search (the sweep
// programs) with less work:
// - a pursuer candidate stops as soon as its cost can no longer end below the
//   current one (that cost only grows during an integration);
// - a candidate whose five costates that traj uses were evaluated before in
//   this search takes the costs found then (reuse);
// - the pursuer's next candidates are integrated together, ahead of their
//   turn (lanes), so that their chains of library calls overlap; on a team
//   of threads, both players' next candidates, lanes on every thread;
// - the shown evaluation of costates just accepted draws the path recorded
//   while they were judged (replay).
// A paced search (chauffeur) integrates every evaluation as it comes: each
// must last its pacing units.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "model/model.h"
#include "search/setup.h"
#include "search/team.h"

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
    bool finished;  // c1 and c2 are the costs; else c1 is a lower bound of the pursuer's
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
    evaluator(const search_setup& setup, const scenario& game, float tmax,
              const search_options& options);

    // The costs of the current costates p, drawn as the options say.
    void show(const float* p, float* c1, float* c2);

    // The costs of the candidate that moves[0] makes from the current
    // costates p, judged for who while the pursuer's current cost is sl1;
    // moves[1] to moves[n - 1] are those the search tries next, in order,
    // until one is accepted (a pursuer's are integrated together ahead of
    // their turn). False when the candidate is known to lose (its cost cannot
    // end below sl1); else *c1 and *c2 are its costs.
    bool judge(const float* p, const move* moves, int n, player who, float sl1, float* c1,
               float* c2);

    // The candidate last judged, p with costs c1 and c2, became the current
    // costates.
    void accepted(const float* p, float c1, float c2);

    search_stats stats() const { return stats_; }

   private:
    bool replaying() const;
    bool recording() const;
    void integrate(const float* p, int draw, float* c1, float* c2);
    bool judge_candidate(const float* candidate, bool pursuer, float sl1, float* c1, float* c2);
    void look_ahead(const float* p, const move* moves, int n, bool pursuer, float sl1);
    int lanes() const;
    const known_costs* decided(const evaluation_key& key, bool pursuer, float sl1) const;
    void integrate_latest(const float* const* sets, int n, bool pursuer, float sl1);
    void keep_latest(int i);
    void remember(const evaluation_key& key, const known_costs& found);

    const search_setup* setup_;
    scenario game_;
    search_options options_;
    float tmax_;
    bool unpaced_;        // the evaluations need not last: work may be left out
    int horizon_;         // the steps of a whole integration
    int ahead_left_ = 0;  // candidates integrated ahead and not yet judged
    search_stats stats_;
    std::unordered_map<evaluation_key, known_costs, evaluation_key_hash> memo_;
    std::unique_ptr<team> team_;            // where the search has threads of its own
    std::vector<kept_integration> latest_;  // the latest integrations, run together
    std::vector<path> latest_paths_;        // their paths, when the search draws
    // Room that each group of integrations reuses: the candidates, those
    // open, the arguments and results of the integrations.
    std::vector<float> candidates_, arguments_;
    std::vector<const float*> open_;
    std::vector<lane_result> results_;
    kept_integration current_ = {};  // one of the current costates, to be shown
    path current_path_ = {};         // its path, when the search draws
};
