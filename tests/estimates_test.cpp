// The estimates of cos, sin and atan (model/estimates.h) and the chains that
// take them: each estimate within its accuracy of the C library on a sample
// of the floats (tools/check-estimates takes every one), and each chain's
// float from the estimates, wherever its check answers, the float the chain
// gives with the C library's values, even with estimates as far off as the
// check allows; next to the rounding edges it must step aside.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "model/chains.h"
#include "model/ext.h"
#include "model/model.h"
#include "tests/support/estimate_gaps.h"
#include "tests/support/where_shortcuts_run.h"

namespace {

using Estimates = where_shortcuts_run;
using EstimatedChains = where_shortcuts_run;

TEST_F(Estimates, SincosIsWithinItsAccuracyOnASampleOfEveryFloat) {
    // Every 4093rd bit pattern: a million floats of every size and sign.
    estimate_gap gap = sincos_gap(0, uint64_t(1) << 32, 4093);
    EXPECT_GT(gap.checked, 500000u);
    EXPECT_LE(gap.largest, estimate_accuracy) << "at " << gap.at;
}

TEST_F(Estimates, SincosLeavesLargeAndNonFiniteArgumentsToTheLibrary) {
    double c, s;
    EXPECT_TRUE(estimate_sincos((float)sincos_estimate_limit, &c, &s));
    EXPECT_FALSE(estimate_sincos(std::nextafter((float)sincos_estimate_limit, INFINITY), &c, &s));
    EXPECT_FALSE(estimate_sincos(-1e30f, &c, &s));
    EXPECT_FALSE(estimate_sincos(INFINITY, &c, &s));
    EXPECT_FALSE(estimate_sincos(NAN, &c, &s));
}

TEST_F(Estimates, AtanIsWithinItsAccuracyOnDenseQuotients) {
    estimate_gap gap = atan_gap(1000000, 20261222);
    EXPECT_LE(gap.largest, estimate_accuracy) << "at " << gap.at;
    EXPECT_NEAR(estimate_atan(INFINITY), std::atan((double)INFINITY), estimate_accuracy);
    EXPECT_NEAR(estimate_atan(-INFINITY), std::atan(-(double)INFINITY), estimate_accuracy);
    EXPECT_TRUE(std::isnan(estimate_atan(NAN)));
}

// Chains with inputs that are estimates: the C library's value a, and an
// estimate of it that lies anywhere within estimate_error.
// The exact chains in the model's own extended type.
using X = ext;
std::mt19937_64 random_bits(20261222);

double uniform(double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random_bits);
}

// A value of random sign and size 2^min to 2^max, as a float.
float random_float(int min_exponent, int max_exponent) {
    float v = (float)std::ldexp(uniform(1, 2), (int)uniform(min_exponent, max_exponent + 1));
    return random_bits() & 1 ? v : -v;
}

// Off by as much as the check allows, either way.
double estimate_of(double a) { return a + estimate_error * uniform(-1, 1); }

// The float midpoint next to x, away from zero.
double edge_after(float x) {
    return ((double)x + std::nextafter(x, x > 0 ? INFINITY : -INFINITY)) / 2;
}

struct tally {
    int taken = 0, wrong = 0;
};

// Both coordinates moved along (cos, sin) by a stride.
TEST_F(EstimatedChains, PositionPairGivesTheLibrarysFloatsWhereverItAnswers) {
    const double stride = 0.05;
    for (bool at_edges : {false, true}) {
        tally t;
        for (int i = 0; i < 100000; i++) {
            float xy[2] = {random_float(-20, 6), random_float(-20, 6)};
            double theta = uniform(-4, 4), a[2] = {std::cos(theta), std::sin(theta)};
            // At an edge: the exact sum lands on a float midpoint.
            if (at_edges)
                for (int k = 0; k < 2; k++) a[k] = (edge_after(xy[k]) - xy[k]) / stride;
            float got[2];
            if (!moved_pair_surely(xy, double_pair{estimate_of(a[0]), estimate_of(a[1])}, stride,
                                   stride_reach(stride, estimate_error), got))
                continue;
            t.taken++;
            for (int k = 0; k < 2; k++) {
                float expected = moved_chain{xy[k], a[k], stride}.exact<X>();
                t.wrong += std::memcmp(&got[k], &expected, sizeof expected) != 0;
            }
        }
        EXPECT_EQ(t.wrong, 0) << (at_edges ? "at the edges" : "random");
        if (!at_edges) {
            EXPECT_GT(t.taken, 99000);
        }
    }
}

// The heading costate's whole update: the product rounded to double, then
// the chain.
TEST_F(EstimatedChains, HeadingUpdateGivesTheLibrarysFloatWhereverItAnswers) {
    const double step = 0.01;
    for (double v1 : {5.0, 4.0, 0.5}) {  // the built-in pursuer's speed and others
        for (bool at_edges : {false, true}) {
            tally t;
            for (int i = 0; i < 100000; i++) {
                float pa1 = random_float(-10, 10), py1 = random_float(-10, 10),
                      px1 = random_float(-10, 10);
                double theta = uniform(-4, 4), c = std::cos(theta), s = std::sin(theta);
                if (at_edges) {  // cos chosen so that the exact value lands on a float midpoint
                    c = ((edge_after(pa1) - pa1) / (v1 * step) + px1 * s) / py1;
                    if (!(std::fabs(c) <= 1)) continue;
                }
                float got;
                if (!heading_update_chain{pa1, py1, px1, estimate_of(c), estimate_of(s), v1, step}
                         .shortcut(&got, estimate_error))
                    continue;
                t.taken++;
                double px1_sin = negated_product_chain{px1, s}.exact<X>();
                float expected = heading_costate_chain{pa1, py1, c, px1_sin, v1, step}.exact<X>();
                t.wrong += std::memcmp(&got, &expected, sizeof expected) != 0;
            }
            EXPECT_EQ(t.wrong, 0) << (at_edges ? "at the edges" : "random") << ", v1 " << v1;
            if (!at_edges) {
                EXPECT_GT(t.taken, 99000);
            }
        }
    }
}

// The evader's course from the estimate of atan against evader_course, over
// costates of every size and sign, and of sizes alike (where the course is
// not near zero, nor near a right angle, and the estimate nearly always
// answers; a course next to zero has float edges closer than the estimate
// can tell apart, and is left to evader_course).
TEST_F(EstimatedChains, CourseIsTheLibrarysWhereverItAnswers) {
    for (bool alike : {false, true}) {
        tally t;
        for (int i = 0; i < 100000; i++) {
            float px2 = random_float(-30, 30);
            float py2 = alike ? px2 * (float)uniform(-4, 4) : random_float(-30, 30);
            float got;
            if (!course_surely(px2, py2, &got)) continue;
            t.taken++;
            float expected = evader_course(px2, py2);
            t.wrong += std::memcmp(&got, &expected, sizeof expected) != 0;
        }
        EXPECT_EQ(t.wrong, 0) << (alike ? "sizes alike" : "every size");
        if (alike) {
            EXPECT_GT(t.taken, 99000);
        }
    }
    float f;
    EXPECT_FALSE(course_surely(0, 1, &f));  // left to evader_course: half pi
    EXPECT_FALSE(course_surely(INFINITY, 1, &f));
    EXPECT_FALSE(course_surely(1, 0, &f));  // a zero course, whose sign the chain decides
}

}  // namespace
