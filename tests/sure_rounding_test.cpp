// The shortcut of our own extended type: a chain's float (or double) result
// taken from its double estimate must be, bit for bit, what the chain gives in
// the extended type, on random operands and on operands placed next to the
// rounding edges, where the shortcut must step aside. For the product rounded
// twice, a reach too small must fail on such operands: they do reach the
// edges.
#include "model/sure_rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "model/soft_ext.h"

namespace {

using X = soft_ext;

// The chains of a step, each as the model writes it in the extended type and
// as its double estimate; each is x + a * scale(k), for a float x, an a that
// is a float or (a cos or sin) a double, and one of the model's constants k.
struct chain_case {
    const char* name;
    float (*exact)(float x, double a, double k);
    estimate (*estimated)(float x, double a, double k);
    double (*scale)(double k);
    bool a_is_float;
};

const chain_case chains[] = {
    {"x_plus_cos_times_stride",  // a position
     [](float x, double a, double k) { return (float)(x + (X)a * k); },
     [](float x, double a, double k) { return along(x, a, k); }, [](double k) { return k; }, false},
    {"x_plus_d_times_minus_two_times_step",  // px1, py1
     [](float x, double a, double k) { return (float)(x + (X)(float)a * -2 * k); },
     [](float x, double a, double k) { return along(x, a, -2 * k, 3); },
     [](double k) { return -2 * k; }, true},
    {"x_plus_twice_d_times_step",  // px2, py2
     [](float x, double a, double k) { return (float)(x + ((X)(float)a + (float)a) * k); },
     [](float x, double a, double k) { return along(x, a, 2 * k, 3); },
     [](double k) { return 2 * k; }, true},
    {"difference",  // dx, dy
     [](float x, double a, double) { return (float)((X)x - (float)a); },
     [](float x, double a, double) { return difference(x, (float)a); }, [](double) { return -1.0; },
     true},
};

void PrintTo(const chain_case& c, std::ostream* os) { *os << c.name; }

struct operands {
    float x;
    double a, k;
};

std::mt19937_64 random_bits(20261221);

double random_value(int min_exponent, int max_exponent) {
    std::uniform_real_distribution<double> fraction(1, 2);
    std::uniform_int_distribution<int> exponent(min_exponent, max_exponent);
    double v = std::ldexp(fraction(random_bits), exponent(random_bits));
    return random_bits() & 1 ? v : -v;
}

// Random operands over many sizes and signs; or, at an edge, a chosen so that
// a * scale takes x to within a few 2^-50 of |x| of the float midpoint next
// to it (the nearest a float a can come).
operands pick(const chain_case& c, bool at_an_edge) {
    const double constants[] = {0.05, 0.03, 0.025, 0.01};
    operands o = {(float)random_value(-20, 20), random_value(-20, 20),
                  constants[random_bits() % 4]};
    if (at_an_edge) {
        float next = std::nextafter(o.x, o.x > 0 ? INFINITY : -INFINITY);
        double edge = ((double)o.x + next) / 2;
        o.a = (edge - o.x) / c.scale(o.k);
    }
    if (c.a_is_float) o.a = (float)o.a;
    return o;
}

// How many times the shortcut gave another result than the chain, with the
// bound scaled by factor, over random operands or operands at the edges;
// taken counts the times the shortcut answered.
int disagreements(const chain_case& c, bool at_edges, double factor, int* taken) {
    int wrong = 0;
    *taken = 0;
    for (int i = 0; i < 100000; i++) {
        operands o = pick(c, at_edges);
        estimate e = c.estimated(o.x, o.a, o.k);
        float f;
        if (!rounds_surely(e.value, e.bound * factor, &f)) continue;
        ++*taken;
        float expected = c.exact(o.x, o.a, o.k);
        if (std::memcmp(&f, &expected, sizeof f) != 0) wrong++;
    }
    return wrong;
}

class Chain : public testing::TestWithParam<chain_case> {};

TEST_P(Chain, GivesTheExtendedChainsFloatWhereverItAnswers) {
    int taken = 0;
    EXPECT_EQ(disagreements(GetParam(), false, 1, &taken), 0);
    EXPECT_GT(taken, 95000) << "the shortcut steps aside too often on random operands";
    EXPECT_EQ(disagreements(GetParam(), true, 1, &taken), 0);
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
        double expected = (double)(-(X)a * b);
        if (std::memcmp(&got, &expected, sizeof got) != 0) wrong++;
    }
    return wrong;
}

TEST(NegatedProduct, IsTheExtendedTypesDoubleWhereverItAnswers) {
    int taken = 0;
    EXPECT_EQ(product_disagreements(0x1p-62, &taken), 0);
    EXPECT_GT(taken, 990000);
}

TEST(NegatedProduct, FailsWithoutTheExtendedRoundingsReach) {
    int taken = 0;
    EXPECT_GT(product_disagreements(0, &taken), 0);
}

// Edges of the float range and zero: the shortcut steps aside, the extended
// chain decides.
TEST(RoundsSurely, StepsAsideAtZeroInfinityAndNaN) {
    float f;
    EXPECT_FALSE(rounds_surely(0.0, 0, &f));
    EXPECT_FALSE(rounds_surely(-0.0, 0, &f));
    EXPECT_FALSE(rounds_surely(1e-50, 1e-60, &f));  // rounds to zero
    EXPECT_FALSE(rounds_surely(1e39, 1, &f));       // beyond the largest float
    EXPECT_FALSE(rounds_surely(NAN, 0, &f));
    EXPECT_FALSE(rounds_surely(INFINITY, 0, &f));
    EXPECT_TRUE(rounds_surely(1.0, 0x1p-40, &f));
    EXPECT_EQ(f, 1.0f);
    EXPECT_FALSE(rounds_surely(1.0 + 0x1p-24, 0x1p-40, &f));  // a midpoint exactly
}

}  // namespace
