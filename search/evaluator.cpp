// The evaluations of one search, with the work that an unpaced search can
// leave out left out: early stops, reuse, lanes and replay (evaluator.h).
#include "search/evaluator.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace {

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

// Whether what is known of a candidate answers it: its costs, or for a
// pursuer candidate a lower bound of its cost that cannot beat sl1 (a bound
// that might is no answer: the candidate is integrated again).
bool answers(const known_costs& k, bool pursuer, float sl1) {
    return k.finished || (pursuer && !(k.c1 < sl1));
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

evaluator::evaluator(const search_setup& setup, const scenario& game, float tmax,
                     const search_options& options)
    : setup_(&setup),
      game_(game),
      options_(options),
      tmax_(tmax),
      unpaced_(setup.pace == pacing::none),
      horizon_(horizon_steps(tmax)) {
    if (unpaced_ && options.threads > 1) team_.reset(new team(options.threads));
    int threads = team_ ? team_->size() : 1;
    latest_.resize((size_t)(max_lanes * threads));
    latest_paths_.resize(latest_.size());
    if (recording()) {  // room for every path it records
        for (path& kept : latest_paths_) kept.xy.resize(4 * (size_t)horizon_);
        current_path_.xy.resize(4 * (size_t)horizon_);
    }
}

// The integrations a thread runs together.
int evaluator::lanes() const {
    return unpaced_ ? std::min(std::max(options_.saving.lanes, 1), max_lanes) : 1;
}

bool evaluator::replaying() const { return unpaced_ && options_.saving.replay; }

// Whether the integrations record their paths, to draw them later.
bool evaluator::recording() const { return replaying() && options_.drawn; }

// One plain call of traj for costates p.
void evaluator::integrate(const float* p, int draw, float* c1, float* c2) {
    stats_.integrations++;
    stats_.rounds++;
    if (setup_->has_pa2)
        traj(c1, c2, draw, tmax_, p[px1], p[py1], p[pa1], p[px2], p[py2], p[pa2], setup_->pace,
             game_);
    else
        traj(c1, c2, draw, tmax_, p[px1], p[py1], p[pa1], p[px2], p[py2], game_);
}

// Keeps what an evaluation found, for reuse. The memo is a saving: where
// memory for it runs out (the window took it), the search goes on without,
// finding the same results by integrating again.
void evaluator::remember(const evaluation_key& key, const known_costs& found) {
    try {
        memo_[key] = found;
    } catch (const std::bad_alloc&) {
        std::unordered_map<evaluation_key, known_costs, evaluation_key_hash>().swap(memo_);
        options_.saving.reuse = false;
    }
}

// The memo's answer for a candidate, if it has one.
const known_costs* evaluator::decided(const evaluation_key& key, bool pursuer, float sl1) const {
    if (!options_.saving.reuse) return nullptr;
    auto known = memo_.find(key);
    return known != memo_.end() && answers(known->second, pursuer, sl1) ? &known->second : nullptr;
}

// Integrates n costate sets (at most the latest it keeps) together,
// silently, into latest_ (and their paths when the search replays what it
// draws): on a team, a share of them on each thread. Pursuer candidates stop
// as soon as they cannot beat sl1. With reuse, every result goes to the memo.
void evaluator::integrate_latest(const float* const* sets, int n, bool pursuer, float sl1) {
    std::vector<float>& p = arguments_;
    std::vector<lane_result>& out = results_;
    p.resize((size_t)n * traj_costates);
    out.resize((size_t)n);
    for (int i = 0; i < n; i++) traj_arguments(sets[i], &p[(size_t)i * traj_costates]);
    int threads = team_ ? team_->size() : 1;
    int share = std::min(lanes(), (n + threads - 1) / threads);
    auto integrate_share = [&](int part) {
        int first = part * share, count = std::min(share, n - first);
        traj_together(game_, count,
                      (const float(*)[traj_costates]) & p[(size_t)first * traj_costates],
                      pursuer && options_.saving.stop_early, sl1, tmax_, &out[(size_t)first],
                      recording() ? &latest_paths_[(size_t)first] : nullptr);
    };
    int parts = (n + share - 1) / share;
    if (team_)
        team_->run(parts, integrate_share);
    else
        for (int part = 0; part < parts; part++) integrate_share(part);
    stats_.integrations += n;
    stats_.rounds += (parts + threads - 1) / threads;
    for (kept_integration& k : latest_) k.held = false;
    for (int i = 0; i < n; i++) {
        known_costs found = {out[i].finished, out[i].sl1, out[i].sl2};
        latest_[i] = {true, key_of(sets[i]), found};
        stats_.steps_saved += horizon_ - out[i].steps;
        if (options_.saving.reuse) remember(latest_[i].key, found);
    }
}

bool evaluator::judge(const float* p, const move* moves, int n, player who, float sl1, float* c1,
                      float* c2) {
    stats_.evaluations++;
    bool pursuer = who == player::pursuer;
    look_ahead(p, moves, n, pursuer, sl1);
    float candidate[max_costates];
    apply_move(p, moves[0], candidate);
    return judge_candidate(candidate, pursuer, sl1, c1, c2);
}

bool evaluator::judge_candidate(const float* candidate, bool pursuer, float sl1, float* c1,
                                float* c2) {
    if (!unpaced_) {
        integrate(candidate, 0, c1, c2);
        return true;
    }
    evaluation_key key = key_of(candidate);
    const known_costs* known = decided(key, pursuer, sl1);
    bool ahead = ahead_left_ > 0;  // it was integrated ahead of its turn
    if (ahead) ahead_left_--;
    for (size_t i = 0; ahead && !known && i < latest_.size(); i++)
        if (latest_[i].held && latest_[i].key == key && answers(latest_[i].costs, pursuer, sl1))
            known = &latest_[i].costs;
    known_costs found;
    if (!known) {
        integrate_latest(&candidate, 1, pursuer, sl1);
        found = latest_[0].costs;
        known = &found;
    }
    *c1 = known->c1;
    *c2 = known->c2;
    return known->finished;
}

// Latest integration i, with its path, becomes the one kept to be shown.
void evaluator::keep_latest(int i) {
    current_ = latest_[i];
    std::swap(current_path_, latest_paths_[i]);
    latest_[i].held = false;
}

void evaluator::accepted(const float* p, float c1, float c2) {
    ahead_left_ = 0;  // the rest of the group was made from the costates before
    current_.held = false;
    if (!replaying()) return;
    evaluation_key key = key_of(p);
    if (!options_.drawn) {
        current_ = {true, key, {true, c1, c2}};
        return;
    }
    for (size_t i = 0; i < latest_.size(); i++) {
        if (latest_[i].held && latest_[i].key == key) {
            keep_latest((int)i);
            return;
        }
    }
}

void evaluator::show(const float* p, float* c1, float* c2) {
    stats_.evaluations++;
    int draw = options_.drawn ? 1 : 0;
    if (!replaying()) {
        integrate(p, draw, c1, c2);
        return;
    }
    if (!current_.held || !(current_.key == key_of(p))) {
        integrate_latest(&p, 1, false, 0);
        keep_latest(0);
    }
    *c1 = current_.costs.c1;
    *c2 = current_.costs.c2;
    draw_path(current_path_, draw);
}

// Integrates together, from costates p, the candidates of the next group
// that the memo does not decide, each set once: the pursuer's, as many as the
// lanes; on a team, either player's, as many as the lanes of every thread.
// The group's candidates are then judged in turn; once one is accepted the
// rest of the group is dropped (their results stay known) and the next group
// starts after it, from the new costates.
void evaluator::look_ahead(const float* p, const move* moves, int n, bool pursuer, float sl1) {
    if (ahead_left_ > 0) return;  // the next candidate is in the current group
    if (!pursuer && !team_) return;
    int size = std::min((int)latest_.size() / max_lanes * lanes(), n);
    if (size <= 1) return;
    std::vector<float>& candidates = candidates_;
    std::vector<const float*>& open = open_;
    candidates.resize((size_t)size * max_costates);
    open.clear();
    for (int i = 0; i < size; i++) {
        float* candidate = &candidates[(size_t)i * max_costates];
        apply_move(p, moves[i], candidate);
        evaluation_key key = key_of(candidate);
        bool twice = false;
        for (const float* o : open) twice = twice || key_of(o) == key;
        if (!twice && !decided(key, pursuer, sl1)) open.push_back(candidate);
    }
    if (!open.empty()) integrate_latest(open.data(), (int)open.size(), pursuer, sl1);
    ahead_left_ = size;
}
