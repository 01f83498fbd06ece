// The search loop shared by every program, and the acceptance rule that all
// move sets use.
#include "search/search.h"

#include <cstring>

#include "console/console.h"

namespace {

const float start_dp = 0.5f;
const int start_pause = 100;  // delai units between the start line and the first iteration

void print_progress(const search& run, const char* head) {
    const float* p = run.p;
    if (run.setup->has_pa2)
        print("%ssl1=%f sl2=%f  px1=%f py1=%f pa1=%f  px2=%f py2=%f pa2=%f\n", head, run.sl1,
              run.sl2, p[px1], p[py1], p[pa1], p[px2], p[py2], p[pa2]);
    else
        print("%ssl1=%f sl2=%f  px1=%f py1=%f pa1=%f  px2=%f py2=%f\n", head, run.sl1, run.sl2,
              p[px1], p[py1], p[pa1], p[px2], p[py2]);
}

// The start line; a set with pa2 ends with the same line, one without it with
// two lines that also give the iteration counter and the step.
void print_start(const search& run) {
    char head[64];
    format_line(head, sizeof head, "rho=%f ", rho);
    print_progress(run, head);
}

void print_end(const search& run) {
    char head[64];
    if (run.setup->has_pa2)
        format_line(head, sizeof head, "rho=%f ", rho);
    else
        format_line(head, sizeof head, "rho=%f s=%d dp=%f\n", rho, run.s, run.dp);
    print_progress(run, head);
}

void show_current(search& run) { evaluate(run, run.p, run.setup->show, &run.sl1, &run.sl2); }

// One call of traj for costates p, in the form the costate set takes.
void integrate_costates(search& run, const float* p, int draw, float* c1, float* c2) {
    run.integrations++;
    if (run.setup->has_pa2)
        traj(c1, c2, draw, run.tmax, p[px1], p[py1], p[pa1], p[px2], p[py2], p[pa2],
             run.setup->pace);
    else
        traj(c1, c2, draw, run.tmax, p[px1], p[py1], p[pa1], p[px2], p[py2]);
}

evaluation_key key_of(const float* p) {
    evaluation_key k;
    const int used[5] = {px1, py1, pa1, px2, py2};
    for (int i = 0; i < 5; i++) std::memcpy(&k.bits[i], &p[used[i]], sizeof k.bits[i]);
    return k;
}

// The costs that judge a silent candidate, found with the least work that
// gives exactly what traj would: a candidate already evaluated in this search
// is not integrated again, and a pursuer candidate's integration stops as soon
// as its cost can no longer beat sl1 (see traj_below). Returns false when the
// candidate is known to lose; else c1 and c2 are its costs.
bool judge(search& run, const float* candidate, bool pursuer, float* c1, float* c2) {
    if (!run.setup->reuse || run.setup->pace != pacing::none) {
        integrate_costates(run, candidate, 0, c1, c2);
        return true;
    }
    evaluation_key key = key_of(candidate);
    auto known = run.memo.find(key);
    if (known != run.memo.end()) {
        if (known->second.whole) {
            *c1 = known->second.c1;
            *c2 = known->second.c2;
            return true;
        }
        // Its pursuer cost is at least the bound found (or NaN).
        if (pursuer && !(known->second.c1 < run.sl1)) return false;
    }
    const float* p = candidate;
    if (pursuer) {
        run.integrations++;
        int left_out;
        if (!traj_below(run.sl1, c1, c2, &left_out, run.tmax, p[px1], p[py1], p[pa1], p[px2],
                        p[py2])) {
            run.steps_saved += left_out;
            run.memo[key] = {false, *c1, 0};
            return false;
        }
    } else {
        integrate_costates(run, candidate, 0, c1, c2);
    }
    run.memo[key] = {true, *c1, *c2};
    return true;
}

bool accept_if(search& run, const float* candidate, bool pursuer) {
    run.evaluations++;
    float c1, c2;
    if (!judge(run, candidate, pursuer, &c1, &c2)) return false;
    if (!(pursuer ? c1 < run.sl1 : c2 < run.sl2)) return false;  // ties and not-a-number lose
    std::memcpy(run.p, candidate, sizeof run.p);
    run.sl1 = c1;
    run.sl2 = c2;
    return true;
}

}  // namespace

bool evaluation_key::operator==(const evaluation_key& o) const {
    return std::memcmp(bits, o.bits, sizeof bits) == 0;
}

std::size_t evaluation_key_hash::operator()(const evaluation_key& k) const {
    uint64_t h = 1469598103934665603u;
    for (uint32_t b : k.bits) h = (h ^ b) * 1099511628211u;
    return (std::size_t)(h ^ (h >> 29));
}

void evaluate(search& run, const float* p, int draw, float* c1, float* c2) {
    run.evaluations++;
    integrate_costates(run, p, draw, c1, c2);
}

bool trials::try_pursuer(const float* candidate) { return accept_if(run_, candidate, true); }
bool trials::try_evader(const float* candidate) { return accept_if(run_, candidate, false); }

search start_search(const search_setup& setup, float tmax) {
    search run{&setup, tmax, {0, 0, 0, 1, 0, 0}, 0, 0, start_dp, 0, 0};
    rotation(rho, &run.p[px1], &run.p[py1]);
    rotation(rho, &run.p[px2], &run.p[py2]);
    show_current(run);
    return run;
}

void iterate(search& run) {
    show_current(run);
    print_progress(run, "");
    float prev1 = run.sl1, prev2 = run.sl2;
    trials t(run);
    run.setup->moves(t);
    bool changed = run.sl1 != prev1 || run.sl2 != prev2;  // not-a-number counts as changed
    run.dp = changed ? run.dp * 2 : run.dp / 2;
}

search solve(const search_setup& setup, float tmax, float dpmin, int nmax) {
    search run = start_search(setup, tmax);
    print_start(run);
    pause_for(start_pause);
    while (++run.s <= nmax) {
        iterate(run);
        if (run.dp < dpmin) break;
    }
    show_current(run);
    print_end(run);
    return run;
}
