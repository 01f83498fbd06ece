// NLopt's local searches give the same doubles on every build: each of the
// methods the best answer takes and those beside it, from a fixed start with fixed steps and
// stopping rules, on a fixed function of three variables (square roots and
// divisions, so that no step is exact by luck), ends on the same minimiser
// and minimum, to the bit, after the same number of evaluations. A native
// build runs Debian's binary, every other build Debian's source compiled with
// the project's floating-point rules (cmake/nlopt.cmake). Where doubles
// carry excess precision (m68k's 68881 unit) no flag makes them round as
// elsewhere: the test runs with the unit set to round to double, as the best
// answer runs NLopt.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <nlopt.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "model/unit_rounding.h"

namespace {

// Two distances to points off the plane, a coupling of z to x damped by y,
// and a slope in x + z: smooth, bounded below, its minimum nowhere simple.
double bowl(const std::vector<double>& x, std::vector<double>& /*gradient*/, void* count) {
    ++*static_cast<int*>(count);
    double a = std::sqrt((x[0] - 1) * (x[0] - 1) + (x[1] - 2) * (x[1] - 2) + 0.5);
    double b = std::sqrt((x[0] + 2) * (x[0] + 2) + x[1] * x[1] + 1);
    double c = (x[2] - x[0] / 3) * (x[2] - x[0] / 3) / (1 + x[1] * x[1]);
    double d = std::sqrt(3 + (x[0] + x[2]) * (x[0] + x[2])) / 5;
    return a + b + c + d;
}

struct local_search {
    const char* name;
    nlopt::algorithm method;
    std::vector<double> minimiser;
    double minimum;
    int evaluations;
    nlopt::result result;
};

// A failing case is named, not dumped as bytes.
void PrintTo(const local_search& s, std::ostream* os) { *os << s.name; }

std::string bits(const std::vector<double>& x) {
    std::string s;
    char one[32];
    for (double v : x) {
        std::snprintf(one, sizeof one, "%a ", v);
        s += one;
    }
    return s;
}

class NLopt : public testing::TestWithParam<local_search> {};

TEST_P(NLopt, EndsOnTheSameBitsEverywhere) {
    unit_rounding as_everywhere(unit_rounding::to_double);
    const local_search& expected = GetParam();
    nlopt::opt search(expected.method, 3);
    int count = 0;
    search.set_min_objective(bowl, &count);
    search.set_lower_bounds(std::vector<double>(3, -4.0));
    search.set_upper_bounds(std::vector<double>(3, 4.0));
    search.set_initial_step(std::vector<double>{0.5, 0.25, 0.75});
    search.set_xtol_rel(1e-9);
    search.set_maxeval(5000);
    std::vector<double> x{0.5, -1.0, 1.0};
    double minimum = 0;
    nlopt::result result = search.optimize(x, minimum);
    EXPECT_EQ(result, expected.result);
    EXPECT_EQ(count, expected.evaluations);
    EXPECT_EQ(bits(x), bits(expected.minimiser));
    char got[32], want[32];
    std::snprintf(got, sizeof got, "%a", minimum);
    std::snprintf(want, sizeof want, "%a", expected.minimum);
    EXPECT_STREQ(got, want);
}

INSTANTIATE_TEST_SUITE_P(
    LocalSearches, NLopt,
    testing::Values(
        local_search{"NelderMead",
                     nlopt::LN_NELDERMEAD,
                     {-0x1.265294d019904p-3, 0x1.38b3ccb4e7d26p+0, -0x1.8795870fe3ed5p-6},
                     0x1.15aea1ae25879p+2,
                     239,
                     nlopt::XTOL_REACHED},
        local_search{"Subplex",
                     nlopt::LN_SBPLX,
                     {-0x1.26528e9f9c188p-3, 0x1.38b3ccd291e5cp+0, -0x1.8795496cd7cc6p-6},
                     0x1.15aea1ae25879p+2,
                     422,
                     nlopt::XTOL_REACHED},
        local_search{"Bobyqa",
                     nlopt::LN_BOBYQA,
                     {-0x1.26528edacd5afp-3, 0x1.38b3cc9b3f377p+0, -0x1.87954de19c53ap-6},
                     0x1.15aea1ae25879p+2,
                     81,
                     nlopt::SUCCESS}),
    [](const testing::TestParamInfo<local_search>& info) { return std::string(info.param.name); });

}  // namespace
