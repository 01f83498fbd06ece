// pursuit run as a user runs it, without a display: without settings it
// prints each program's transcript; with settings, what the search gives for
// them in this process and what an implementation written apart printed for
// other games; on threads, the bytes of one thread; and its --paths and
// --history files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "programs/settings.h"
#include "tests/support/pursuit_process.h"

namespace {

TEST(PursuitRun, WithoutSettingsPrintsTheProgramsTranscript) {
    for (const char* name : {"chauffeur", "gridsweep", "planesweep"}) {
        ran r = pursuit({"run", name});
        EXPECT_EQ(r.status, 0) << name << r.errors;
        EXPECT_EQ(r.out, transcript(name)) << name;
    }
}

// A search on eight threads prints, and writes to --history and --paths,
// the bytes of one thread's.
TEST(PursuitRun, OnThreadsGivesTheBytesOfOneThread) {
    scratch at;
    for (const char* name : {"gridsweep", "planesweep", "chauffeur"}) {
        std::string files[2][2];
        ran runs[2];
        for (int k = 0; k < 2; k++) {
            std::string h = at(std::to_string(k) + "h.csv"), p = at(std::to_string(k) + "p.csv");
            runs[k] = pursuit({"run", name, "--no-window", "--no-pause", "--jobs", k ? "8" : "1",
                               "--history", h, "--paths", p});
            files[k][0] = read_file(h);
            files[k][1] = read_file(p);
        }
        EXPECT_EQ(runs[0].status, 0) << name << runs[0].errors;
        EXPECT_EQ(runs[1].out, runs[0].out) << name;
        EXPECT_EQ(files[1][0], files[0][0]) << name << " history";
        EXPECT_EQ(files[1][1], files[0][1]) << name << " paths";
        EXPECT_GT(files[0][1].size(), 1000u) << name;
    }
}

// Searches in other orientations, from other starts and in other games, as
// an implementation written apart from this project printed them
// (tests/independent/): a wrong rotation or a wrong rule for a game setting
// shows here, where a comparison of the project with itself cannot see it.
TEST(PursuitRun, MatchesTheIndependentTranscriptsOfOtherGames) {
    const struct {
        const char* file;
        std::vector<std::string> args;
    } cases[] = {
        {"chauffeur-rho-1.txt", {"chauffeur", "--rho", "1"}},
        {"gridsweep-rho-0.5.txt", {"gridsweep", "--rho", "0.5"}},
        {"planesweep-rho-minus-0.3-nmax-300.txt", {"planesweep", "--rho", "-0.3", "--nmax", "300"}},
        {"gridsweep-start-tmax-2.txt", {"gridsweep", "--start", "1,0,0,0,1,0", "--tmax", "2"}},
        {"gridsweep-evader-2-minus-1-v2-2.5.txt", {"gridsweep", "--evader", "2,-1", "--v2", "2.5"}},
        {"planesweep-pursuer-v1-4-turn-3.txt",
         {"planesweep", "--pursuer", "0,1,-0.5", "--v1", "4", "--turn", "3"}},
        {"chauffeur-evader-v1-6.txt", {"chauffeur", "--evader", "-1,-2", "--v1", "6"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"run"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"--no-window", "--no-pause"});
        ran r = pursuit(args);
        EXPECT_EQ(r.status, 0) << c.file << r.errors;
        EXPECT_EQ(r.out, read_file(std::string(SOURCE_DIR) + "/tests/independent/" + c.file))
            << c.file;
    }
}

// The final pair's steps that --paths writes, float for float, against those
// of an implementation written apart (nine digits each, enough to give the
// float back); and --history's rows against the lines the run printed.
TEST(PursuitRun, WritesThePathsAndTheHistoryOfItsSearch) {
    scratch at;
    ran r = pursuit({"run", "gridsweep", "--evader", "2,-1", "--v2", "2.5", "--no-window",
                     "--no-pause", "--paths", at("p.csv"), "--history", at("h.csv")});
    ASSERT_EQ(r.status, 0) << r.errors;
    std::string paths = read_file(at("p.csv"));
    EXPECT_EQ(paths.substr(0, paths.find("\r\n")),
              "step,t,x1,y1,theta,x2,y2,px1,py1,pa1,px2,py2,sl1,sl2");
    std::vector<std::vector<float>> got = rows_of_floats(paths, ",\r", true),
                                    want = rows_of_floats(
                                        read_file(std::string(SOURCE_DIR) +
                                                  "/tests/independent/"
                                                  "gridsweep-evader-2-minus-1-v2-2.5.paths"),
                                        " ", false);
    ASSERT_EQ(got.size(), 302u);
    EXPECT_EQ(got, want);

    // One row a printed line: the start, each iteration's head, the end.
    std::vector<std::string> lines;
    std::istringstream printed(r.out);
    for (std::string line; std::getline(printed, line);)
        if (line.find("sl1=") != std::string::npos && line.find("  px1=") != std::string::npos)
            lines.push_back(line);
    std::string history = read_file(at("h.csv"));
    EXPECT_EQ(history.substr(0, history.find("\r\n")),
              "iteration,dp,sl1,sl2,px1,py1,pa1,px2,py2,pa2");
    std::vector<std::vector<float>> rows = rows_of_floats(history, ",\r", true);
    ASSERT_EQ(rows.size(), lines.size());
    for (size_t i = 0; i < rows.size(); i++) {
        char figures[200];
        format_line(figures, sizeof figures, "sl1=%f sl2=%f  px1=%f py1=%f pa1=%f  px2=%f",
                    rows[i][2], rows[i][3], rows[i][4], rows[i][5], rows[i][6], rows[i][7]);
        EXPECT_NE(lines[i].find(figures), std::string::npos) << "row " << i << ": " << lines[i];
    }
    EXPECT_EQ(rows.front()[0], 0);
    EXPECT_EQ(rows.back()[0], 101);  // the counter past nmax: the search ran to its limit
}

// The lines the search prints for prog, and the result block, as the
// search gives them in this process.
std::string expected_lines(const program& prog) {
    testing::internal::CaptureStdout();
    run_mode unseen;
    unseen.window = false;
    unseen.paused = false;
    chauffeur(prog, unseen);
    return testing::internal::GetCapturedStdout();
}

// A search whose costs become not finite prints the transcript it always
// printed; then one line on standard error says from which iteration they
// are not finite, and the status is 1. That iteration is the first of the
// history's rows whose costs stay not finite to its end: at the start (a
// turn rate or a speed too large for a float, a costate not a number), or
// late in the search.
TEST(PursuitRun, SaysFromWhichIterationTheCostsAreNotFinite) {
    const struct {
        std::vector<std::string> args;
        void (*set)(program& p);
        const char* line;
    } cases[] = {
        {{"--turn", "1e30"},
         [](program& p) { p.game.turn = 1e30f; },
         "from iteration 0 on: sl1=nan sl2=nan at its end"},
        {{"--v1", "1e30"},
         [](program& p) { p.game.v1 = 1e30f; },
         "from iteration 0 on: sl1=nan sl2=nan at its end"},
        {{"--start", "nan,0,0,1,0,0"},
         [](program& p) { p.start[px1] = NAN; },
         "from iteration 0 on: sl1=nan sl2=nan at its end"},
        {{"--turn", "4e17"},
         [](program& p) { p.game.turn = 4e17f; },
         "from iteration 37 on: sl1=inf sl2=-253.67126 at its end"},
    };
    for (const auto& c : cases) {
        scratch at;
        std::vector<std::string> args = {"run", "gridsweep"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"--no-window", "--no-pause", "--history", at("h.csv")});
        ran r = pursuit(args);
        program prog = gridsweep_program;
        c.set(prog);
        EXPECT_EQ(r.status, 1) << c.args[0];
        EXPECT_EQ(r.out, expected_lines(prog)) << c.args[0];
        EXPECT_EQ(r.errors,
                  std::string("pursuit: the search's costs are not finite ") + c.line + "\n");
        std::vector<std::vector<float>> rows = rows_of_floats(read_file(at("h.csv")), ",\r", true);
        size_t from = rows.size();
        while (from > 0 && !(std::isfinite(rows[from - 1][2]) && std::isfinite(rows[from - 1][3])))
            from--;
        ASSERT_LT(from, rows.size()) << c.args[0];
        EXPECT_EQ(std::string(c.line).find("from iteration " + std::to_string((int)rows[from][0]) +
                                           " on"),
                  0u)
            << c.args[0];
    }
}

// Each setting alone and a few together, for each move set, against the
// search run here with the same settings.
TEST(PursuitRun, GivesWhatTheSearchGivesForItsSettings) {
    const struct {
        const program* prog;
        std::vector<std::string> args;
        void (*set)(program& p);
    } cases[] = {
        {&gridsweep_program, {"--rho", "0.5"}, [](program& p) { p.game.rho = 0.5f; }},
        {&chauffeur_program, {"--rho=-1.25"}, [](program& p) { p.game.rho = -1.25f; }},
        {&planesweep_program, {"--tmax", "2.5"}, [](program& p) { p.tmax = 2.5f; }},
        // The ends of what tmax takes: the largest and the least.
        {&gridsweep_program,
         {"--tmax", "1000", "--nmax", "1"},
         [](program& p) {
             p.tmax = 1000;
             p.nmax = 1;
         }},
        {&chauffeur_program,
         {"--tmax", "1e-45", "--nmax", "1"},
         [](program& p) {
             p.tmax = 1e-45f;
             p.nmax = 1;
         }},
        {&gridsweep_program, {"--dpmin", "0.2"}, [](program& p) { p.dpmin = 0.2f; }},
        // dpmin's least: the step never falls below it, and the search runs to nmax.
        {&gridsweep_program,
         {"--dpmin", "0", "--nmax", "3"},
         [](program& p) {
             p.dpmin = 0;
             p.nmax = 3;
         }},
        {&planesweep_program, {"--nmax", "7"}, [](program& p) { p.nmax = 7; }},
        {&chauffeur_program,
         {"--start", "0.5,-1,2,1,1,3"},
         [](program& p) {
             const float s[] = {0.5f, -1, 2, 1, 1, 3};
             std::copy(s, s + 6, p.start.begin());
         }},
        {&planesweep_program,
         {"--start", "1e-3,0,0,-2,0.25"},
         [](program& p) {
             const float s[] = {1e-3f, 0, 0, -2, 0.25f};
             std::copy(s, s + 5, p.start.begin());
         }},
        {&gridsweep_program,
         {"--rho", "2", "--start", "0,0,0,1,0,0", "--tmax", "1.5", "--nmax", "20"},
         [](program& p) {
             p.game.rho = 2;
             p.tmax = 1.5f;
             p.nmax = 20;
         }},
        {&planesweep_program,
         {"--dpmin=0.01", "--rho=0.1", "--nmax=50"},
         [](program& p) {
             p.dpmin = 0.01f;
             p.game.rho = 0.1f;
             p.nmax = 50;
         }},
    };
    for (const auto& c : cases) {
        program prog = *c.prog;
        c.set(prog);
        std::string name = c.prog == &chauffeur_program   ? "chauffeur"
                           : c.prog == &gridsweep_program ? "gridsweep"
                                                          : "planesweep";
        std::vector<std::string> args = {"run", name, "--no-window", "--no-pause"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ran r = pursuit(args);
        EXPECT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(r.out, expected_lines(prog)) << name << " " << c.args[0];
        EXPECT_EQ(r.errors, "");
    }
}

}  // namespace
