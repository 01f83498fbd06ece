// The search loop shared by every program, and the acceptance rule that all
// move sets use. How each evaluation is found is the evaluator's business.
#include "search/search.h"

#include <cstring>

#include "console/console.h"
#include "model/drawing.h"
#include "model/ext.h"
#include "search/evaluator.h"

namespace {

const float start_dp = 0.5f;
const int start_pause = 100;  // delai units between the start line and the first iteration

// A line of the search for the picture just shown, after head: labels the
// picture with it (when the search draws) and prints it (when it prints).
// iteration: the head of which the picture is; 0 the start point, -1 the end.
void print_progress(search& state, const char* head, int iteration) {
    if (state.options.keep_history) {
        search_line kept = {
            iteration < 0 ? state.s : iteration, state.dp, state.sl1, state.sl2, {}};
        std::memcpy(kept.p, state.p, sizeof kept.p);
        state.history.push_back(kept);
    }
    if (!state.options.drawn && !state.options.printed && !state.options.lines)
        return;  // a sweep's point: no line
    char costates[console_line_capacity], line[console_line_capacity];
    format_costates(costates, sizeof costates, *state.setup, state.p, "  ");
    format_line(line, sizeof line, "%ssl1=%f sl2=%f  %s", head, state.sl1, state.sl2, costates);
    if (state.options.drawn) label_picture({line, iteration, state.dp, state.sl1, state.sl2});
    if (state.options.lines) {
        *state.options.lines += line;
        *state.options.lines += '\n';
    } else if (state.options.printed) {
        print("%s\n", line);
    }
}

// The start line; a set with pa2 ends with the same line, one without it with
// two lines that also give the iteration counter and the step.
void print_start(search& state) {
    char head[64];
    format_line(head, sizeof head, "rho=%f ", state.game.rho);
    print_progress(state, head, 0);
}

void print_end(search& state) {
    char head[64];
    if (state.setup->has_pa2)
        format_line(head, sizeof head, "rho=%f ", state.game.rho);
    else
        format_line(head, sizeof head, "rho=%f s=%d dp=%f\n", state.game.rho, state.s, state.dp);
    print_progress(state, head, -1);
}

// The start costates (the built-in ones without start), rotated by rho.
void rotated_start(float rho, const float* start, float* p) {
    std::memcpy(p, start ? start : built_in_start.data(), sizeof(float) * max_costates);
    rotation(rho, &p[px1], &p[py1]);
    rotation(rho, &p[px2], &p[py2]);
}

}  // namespace

// The two steps of the loop that ask the search's evaluator.
struct search_loop {
    // The shown evaluation of the current costates, which gives them their costs.
    static void show_current(search& state) { state.eval_->show(state.p, &state.sl1, &state.sl2); }

    // The candidate that moves[0] makes becomes current when its player's cost
    // is strictly lower: ties and not-a-number lose. The moves after it are
    // those tried next, for the evaluator to see coming.
    static bool accept_if_lower(search& state, player who, const move* moves, int n) {
        float c1, c2;
        if (!state.eval_->judge(state.p, moves, n, who, state.sl1, &c1, &c2)) return false;
        if (!(who == player::pursuer ? c1 < state.sl1 : c2 < state.sl2)) return false;
        apply_move(state.p, moves[0], state.p);
        state.sl1 = c1;
        state.sl2 = c2;
        state.eval_->accepted(state.p, c1, c2);
        return true;
    }
};

void format_costates(char* out, size_t size, const search_setup& setup, const float* p,
                     const char* gap) {
    size_t n = format_line(out, size, "px1=%f py1=%f pa1=%f%spx2=%f py2=%f", p[px1], p[py1], p[pa1],
                           gap, p[px2], p[py2]);
    if (costate_count(setup) > pa2 && n < size) format_line(out + n, size - n, " pa2=%f", p[pa2]);
}

// Candidate and p may be the same costates.
void apply_move(const float* p, const move& m, float* candidate) {
    if (candidate != p) std::memcpy(candidate, p, sizeof(float) * max_costates);
    for (int i = 0; i < m.count; i++)
        candidate[m.first + i] = (float)((ext)p[m.first + i] + m.offset[i]);
}

search::search(const search_setup& rules, const scenario& game, float tmax,
               const search_options& options)
    : setup(&rules),
      game(game),
      p{},
      sl1(0),
      sl2(0),
      dp(start_dp),
      s(0),
      options(options),
      eval_(new evaluator(rules, game, tmax, options)) {}
search::search(search&&) noexcept = default;
search::~search() = default;

search_stats search::stats() const { return eval_->stats(); }

bool trials::try_move(player who, const move& m) {
    return search_loop::accept_if_lower(search_, who, &m, 1);
}

// Each move is made from the costates current at its turn.
void trials::try_each(player who, const move* moves, int n) {
    for (int i = 0; i < n; i++) search_loop::accept_if_lower(search_, who, moves + i, n - i);
}

search start_search(const search_setup& setup, const scenario& game, float tmax,
                    const search_options& options, const float* from) {
    search state(setup, game, tmax, options);
    if (from)
        std::memcpy(state.p, from, sizeof state.p);
    else
        rotated_start(game.rho, nullptr, state.p);
    search_loop::show_current(state);
    return state;
}

void iterate(search& state) {
    search_loop::show_current(state);
    print_progress(state, "", state.s);
    float prev1 = state.sl1, prev2 = state.sl2;
    trials t(state);
    state.setup->moves(t);
    bool changed = state.sl1 != prev1 || state.sl2 != prev2;  // not-a-number counts as changed
    state.dp = changed ? state.dp * 2 : state.dp / 2;
}

search solve(const search_setup& setup, const scenario& game, float tmax, float dpmin, int nmax,
             const search_options& options, const float* start, bool start_turned) {
    float from[max_costates];
    if (start && start_turned)
        std::memcpy(from, start, sizeof from);
    else
        rotated_start(game.rho, start, from);
    search state = start_search(setup, game, tmax, options, from);
    print_start(state);
    if (options.paused) pause_for(start_pause);
    while (++state.s <= nmax) {
        iterate(state);
        if (state.dp < dpmin) break;
    }
    search_loop::show_current(state);
    print_end(state);
    return state;
}
