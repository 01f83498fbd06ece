// The shortcut of our own extended type: each of the model's chains, its
// float (or double) result taken from its double estimate must be, bit for
// bit, what the chain gives in the extended type, on random operands and on operands placed next to
// the rounding edges, where the shortcut must step aside. For the product rounded twice, a reach
// too small must fail on such operands: they do reach the edges.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "model/chains.h"
#include "model/soft_ext.h"
#include "tests/support/where_shortcuts_run.h"

namespace {

using NegatedProduct = where_shortcuts_run;
using RoundsSurely = where_shortcuts_run;

using X = soft_ext;

std::mt19937_64 random_bits(20261221);

// A value of random sign and size, as a float when asked.
double random_value(int min_exponent, int max_exponent, bool as_float = true) {
    std::uniform_real_distribution<double> fraction(1, 2);
    std::uniform_int_distribution<int> exponent(min_exponent, max_exponent);
    double v = std::ldexp(fraction(random_bits), exponent(random_bits));
    v = random_bits() & 1 ? v : -v;
    return as_float ? (float)v : v;
}

// The float midpoint next to x, away from zero.
double edge_after(float x) {
    return ((double)x + std::nextafter(x, x > 0 ? INFINITY : -INFINITY)) / 2;
}

// The model's own chains of a step (model/chains.h), made from operands o,
// each run in our own type and through its shortcut; pick sets random
// operands, or, at an edge, operands that put the chain's value next to a
// float midpoint (through a double operand where the chain has one, else as
// near as floats come).
const double stride = 0.05, step = 0.01;
// The built-in game's speed and twice its turn rate, and another game's.
const double v1 = 5, steering = 5, other_v1 = 4, other_steering = 6;
struct chain_case {
    const char* name;
    float (*exact)(const double* o);
    bool (*shortcut)(const double* o, float* out);
    void (*pick)(double* o, bool at_an_edge);
};

template <class Chain, Chain (*make)(const double*)>
chain_case row(const char* name, void (*pick)(double*, bool)) {
    return {name, [](const double* o) { return make(o).template exact<X>(); },
            [](const double* o, float* f) { return make(o).shortcut(f); }, pick};
}

moved_chain position(const double* o) { return {(float)o[0], o[1], stride}; }
pursuer_costate_chain pursuer_costate(const double* o) { return {(float)o[0], (float)o[1], step}; }
evader_costate_chain evader_costate(const double* o) { return {(float)o[0], (float)o[1], step}; }
control_chain control(const double* o) { return {(float)o[0], steering}; }
control_chain other_control(const double* o) { return {(float)o[0], other_steering}; }
difference_chain separation(const double* o) { return {(float)o[0], (float)o[1]}; }
heading_costate_chain heading_costate(const double* o) {
    return {(float)o[0], (float)o[1], o[2], o[3], v1, step};
}
heading_costate_chain other_heading_costate(const double* o) {
    return {(float)o[0], (float)o[1], o[2], o[3], other_v1, step};
}

// Heading costate operands at speed: at an edge, px1_sin puts the value on a
// float midpoint.
void pick_heading_costate(double* o, bool edge, double speed) {
    o[0] = random_value(-10, 10);
    o[1] = random_value(-10, 10);
    o[2] = std::cos(random_value(-2, 2, false));
    double turned = o[1] * o[2];
    o[3] = edge ? (edge_after((float)o[0]) - o[0]) / (speed * step) - turned
                : random_value(-10, 10, false);
}
pursuer_cost_chain pursuer_cost(const double* o) {
    return {(float)o[0], (float)o[1], (float)o[2], (float)o[3], step};
}
evader_cost_chain evader_cost(const double* o) {
    return {(float)o[0], (float)o[1], (float)o[2], step};
}

const chain_case chains[] = {
    row<moved_chain, position>("position",  // x + cos * stride
                               [](double* o, bool edge) {
                                   o[0] = random_value(-20, 20);
                                   o[1] = edge ? (edge_after((float)o[0]) - o[0]) / stride
                                               : std::cos(random_value(-2, 2, false));
                               }),
    row<pursuer_costate_chain, pursuer_costate>(
        "position_costate",  // px1 + dx * -2 * step
        [](double* o, bool edge) {
            o[0] = random_value(-20, 20);
            o[1] = edge ? (float)((edge_after((float)o[0]) - o[0]) / (-2 * step))
                        : random_value(-20, 20);
        }),
    row<evader_costate_chain, evader_costate>(
        "evader_costate",  // px2 + (dx + dx) * step
        [](double* o, bool edge) {
            o[0] = random_value(-20, 20);
            o[1] = edge ? (float)((edge_after((float)o[0]) - o[0]) / (2 * step))
                        : random_value(-20, 20);
        }),
    row<control_chain, control>(
        "control",  // pa1 * -0.5 * 5 / 2, exact in both: ties included
        [](double* o, bool edge) {
            // At an edge: a float whose product by 1.25 is a float midpoint.
            o[0] = random_value(-20, 20);
            if (edge)
                o[0] =
                    (float)(std::ldexp(std::floor(std::ldexp(std::fabs(o[0]), 23)) * 4 + 2, -25));
        }),
    row<control_chain, other_control>(
        "control_turn_3",  // pa1 * -0.5 * 6 / 2
        [](double* o, bool edge) {
            // At an edge: a float whose product by 1.5 is a float midpoint.
            o[0] = random_value(-20, 20);
            if (edge)
                o[0] =
                    (float)(std::ldexp(std::floor(std::ldexp(std::fabs(o[0]), 22)) * 2 + 1, -23));
        }),
    row<difference_chain, separation>("difference",  // x2 - x1
                                      [](double* o, bool edge) {
                                          o[0] = random_value(-20, 20);
                                          o[1] = edge ? (float)(o[0] - edge_after((float)o[0]))
                                                      : random_value(-20, 20);
                                      }),
    row<heading_costate_chain, heading_costate>(
        "heading_costate",  // pa1 + (py1 * cos + px1_sin) * 5 * step
        [](double* o, bool edge) { pick_heading_costate(o, edge, v1); }),
    row<heading_costate_chain, other_heading_costate>(
        "heading_costate_speed_4",  // pa1 + (py1 * cos + px1_sin) * 4 * step
        [](double* o, bool edge) { pick_heading_costate(o, edge, other_v1); }),
    // The costs have no double operand to reach an edge with: random only.
    row<pursuer_cost_chain, pursuer_cost>("pursuer_cost",  // c1 + (u*u + dx*dx + dy*dy) * step
                                          [](double* o, bool) {
                                              o[0] = std::fabs(random_value(-10, 10));
                                              for (int i = 1; i < 4; i++)
                                                  o[i] = random_value(-10, 5);
                                          }),
    row<evader_cost_chain, evader_cost>("evader_cost",  // c2 + (-dx * dx - dy * dy) * step
                                        [](double* o, bool) {
                                            o[0] = -std::fabs(random_value(-10, 10));
                                            for (int i = 1; i < 3; i++) o[i] = random_value(-10, 5);
                                        }),
};

void PrintTo(const chain_case& c, std::ostream* os) { *os << c.name; }

// How many times the shortcut gave another result than the chain, over
// random operands or operands at the edges; taken counts the times the
// shortcut answered.
int disagreements(const chain_case& c, bool at_edges, int* taken) {
    int wrong = 0;
    *taken = 0;
    for (int i = 0; i < 100000; i++) {
        double o[4] = {};
        c.pick(o, at_edges);
        float f;
        if (!c.shortcut(o, &f)) continue;
        ++*taken;
        float expected = c.exact(o);
        if (std::memcmp(&f, &expected, sizeof f) != 0) wrong++;
    }
    return wrong;
}

class Chain : public where_shortcuts_run, public testing::WithParamInterface<chain_case> {};

TEST_P(Chain, GivesTheExtendedChainsFloatWhereverItAnswers) {
    int taken = 0;
    EXPECT_EQ(disagreements(GetParam(), false, &taken), 0);
    EXPECT_GT(taken, 95000) << "the shortcut steps aside too often on random operands";
    EXPECT_EQ(disagreements(GetParam(), true, &taken), 0);
}

INSTANTIATE_TEST_SUITE_P(Steps, Chain, testing::ValuesIn(chains),
                         [](const testing::TestParamInfo<chain_case>& info) {
                             return std::string(info.param.name);
                         });

// The product rounded to double in the pa1 update: the shortcut's double is
// the one the extended type's two roundings give, and without the reach of
// the extended rounding it is wrong where the product lies next to a double
// midpoint (one product in a few thousand).
int product_disagreements(double reach, int* taken) {
    int wrong = 0;
    *taken = 0;
    std::uniform_real_distribution<double> angle(-3.2, 3.2);
    for (int i = 0; i < 1000000; i++) {
        float a = (float)random_value(-30, 30);
        double b = std::sin(angle(random_bits));
        double got;
        if (!negated_product_surely(a, b, &got, reach)) continue;
        ++*taken;
        double expected = negated_product_chain{a, b}.exact<X>();
        if (std::memcmp(&got, &expected, sizeof got) != 0) wrong++;
    }
    return wrong;
}

TEST_F(NegatedProduct, IsTheExtendedTypesDoubleWhereverItAnswers) {
    int taken = 0;
    EXPECT_EQ(product_disagreements(0x1p-62, &taken), 0);
    EXPECT_GT(taken, 990000);
}

TEST_F(NegatedProduct, FailsWithoutTheExtendedRoundingsReach) {
    int taken = 0;
    EXPECT_GT(product_disagreements(0, &taken), 0);
}

// Edges of the float range and zero: the shortcut steps aside, the extended
// chain decides (but for a chain whose terms were all zero).
TEST_F(RoundsSurely, StepsAsideAtZeroInfinityAndNaN) {
    float f;
    EXPECT_FALSE(rounds_surely(0.0, 1e-30, &f));  // a zero that the terms' errors may have made
    // A chain of zero terms only keeps its zero, of its sign.
    EXPECT_TRUE(rounds_surely(-0.0, 0, &f));
    EXPECT_TRUE(std::signbit(f));
    EXPECT_FALSE(rounds_surely(1e-50, 1e-60, &f));  // rounds to zero
    EXPECT_FALSE(rounds_surely(1e39, 1, &f));       // beyond the largest float
    EXPECT_FALSE(rounds_surely(NAN, 0, &f));
    EXPECT_FALSE(rounds_surely(INFINITY, 0, &f));
    EXPECT_TRUE(rounds_surely(1.0, 0x1p-40, &f));
    EXPECT_EQ(f, 1.0f);
    EXPECT_FALSE(rounds_surely(1.0 + 0x1p-24, 0x1p-40, &f));  // a midpoint exactly
}

// An interval whose end lies just past a float midpoint, by less than half a
// double's unit, while the double sum that computes the end rounds onto the
// midpoint (and the midpoint to the even float, the other end's): without
// the widening of the ends, both would round to one float, wrongly. The
// exact upper end here is 1 + 2^-24 + 2^-80, where values round up to
// 1 + 2^-23; the lower end rounds to 1.
TEST_F(RoundsSurely, SeesAnEndThatItsSumRoundsOntoAMidpoint) {
    const double midpoint = 1 + 0x1p-24;
    double v = midpoint - 0x1p-30, bound = 0x1p-30 + 0x1p-80;
    ASSERT_EQ(v + bound, midpoint) << "the sum rounds onto the midpoint";
    ASSERT_EQ((float)midpoint, 1.0f) << "and the midpoint to the even float";
    ASSERT_EQ((float)(v - bound), 1.0f);
    float f;
    EXPECT_FALSE(rounds_surely(v, bound, &f));
}

// Below a power of two (toward zero) the float midpoint lies a quarter of the
// power's ulp away, not half: a chain whose exact value is just past that
// midpoint, while its double rounds onto it and then to the power itself,
// must step aside (or give the extended chain's float).
TEST_F(RoundsSurely, KnowsTheNarrowerGapBelowAPowerOfTwo) {
    for (float power : {1.0f, -1.0f, 0.5f, 2.0f, 1024.0f, -0x1p-100f}) {
        double past_midpoint = -(double)power * (0x1p-25 + 0x1p-60);
        float exact = (float)((X)power + (X)past_midpoint * (X)1.0);
        ASSERT_NE(exact, power) << "the case lies past the midpoint";
        float f;
        if (rounds_surely(sum_of_product(power, past_midpoint, 1.0), &f)) {
            EXPECT_EQ(f, exact) << power;
        }
    }
}

}  // namespace
