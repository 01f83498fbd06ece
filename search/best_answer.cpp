// The equilibrium check (best_answer.h): a coordinate search of one player's own
// costates with the other's held, by the search's own acceptance rule.
#include "search/best_answer.h"

#include <cstring>

#include "model/ext.h"

namespace {

const float check_start_step = 0.5f;

// The cost of who for costates p, as the search's silent evaluations give it.
float own_cost(const search& found, player who, float tmax, const float* p) {
    float sl1, sl2;
    traj(&sl1, &sl2, 0, tmax, p[px1], p[py1], p[pa1], p[px2], p[py2], found.game);
    return who == player::pursuer ? sl1 : sl2;
}

}  // namespace

best_answer_found best_answer(const search& found, player who, float tmax, float dpmin,
                              long limit) {
    best_answer_found a = {who, who == player::pursuer ? found.sl1 : found.sl2, 0, {}, 0, false};
    std::memcpy(a.p, found.p, sizeof a.p);
    a.best = a.cost;
    const int first = who == player::pursuer ? px1 : px2;
    const int count = who == player::pursuer ? 3 : 2;  // pa2 changes no cost
    const float finest = dpmin * check_step_ratio;
    for (float step = check_start_step; step >= finest && !a.at_limit;) {
        bool kept = false;
        for (int c = first; c < first + count; c++) {
            for (float sign : {1.0f, -1.0f}) {
                if (a.evaluations >= limit) {
                    a.at_limit = true;
                    break;
                }
                float candidate[max_costates];
                std::memcpy(candidate, a.p, sizeof candidate);
                candidate[c] = (float)((ext)a.p[c] + sign * step);
                float cost = own_cost(found, who, tmax, candidate);
                a.evaluations++;
                if (!(cost < a.best)) continue;  // ties and not-a-number lose
                a.best = cost;
                std::memcpy(a.p, candidate, sizeof a.p);
                kept = true;
                break;  // forward, else back
            }
        }
        if (!kept) step /= 2;
    }
    return a;
}
