// The search loop shared by every program, and the acceptance rule that all
// move sets use.
#include "search/search.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "console/console.h"
#include "model/ext.h"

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

// Unpaced searches leave out the work that cannot change a result.
bool saving(const search& run) { return run.setup->pace == pacing::none; }
bool replaying(const search& run) { return saving(run) && run.setup->saving.replay; }

// One call of traj for costates p, in the form the costate set takes.
void integrate_costates(search& run, const float* p, int draw, float* c1, float* c2) {
    run.integrations++;
    if (run.setup->has_pa2)
        traj(c1, c2, draw, run.tmax, p[px1], p[py1], p[pa1], p[px2], p[py2], p[pa2],
             run.setup->pace);
    else
        traj(c1, c2, draw, run.tmax, p[px1], p[py1], p[pa1], p[px2], p[py2]);
}

// The five costates that traj uses, as it takes them.
void traj_arguments(const float* p, float* out) {
    const int used[traj_costates] = {px1, py1, pa1, px2, py2};
    for (int i = 0; i < traj_costates; i++) out[i] = p[used[i]];
}

evaluation_key key_of(const float* p) {
    float used[traj_costates];
    traj_arguments(p, used);
    evaluation_key k;
    std::memcpy(k.bits, used, sizeof k.bits);
    return k;
}

// The memo's answer for a candidate when it decides it: the costs, or for a
// pursuer candidate a lower bound of its cost that cannot beat sl1 (a bound
// that might is no answer: the candidate is integrated again).
const known_costs* decided(const search& run, const evaluation_key& key, bool pursuer) {
    if (!run.setup->saving.reuse) return nullptr;
    auto known = run.memo.find(key);
    if (known == run.memo.end()) return nullptr;
    const known_costs& k = known->second;
    return k.whole || (pursuer && !(k.c1 < run.sl1)) ? &k : nullptr;
}

// Integrates n costate sets together, silently, into latest (and their paths
// when the search replays what it draws); pursuer candidates stop as soon as
// they cannot beat sl1. Every result goes to the memo.
void integrate_latest(search& run, const float* const* sets, int n, bool pursuer) {
    float p[max_lanes][traj_costates];
    for (int i = 0; i < n; i++) traj_arguments(sets[i], p[i]);
    lane_result out[max_lanes];
    bool record = replaying(run) && run.setup->show != 0;
    traj_together(n, p, pursuer && run.setup->saving.stop_early, run.sl1, run.tmax, out,
                  record ? run.latest_paths : nullptr);
    run.integrations += n;
    for (int i = 0; i < max_lanes; i++) run.latest[i].whole = false;
    for (int i = 0; i < n; i++) {
        evaluation_key key = key_of(sets[i]);
        run.latest[i] = {out[i].whole, key, out[i].sl1, out[i].sl2};
        run.steps_saved += run.horizon - out[i].steps;
        if (run.setup->saving.reuse) run.memo[key] = {out[i].whole, out[i].sl1, out[i].sl2};
    }
}

// The costs that judge a silent candidate, found with the least work that
// gives exactly what traj would: a candidate already decided in this search
// is not integrated again, and a pursuer candidate's integration stops as
// soon as its cost can no longer beat sl1. Returns false when the candidate is
// known to lose; else c1 and c2 are its costs.
bool judge(search& run, const float* candidate, bool pursuer, float* c1, float* c2) {
    if (!saving(run)) {
        integrate_costates(run, candidate, 0, c1, c2);
        return true;
    }
    const known_costs* known = decided(run, key_of(candidate), pursuer);
    known_costs found;
    if (!known) {
        integrate_latest(run, &candidate, 1, pursuer);
        found = {run.latest[0].whole, run.latest[0].c1, run.latest[0].c2};
        known = &found;
    }
    *c1 = known->c1;
    *c2 = known->c2;
    return known->whole;
}

// Latest integration i, with its path, becomes the one kept to be shown.
void keep_latest(search& run, int i) {
    run.current = run.latest[i];
    std::swap(run.current_path, run.latest_paths[i]);
    run.latest[i].whole = false;
}

// The costates just became those of a candidate: keeps its integration to be
// shown, when it is among the latest (or, unseen, just its costs).
void keep_current(search& run) {
    run.current.whole = false;
    if (!replaying(run)) return;
    evaluation_key key = key_of(run.p);
    if (run.setup->show == 0) {
        run.current = {true, key, run.sl1, run.sl2};
        return;
    }
    for (int i = 0; i < max_lanes; i++) {
        if (run.latest[i].whole && run.latest[i].key == key) {
            keep_latest(run, i);
            return;
        }
    }
}

bool accept_if(search& run, const float* candidate, bool pursuer) {
    run.evaluations++;
    float c1, c2;
    if (!judge(run, candidate, pursuer, &c1, &c2)) return false;
    if (!(pursuer ? c1 < run.sl1 : c2 < run.sl2)) return false;  // ties and not-a-number lose
    std::memcpy(run.p, candidate, sizeof run.p);
    run.sl1 = c1;
    run.sl2 = c2;
    keep_current(run);
    return true;
}

// The shown evaluation of the current costates: drawn while integrated, or,
// when an integration of exactly these costates is kept, replayed from it.
void show_current(search& run) {
    int draw = run.setup->show;
    if (!replaying(run)) {
        evaluate(run, run.p, draw, &run.sl1, &run.sl2);
        return;
    }
    run.evaluations++;
    if (!run.current.whole || !(run.current.key == key_of(run.p))) {
        const float* p = run.p;
        integrate_latest(run, &p, 1, false);
        keep_latest(run, 0);
    }
    run.sl1 = run.current.c1;
    run.sl2 = run.current.c2;
    draw_path(run.current_path, draw);
}

// The candidate that a move makes from costates p.
void moved(const float* p, const move& m, float* out) {
    std::memcpy(out, p, sizeof(float) * max_costates);
    for (int i = 0; i < m.count; i++) out[m.first + i] = (float)((ext)p[m.first + i] + m.offset[i]);
}

bool try_move(search& run, const move& m, bool pursuer) {
    float candidate[max_costates];
    moved(run.p, m, candidate);
    return accept_if(run, candidate, pursuer);
}

// Integrates the pursuer candidates of a group that the memo does not decide,
// each set once, together.
void integrate_ahead(search& run, const float (*candidates)[max_costates], int n) {
    const float* open[max_lanes];
    int count = 0;
    for (int i = 0; i < n; i++) {
        evaluation_key key = key_of(candidates[i]);
        bool twice = false;
        for (int j = 0; j < count; j++) twice = twice || key_of(open[j]) == key;
        if (!twice && !decided(run, key, true)) open[count++] = candidates[i];
    }
    if (count > 0) integrate_latest(run, open, count, true);
}

// Tries moves in order. The pursuer's candidates of an unpaced search are
// made and integrated in groups of lanes from the costates current at the
// group's start, then judged in turn; when one is accepted the rest of its
// group is dropped (their results stay known) and the next group starts after
// it, from the new costates: the same judgements as one candidate at a time.
void try_in_turn(search& run, const move* moves, int n, bool pursuer) {
    int lanes = pursuer && saving(run) && run.setup->saving.reuse
                    ? std::min(std::max(run.setup->saving.lanes, 1), max_lanes)
                    : 1;
    for (int next = 0; next < n;) {
        int size = std::min(lanes, n - next);
        float candidates[max_lanes][max_costates];
        for (int i = 0; i < size; i++) moved(run.p, moves[next + i], candidates[i]);
        if (size > 1) integrate_ahead(run, candidates, size);
        int tried = 0;
        while (tried < size && !accept_if(run, candidates[tried++], pursuer)) {
        }
        next += tried;
    }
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

bool trials::try_pursuer(const move& m) { return try_move(run_, m, true); }
bool trials::try_evader(const move& m) { return try_move(run_, m, false); }
void trials::try_pursuer_in_turn(const move* moves, int n) { try_in_turn(run_, moves, n, true); }
void trials::try_evader_in_turn(const move* moves, int n) { try_in_turn(run_, moves, n, false); }

search start_search(const search_setup& setup, float tmax) {
    search run{&setup, tmax, {0, 0, 0, 1, 0, 0}, 0, 0, start_dp, 0, 0};
    run.horizon = horizon_steps(tmax);
    if (replaying(run) && setup.show != 0) {  // room for every path it records
        for (path& kept : run.latest_paths) kept.xy.resize(4 * (size_t)run.horizon);
        run.current_path.xy.resize(4 * (size_t)run.horizon);
    }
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
