// The search loop with each program's move set: the expected figures after
// the first iteration and after the whole search, the evaluation counts, the
// console lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "programs/settings.h"
#include "tests/recording_graphics.h"

namespace {

struct search_case {
    const char* name;
    const program* prog;
    int nmax;  // -1: the program's own
    int s;
    float dp;
    long evaluations;
    const char* last_lines;  // what the search prints last
};

const search_case cases[] = {
    {"chauffeur first iteration", &chauffeur_program, 1, 2, 1, 15,
     "rho=0.000000 sl1=138.918686 sl2=-75.382683  px1=-0.500000 py1=-0.500000 pa1=-0.500000  "
     "px2=0.500000 py2=-0.500000 pa2=0.000000\n"},
    {"chauffeur whole search", &chauffeur_program, -1, 11, 0.5f, 130,
     "rho=0.000000 sl1=29.098141 sl2=-23.899616  px1=-2.500000 py1=-1.000000 pa1=-2.500000  "
     "px2=-1.500000 py2=-0.500000 pa2=0.000000\n"},
    {"gridsweep first iteration", &gridsweep_program, 1, 2, 1, 57,
     "rho=0.000000 sl1=40.490742 sl2=-28.513361  px1=-2.000000 py1=-1.000000 pa1=-2.000000  "
     "px2=-2.500000 py2=-1.000000 pa2=-0.500000\n"},
    {"gridsweep whole search", &gridsweep_program, -1, 101, 2048, 5502,
     "rho=0.000000 sl1=217.386322 sl2=-137.226318  px1=-2.000000 py1=-10.500000 pa1=1.500000  "
     "px2=-8018.000000 py2=-10892.000000 pa2=-9426.000000\n"},
    {"planesweep first iteration", &planesweep_program, 1, 2, 1, 39,
     "rho=0.000000 s=2 dp=1.000000\nsl1=40.145149 sl2=-28.105040  px1=-2.000000 py1=-1.000000 "
     "pa1=-2.000000  px2=-0.500000 py2=-0.500000\n"},
    {"planesweep whole search", &planesweep_program, -1, 373, 0.0009765625f, 13803,
     "rho=0.000000 s=373 dp=0.000977\nsl1=16.612776 sl2=-12.153306  px1=-4.753906 py1=0.873047 "
     "pa1=-5.003906  px2=-18733176.000000 py2=19664466.000000\n"},
    {"chauffeur without iterations", &chauffeur_program, 0, 1, 0.5f, 2,
     "rho=0.000000 sl1=226.138290 sl2=-125.712349  px1=0.000000 py1=0.000000 pa1=0.000000  "
     "px2=1.000000 py2=0.000000 pa2=0.000000\n"},
    {"planesweep without iterations", &planesweep_program, 0, 1, 0.5f, 2,
     "rho=0.000000 s=1 dp=0.500000\nsl1=226.138290 sl2=-125.712349  px1=0.000000 py1=0.000000 "
     "pa1=0.000000  px2=1.000000 py2=0.000000\n"},
};

void PrintTo(const search_case& c, std::ostream* os) { *os << c.name; }

class Search : public testing::TestWithParam<search_case> {};

bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST_P(Search, EndsAtTheExpectedFigures) {
    const search_case& c = GetParam();
    const program& prog = *c.prog;
    int nmax = c.nmax < 0 ? prog.nmax : c.nmax;
    testing::internal::CaptureStdout();
    search s = solve(prog.setup, prog.tmax, prog.dpmin, nmax);
    std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(s.s, c.s);
    EXPECT_EQ(s.dp, c.dp);
    EXPECT_EQ(s.evaluations, c.evaluations);
    EXPECT_TRUE(ends_with(out, c.last_lines))
        << out.substr(out.size() > 400 ? out.size() - 400 : 0);

    // The start line and the first progress line show the same figures.
    std::string start = out.substr(0, out.find('\n') + 1);
    std::string start_figures = start.substr(start.find("sl1="));
    if (nmax != 0) {
        EXPECT_EQ(out.substr(start.size(), start_figures.size()), start_figures);
    }

    // One line for the start, one per iteration, one (or two) for the end.
    long lines = 0;
    for (char ch : out) lines += ch == '\n';
    int iterations = s.s > nmax ? nmax : s.s;
    EXPECT_EQ(lines, 1 + iterations + (prog.setup.has_pa2 ? 1 : 2));

    // Only six-costate programs know pa2.
    EXPECT_EQ(out.find("pa2=") != std::string::npos, prog.setup.has_pa2);
}

INSTANTIATE_TEST_SUITE_P(Programs, Search, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<search_case>& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (ch == ' ') ch = '_';
                             return n;
                         });

TEST(Search, RedrawsOncePerIterationAndLeavesTheFinalPicture) {
    start_recording();
    testing::internal::CaptureStdout();
    program prog = gridsweep_program;
    search s = solve(prog.setup, prog.tmax, prog.dpmin, 3);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(recorded.clears, 1 + 3 + 1);  // start, each iteration, final
    EXPECT_EQ(s.evaluations, 2 + 3 * 55);
}

TEST(Search, AnIterationFromNonFiniteCostatesChangesNothingButDoublesTheStep) {
    const float nan_ = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float starts[][max_costates] = {
        {nan_, nan_, nan_, nan_, nan_, nan_},
        {0, 0, nan_, 1, 0, 0},
        {inf, -inf, inf, -inf, inf, 0},
    };
    for (const program* prog : {&chauffeur_program, &gridsweep_program, &planesweep_program}) {
        for (const auto& start : starts) {
            search s = start_search(prog->setup, prog->tmax);
            std::memcpy(s.p, start, sizeof s.p);
            evaluate(s, s.p, 0, &s.sl1, &s.sl2);
            ASSERT_TRUE(std::isnan(s.sl1));  // the pursuer's cost is poisoned
            testing::internal::CaptureStdout();
            iterate(s);
            std::string line = testing::internal::GetCapturedStdout();
            EXPECT_EQ(line.rfind("sl1=", 0), 0u) << line;
            EXPECT_NE(line.find("nan"), std::string::npos) << line;
            // No pursuer candidate beats a not-a-number cost, and a cost that
            // is not a number counts as changed: dp doubles.
            EXPECT_TRUE(std::isnan(s.sl1));
            EXPECT_EQ(s.dp, 1);
            for (int i = px1; i <= pa1; i++) EXPECT_EQ(std::memcmp(&s.p[i], &start[i], 4), 0);
        }
    }
}

// Reusing evaluations and stopping pursuer candidates early change nothing:
// the same lines, the same drawn pixels in the same order, the same counts of
// judged evaluations; only fewer integrations.
TEST(Search, ReuseAndEarlyStopsChangeNothing) {
    for (const program* prog : {&gridsweep_program, &planesweep_program}) {
        std::string out[2];
        drawing_record drawn[2];
        search runs[2] = {search{}, search{}};
        for (int reuse = 0; reuse < 2; reuse++) {
            search_setup setup = prog->setup;
            setup.reuse = reuse;
            start_recording();
            testing::internal::CaptureStdout();
            runs[reuse] = solve(setup, prog->tmax, prog->dpmin, prog->nmax);
            out[reuse] = testing::internal::GetCapturedStdout();
            drawn[reuse] = recorded;
        }
        EXPECT_EQ(out[1], out[0]);
        EXPECT_EQ(drawn[1].clears, drawn[0].clears);
        ASSERT_EQ(drawn[1].pixels.size(), drawn[0].pixels.size());
        EXPECT_EQ(std::memcmp(drawn[1].pixels.data(), drawn[0].pixels.data(),
                              drawn[0].pixels.size() * sizeof(drawn_pixel)),
                  0);
        EXPECT_EQ(runs[1].evaluations, runs[0].evaluations);
        EXPECT_EQ(runs[0].integrations, runs[0].evaluations);
        EXPECT_LT(runs[1].integrations, runs[0].integrations);
        EXPECT_GT(runs[1].steps_saved, 0);
    }
}

// traj_below against the whole integration, over random and extreme
// costates and bounds (NaN, infinities, signed zeros, subnormals, 1e7): when
// the whole cost is below the bound it runs in full and gives the same bits;
// when it stops, the whole cost is not below the bound, and the partial cost
// it gives is a lower bound of it.
TEST(Traj, StoppingEarlyNeverLosesAWinner) {
    const float nan_ = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float extremes[] = {0.0f, -0.0f, nan_, inf,   -inf, 1e-45f, -1e-40f,
                              1e7f, -1e7f, 1.0f, -2.5f, 0.5f, 3e38f};
    std::mt19937 random(12);
    auto pick = [&](int i) {
        if (random() % 3 == 0) return extremes[random() % (sizeof extremes / sizeof *extremes)];
        return std::uniform_real_distribution<float>(-8, 8)(random) * (i == 3 ? 100.0f : 1.0f);
    };
    int stopped = 0, whole = 0;
    for (int i = 0; i < 3000; i++) {
        float p[5];
        for (int j = 0; j < 5; j++) p[j] = pick(j);
        float full1, full2;
        traj(&full1, &full2, 0, 3, p[0], p[1], p[2], p[3], p[4]);
        float bound = random() % 4 == 0
                          ? pick(0)
                          : full1 * std::uniform_real_distribution<float>(0.5f, 1.5f)(random);
        float c1 = -1, c2 = -1;
        int left_out = -1;
        bool ran = traj_below(bound, &c1, &c2, &left_out, 3, p[0], p[1], p[2], p[3], p[4]);
        if (full1 < bound) {
            ASSERT_TRUE(ran) << i;
            EXPECT_EQ(std::memcmp(&c1, &full1, 4), 0) << i;
            EXPECT_EQ(std::memcmp(&c2, &full2, 4), 0) << i;
            whole++;
        } else if (!ran) {
            EXPECT_TRUE(std::isnan(full1) || !(full1 < c1))
                << i << ": " << c1 << " above " << full1;
            EXPECT_GE(left_out, 0);
            EXPECT_LE(left_out, 301);
            stopped++;
        }
    }
    EXPECT_GT(stopped, 100);
    EXPECT_GT(whole, 100);
}

}  // namespace
