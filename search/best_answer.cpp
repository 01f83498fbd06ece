// Each player's best answer (best_answer.h).
#include "search/best_answer.h"

#include <cstring>

#include "model/ext.h"

void integrated_costates(const judged_point& point, const float* q, float* p) {
    std::memcpy(p, q, sizeof(float) * max_costates);
    if (point.turned) return;
    rotation(point.game.rho, &p[px1], &p[py1]);
    rotation(point.game.rho, &p[px2], &p[py2]);
}

void costs_at(const judged_point& point, const float* q, float* sl1, float* sl2) {
    float p[max_costates];
    integrated_costates(point, q, p);
    traj(sl1, sl2, 0, point.tmax, p[px1], p[py1], p[pa1], p[px2], p[py2], point.game);
}

namespace {

float own_cost(const judged_point& point, player who, const float* q) {
    float sl1, sl2;
    costs_at(point, q, &sl1, &sl2);
    return who == player::pursuer ? sl1 : sl2;
}

}  // namespace

best_answer_found best_answer(const judged_point& point, player who, const answer_budget& budget) {
    best_answer_found a = {who, own_cost(point, who, point.q), 0, {}, 1, false, false};
    std::memcpy(a.q, point.q, sizeof a.q);
    a.best = a.cost;
    const int first = who == player::pursuer ? px1 : px2;
    const int count = who == player::pursuer ? 3 : 2;  // pa2 changes no cost
    for (float step = 0.5f; step >= 1e-5f && !a.at_limit;) {
        bool kept = false;
        for (int c = first; c < first + count; c++) {
            for (float sign : {1.0f, -1.0f}) {
                if (a.evaluations >= budget.evaluations) {
                    a.at_limit = true;
                    break;
                }
                float candidate[max_costates];
                std::memcpy(candidate, a.q, sizeof candidate);
                candidate[c] = (float)((ext)a.q[c] + sign * step);
                float cost = own_cost(point, who, candidate);
                a.evaluations++;
                a.searched = true;
                if (!(cost < a.best)) continue;
                a.best = cost;
                std::memcpy(a.q, candidate, sizeof a.q);
                kept = true;
                break;
            }
        }
        if (!kept) step /= 2;
    }
    return a;
}
