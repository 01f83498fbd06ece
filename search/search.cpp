// The search loop shared by every program, and the acceptance rule that all
// move sets use.
#include "search/search.h"

#include <cstdio>
#include <cstring>

namespace {

const float start_dp = 0.5f;
const int start_pause = 100;  // delai units between the start line and the first iteration

void print_progress(const search& s) {
    const float* p = s.p;
    if (s.g->costates == 6)
        std::printf("sl1=%f sl2=%f  px1=%f py1=%f pa1=%f  px2=%f py2=%f pa2=%f\n", s.sl1, s.sl2,
                    p[px1], p[py1], p[pa1], p[px2], p[py2], p[pa2]);
    else
        std::printf("sl1=%f sl2=%f  px1=%f py1=%f pa1=%f  px2=%f py2=%f\n", s.sl1, s.sl2, p[px1],
                    p[py1], p[pa1], p[px2], p[py2]);
}

// The start line; six-costate programs end with the same line.
void print_start(const search& s) {
    std::printf("rho=%f ", rho);
    print_progress(s);
}

void print_end(const search& s) {
    if (s.g->costates == 6)
        print_start(s);
    else {
        std::printf("rho=%f s=%d dp=%f\n", rho, s.s, s.dp);
        print_progress(s);
    }
}

void show_current(search& s) { evaluate(s, s.p, s.g->show, &s.sl1, &s.sl2); }

bool accept_if(search& s, const float* candidate, bool pursuer) {
    float c1, c2;
    evaluate(s, candidate, 0, &c1, &c2);
    if (!(pursuer ? c1 < s.sl1 : c2 < s.sl2)) return false;  // ties and not-a-number lose
    std::memcpy(s.p, candidate, sizeof s.p);
    s.sl1 = c1;
    s.sl2 = c2;
    return true;
}

}  // namespace

void evaluate(search& s, const float* p, int draw, float* c1, float* c2) {
    s.evaluations++;
    if (s.g->costates == 6)
        traj(c1, c2, draw, s.tmax, p[px1], p[py1], p[pa1], p[px2], p[py2], p[pa2], s.g->pace);
    else
        traj(c1, c2, draw, s.tmax, p[px1], p[py1], p[pa1], p[px2], p[py2]);
}

bool try_pursuer(search& s, const float* candidate) { return accept_if(s, candidate, true); }
bool try_evader(search& s, const float* candidate) { return accept_if(s, candidate, false); }

search start_search(const game& g, float tmax) {
    search s = {&g, tmax, {0, 0, 0, 1, 0, 0}, 0, 0, start_dp, 0, 0};
    rotation(rho, &s.p[px1], &s.p[py1]);
    rotation(rho, &s.p[px2], &s.p[py2]);
    show_current(s);
    return s;
}

void iterate(search& s) {
    show_current(s);
    print_progress(s);
    float prev1 = s.sl1, prev2 = s.sl2;
    s.g->moves(s);
    bool changed = s.sl1 != prev1 || s.sl2 != prev2;  // not-a-number counts as changed
    s.dp = changed ? s.dp * 2 : s.dp / 2;
}

search solve(const game& g, float tmax, float dpmin, int nmax) {
    search s = start_search(g, tmax);
    print_start(s);
    pause_for(start_pause);
    while (++s.s <= nmax) {
        iterate(s);
        if (s.dp < dpmin) break;
    }
    show_current(s);
    print_end(s);
    return s;
}
