// The pursuit game model. Every quantity is a float; each update of a step
// (integration::turn and integration::advance below) is evaluated as one chain in
// the extended type ext (a 64-bit significand) and rounded to float where it is
// stored. A value is rounded to double at these points only: the arguments and
// results of cos, sin and atan, the product -px1*sin(theta) in the pa1 update,
// and the first product of each coordinate in rotation. The step takes cos,
// sin and atan from estimates of its own where the chains they feed surely
// round as they would with the C library's values (model/estimates.h), and
// calls the library only where they might not, or always where doubles carry
// excess precision (doubles_round_to_double).
#include "model/model.h"

#include <cmath>
#include <cstring>

#include "model/chains.h"
#include "model/drawing.h"
#include "model/estimates.h"
#include "model/ext.h"
#include "model/sure_rounding.h"
#include "model/unit_rounding.h"

namespace {

const double time_step = 0.01;
const double steps_per_unit = 100;  // a rate times the time step: the rate divided by this
const float half_pi = 1.5707963f;

// What a scenario's speeds and turn rate make of one step, each the double
// nearest to the rate times the time step (the built-in game's 0.05, 0.03 and
// 0.025), and the factors of the control and of the heading costate's change.
struct step_rates {
    double pursuer_stride = 0, evader_stride = 0, turn_per_step = 0;
    // How far each stride may move a position check's result (stride_reach).
    double pursuer_reach = 0, evader_reach = 0;
    double steering = 0;  // twice the turn rate, a float: the control is pa1 * -0.5 * steering / 2
    double v1 = 0;        // the pursuer's speed, which scales the heading costate's change

    step_rates() = default;
    explicit step_rates(const scenario& game)
        : pursuer_stride((double)game.v1 / steps_per_unit),
          evader_stride((double)game.v2 / steps_per_unit),
          turn_per_step((double)game.turn / steps_per_unit),
          pursuer_reach(stride_reach(pursuer_stride, estimate_error)),
          evader_reach(stride_reach(evader_stride, estimate_error)),
          steering((float)(2 * game.turn)),
          v1(game.v1) {}
};

bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A chain's result: with our own extended type, from its double estimate
// where that surely rounds to the same value, else from the extended chain
// itself; with the x87 unit's, from the extended chain always.
template <class Chain>
inline auto update(const Chain& chain) {
    decltype(chain.template exact<ext>()) result;
    if constexpr (!ext_is_hardware && doubles_round_to_double)
        if (chain.shortcut(&result)) return result;
    return chain.template exact<ext>();
}

// An angle with its cos and sin: estimates (model/estimates.h) until a chain
// needs the C library's own values, which are then taken once and kept.
struct angle {
    float value = 0;
    double cos = 1, sin = 0;
    bool exact = true;  // cos and sin are the C library's

    void set(float a) {
        value = a;
        exact = false;
        if (!doubles_round_to_double || !estimate_sincos(a, &cos, &sin)) make_exact();
    }
    // The start's heading. Without rho it is zero, whose cos 1 and sin 0 (of
    // the zero's sign) every C library gives exactly, and whose first step's
    // checks would refuse the estimate's sine of zero. (Tested here only: a
    // step's own headings are seldom zero.)
    void start(float a) {
        if (a != 0) return set(a);
        value = a;
        cos = 1;
        sin = a;
        exact = true;
    }
    __attribute__((noinline)) void make_exact() {
        cos = std::cos((double)value);
        sin = std::sin((double)value);
        exact = true;
    }
};

// The evader's course, from its estimate where that surely rounds as the C
// library's value would, else by evader_course.
float course_of(float px2, float py2) {
    float phi;
    return doubles_round_to_double && course_surely(px2, py2, &phi) ? phi : evader_course(px2, py2);
}

// The evader's course and its cos and sin, taken once per value of the
// position costate: late in a search the evader's costates are so large that
// a step often leaves them, or at least the course, exactly as they were.
struct course {
    float px2 = 0, py2 = 0;
    angle phi;

    course() = default;
    course(float x, float y) : px2(x), py2(y) { phi.set(course_of(x, y)); }
    void follow(float x, float y) {
        if (!same_bits(x, px2) || !same_bits(y, py2)) {
            px2 = x, py2 = y;
            float next = course_of(x, y);
            if (!same_bits(next, phi.value)) return phi.set(next);
        }
        // A course that stays: its exact cos and sin cost less than the
        // estimates' checks of the steps to come.
        if (!phi.exact) phi.make_exact();
    }
};

// Both coordinates of a position, xy[0] and xy[1], moved along an angle's
// cos and sin by stride: from the estimates where both surely round as the
// C library's values would, else from those values.
inline void move(float* xy, angle& a, double stride, double reach) {
    if (!a.exact) {
        if (moved_pair_surely(xy, double_pair{a.cos, a.sin}, stride, reach, xy)) return;
        a.make_exact();
    }
    xy[0] = update(moved_chain{xy[0], a.cos, stride});
    xy[1] = update(moved_chain{xy[1], a.sin, stride});
}

// One integration in progress: both players' positions, the pursuer's heading
// with its cos and sin, the costates and both costs so far. A time step is
// turn() then advance(); every integration, alone or together with others, is a
// sequence of them. Integrations run together take the turns of all of them
// first, so that their cos, sin and atan, which depend only on the state a
// step starts from, are close together and overlap.
struct integration {
    step_rates rates;
    // Each player's position, x then y (x1, y1 and x2, y2), moved together.
    float pursuer[2] = {0, 0}, evader_at[2] = {0, 0};
    // The heading: its cos and sin are taken once per value, since the pa1
    // update of one step and the pursuer's move of the next use the same one.
    angle theta;
    float px1 = 0, py1 = 0, pa1 = 0, px2 = 0, py2 = 0;
    course evader;
    float c1 = 0, c2 = 0;
    // What turn() finds for advance(): the pursuer's control and next heading.
    float u = 0;
    angle next_theta;

    integration() = default;
    // The start of game, rotated by its rho, with the costates p.
    integration(const scenario& game, const step_rates& r, const float (&p)[traj_costates])
        : rates(r),
          pursuer{game.x1, game.y1},
          evader_at{game.x2, game.y2},
          px1(p[0]),
          py1(p[1]),
          pa1(p[2]),
          px2(p[3]),
          py2(p[4]),
          evader(p[3], p[4]) {
        rotation(game.rho, &pursuer[0], &pursuer[1]);
        rotation(game.rho, &evader_at[0], &evader_at[1]);
        theta.start((float)((ext)game.theta + game.rho));
    }

    // The evader's course and the pursuer's next heading, with their cos and sin.
    void turn() {
        u = update(control_chain{pa1, rates.steering});
        evader.follow(px2, py2);
        next_theta.set(update(moved_chain{theta.value, u, rates.turn_per_step}));
    }

    // Both players move, on the headings the step started with; the costates
    // and the costs follow.
    void advance() {
        move(pursuer, theta, rates.pursuer_stride, rates.pursuer_reach);
        move(evader_at, evader.phi, rates.evader_stride, rates.evader_reach);
        float dx = update(difference_chain{evader_at[0], pursuer[0]});
        float dy = update(difference_chain{evader_at[1], pursuer[1]});

        px1 = update(pursuer_costate_chain{px1, dx, time_step});
        py1 = update(pursuer_costate_chain{py1, dy, time_step});
        update_heading_costate();
        theta = next_theta;
        px2 = update(evader_costate_chain{px2, dx, time_step});
        py2 = update(evader_costate_chain{py2, dy, time_step});

        c1 = update(pursuer_cost_chain{c1, u, dx, dy, time_step});
        c2 = update(evader_cost_chain{c2, dx, dy, time_step});
    }

    // pa1 from the next heading's cos and sin, from their estimates where
    // that surely gives the same float.
    void update_heading_costate() {
        angle& next = next_theta;
        if (!next.exact) {
            float out;
            if (heading_update_chain{pa1, py1, px1, next.cos, next.sin, rates.v1, time_step}
                    .shortcut(&out, estimate_error)) {
                pa1 = out;
                return;
            }
            next.make_exact();
        }
        pa1 = heading_costate(next.cos, next.sin);
    }

    // The heading costate updated with the heading's cos and sin.
    float heading_costate(double cos_theta, double sin_theta) const {
        double px1_sin = update(negated_product_chain{px1, sin_theta});
        return update(heading_costate_chain{pa1, py1, cos_theta, px1_sin, rates.v1, time_step});
    }

    void step() {
        turn();
        advance();
    }

    void draw(int draw) const {
        if (draw == 0) return;
        plot(pursuer[0], pursuer[1], pursuer_color);
        plot(evader_at[0], evader_at[1], evader_color);
    }
};

float next_time(float t) { return (float)(t + (ext)time_step); }

template <pacing pace>
void integrate(const scenario& game, float* sl1, float* sl2, int draw, float tmax,
               const float (&p)[traj_costates]) {
    const step_rates rates(game);
    integration one(game, rates, p);
    if (draw > 0) xclear();
    for (int step = horizon_steps(tmax); step > 0; step--) {
        if (pace == pacing::every_step) delai();
        one.step();
        one.draw(draw);
    }
    *sl1 = one.c1;
    *sl2 = one.c2;
}

// Lanes of integrations run together: the integrations and, for those still
// running, their places in the lane array.
struct lane_set {
    integration lanes[max_lanes];
    int running_count = 0;
    int running[max_lanes];
    int stopped_at[max_lanes];  // the steps taken when it stopped; -1 while it runs
};

// The positions after a step, at that step's place in a path with room for
// every step.
inline void record(path& recorded, int step, const integration& lane) {
    float* at = &recorded.xy[4 * (size_t)step];
    at[0] = lane.pursuer[0];
    at[1] = lane.pursuer[1];
    at[2] = lane.evader_at[0];
    at[3] = lane.evader_at[1];
}

// Steps every running lane until the horizon, or until none runs; returns the
// steps taken. A lane that stops leaves the running ones as soon as its step
// ends, and the lane moved into its place takes its step next.
template <bool bounded, bool recording>
int run_lanes(lane_set& set, float bound, int horizon, path* paths) {
    int steps = 0;
    for (; steps < horizon && set.running_count > 0; steps++) {
        for (int r = 0; r < set.running_count; r++) set.lanes[set.running[r]].turn();
        for (int r = 0; r < set.running_count;) {
            int i = set.running[r];
            integration& lane = set.lanes[i];
            lane.advance();
            if (recording) record(paths[i], steps, lane);
            // The pursuer's accumulator never falls: it starts at +0, and every
            // term added is a sum of squares times 0.01, so +0, positive, +inf
            // or NaN; adding a term >= +0 and rounding (both monotone) never
            // lowers it, and a NaN or +inf stays. So once c1 < bound fails (c1
            // >= bound, or c1 or bound NaN), the final cost fails it too, and
            // the candidate is lost whatever the remaining steps do.
            if (!bounded || lane.c1 < bound) {
                r++;
                continue;
            }
            set.stopped_at[i] = steps + 1;
            set.running[r] = set.running[--set.running_count];
        }
    }
    return steps;
}

}  // namespace

float evader_course(float px2, float py2) {
    if (px2 > 0) return (float)std::atan((double)((ext)py2 / px2));
    if (px2 < 0) return (float)((ext)std::atan((double)((ext)py2 / px2)) + course_pi);
    return py2 >= 0 ? half_pi : -half_pi;  // zero or not a number
}

void traj(float* sl1, float* sl2, int draw, float tmax, float px1, float py1, float pa1, float px2,
          float py2, float /*pa2*/, pacing pace, const scenario& game) {
    const float p[traj_costates] = {px1, py1, pa1, px2, py2};
    if (pace == pacing::every_step)
        integrate<pacing::every_step>(game, sl1, sl2, draw, tmax, p);
    else
        integrate<pacing::none>(game, sl1, sl2, draw, tmax, p);
}

void traj(float* sl1, float* sl2, int draw, float tmax, float px1, float py1, float pa1, float px2,
          float py2, const scenario& game) {
    const float p[traj_costates] = {px1, py1, pa1, px2, py2};
    integrate<pacing::none>(game, sl1, sl2, draw, tmax, p);
}

void traj_together(const scenario& game, int n, const float (*p)[traj_costates], bool bounded,
                   float bound, float tmax, lane_result* out, path* paths) {
    const step_rates rates(game);
    const int horizon = horizon_steps(tmax);
    lane_set set;
    for (int i = 0; i < n; i++) {
        set.lanes[i] = integration(game, rates, p[i]);
        set.running[set.running_count++] = i;
        set.stopped_at[i] = -1;
        // Room for every step, made here once rather than checked at each.
        if (paths && paths[i].xy.size() < 4 * (size_t)horizon)
            paths[i].xy.resize(4 * (size_t)horizon);
    }
    int steps = bounded ? paths ? run_lanes<true, true>(set, bound, horizon, paths)
                                : run_lanes<true, false>(set, bound, horizon, paths)
                : paths ? run_lanes<false, true>(set, bound, horizon, paths)
                        : run_lanes<false, false>(set, bound, horizon, paths);
    for (int i = 0; i < n; i++) {
        const integration& lane = set.lanes[i];
        bool stopped = set.stopped_at[i] >= 0;
        out[i] = {!stopped, lane.c1, stopped ? 0.0f : lane.c2, stopped ? set.stopped_at[i] : steps};
        if (paths) paths[i].steps = out[i].steps;
    }
}

// The clock t runs from 0 by the time step, rounded to float at each step,
// while tmax > t. A search integrates over one horizon, so its count is found
// once and kept (by each thread, which may run searches of its own).
int horizon_steps(float tmax) {
    thread_local float counted = NAN;
    thread_local int steps = 0;
    if (!same_bits(tmax, counted)) {
        steps = 0;
        for (float t = 0; tmax > t; t = next_time(t)) steps++;
        counted = tmax;
    }
    return steps;
}

std::vector<step_state> traj_states(const scenario& game, float tmax,
                                    const float (&p)[traj_costates]) {
    const step_rates rates(game);
    integration one(game, rates, p);
    float t = 0;
    auto state = [&] {
        return step_state{t,
                          one.pursuer[0],
                          one.pursuer[1],
                          one.theta.value,
                          one.evader_at[0],
                          one.evader_at[1],
                          one.px1,
                          one.py1,
                          one.pa1,
                          one.px2,
                          one.py2,
                          one.c1,
                          one.c2};
    };
    std::vector<step_state> states = {state()};
    for (int step = horizon_steps(tmax); step > 0; step--) {
        one.step();
        t = next_time(t);
        states.push_back(state());
    }
    return states;
}

float players_distance(float x1, float y1, float x2, float y2) {
    unit_rounding as_everywhere(unit_rounding::to_double);  // doubles of a 68881 unit too
    double dx = (double)x2 - x1, dy = (double)y2 - y1;
    return (float)std::sqrt(dx * dx + dy * dy);
}

chase_end traj_chase_end(const scenario& game, float tmax, const float (&p)[traj_costates]) {
    const step_rates rates(game);
    integration one(game, rates, p);
    chase_end end = {NAN, NAN, 0, 0, 0, 0};
    float t = 0;
    auto look = [&] {
        float d =
            players_distance(one.pursuer[0], one.pursuer[1], one.evader_at[0], one.evader_at[1]);
        // Strictly nearer keeps the first state on ties; a number is nearer than NaN.
        if (d < end.min_distance || (std::isnan(end.min_distance) && !std::isnan(d))) {
            end.min_distance = d;
            end.t_min_distance = t;
        }
    };
    look();
    for (int step = horizon_steps(tmax); step > 0; step--) {
        one.step();
        t = next_time(t);
        look();
    }
    end.x1 = one.pursuer[0];
    end.y1 = one.pursuer[1];
    end.x2 = one.evader_at[0];
    end.y2 = one.evader_at[1];
    return end;
}

void draw_path(const path& recorded, int draw) {
    if (draw > 0) xclear();
    if (draw == 0) return;
    for (size_t i = 0; i < 4 * (size_t)recorded.steps; i += 4) {
        plot(recorded.xy[i], recorded.xy[i + 1], pursuer_color);
        plot(recorded.xy[i + 2], recorded.xy[i + 3], evader_color);
    }
}

void rotation(float angle, float* x, float* y) {
    // A zero angle (the programs' own rho) is turned by cos 0 = 1 and
    // sin 0 = 0 of its sign, exactly the C library's.
    double c = angle == 0 ? 1 : std::cos((double)angle);
    double s = angle == 0 ? (double)angle : std::sin((double)angle);
    float x0 = *x, y0 = *y;
    *x = (float)((double)((ext)c * x0) - (ext)s * y0);
    *y = (float)((double)((ext)s * x0) + (ext)c * y0);
}

void plot(float x, float y, int color) {
    trace_point(x, y, color);
    // (x + 12) * 600 / 24 + 50 in ext, not x * 25 + 350, which may round
    // otherwise: the picture's pixels are those of this order.
    const double half = plot_half_side, side = 2 * plot_half_side;
    if (!(-half < x && x < half && -half < y && y < half)) return;
    int column = (int)(double)(((ext)x + half) * plot_side_pixels / side + plot_margin_pixels);
    int row = (int)(double)((half - (ext)y) * plot_side_pixels / side + plot_margin_pixels);
    putpixel(column, row, color);
}

void xclear() { cleardevice(); }

void pause_for(int units) {
    for (int i = 0; i < units; i++) delai();
}
