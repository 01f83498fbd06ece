// The search loop shared by every program, and the acceptance rule that all
// move sets use. How each evaluation is found is the evaluator's business.
#include "search/search.h"

#include <cstring>

#include "console/console.h"
#include "model/ext.h"

namespace {

const float start_dp = 0.5f;
const int start_pause = 100;  // delai units between the start line and the first iteration

void print_progress(const search& state, const char* head) {
    const float* p = state.p;
    if (state.setup->has_pa2)
        print("%ssl1=%f sl2=%f  px1=%f py1=%f pa1=%f  px2=%f py2=%f pa2=%f\n", head, state.sl1,
              state.sl2, p[px1], p[py1], p[pa1], p[px2], p[py2], p[pa2]);
    else
        print("%ssl1=%f sl2=%f  px1=%f py1=%f pa1=%f  px2=%f py2=%f\n", head, state.sl1, state.sl2,
              p[px1], p[py1], p[pa1], p[px2], p[py2]);
}

// The start line; a set with pa2 ends with the same line, one without it with
// two lines that also give the iteration counter and the step.
void print_start(const search& state) {
    char head[64];
    format_line(head, sizeof head, "rho=%f ", rho);
    print_progress(state, head);
}

void print_end(const search& state) {
    char head[64];
    if (state.setup->has_pa2)
        format_line(head, sizeof head, "rho=%f ", rho);
    else
        format_line(head, sizeof head, "rho=%f s=%d dp=%f\n", rho, state.s, state.dp);
    print_progress(state, head);
}

// The shown evaluation of the current costates, which gives them their costs.
void show_current(search& state) {
    state.evaluations++;
    state.eval.show(state.p, &state.sl1, &state.sl2);
}

// A candidate becomes current when its player's cost is strictly lower: ties
// and not-a-number lose.
bool accept_if(search& state, const float* candidate, bool pursuer) {
    state.evaluations++;
    float c1, c2;
    if (!state.eval.judge(candidate, pursuer, state.sl1, &c1, &c2)) return false;
    if (!(pursuer ? c1 < state.sl1 : c2 < state.sl2)) return false;
    std::memcpy(state.p, candidate, sizeof state.p);
    state.sl1 = c1;
    state.sl2 = c2;
    state.eval.accepted(state.p, c1, c2);
    return true;
}

bool try_move(search& state, const move& m, bool pursuer) {
    float candidate[max_costates];
    apply_move(state.p, m, candidate);
    return accept_if(state, candidate, pursuer);
}

// Tries moves in order, each made from the costates current at its turn; the
// evaluator sees the pursuer's coming ones, to integrate them ahead.
void try_in_turn(search& state, const move* moves, int n, bool pursuer) {
    for (int i = 0; i < n; i++) {
        if (pursuer) state.eval.look_ahead(state.p, moves + i, n - i, state.sl1);
        try_move(state, moves[i], pursuer);
    }
}

}  // namespace

void apply_move(const float* p, const move& m, float* candidate) {
    std::memcpy(candidate, p, sizeof(float) * max_costates);
    for (int i = 0; i < m.count; i++)
        candidate[m.first + i] = (float)((ext)p[m.first + i] + m.offset[i]);
}

void evaluate(search& state, const float* p, int draw, float* c1, float* c2) {
    state.evaluations++;
    state.eval.integrate(p, draw, c1, c2);
}

bool trials::try_pursuer(const move& m) { return try_move(search_, m, true); }
bool trials::try_evader(const move& m) { return try_move(search_, m, false); }
void trials::try_pursuer_in_turn(const move* moves, int n) { try_in_turn(search_, moves, n, true); }
void trials::try_evader_in_turn(const move* moves, int n) { try_in_turn(search_, moves, n, false); }

search start_search(const search_setup& setup, float tmax) {
    search state{&setup, {0, 0, 0, 1, 0, 0}, 0, 0, start_dp, 0, 0, evaluator(setup, tmax)};
    rotation(rho, &state.p[px1], &state.p[py1]);
    rotation(rho, &state.p[px2], &state.p[py2]);
    show_current(state);
    return state;
}

void iterate(search& state) {
    show_current(state);
    print_progress(state, "");
    float prev1 = state.sl1, prev2 = state.sl2;
    trials t(state);
    state.setup->moves(t);
    bool changed = state.sl1 != prev1 || state.sl2 != prev2;  // not-a-number counts as changed
    state.dp = changed ? state.dp * 2 : state.dp / 2;
}

search solve(const search_setup& setup, float tmax, float dpmin, int nmax) {
    search state = start_search(setup, tmax);
    print_start(state);
    pause_for(start_pause);
    while (++state.s <= nmax) {
        iterate(state);
        if (state.dp < dpmin) break;
    }
    show_current(state);
    print_end(state);
    return state;
}
