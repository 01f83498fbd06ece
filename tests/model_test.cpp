// The game model: costs, step count, the evader's course rule, plotting.
#include "model/model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/recording_graphics.h"

namespace {

const float nan_ = std::numeric_limits<float>::quiet_NaN();
const float inf = std::numeric_limits<float>::infinity();

// Costs are compared as the text "%f" gives, six decimals, so a change in a float's last bits
// passes unless it alters a printed digit.
std::string printed(float v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%f", v);
    return buf;
}

// The start costates: pursuer 0, 0, 0; evader 1, 0, 0.
void start_traj(float* sl1, float* sl2, int draw, float tmax, pacing pace = pacing::none) {
    traj(sl1, sl2, draw, tmax, 0, 0, 0, 1, 0, 0, pace);
}

TEST(Traj, StartCostatesGiveTheExpectedCostsWithEveryArity) {
    float sl1, sl2;
    start_traj(&sl1, &sl2, 0, 3);
    EXPECT_EQ(printed(sl1), "226.138290");
    EXPECT_EQ(printed(sl2), "-125.712349");

    float p1, p2;  // paced, as chauffeur runs it
    start_traj(&p1, &p2, 0, 3, pacing::every_step);
    // Exact equality, not closeness: the pauses may take time but must not change one bit of the
    // arithmetic.
    EXPECT_EQ(p1, sl1);
    EXPECT_EQ(p2, sl2);

    float n1, n2;  // the five-costate form
    // Both trailing arguments, the evader's heading costate and the pacing, are left to their
    // defaults here.
    traj(&n1, &n2, 0, 3, 0, 0, 0, 1, 0);
    EXPECT_EQ(n1, sl1);
    EXPECT_EQ(n2, sl2);
}

TEST(Traj, HorizonDecidesTheNumberOfSteps) {
    struct {
        float tmax;
        int steps;
    } cases[] = {{3, 301}, {0.01f, 1}, {0.005f, 1}, {0, 0}, {-1, 0}};
    for (auto c : cases) {
        start_recording();
        float sl1, sl2;
        start_traj(&sl1, &sl2, 1, c.tmax);
        // The evader never leaves the plot square in 301 steps; one plot a step.
        EXPECT_EQ(recorded.count(evader_color), c.steps) << "tmax " << c.tmax;
        // The clear is expected even when no step follows, so it cannot depend on the loop being
        // entered.
        EXPECT_EQ(recorded.clears, 1) << "tmax " << c.tmax;
        EXPECT_EQ(horizon_steps(c.tmax), c.steps) << "tmax " << c.tmax;
        if (c.steps == 0) {
            EXPECT_EQ(sl1, 0);
            EXPECT_EQ(sl2, 0);
        }
    }
}

TEST(Traj, DrawClearsWhenPositiveAndPlotsWhenNonZero) {
    struct {
        int draw, clears;
        bool plots;
    } cases[] = {{1, 1, true}, {0, 0, false}, {-1, 0, true}, {2, 1, true}};
    for (auto c : cases) {
        start_recording();
        float sl1, sl2;
        start_traj(&sl1, &sl2, c.draw, 3);
        EXPECT_EQ(recorded.clears, c.clears) << "draw " << c.draw;
        EXPECT_EQ(!recorded.pixels.empty(), c.plots) << "draw " << c.draw;
        if (c.plots) {  // pursuer first, then evader, at every step
            EXPECT_EQ(recorded.pixels[0].color, pursuer_color);
            EXPECT_EQ(recorded.pixels[1].color, evader_color);
        }
    }
}

TEST(Traj, EvaderHeadingCostateHasNoInfluence) {
    float sl1, sl2;
    traj(&sl1, &sl2, 0, 3, -1.5f, 0.5f, -2, 3, -1, 0);
    // The reference run above has pa2 = 0. Since a NaN never equals anything, these comparisons
    // also fail if a NaN pa2 leaks into either cost.
    for (float pa2 : {1.0f, -9426.0f, 1e30f, inf, nan_}) {
        float c1, c2;
        traj(&c1, &c2, 0, 3, -1.5f, 0.5f, -2, 3, -1, pa2);
        EXPECT_EQ(c1, sl1) << "pa2 " << pa2;
        EXPECT_EQ(c2, sl2) << "pa2 " << pa2;
    }
}

TEST(Traj, NonFiniteCostatesFlowThroughTheWholeHorizon) {
    // A non-finite pursuer costate reaches its heading and poisons both costs;
    // a not-a-number px2 is sent to a course of plus or minus half pi, and an
    // infinite one still has a direction, so the costs stay finite; only when
    // py2 / px2 itself is not a number does the evader's course become one.
    struct {
        // In the order traj takes them: px1, py1, pa1, px2, py2.
        float p[5];
        bool finite;
        int evader_plots;
    } cases[] = {
        {{nan_, 0, 0, 1, 0}, false, 301},   {{0, 0, nan_, 1, 0}, false, 301},
        {{0, inf, 0, 1, 0}, false, 301},    {{0, 0, 0, nan_, 0}, true, 301},
        {{0, 0, 0, nan_, nan_}, true, 301}, {{0, 0, 0, inf, 0}, true, 301},
        {{0, 0, 0, -inf, inf}, false, 0},
    };
    for (auto c : cases) {
        start_recording();
        float sl1, sl2;
        traj(&sl1, &sl2, 1, 3, c.p[0], c.p[1], c.p[2], c.p[3], c.p[4]);
        std::string costates;
        for (float v : c.p) costates += std::to_string(v) + " ";
        EXPECT_EQ(std::isfinite(sl1) && std::isfinite(sl2), c.finite) << costates;
        // Stricter than the check before it for the non-finite cases: both costs must be NaN, so
        // an infinite cost or a single NaN fails.
        EXPECT_EQ(std::isnan(sl1) && std::isnan(sl2), !c.finite) << costates;
        EXPECT_EQ(recorded.count(evader_color), c.evader_plots) << costates;
    }
}

TEST(EvaderCourse, FollowsThePositionCostate) {
    const float half_pi = 1.5707963f;
    struct {
        // A negative px2 adds pi to the arctangent, as for (-1, -1). With px2 zero or NaN the sign
        // of py2 picks the right angle: zero counts as positive, while a NaN py2 fails the
        // comparison and gives minus half pi.
        float px2, py2, course;
    } cases[] = {
        {1, 0, 0},
        {1, 1, (float)std::atan(1.0)},
        {-1, 0, (float)(0 + 3.1415926L)},
        {-1, -1, (float)(std::atan(1.0) + 3.1415926L)},
        {0, 0, half_pi},
        {0, 2, half_pi},
        {0, -2, -half_pi},
        {nan_, 1, half_pi},
        {nan_, -1, -half_pi},
        {nan_, nan_, -half_pi},
    };
    for (auto c : cases) EXPECT_EQ(evader_course(c.px2, c.py2), c.course) << c.px2 << ", " << c.py2;
}

TEST(Plot, MapsTheWorldSquareOntoPixels) {
    struct {
        // The scale is 25 pixels a unit about (350, 350), with rows growing downward: (-3, 1)
        // gives column 350 - 75 = 275 and row 350 - 25 = 325. Fractions are dropped, so 11.99
        // gives 649.75 and lands on 649. The bounds at 12 and -12 are themselves outside.
        float x, y;
        bool lit;
        int column, row;
    } cases[] = {
        {0, 0, true, 350, 350}, {-3, 1, true, 275, 325}, {11.99f, 11.99f, true, 649, 50},
        {12, 0, false, 0, 0},   {0, -12, false, 0, 0},   {-12, 0, false, 0, 0},
        {nan_, 0, false, 0, 0}, {0, inf, false, 0, 0},
    };
    for (auto c : cases) {
        start_recording();
        plot(c.x, c.y, pursuer_color);
        // An assertion, because the checks below read pixels[0], which does not exist if nothing
        // was plotted.
        ASSERT_EQ(recorded.pixels.size(), c.lit ? 1u : 0u) << c.x << ", " << c.y;
        if (c.lit) {
            EXPECT_EQ(recorded.pixels[0].x, c.column);
            EXPECT_EQ(recorded.pixels[0].y, c.row);
        }
    }
}

TEST(Rotation, ByZeroLeavesTheVectorAndByAQuarterTurnsIt) {
    float x = -2.5f, y = 0.75f;
    rotation(0, &x, &y);
    EXPECT_EQ(x, -2.5f);
    EXPECT_EQ(y, 0.75f);
    float a = 1, b = 0;
    rotation(1.5707963f, &a, &b);
    // The float nearest 1.5707963 falls about 7.5e-8 short of a right angle, so its cosine is not
    // zero and the tolerance has to be wider than that.
    EXPECT_NEAR(a, 0, 1e-7);
    EXPECT_NEAR(b, 1, 1e-7);
}

}  // namespace

// The chase's end, found as the states come, is that of every state
// traj_states keeps: the least distance over them all, the start included,
// at the first state that has it, and the last state's positions, bit for
// bit. Players that never move tie at every state (the start's time wins);
// where every distance after the start is not a number, the start's is the
// least; with no step, the start is also the end.
TEST(Traj, ChaseEndIsThatOfTheStatesTrajRuns) {
    scenario built_in = built_in_scenario, turned = built_in_scenario, still = built_in_scenario,
             met = built_in_scenario;
    turned.rho = 1;
    still.v1 = 0;
    still.v2 = 0;
    met.x2 = 0;
    met.y2 = 0;
    const struct {
        const char* what;
        const scenario& game;
        float tmax;
        float p[traj_costates];
        float t_min;  // the least's time where the case fixes it, else NaN
    } cases[] = {
        {"the built-in start", built_in, 3, {0, 0, 0, 1, 0}, nan_},
        {"turned by rho", turned, 3, {-1.5f, 0.5f, -2, 3, -1}, nan_},
        {"a longer horizon", built_in, 20, {2, -1, 0.5f, -1, 2}, nan_},
        {"players that never move", still, 3, {1, 2, 3, 4, 5}, 0},
        {"both at one place", met, 3, {0, 0, 0, 1, 0}, 0},
        {"a pursuer lost to NaN", built_in, 3, {nan_, 0, 0, 1, 0}, 0},
        {"no step", built_in, 0, {0, 0, 0, 1, 0}, 0},
    };
    for (const auto& c : cases) {
        std::vector<step_state> states = traj_states(c.game, c.tmax, c.p);
        float least = nan_, at = nan_;
        for (const step_state& s : states) {
            float d = players_distance(s.x1, s.y1, s.x2, s.y2);
            if (d < least || (std::isnan(least) && !std::isnan(d))) least = d, at = s.t;
        }
        chase_end end = traj_chase_end(c.game, c.tmax, c.p);
        const step_state& last = states.back();
        auto bits = [](float v) {  // the float's bits: NaN equals NaN, -0 is not +0
            uint32_t b;
            std::memcpy(&b, &v, sizeof b);
            return b;
        };
        EXPECT_EQ(bits(end.min_distance), bits(least)) << c.what;
        EXPECT_EQ(bits(end.t_min_distance), bits(at)) << c.what;
        if (!std::isnan(c.t_min)) {
            EXPECT_EQ(end.t_min_distance, c.t_min) << c.what;
        }
        EXPECT_FALSE(std::isnan(end.min_distance)) << c.what;
        for (auto xy : {std::make_pair(end.x1, last.x1), std::make_pair(end.y1, last.y1),
                        std::make_pair(end.x2, last.x2), std::make_pair(end.y2, last.y2)})
            EXPECT_EQ(bits(xy.first), bits(xy.second)) << c.what;
    }
    EXPECT_EQ(players_distance(0, 0, 3, -4), 5);
    EXPECT_EQ(players_distance(1e30f, 0, -1e30f, 0), 2e30f);  // no square overflows a double
}
