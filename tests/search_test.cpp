// The search loop with each program's move set: the expected figures after
// the first iteration and after the whole search, the evaluation counts, the
// console lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "programs/settings.h"
#include "search/best_answer.h"
#include "search/evaluator.h"
#include "tests/support/expected_drawings.h"
#include "tests/support/failing_new.h"
#include "tests/support/fixture_writer.h"
#include "tests/support/recording_graphics.h"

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
    search found = solve(prog.setup, built_in_scenario, prog.tmax, prog.dpmin, nmax);
    std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(found.s, c.s);
    EXPECT_EQ(found.dp, c.dp);
    EXPECT_EQ(found.stats().evaluations, c.evaluations);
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
    int iterations = found.s > nmax ? nmax : found.s;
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
    search found = solve(prog.setup, built_in_scenario, prog.tmax, prog.dpmin, 3);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(recorded.clears, 1 + 3 + 1);  // start, each iteration, final
    EXPECT_EQ(found.stats().evaluations, 2 + 3 * 55);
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
            search state = start_search(prog->setup, built_in_scenario, prog->tmax, {}, start);
            ASSERT_TRUE(std::isnan(state.sl1));  // the pursuer's cost is poisoned
            testing::internal::CaptureStdout();
            iterate(state);
            std::string line = testing::internal::GetCapturedStdout();
            EXPECT_EQ(line.rfind("sl1=", 0), 0u) << line;
            EXPECT_NE(line.find("nan"), std::string::npos) << line;
            // No pursuer candidate beats a not-a-number cost, and a cost that
            // is not a number counts as changed: dp doubles.
            EXPECT_TRUE(std::isnan(state.sl1));
            EXPECT_EQ(state.dp, 1);
            for (int i = px1; i <= pa1; i++) EXPECT_EQ(std::memcmp(&state.p[i], &start[i], 4), 0);
        }
    }
}

// What a program's whole search draws, unpaced, as recording_graphics.cpp
// digests it picture by picture.
std::vector<uint64_t> pictures_drawn(const program& prog) {
    search_setup setup = prog.setup;
    setup.pace = pacing::none;
    start_recording();
    testing::internal::CaptureStdout();
    solve(setup, built_in_scenario, prog.tmax, prog.dpmin, prog.nmax);
    testing::internal::GetCapturedStdout();
    return recorded.pictures;
}

// Writes tests/support/expected_drawings.cpp again from this build's searches, to
// the file PURSUIT_FIXTURE names (docs/testing.md).
TEST(Search, WritesItsFixtureWhenAsked) {
    if (fixture_path().empty()) GTEST_SKIP() << "PURSUIT_FIXTURE names the file to write";
    std::string text =
        "// What each program's whole search draws, picture by picture (a digest of\n"
        "// each clear and the pixels after it, in order), as the programs have always\n"
        "// drawn it; chauffeur unpaced, since its pauses draw nothing. Written down\n"
        "// from a run whose every transcript and picture was checked.\n"
        "#include \"tests/support/expected_drawings.h\"\n\n";
    const char* names[] = {"chauffeur_drawn", "gridsweep_drawn", "planesweep_drawn"};
    const program* programs[] = {&chauffeur_program, &gridsweep_program, &planesweep_program};
    for (int p = 0; p < 3; p++) text += digest_array(names[p], pictures_drawn(*programs[p]));
    text += "\nconst expected_drawing expected_drawings[3] = {\n";
    for (const char* name : {"chauffeur", "gridsweep", "planesweep"})
        text += std::string("    {\"") + name + "\", " + name + "_drawn, sizeof " + name +
                "_drawn / sizeof *" + name + "_drawn},\n";
    EXPECT_TRUE(write_fixture(text + "};\n")) << fixture_path();
}

// Everything a whole search draws, each clear and each pixel in order, as
// the programs have always drawn it (chauffeur unpaced: its pauses draw
// nothing). A difference is reported at the first picture that differs.
TEST(Search, DrawsWhatItHasAlwaysDrawn) {
    const program* programs[] = {&chauffeur_program, &gridsweep_program, &planesweep_program};
    for (int p = 0; p < 3; p++) {
        const program& prog = *programs[p];
        const expected_drawing& expected = expected_drawings[p];
        const std::vector<uint64_t> drawn = pictures_drawn(prog);
        std::size_t same = 0;
        while (same < drawn.size() && same < expected.count &&
               drawn[same] == expected.pictures[same])
            same++;
        EXPECT_EQ(drawn.size(), expected.count) << expected.program << ": pictures drawn";
        if (same < drawn.size() && same < expected.count)
            ADD_FAILURE() << expected.program << ": picture " << same + 1 << " of "
                          << expected.count << " differs first ("
                          << (same == 0 ? std::string("the start point")
                              : same + 1 == expected.count
                                  ? std::string("the final picture")
                                  : "the head of iteration " + std::to_string(same))
                          << ")";
    }
}

// What a whole search shows: its lines, what it drew in order, its counts.
struct whole_run {
    std::string lines;
    drawing_record drawn;
    search_stats end;
};

whole_run run_whole(const program& prog, const search_setup& setup,
                    const search_options& options = {}) {
    start_recording();
    testing::internal::CaptureStdout();
    search end = solve(setup, built_in_scenario, prog.tmax, prog.dpmin, prog.nmax, options);
    std::string lines = testing::internal::GetCapturedStdout();
    return {lines, recorded, end.stats()};
}

void expect_same_run(const whole_run& a, const whole_run& b, const std::string& what) {
    EXPECT_EQ(a.lines, b.lines) << what;
    EXPECT_EQ(a.drawn.clears, b.drawn.clears) << what;
    ASSERT_EQ(a.drawn.pixels.size(), b.drawn.pixels.size()) << what;
    EXPECT_EQ(std::memcmp(a.drawn.pixels.data(), b.drawn.pixels.data(),
                          a.drawn.pixels.size() * sizeof(drawn_pixel)),
              0)
        << what;
    EXPECT_EQ(a.end.evaluations, b.end.evaluations) << what;
}

// The work a search leaves out changes nothing, alone or together: the same
// lines, the same drawn pixels in the same order, the same counts of judged
// evaluations as a search that integrates every one of them; only fewer
// integrations.
TEST(Search, LeavingOutWorkChangesNothing) {
    const savings none = {false, false, 1, false};
    const std::pair<const char*, savings> cases[] = {
        {"early stops", {true, false, 1, false}},
        {"reuse", {false, true, 1, false}},
        {"replay", {false, false, 1, true}},
        {"two lanes", {false, true, 2, false}},
        {"three lanes without reuse", {false, false, 3, false}},
        {"four lanes, early stops", {true, true, 4, false}},
        {"three lanes, replay", {false, true, 3, true}},
        {"all, as the programs run", {}},
    };
    for (const program* prog : {&gridsweep_program, &planesweep_program}) {
        whole_run all = run_whole(*prog, prog->setup, {true, none});
        EXPECT_EQ(all.end.integrations, all.end.evaluations);
        EXPECT_EQ(all.end.steps_saved, 0);
        for (const auto& [name, s] : cases) {
            whole_run fewer = run_whole(*prog, prog->setup, {true, s});
            expect_same_run(fewer, all, name);
            EXPECT_EQ(fewer.end.integrations < all.end.integrations, s.reuse || s.replay) << name;
            EXPECT_EQ(fewer.end.steps_saved > 0, s.stop_early) << name;
        }
    }
}

// A search on a team of threads, which integrates both players' next
// candidates at once, shows what one thread shows: the same lines, pixels
// and judged evaluations, with the savings on or off; and it does integrate
// ahead (its integrations are not one thread's).
TEST(Search, ThreadsChangeNothing) {
    const std::pair<const char*, savings> cases[] = {
        {"all, as the programs run", {}},
        {"no reuse", {true, false, 4, true}},
        {"no early stops, one lane", {false, true, 1, true}},
    };
    for (const program* prog : {&gridsweep_program, &planesweep_program}) {
        for (const auto& [name, s] : cases) {
            whole_run one = run_whole(*prog, prog->setup, {true, s});
            for (int threads : {2, 3, 8}) {
                search_options options = {true, s};
                options.threads = threads;
                whole_run many = run_whole(*prog, prog->setup, options);
                std::string what = std::string(name) + ", " + std::to_string(threads) + " threads";
                expect_same_run(many, one, what);
                if (can_start_threads()) {  // not in the browser, where a search has one thread
                    EXPECT_NE(many.end.integrations, one.end.integrations) << what;
                }
            }
        }
    }
}

// A pursuer's evaluation that stopped early knows only a bound of the
// pursuer's cost: it answers a later pursuer judgement that it cannot beat,
// but an evader's judgement of the same costates needs both costs, found in
// full, as a search without savings finds them.
TEST(Evaluator, AnswersTheEvaderOnlyWithWholeCosts) {
    const program& prog = gridsweep_program;
    search_options options;
    options.drawn = false;
    search_options plain = options;
    plain.saving = {false, false, 1, false};
    evaluator saving(prog.setup, built_in_scenario, prog.tmax, options),
        whole(prog.setup, built_in_scenario, prog.tmax, plain);
    const move stay = {px1, 1, {0, 0, 0}};
    const float sl1 = 1;  // below any cost the start can end with: it stops early
    float c1, c2, e1, e2;
    EXPECT_FALSE(saving.judge(built_in_start.data(), &stay, 1, player::pursuer, sl1, &c1, &c2));
    EXPECT_GT(saving.stats().steps_saved, 0);
    EXPECT_FALSE(saving.judge(built_in_start.data(), &stay, 1, player::pursuer, sl1, &c1, &c2));
    EXPECT_EQ(saving.stats().integrations, 1) << "the bound answers the pursuer again";
    ASSERT_TRUE(saving.judge(built_in_start.data(), &stay, 1, player::evader, sl1, &c1, &c2));
    ASSERT_TRUE(whole.judge(built_in_start.data(), &stay, 1, player::evader, sl1, &e1, &e2));
    EXPECT_EQ(c1, e1);
    EXPECT_EQ(c2, e2);
}

// The lattice moves tried one at a time, in their order, noting where in the
// pursuer's lattice each accepted move was (a new iteration starts with -1).
std::vector<int> accepted_at;
void one_move_at_a_time(trials& t) {
    const float dp = t.dp();
    accepted_at.push_back(-1);
    int at = 0;
    for (int i = -1; i <= 1; i++)
        for (int j = -1; j <= 1; j++)
            for (int k = -1; k <= 1; k++, at++)
                if (t.try_move(player::pursuer, {px1, 3, {i * dp, j * dp, k * dp}}))
                    accepted_at.push_back(at);
    int k_span = t.has_pa2() ? 1 : 0;
    for (int i = -1; i <= 1; i++)
        for (int j = -1; j <= 1; j++)
            for (int k = -k_span; k <= k_span; k++)
                t.try_move(player::evader, {px2, k_span + 2, {i * dp, j * dp, k * dp}});
}

// Pursuer candidates integrated in groups, ahead of their turn, give the
// judgements of one candidate at a time: whole runs with the same lines and
// pictures, with accepted candidates first, in the middle and last of a group.
TEST(Search, CandidatesIntegratedTogetherAreJudgedAsOneAtATime) {
    // accepted[lanes][place]: accepted candidates at each place of a group.
    int accepted[max_lanes + 1][max_lanes] = {};
    for (const program* prog : {&gridsweep_program, &planesweep_program}) {
        search_setup sequential = prog->setup;
        sequential.moves = one_move_at_a_time;
        accepted_at.clear();
        whole_run one = run_whole(*prog, sequential);
        for (int lanes = 2; lanes <= max_lanes; lanes++) {
            search_options together;
            together.saving.lanes = lanes;
            expect_same_run(run_whole(*prog, prog->setup, together), one,
                            std::to_string(lanes) + " lanes");
            int group_start = 0;
            for (int at : accepted_at) {
                if (at >= 0) accepted[lanes][(at - group_start) % lanes]++;
                group_start = at + 1;
            }
        }
    }
    for (int lanes = 2; lanes <= max_lanes; lanes++)
        for (int place = 0; place < lanes; place++)
            EXPECT_GT(accepted[lanes][place], 0) << lanes << " lanes: none accepted at " << place;
}

// Integrations run together against each one alone, over random and extreme
// costates and bounds (quiet and signalling NaN, infinities, signed zeros,
// subnormals, 1e7), one to
// max_lanes of them with one bound: a lane whose whole cost is below the bound
// runs in full and gives traj's bits and path; any other stops, and the
// partial cost it gives is a lower bound of its whole cost.
TEST(Traj, RunTogetherEachGivesWhatItGivesAloneAndStopsOnlyLosers) {
    const float nan_ = std::numeric_limits<float>::quiet_NaN();
    const float snan = std::numeric_limits<float>::signaling_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float extremes[] = {0.0f,    -0.0f, nan_,  snan, -snan, inf,  -inf, 1e-45f,
                              -1e-40f, 1e7f,  -1e7f, 1.0f, -2.5f, 0.5f, 3e38f};
    std::mt19937 random(12);
    auto pick = [&](int i) {
        if (random() % 3 == 0) return extremes[random() % (sizeof extremes / sizeof *extremes)];
        return std::uniform_real_distribution<float>(-8, 8)(random) * (i == 3 ? 100.0f : 1.0f);
    };
    int stopped = 0, whole = 0;
    for (int i = 0; i < 1500; i++) {
        int n = 1 + (int)(random() % max_lanes);
        float p[max_lanes][traj_costates], full1[max_lanes], full2[max_lanes];
        drawing_record alone[max_lanes];
        for (int l = 0; l < n; l++) {
            for (int j = 0; j < traj_costates; j++) p[l][j] = pick(j);
            start_recording();
            traj(&full1[l], &full2[l], 1, 3, p[l][0], p[l][1], p[l][2], p[l][3], p[l][4]);
            alone[l] = recorded;
        }
        bool bounded = random() % 8 != 0;
        float bound = random() % 4 == 0
                          ? pick(0)
                          : full1[0] * std::uniform_real_distribution<float>(0.5f, 1.5f)(random);
        lane_result out[max_lanes];
        path paths[max_lanes];
        traj_together(built_in_scenario, n, p, bounded, bound, 3, out, paths);
        for (int l = 0; l < n; l++) {
            const lane_result& r = out[l];
            if (!bounded || full1[l] < bound) {
                ASSERT_TRUE(r.finished) << i << " lane " << l;
                EXPECT_EQ(std::memcmp(&r.sl1, &full1[l], 4), 0) << i;
                EXPECT_EQ(std::memcmp(&r.sl2, &full2[l], 4), 0) << i;
                EXPECT_EQ(r.steps, horizon_steps(3));
                start_recording();
                draw_path(paths[l], 1);
                EXPECT_EQ(recorded.clears, 1);
                ASSERT_EQ(recorded.pixels.size(), alone[l].pixels.size()) << i;
                EXPECT_EQ(std::memcmp(recorded.pixels.data(), alone[l].pixels.data(),
                                      recorded.pixels.size() * sizeof(drawn_pixel)),
                          0)
                    << i;
                whole++;
            } else {
                // A loser stops, at the latest at the last step.
                EXPECT_FALSE(r.finished) << i << " lane " << l;
                EXPECT_TRUE(std::isnan(full1[l]) || !(full1[l] < r.sl1))
                    << i << ": " << r.sl1 << " above " << full1[l];
                EXPECT_GE(r.steps, 1);
                EXPECT_LE(r.steps, horizon_steps(3));
                stopped++;
            }
        }
    }
    EXPECT_GT(stopped, 300);
    EXPECT_GT(whole, 300);
}

// The memo of evaluations is a saving: where memory for it runs out (the
// window took it), the search goes on without it, to the same figures. Here
// every allocation fails once a few hundred are spent, early in the search.
TEST(Search, EndsTheSameWhenMemoryRunsOut) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the web build catches no exception: there memory that runs out ends the run";
#endif
    const program& prog = gridsweep_program;
    const search_options& unseen = unseen_search;
    search whole = solve(prog.setup, built_in_scenario, prog.tmax, prog.dpmin, prog.nmax, unseen);
    float sl1 = 0, sl2 = 0, p[max_costates] = {};
    int s = 0;
    long integrations = 0;
    bool ended = false;
    allow_allocations(300);
    try {
        search found =
            solve(prog.setup, built_in_scenario, prog.tmax, prog.dpmin, prog.nmax, unseen);
        allow_allocations(-1);
        sl1 = found.sl1, sl2 = found.sl2, s = found.s;
        std::memcpy(p, found.p, sizeof p);
        integrations = found.stats().integrations;
        ended = true;
    } catch (const std::bad_alloc&) {
        allow_allocations(-1);
    }
    ASSERT_TRUE(ended) << "the search did not survive its memory running out";
    EXPECT_EQ(sl1, whole.sl1);
    EXPECT_EQ(sl2, whole.sl2);
    EXPECT_EQ(s, whole.s);
    EXPECT_EQ(std::memcmp(p, whole.p, sizeof p), 0);
    EXPECT_GT(integrations, whole.stats().integrations) << "it went on without its memo";
}

}  // namespace
