// pursuit check and pursuit solve: the check of a search's end the same
// alone, after a run's result block (--check) and as a sweep's gains; the
// verdict's words; the point's figures on the last line, which reproduce
// its costs; solve's lines and status; the options they refuse.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "tests/support/pursuit_process.h"

namespace {

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The key=value figures of a last line of check or solve: the words after
// its "; ", each split at its "=".
std::map<std::string, std::string> figures_of(const std::string& line) {
    std::map<std::string, std::string> figures;
    std::istringstream words(line.substr(line.find("; ") + 2));
    for (std::string w; words >> w;) figures[w.substr(0, w.find('='))] = w.substr(w.find('=') + 1);
    return figures;
}

float number(const std::map<std::string, std::string>& figures, const std::string& key) {
    return std::strtof(figures.at(key).c_str(), nullptr);
}

// "sl1=%f sl2=%f" of both costs, as the search's lines print them.
std::string costs_text(float sl1, float sl2) {
    char text[200];
    format_line(text, sizeof text, "sl1=%f sl2=%f", sl1, sl2);
    return text;
}

// The equilibrium check says the same however it is asked: alone, after a
// run's result block, and as a sweep's gains.
TEST(PursuitCheck, SaysTheSameAloneAfterARunAndInASweep) {
    ran alone = pursuit({"check", "planesweep", "--rho", "0.25", "--nmax", "50"});
    ASSERT_EQ(alone.status, 0) << alone.errors;
    std::vector<std::string> lines = lines_of(alone.out);
    ASSERT_EQ(lines.size(), 4u) << alone.out;
    EXPECT_EQ(lines[0].rfind("check: the search ended at sl1=", 0), 0u);
    EXPECT_EQ(lines[1].rfind("check: the pursuer alone: lowest sl1=", 0), 0u);
    EXPECT_EQ(lines[2].rfind("check: the evader alone: lowest sl2=", 0), 0u);
    EXPECT_EQ(lines[3].rfind("check: ", 0), 0u);

    ran run = pursuit({"run", "planesweep", "--rho", "0.25", "--nmax", "50", "--no-window",
                       "--no-pause", "--check"});
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_GE(run.out.size(), alone.out.size());
    EXPECT_EQ(run.out.substr(run.out.size() - alone.out.size()), alone.out);

    ran sweep =
        pursuit({"sweep", "planesweep", "--vary", "rho=0.25:0.25:1", "--nmax", "50", "--check"});
    ASSERT_EQ(sweep.status, 0) << sweep.errors;
    std::string header = sweep.out.substr(0, sweep.out.find("\r\n"));
    EXPECT_EQ(header.substr(header.size() - 12), ",gain1,gain2");
    std::vector<std::string> f = fields(sweep.out.substr(header.size() + 2));
    ASSERT_EQ(f.size(), 39u);
    for (int k : {0, 1}) {  // each gain as the check prints it: "…, G lower, at …"
        char gain[64];
        format_line(gain, sizeof gain, ", %f lower,", std::strtof(f[37 + k].c_str(), nullptr));
        EXPECT_NE(lines[1 + k].find(gain), std::string::npos) << lines[1 + k] << " " << gain;
    }
    // A gain is one above the tolerance, 1e-5 of the player's cost at the point.
    std::map<std::string, std::string> point = figures_of(lines[3]);
    bool better = std::strtof(f[37].c_str(), nullptr) > 1e-5 * std::fabs(number(point, "sl1")) ||
                  std::strtof(f[38].c_str(), nullptr) > 1e-5 * std::fabs(number(point, "sl2"));
    EXPECT_EQ(lines[3].rfind(better ? "check: not an equilibrium: " : "check: an equilibrium", 0),
              0u)
        << lines[3];
}

// The verdict says "an equilibrium" only where each player searched and
// found no gain: costs that are not finite numbers leave it inconclusive,
// whatever the gains print, and a dpmin that is not a number is refused. A
// gain is named as the player's.
TEST(PursuitCheck, CallsNoPointAnEquilibriumThatItCannotJudge) {
    const std::string not_finite =
        "inconclusive: a cost of the point judged is not a finite number";
    const struct {
        std::vector<std::string> settings;
        int status;
        std::string verdict;  // the last line's words before its figures, or their start
    } cases[] = {
        {{"gridsweep", "--turn", "1e30"}, 0, not_finite + "; "},
        {{"gridsweep", "--v1", "1e30"}, 0, not_finite + "; "},
        {{"gridsweep", "--v2", "1e30"}, 0, not_finite + "; "},
        {{"gridsweep", "--start", "nan,0,0,1,0,0"}, 0, not_finite + "; "},
        {{"gridsweep", "--dpmin", "nan"}, 2, ""},
        // One step of the game: the search's evader already runs straight away
        // from the pursuer, whose heading the step does not turn; both
        // searched, and neither found a gain.
        {{"planesweep", "--tmax", "0.01"},
         0,
         "an equilibrium within 1e-05: neither player gains more than 1e-05 of its cost alone; "},
        // A point a check that stepped each costate by a fixed amount called
        // an equilibrium: the evader's costates near 2^24 hid its answers.
        {{"planesweep", "--v2", "5"}, 0, "not an equilibrium: both players gain alone, "},
        {{"gridsweep", "--nmax", "3"}, 0, "not an equilibrium: both players gain alone, "},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"check"};
        args.insert(args.end(), c.settings.begin(), c.settings.end());
        ran r = pursuit(args);
        EXPECT_EQ(r.status, c.status) << c.settings[1] << r.errors;
        if (c.status != 0) {
            EXPECT_EQ(r.out, "") << c.settings[1];
            EXPECT_EQ(lines_of(r.errors).size(), 1u) << r.errors;
            continue;
        }
        std::string last = r.out.substr(r.out.rfind("check: "));
        EXPECT_EQ(last.rfind("check: " + c.verdict, 0), 0u) << c.settings[1] << ": " << last;
    }
}

// The last line of check and of solve names the point and its figures as
// key=value, every costate the shortest decimal in --start's frame: run from
// those costates, the search's first line prints the costs named, and each
// gain is the one its player's line prints.
TEST(PursuitCheck, TheLastLineNamesAPointThatReproducesItsCosts) {
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> settings;  // run's, beside --start
    } cases[] = {
        {{"check", "planesweep"}, {}},
        {{"check", "gridsweep", "--rho", "0.25", "--nmax", "40"}, {"--rho", "0.25"}},
        {{"check", "chauffeur", "--at", "0.5,-0.25,1,2,0.75,0.1", "--tol", "0.01"}, {}},
        {{"check", "planesweep", "--rho", "-1.5", "--at", "0.1,0.2,0.3,0.4,0.5"},
         {"--rho", "-1.5"}},
        {{"solve", "gridsweep", "--rho", "0.5", "--nmax", "20", "--rounds", "2"}, {"--rho", "0.5"}},
        {{"solve", "planesweep", "--nmax", "30", "--leader", "pursuer"}, {}},
    };
    for (const auto& c : cases) {
        std::string program = c.args[1];
        ran r = pursuit(c.args);
        ASSERT_TRUE(r.status == 0 || (c.args[0] == "solve" && r.status == 3)) << r.errors;
        std::vector<std::string> lines = lines_of(r.out);
        ASSERT_FALSE(lines.empty());
        std::map<std::string, std::string> f = figures_of(lines.back());
        std::vector<std::string> keys = {"sl1", "sl2", "px1", "py1", "pa1", "px2", "py2"};
        if (program != "planesweep") keys.push_back("pa2");
        keys.insert(keys.end(), {"gain1", "gain2"});
        ASSERT_EQ(f.size(), keys.size()) << lines.back();
        std::string start;
        for (size_t k = 2; k < keys.size() - 2; k++) {
            ASSERT_EQ(f.count(keys[k]), 1u) << keys[k] << " in " << lines.back();
            // The shortest decimal: the float's own text, no digit more.
            float v = number(f, keys[k]);
            char again[64];
            format_line(again, sizeof again, "%s", f.at(keys[k]).c_str());
            EXPECT_EQ(std::strtof(again, nullptr), v);
            start += (start.empty() ? "" : ",") + f.at(keys[k]);
        }
        std::vector<std::string> run = {"run",    program, "--start",     start,
                                        "--nmax", "1",     "--no-window", "--no-pause"};
        run.insert(run.end(), c.settings.begin(), c.settings.end());
        ran again = pursuit(run);
        ASSERT_EQ(again.status, 0) << again.errors;
        std::string named = costs_text(number(f, "sl1"), number(f, "sl2"));
        EXPECT_NE(lines_of(again.out)[0].find(named), std::string::npos)
            << named << " of " << lines.back() << " against " << lines_of(again.out)[0];
        if (c.args[0] == "check") {
            ASSERT_EQ(lines.size(), 4u) << r.out;
            EXPECT_NE(lines[0].find(named), std::string::npos) << lines[0];
            for (int k : {0, 1}) {
                char gain[64];
                format_line(gain, sizeof gain, ", %f lower,",
                            number(f, k == 0 ? "gain1" : "gain2"));
                EXPECT_NE(lines[1 + k].find(gain), std::string::npos) << lines[1 + k];
            }
        }
    }
}

// solve's lines: where it starts, a line a round (the first round's pursuer
// answering the point the check judges), the last line's verdict and
// figures, and its status: 0 for an equilibrium, 3 for none.
TEST(PursuitSolve, SaysARoundALineAndEndsWithItsStatus) {
    const struct {
        std::vector<std::string> args;
        int rounds;  // the most rounds; 0: a leader's search
    } cases[] = {
        {{"gridsweep", "--nmax", "20", "--rounds", "3"}, 3},
        {{"planesweep", "--nmax", "60"}, 20},
        {{"chauffeur", "--at", "0.5,-0.25,1,2,0.75,0.1", "--rounds", "4"}, 4},
        {{"gridsweep", "--nmax", "20", "--leader", "evader"}, 0},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"solve"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ran r = pursuit(args);
        std::vector<std::string> lines = lines_of(r.out);
        ASSERT_GE(lines.size(), 3u) << r.out << r.errors;
        bool at = c.args.size() > 1 && c.args[1] == "--at";
        EXPECT_EQ(lines[0].rfind(at ? "solve: from the point given by --at: sl1="
                                    : "solve: from the search's end: sl1=",
                                 0),
                  0u)
            << lines[0];
        const std::string& last = lines.back();
        bool found = last.rfind("solve: an equilibrium within 1e-05", 0) == 0;
        EXPECT_TRUE(found || last.rfind("solve: no equilibrium", 0) == 0) << last;
        EXPECT_EQ(r.status, found ? 0 : 3) << last;
        EXPECT_EQ(figures_of(last).count("gain2"), 1u) << last;
        if (c.rounds == 0) {
            ASSERT_EQ(lines.size(), 4u) << r.out;
            EXPECT_EQ(lines[1].rfind("solve: the evader leads: ", 0), 0u) << lines[1];
            continue;
        }
        size_t rounds = 0;
        while (rounds + 1 < lines.size() &&
               lines[rounds + 1].rfind("solve: round " + std::to_string(rounds + 1) +
                                           ": the "
                                           "pursuer gains ",
                                       0) == 0)
            rounds++;
        EXPECT_GE(rounds, 1u) << r.out;
        EXPECT_LE(rounds, (size_t)c.rounds) << r.out;
        for (size_t k = rounds + 1; k + 1 < lines.size(); k++)
            EXPECT_EQ(lines[k].rfind("solve: cycle point ", 0), 0u) << lines[k];
        if (rounds == (size_t)c.rounds && !found && lines.size() == rounds + 2) {
            std::string n = std::to_string(c.rounds);
            EXPECT_TRUE(last.rfind("solve: no equilibrium: " + n + " rounds ran out", 0) == 0 ||
                        last.rfind("solve: no equilibrium: the answers did not settle: in each "
                                   "of the " +
                                       n + " rounds",
                                   0) == 0)
                << last;
        }
        // The first round's pursuer answers the point the check judges.
        std::vector<std::string> check = args;
        check[0] = "check";
        for (size_t k = 0; k < check.size(); k++)
            if (check[k] == "--rounds")
                check.erase(check.begin() + (long)k, check.begin() + (long)k + 2);
        ran checked = pursuit(check);
        ASSERT_EQ(checked.status, 0) << checked.errors;
        char gain[64];
        format_line(gain, sizeof gain, "the pursuer gains %f, ",
                    number(figures_of(lines_of(checked.out).back()), "gain1"));
        EXPECT_NE(lines[1].find(gain), std::string::npos) << lines[1] << " against " << gain;
    }
}

// At planesweep's own end the players' best answers in turn go round: the
// evader turns away and gains about 300, the pursuer's answer to that wins
// about as much back, round after round, never twice at one point. solve
// finds no equilibrium there and says that the answers did not settle: in
// every round both players gained (each by more than 100, far above the
// tolerance), with the least gains, which the rounds' lines show.
TEST(PursuitSolve, SaysTheAnswersDoNotSettleAtPlanesweepsEnd) {
    ran r = pursuit({"solve", "planesweep", "--rounds", "8"});
    std::vector<std::string> lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 10u) << r.out << r.errors;
    EXPECT_EQ(r.status, 3) << r.out;
    float least1 = INFINITY, least2 = INFINITY;
    for (size_t k = 1; k <= 8; k++) {
        float gain1 = 0, gain2 = 0;
        int round = 0;
        ASSERT_EQ(
            std::sscanf(lines[k].c_str(), "solve: round %d: the pursuer gains %f, the evader %f",
                        &round, &gain1, &gain2),
            3)
            << lines[k];
        EXPECT_EQ(round, (int)k);
        // The first round's pursuer answers the search's own end, where it
        // gains a quarter: far above the tolerance, 1e-5 of its cost.
        EXPECT_GT(gain1, k == 1 ? 0.2f : 100) << lines[k];
        EXPECT_GT(gain2, 100) << lines[k];
        least1 = std::fmin(least1, gain1), least2 = std::fmin(least2, gain2);
    }
    float said1 = 0, said2 = 0;
    ASSERT_EQ(std::sscanf(lines.back().c_str(),
                          "solve: no equilibrium: the answers did not settle: in each of the 8 "
                          "rounds both players gained alone, at least %f and %f; ",
                          &said1, &said2),
              2)
        << lines.back();
    EXPECT_EQ(said1, least1);  // the same six decimals as the least round's
    EXPECT_EQ(said2, least2);
}

// What check and solve refuse, before any work: one line on standard error,
// status 2, nothing on standard output.
TEST(PursuitSolve, RefusesBadOptionsBeforeAnyWork) {
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"check", "planesweep", "--tol", "0"}, "--tol is a finite number above 0, not 0"},
        {{"solve", "gridsweep", "--tol", "-1e-5"}, "--tol is a finite number above 0, not -1e-5"},
        {{"check", "gridsweep", "--tol", "inf"}, "--tol is a finite number above 0, not inf"},
        {{"solve", "planesweep", "--tol", "nan"}, "--tol is a finite number above 0, not nan"},
        {{"solve", "planesweep", "--leader", "pursuers"},
         "--leader is pursuer or evader, not 'pursuers' (did you mean pursuer?)"},
        {{"check", "planesweep", "--at", "1,2,3,4,5,6"},
         "--at takes 5 costates, px1,py1,pa1,px2,py2, not '1,2,3,4,5,6'"},
        {{"solve", "chauffeur", "--at", "1,2,3,4,5"},
         "--at takes 6 costates, px1,py1,pa1,px2,py2,pa2, not '1,2,3,4,5'"},
        {{"check", "gridsweep", "--at", "1,2,x,4,5,6"}, "--at's costate 3 is not a number: 'x'"},
        {{"solve", "planesweep", "--rounds", "0"}, "--rounds must be at least 1, not 0"},
        {{"solve", "planesweep", "--rounds", "2.5"}, "--rounds is not a whole number: '2.5'"},
        {{"check", "planesweep", "--rounds", "3"}, "unknown option --rounds of pursuit check"},
        {{"check", "planesweep", "--leader", "evader"},
         "unknown option --leader of pursuit check (did you mean --evader?)"},
    };
    for (const auto& c : cases) {
        ran r = pursuit(c.args);
        EXPECT_EQ(r.status, 2) << c.error;
        EXPECT_EQ(r.out, "") << c.error;
        EXPECT_EQ(r.errors, "pursuit: " + c.error + "\n");
    }
}

}  // namespace
