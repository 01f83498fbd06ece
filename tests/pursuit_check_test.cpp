// pursuit check, the equilibrium check of a search's end: the same lines
// asked alone, after a run's result block (--check), and as a sweep's gains.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "tests/support/pursuit_process.h"

namespace {

// The equilibrium check says the same however it is asked: alone, after a
// run's result block, and as a sweep's gains.
TEST(PursuitCheck, SaysTheSameAloneAfterARunAndInASweep) {
    ran alone = pursuit({"check", "planesweep", "--rho", "0.25", "--nmax", "50"});
    ASSERT_EQ(alone.status, 0) << alone.errors;
    std::vector<std::string> lines;
    std::istringstream text(alone.out);
    for (std::string line; std::getline(text, line);) lines.push_back(line);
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
    bool better =
        std::strtof(f[37].c_str(), nullptr) > 0 || std::strtof(f[38].c_str(), nullptr) > 0;
    EXPECT_EQ(lines[3].rfind(better ? "check: not an equilibrium: " : "check: an equilibrium", 0),
              0u)
        << lines[3];
}

// The verdict says "an equilibrium" only where each player searched and
// found nothing lower: costs that are not finite numbers, and a search alone
// that tried nothing, leave it inconclusive, whatever the gains print.
TEST(PursuitCheck, CallsNoPointAnEquilibriumThatItCannotJudge) {
    const std::string not_finite =
        "inconclusive: a cost of the search's end is not a finite number";
    const struct {
        std::vector<std::string> settings;
        std::string verdict;
    } cases[] = {
        {{"gridsweep", "--turn", "1e30"}, not_finite},
        {{"gridsweep", "--v1", "1e30"}, not_finite},
        {{"gridsweep", "--v2", "1e30"}, not_finite},
        {{"gridsweep", "--start", "nan,0,0,1,0,0"}, not_finite},
        {{"gridsweep", "--dpmin", "1000"},
         "inconclusive: the pursuer searched nothing (a thousandth of dpmin is above the first "
         "step, 0.5)"},
        // A point where both searched, and neither found a lower cost.
        {{"planesweep", "--v2", "5"},
         "an equilibrium at this resolution: neither player does better alone"},
        {{"gridsweep", "--nmax", "3"}, "not an equilibrium: both players do better alone"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"check"};
        args.insert(args.end(), c.settings.begin(), c.settings.end());
        ran r = pursuit(args);
        EXPECT_EQ(r.status, 0) << c.settings[1] << r.errors;
        std::string last = r.out.substr(r.out.rfind("check: "));
        EXPECT_EQ(last, "check: " + c.verdict + "\n") << c.settings[1];
    }
}

}  // namespace
