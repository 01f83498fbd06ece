// pursuit as a user runs it, without a display: run without settings gives
// each program's transcript; run with settings gives what the search gives
// for them in this process; a sweep's bytes are the same on one thread and
// on eight, resumed after a kill or from a torn row, and each row is run's
// result for its point; bad input gets one line and status 2, and no file.
#include <dirent.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "programs/settings.h"
#include "tests/process.h"

namespace {

const int run_timeout_ms = 300000;  // generous: the sanitizer builds run slowly

struct ran {
    int status;
    std::string out, errors;
};

ran pursuit(const std::vector<std::string>& args) {
    child ch = start(program_path("pursuit"), args, input::dev_null);
    int status = finish(ch, run_timeout_ms);
    return {exit_code(status), ch.output, ch.errors};
}

std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// A folder of the test's own for the sweeps' files.
struct scratch {
    std::string dir;
    scratch() {
        char d[] = "/tmp/pursuit-XXXXXX";
        dir = mkdtemp(d) ? d : "/tmp";
    }
    ~scratch() {
        std::string rm = "rm -rf '" + dir + "'";
        if (std::system(rm.c_str()) != 0) {
            // a folder left in /tmp costs nothing but room
        }
    }
    std::string operator()(const std::string& name) const { return dir + "/" + name; }
};

TEST(PursuitRun, WithoutSettingsPrintsTheProgramsTranscript) {
    for (const char* name : {"chauffeur", "gridsweep", "planesweep"}) {
        ran r = pursuit({"run", name});
        EXPECT_EQ(r.status, 0) << name << r.errors;
        EXPECT_EQ(r.out, transcript(name)) << name;
    }
}

// Searches in other orientations, from other starts and in other games, as
// an implementation written apart from this project printed them
// (tests/independent/): a wrong rotation or a wrong rule for a game setting
// shows here, where a comparison of the project with itself cannot see it.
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

// The floats of a text's rows, its fields split at any of separators.
std::vector<std::vector<float>> rows_of_floats(const std::string& text, const char* separators,
                                               bool header) {
    std::vector<std::vector<float>> rows;
    std::istringstream lines(text);
    std::string line;
    if (header) std::getline(lines, line);
    while (std::getline(lines, line)) {
        std::vector<float> row;
        for (size_t at = 0; at < line.size();) {
            size_t end = line.find_first_of(separators, at);
            if (end == std::string::npos) end = line.size();
            row.push_back(std::strtof(line.substr(at, end - at).c_str(), nullptr));
            at = end + 1;
        }
        rows.push_back(row);
    }
    return rows;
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

const std::vector<std::string> grid = {"sweep",       "planesweep", "--vary",
                                       "px2=-2:2:13", "--vary",     "rho=0:0.3:4"};

TEST(PursuitSweep, GivesTheSameBytesOnOneThreadAndOnEight) {
    std::vector<std::string> one = grid, eight = grid;
    one.insert(one.end(), {"--jobs", "1"});
    eight.insert(eight.end(), {"--jobs", "8"});
    ran a = pursuit(one), b = pursuit(eight);
    EXPECT_EQ(a.status, 0) << a.errors;
    EXPECT_EQ(a.out, b.out);
    int rows = 0;
    for (char ch : a.out) rows += ch == '\n';
    EXPECT_EQ(rows, 1 + 13 * 4);
    EXPECT_EQ(a.out.rfind("program,rho,tmax,dpmin,nmax,start_px1,", 0), 0u);
}

#ifdef MPIRUN
// mpirun's arguments for pursuit with args on that many ranks (more than the
// cores, where need be), after the options of mpirun's own in options.
std::vector<std::string> on_ranks(int ranks, const std::vector<std::string>& args,
                                  const std::vector<std::string>& options = {}) {
    std::vector<std::string> all = {"--oversubscribe", "-np", std::to_string(ranks)};
    if (geteuid() == 0) all.insert(all.begin(), "--allow-run-as-root");
    all.insert(all.end(), options.begin(), options.end());
    all.push_back(program_path("pursuit"));
    all.insert(all.end(), args.begin(), args.end());
    return all;
}

// hwloc's GL component, which mpirun loads, asks every X server of the
// machine about its screens, and waits for good on one that is stopped (as
// the window tests stop theirs): it is left out.
const char* const without_gl = "HWLOC_COMPONENTS=-gl";

// Whether every process that mpirun (pid) started has ended (none left but
// those it has not reaped yet) within timeout_ms.
bool ranks_end(pid_t pid, int timeout_ms) {
    auto running = [pid] {
        int count = 0;
        DIR* proc = opendir("/proc");
        while (dirent* e = proc ? readdir(proc) : nullptr) {
            std::ifstream stat(std::string("/proc/") + e->d_name + "/stat");
            std::string line;
            if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) continue;
            // pid (comm) state ppid ...: comm may hold spaces, so read past its ')'.
            std::istringstream after(line.substr(line.rfind(')') + 1));
            char state = 0;
            long parent = 0;
            after >> state >> parent;
            count += parent == pid && state != 'Z';
        }
        if (proc) closedir(proc);
        return count;
    };
    for (int waited = 0; running() > 0; waited += 20) {
        if (waited >= timeout_ms) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// How long mpirun may take to end once its ranks have.
const int mpirun_finalize_ms = 20000;

// Across one rank, three and five (rank 0 searches too), the bytes of one
// thread.
TEST(PursuitSweep, GivesTheSameBytesAcrossMpiRanks) {
    std::vector<std::string> one = grid;
    one.insert(one.end(), {"--jobs", "1"});
    std::string expected = pursuit(one).out;
    for (int ranks : {1, 3, 5}) {
        child ch = start(MPIRUN, on_ranks(ranks, grid), input::dev_null, {without_gl});
        EXPECT_EQ(exit_code(finish(ch, run_timeout_ms)), 0) << ch.errors;
        EXPECT_EQ(ch.output, expected) << ranks << " ranks";
    }
}
#endif

std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out(1);
    for (char ch : line) {
        if (ch == ',')
            out.emplace_back();
        else if (ch != '\r')
            out.back() += ch;
    }
    return out;
}

// A row's costs and costates, printed as the result block prints them.
std::string as_result_block(const std::vector<std::string>& f, bool has_pa2) {
    auto six = [&](int i) {
        char out[64];
        format_line(out, sizeof out, "%f", (double)std::strtof(f[(size_t)i].c_str(), nullptr));
        return std::string(out);
    };
    std::string s = "sl1=" + six(23) + " sl2=" + six(24) + " px1=" + six(25) + " py1=" + six(26) +
                    " pa1=" + six(27) + " px2=" + six(28) + " py2=" + six(29);
    return s + (has_pa2 ? " pa2=" + six(30) : "") + "\n";
}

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
    ASSERT_EQ(f.size(), 33u);
    for (int k : {0, 1}) {  // each gain as the check prints it: "…, G lower, at …"
        char gain[64];
        format_line(gain, sizeof gain, ", %f lower,", std::strtof(f[31 + k].c_str(), nullptr));
        EXPECT_NE(lines[1 + k].find(gain), std::string::npos) << lines[1 + k] << " " << gain;
    }
    bool better =
        std::strtof(f[31].c_str(), nullptr) > 0 || std::strtof(f[32].c_str(), nullptr) > 0;
    EXPECT_EQ(lines[3].rfind(better ? "check: not an equilibrium: " : "check: an equilibrium", 0),
              0u)
        << lines[3];
}

// The numbers in a piece of SVG (an element's attributes, a path's d).
std::vector<double> path_numbers(const std::string& d) {
    std::vector<double> v;
    for (size_t at = 0; at < d.size();) {
        bool sign = (d[at] == '-' || d[at] == '.') && at + 1 < d.size() &&
                    std::isdigit((unsigned char)d[at + 1]);
        if (std::isdigit((unsigned char)d[at]) || sign) {
            size_t used;
            v.push_back(std::stod(d.substr(at), &used));
            at += used;
        } else {
            at++;
        }
    }
    return v;
}

// What the plot of a sweep over one setting draws: the title, x ticks at
// round values, y ticks at whole multiples of one round step, and each
// curve's points where the rows' values fall on the axes those ticks mark.
TEST(PursuitSweep, PlotsItsRowsOnAxesWithRoundTicks) {
    scratch at;
    for (std::string value : {"", "iterations"}) {
        std::vector<std::string> args = {"sweep", "gridsweep", "--vary", "rho=0:1:5", "--nmax", "3",
                                         "--out", at("p.csv"), "--plot", at("p.svg")};
        if (!value.empty()) args.insert(args.end(), {"--plot-value", value});
        ran r = pursuit(args);
        ASSERT_EQ(r.status, 0) << r.errors;
        std::string svg = read_file(at("p.svg"));
        EXPECT_NE(svg.find(value.empty() ? ">gridsweep: final costs over rho<"
                                         : ">gridsweep: iterations over rho<"),
                  std::string::npos);
        // Ticks: x labels under the plot (y="438"), y labels beside it (x="74").
        std::vector<double> xs, x_at, ys, y_at;
        for (size_t i = 0; (i = svg.find("<text x=\"", i)) != std::string::npos; i++) {
            std::vector<double> n = path_numbers(svg.substr(i + 8, svg.find('>', i) - i - 8));
            bool x_tick = n.size() == 2 && n[1] == 438, y_tick = n.size() == 2 && n[0] == 74;
            if (!x_tick && !y_tick) continue;
            double label = std::stod(svg.substr(svg.find('>', i) + 1));
            if (x_tick) xs.push_back(label), x_at.push_back(n[0]);
            if (y_tick) ys.push_back(label), y_at.push_back(n[1] - 4);
        }
        EXPECT_EQ(xs, (std::vector<double>{0, 0.2, 0.4, 0.6, 0.8, 1}));
        ASSERT_GE(ys.size(), 2u);
        double step = ys[1] - ys[0];
        for (size_t k = 0; k < ys.size(); k++) {
            EXPECT_NEAR(ys[k], ys[0] + (double)k * step, 1e-9);
            EXPECT_NEAR(std::remainder(ys[k], step), 0, 1e-9) << ys[k] << " a multiple of " << step;
        }
        // The curves: one point a row, at its rho and value, on the ticks' scales.
        std::vector<std::vector<std::string>> rows;
        std::istringstream csv(read_file(at("p.csv")));
        std::string line;
        std::getline(csv, line);
        while (std::getline(csv, line)) rows.push_back(fields(line));
        ASSERT_EQ(rows.size(), 5u);
        auto x_of = [&](double v) {
            return x_at[0] + (v - xs[0]) * (x_at[5] - x_at[0]) / (xs[5] - xs[0]);
        };
        auto y_of = [&](double v) {
            return y_at[0] + (v - ys[0]) * (y_at.back() - y_at[0]) / (ys.back() - ys[0]);
        };
        std::vector<int> columns = value.empty() ? std::vector<int>{23, 24} : std::vector<int>{19};
        size_t from = 0;
        for (int column : columns) {
            from = svg.find("<path d=\"", from);
            ASSERT_NE(from, std::string::npos) << "a curve for column " << column;
            std::vector<double> n =
                path_numbers(svg.substr(from + 9, svg.find('"', from + 9) - from - 9));
            from++;
            ASSERT_EQ(n.size(), 10u);
            for (size_t i = 0; i < 5; i++) {
                EXPECT_NEAR(n[2 * i], x_of(std::stod(rows[i][1])), 0.1);
                EXPECT_NEAR(n[2 * i + 1], y_of(std::stod(rows[i][(size_t)column])), 0.15)
                    << "row " << i << " column " << column;
            }
        }
        EXPECT_EQ(svg.find("<path d=\"", from), std::string::npos) << "no other curve";
    }
}

// Every row of a small sweep of each move set is what run gives for its point.
TEST(PursuitSweep, EachRowIsRunsResultForItsPoint) {
    for (const char* name : {"chauffeur", "gridsweep", "planesweep"}) {
        ran sweep = pursuit({"sweep", name, "--vary", "rho=-0.5:0.5:2", "--vary", "py2=0:1:2"});
        ASSERT_EQ(sweep.status, 0) << sweep.errors;
        std::istringstream lines(sweep.out);
        std::string line;
        std::getline(lines, line);  // the header
        int rows = 0;
        while (std::getline(lines, line)) {
            std::vector<std::string> f = fields(line);
            ASSERT_EQ(f.size(), 31u) << line;
            // The point's game, the built-in one; and why its search stopped: on
            // its step (below dpmin) or past nmax (the counter one above it).
            EXPECT_EQ(std::vector<std::string>(f.begin() + 11, f.begin() + 19),
                      (std::vector<std::string>{"0", "0", "0", "-3", "1", "5", "3", "2.5"}));
            bool below = std::strtof(f[22].c_str(), nullptr) < std::strtof(f[3].c_str(), nullptr);
            EXPECT_EQ(f[20], below ? "step" : "iterations") << line;
            EXPECT_EQ(f[20] == "iterations", std::stoi(f[19]) == std::stoi(f[4]) + 1) << line;
            bool has_pa2 = std::string(name) != "planesweep";
            std::string start = f[5] + "," + f[6] + "," + f[7] + "," + f[8] + "," + f[9] +
                                (has_pa2 ? "," + f[10] : "");
            ran r = pursuit(
                {"run", name, "--no-window", "--no-pause", "--rho", f[1], "--start", start});
            std::string block = r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1);
            EXPECT_EQ(block, as_result_block(f, has_pa2)) << name << " row " << rows + 1;
            EXPECT_NE(r.out.find("rho=" + std::string(f[1] == "-0.5" ? "-0.500000" : "0.500000")),
                      std::string::npos);
            rows++;
        }
        EXPECT_EQ(rows, 4);
    }
}

// The number of whole rows in a sweep's file.
int rows_in(const std::string& path) {
    std::string text = read_file(path);
    int n = 0;
    for (char ch : text) n += ch == '\n';
    return n - 1;
}

// The bytes of an unbroken sweep of args, written to whole.csv in at, into
// *bytes; false when the sweep failed.
bool unbroken_sweep(const scratch& at, std::vector<std::string> args, std::string* bytes) {
    args.insert(args.end(), {"--out", at("whole.csv")});
    ran r = pursuit(args);
    *bytes = read_file(at("whole.csv"));
    return r.status == 0;
}

// A sweep killed (SIGKILL) once its .partial holds some rows (of 2000, so
// that nearly all of them are still to come), then resumed, ends with the
// bytes of an unbroken run; so does one whose last row was torn, and the
// .partial is gone once the file is whole.
TEST(PursuitSweep, ResumedAfterAKillOrATornRowGivesTheSameBytes) {
    scratch at;
    std::vector<std::string> args = {"sweep",  "gridsweep", "--vary", "px2=-3:3:2000",
                                     "--nmax", "3",         "--jobs", "2"};
    std::string expected;
    ASSERT_TRUE(unbroken_sweep(at, args, &expected));

    std::vector<std::string> killed = args;
    killed.insert(killed.end(), {"--out", at("killed.csv")});
    child ch = start(program_path("pursuit"), killed, input::dev_null);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (rows_in(at("killed.csv.partial")) < 5 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    kill(ch.pid, SIGKILL);
    finish(ch, run_timeout_ms);
    int kept = rows_in(at("killed.csv.partial"));
    ASSERT_GE(kept, 5);
    ASSERT_LT(kept, 2000) << "the sweep ended before the kill";
    killed.push_back("--resume");
    ran resumed = pursuit(killed);
    EXPECT_EQ(resumed.status, 0) << resumed.errors;
    EXPECT_EQ(read_file(at("killed.csv")), expected);
    EXPECT_FALSE(exists(at("killed.csv.partial")));

    // A .partial whose last row stops halfway: that row is computed again.
    std::string torn = expected.substr(0, expected.find('\n', expected.size() / 2) + 1);
    torn += expected.substr(torn.size(), 30);
    std::ofstream(at("torn.csv.partial"), std::ios::binary) << torn;
    std::vector<std::string> again = args;
    again.insert(again.end(), {"--out", at("torn.csv"), "--resume"});
    ran r = pursuit(again);
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(read_file(at("torn.csv")), expected);
}

// What a terminal shows of pursuit started on it (standard input, output
// and error) with args and the entries of env ("NAME=value"), read until it
// shows `until` or for a minute; the program is then killed.
std::string terminal_shows(const std::vector<std::string>& args,
                           const std::vector<std::string>& env, const std::string& until) {
    int terminal = -1;
    std::string path = program_path("pursuit");
    pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid == 0) {
        for (const std::string& e : env) putenv((char*)e.c_str());
        std::vector<const char*> argv = {path.c_str()};
        for (const std::string& a : args) argv.push_back(a.c_str());
        argv.push_back(nullptr);
        execv(path.c_str(), (char**)argv.data());
        _exit(127);
    }
    std::string shown;
    if (pid < 0) return shown;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (shown.find(until) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p = {terminal, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char buf[4096];
        ssize_t n = read(terminal, buf, sizeof buf);
        if (n <= 0) break;
        shown.append(buf, (size_t)n);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(terminal);
    return shown;
}

// A resumed sweep's progress line counts only the rows it finds itself: with
// 20 of 40 rows in the .partial and the first point left held for good (a
// test hook), it shows 20 of 40, at 0.0 a second and no time left, and it
// shows that while no row comes.
TEST(PursuitSweep, ProgressAfterResumeCountsOnlyTheRowsFoundSince) {
    scratch at;
    std::vector<std::string> args = {"sweep", "gridsweep", "--vary", "px2=-3:3:40", "--nmax", "1"};
    std::string whole;
    ASSERT_TRUE(unbroken_sweep(at, args, &whole));
    size_t twenty = 0;
    for (int line = 0; line < 21; line++) twenty = whole.find('\n', twenty) + 1;
    std::ofstream(at("s.csv.partial"), std::ios::binary) << whole.substr(0, twenty);
    args.insert(args.end(), {"--jobs", "2", "--out", at("s.csv"), "--resume"});
    const std::string line = "\rpursuit: 20 of 40 points, 0.0 a second\033[K";
    std::string shown = terminal_shows(args, {"PURSUIT_TEST_HOLD_POINT=20"}, line);
    std::string last = shown.substr(shown.rfind('\r') == std::string::npos ? 0 : shown.rfind('\r'));
    EXPECT_NE(shown.find(line), std::string::npos) << "the last line shown: " << last;
    EXPECT_EQ(shown.find("left"), std::string::npos) << "the last line shown: " << last;
}

// Ctrl-C (SIGINT) once the .partial holds rows: status 130, one line that
// says how to go on, and --resume then ends with the bytes of an unbroken
// run.
TEST(PursuitSweep, InterruptedSaysHowToGoOn) {
    scratch at;
    std::vector<std::string> args = {"sweep",  "gridsweep", "--vary", "px2=-3:3:2000",
                                     "--nmax", "3",         "--jobs", "2"};
    std::string expected;
    ASSERT_TRUE(unbroken_sweep(at, args, &expected));
    std::vector<std::string> stopped = args;
    stopped.insert(stopped.end(), {"--out", at("s.csv")});
    child ch = start(program_path("pursuit"), stopped, input::dev_null);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (rows_in(at("s.csv.partial")) < 5 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    kill(ch.pid, SIGINT);
    EXPECT_EQ(exit_code(finish(ch, run_timeout_ms)), 130);
    EXPECT_EQ(ch.errors, "pursuit: interrupted: --resume continues " + at("s.csv.partial") + "\n");
    ASSERT_LT(rows_in(at("s.csv.partial")), 2000) << "the sweep ended before the interrupt";
    stopped.push_back("--resume");
    ran resumed = pursuit(stopped);
    EXPECT_EQ(resumed.status, 0) << resumed.errors;
    EXPECT_EQ(read_file(at("s.csv")), expected);
}

#ifdef MPIRUN
// A rank that falls silent (a test hook: it says nothing from the start, as
// one on a host cut off would) stops the sweep once --rank-timeout passes,
// though the search of point 20 never ends (another hook) and its rank says
// it is alive: status 1, a line that names the rank and its host, and rows
// 0 to 19 at most in the .partial, which --resume ends with the bytes of an
// unbroken run.
TEST(PursuitSweep, SilentMpiRankStopsTheSweepResumably) {
    scratch at;
    std::vector<std::string> args = {"sweep", "gridsweep", "--vary", "px2=-3:3:40", "--nmax", "3"};
    std::string expected;
    ASSERT_TRUE(unbroken_sweep(at, args, &expected));
    std::vector<std::string> stopped = args;
    stopped.insert(stopped.end(), {"--out", at("s.csv"), "--rank-timeout", "1"});
    child ch = start(MPIRUN, on_ranks(3, stopped), input::dev_null,
                     {without_gl, "PURSUIT_TEST_SILENT_RANK=2", "PURSUIT_TEST_HOLD_POINT=20"});
    char host[256] = {0};
    gethostname(host, sizeof host - 1);
    const std::string line = "pursuit: rank 2 on " + std::string(host) +
                             " has said nothing for 1 s (--rank-timeout): --resume continues " +
                             at("s.csv.partial") + "\n";
    // Rank 0 says why, closes the .partial and ends the run by MPI_Abort with
    // the sweep's status, 1; then every rank must end.
    EXPECT_TRUE(read_errors_until(ch, line, run_timeout_ms)) << ch.errors;
    EXPECT_TRUE(ranks_end(ch.pid, run_timeout_ms)) << ch.errors;
    int status = finish(ch, mpirun_finalize_ms);
    // mpirun says the errorcode and ends with it. Under load Open MPI 4.1's
    // mpirun, its ranks all gone, sometimes failed at that in its own ways
    // (seen in 24 runs at a time): it stayed in its finalize for good
    // (PMIx_server_finalize; ended here), crashed there (SIGSEGV), or could
    // not unpack its own message (ORTE_ERROR_LOG). Those are mpirun's, not
    // the sweep's.
    bool said = ch.errors.find("MPI_COMM_WORLD\nwith errorcode 1.") != std::string::npos;
    bool mpirun_failed = status == -1 || (WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) ||
                         ch.errors.find("ORTE_ERROR_LOG") != std::string::npos;
    EXPECT_TRUE((said && exit_code(status) == 1) || mpirun_failed)
        << "status " << status << "\n"
        << ch.errors;
    EXPECT_LE(rows_in(at("s.csv.partial")), 20);
    stopped.push_back("--resume");
    ran resumed = pursuit(stopped);
    EXPECT_EQ(resumed.status, 0) << resumed.errors;
    EXPECT_EQ(read_file(at("s.csv")), expected);
}
#endif

// A .partial that holds no row yet (empty: killed or a full disk before
// the first row; the header torn; the header alone; the header and a torn
// first row) is a sweep not started: --resume gives the bytes of an unbroken
// run, with one header. Without --resume, any .partial is refused and left
// as it is; --restart starts over.
TEST(PursuitSweep, APartialWithNoRowYetIsASweepNotStarted) {
    scratch at;
    std::vector<std::string> args = {"sweep", "gridsweep", "--vary", "rho=0:1:3", "--nmax", "2"};
    std::string expected;
    ASSERT_TRUE(unbroken_sweep(at, args, &expected));
    size_t header = expected.find("\r\n") + 2;
    const struct {
        const char* what;
        std::string partial;
    } cases[] = {
        {"empty", ""},
        {"a torn header", expected.substr(0, 20)},
        {"the header alone", expected.substr(0, header)},
        {"the header and a torn first row", expected.substr(0, header + 25)},
    };
    for (const auto& c : cases) {
        std::vector<std::string> resumed = args;
        resumed.insert(resumed.end(), {"--out", at("r.csv"), "--resume"});
        std::ofstream(at("r.csv.partial"), std::ios::binary) << c.partial;
        ran r = pursuit(resumed);
        EXPECT_EQ(r.status, 0) << c.what << ": " << r.errors;
        EXPECT_EQ(read_file(at("r.csv")), expected) << c.what;

        std::vector<std::string> plain = args;
        plain.insert(plain.end(), {"--out", at("p.csv")});
        std::ofstream(at("p.csv.partial"), std::ios::binary) << c.partial;
        ran refused = pursuit(plain);
        EXPECT_EQ(refused.status, 2) << c.what;
        EXPECT_EQ(refused.errors, "pursuit: " + at("p.csv.partial") +
                                      " holds a sweep that was stopped: --resume continues it, "
                                      "--restart starts it over\n")
            << c.what;
        EXPECT_EQ(read_file(at("p.csv.partial")), c.partial) << c.what << ": left as it was";
        EXPECT_FALSE(exists(at("p.csv")));
        plain.push_back("--restart");
        ran restarted = pursuit(plain);
        EXPECT_EQ(restarted.status, 0) << c.what << ": " << restarted.errors;
        EXPECT_EQ(read_file(at("p.csv")), expected) << c.what;
        std::remove(at("p.csv").c_str());
    }
}

// The threads of a process blocked in system call number nr.
int threads_in(const child& c, long nr) {
    std::string tasks = "/proc/" + std::to_string(c.pid) + "/task";
    int n = 0;
    if (DIR* d = opendir(tasks.c_str())) {
        while (dirent* t = readdir(d)) {
            long number = -1;
            if (t->d_name[0] != '.' &&
                std::ifstream(tasks + "/" + t->d_name + "/syscall") >> number)
                n += number == nr;
        }
        closedir(d);
    }
    return n;
}

// Behind a point whose search never ends (held there by a test hook), the
// other workers stop after a bounded number of rows and wait, instead of
// piling up rows in memory: with three workers, one is held (asleep) and
// the other two, and the writer, come to wait.
TEST(PursuitSweep, RowsBehindASlowPointStayBounded) {
    scratch at;
    child ch = start(program_path("pursuit"),
                     {"sweep", "gridsweep", "--vary", "px2=-3:3:1000000", "--nmax", "1", "--tmax",
                      "0.05", "--jobs", "3", "--out", at("slow.csv")},
                     input::dev_null, {"PURSUIT_TEST_HOLD_POINT=0"});
    // Waiting, and still waiting a little later (under qemu-user, its own
    // thread waits too: at least three).
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int seen = 0;
    while (seen < 3 && std::chrono::steady_clock::now() < deadline) {
        bool now = threads_in(ch, SYS_futex) >= 3 && threads_in(ch, SYS_clock_nanosleep) == 1;
        seen = now ? seen + 1 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    bool waiting = seen == 3;
    EXPECT_TRUE(waiting) << "the workers behind the held point went on";
    std::string status = read_file("/proc/" + std::to_string(ch.pid) + "/status");
    long rss = std::atol(status.substr(status.find("VmRSS:") + 6).c_str());
    EXPECT_LT(rss, 60000) << "kB resident behind the held point";
    EXPECT_LE(rows_in(at("slow.csv.partial")), 0) << "no row past the held one written";
    kill(ch.pid, SIGKILL);
    finish(ch, run_timeout_ms);
}

// Two sweeps of one file: while the first writes its .partial (a sweep of
// far more points than it can reach in the test's time, held by SIGSTOP
// once it has rows), a second refuses at once, with or without --resume,
// naming the first's process, and leaves the file untouched. Once the first
// is killed, the lock goes with it: the .partial is a stopped sweep's.
TEST(PursuitSweep, ASecondWriterOfOneFileRefusesAtOnce) {
    scratch at;
    std::vector<std::string> args = {"sweep",  "gridsweep",  "--vary", "px2=-3:3:100000",
                                     "--nmax", "1",          "--jobs", "1",
                                     "--out",  at("one.csv")};
    child ch = start(program_path("pursuit"), args, input::dev_null);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (rows_in(at("one.csv.partial")) < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    kill(ch.pid, SIGSTOP);
    ASSERT_GE(rows_in(at("one.csv.partial")), 2);
    std::string held = read_file(at("one.csv.partial"));
    for (bool resume : {false, true}) {
        std::vector<std::string> second = args;
        if (resume) second.push_back("--resume");
        ran r = pursuit(second);
        EXPECT_EQ(r.status, 2) << (resume ? "--resume" : "plain");
        EXPECT_EQ(r.errors, "pursuit: " + at("one.csv.partial") +
                                " is being written by another sweep (process " +
                                std::to_string(ch.pid) +
                                "): wait for it to end, or give another --out\n");
        EXPECT_EQ(read_file(at("one.csv.partial")), held) << "the first's file untouched";
    }
    kill(ch.pid, SIGKILL);
    finish(ch, run_timeout_ms);
    ran after = pursuit(args);
    EXPECT_EQ(after.status, 2);
    EXPECT_NE(after.errors.find("holds a sweep that was stopped"), std::string::npos)
        << after.errors;
    EXPECT_FALSE(exists(at("one.csv")));
}

// A row whose inputs only begin as the point's do (its last input, turn, a
// longer number: 2.55 for 2.5) is another command line's, not this sweep's.
TEST(PursuitSweep, ResumeTellsALongerNumberFromThePointsOwn) {
    scratch at;
    std::vector<std::string> args = {"sweep", "gridsweep", "--vary", "rho=0:1:2", "--nmax", "1"};
    std::string text;
    ASSERT_TRUE(unbroken_sweep(at, args, &text));
    size_t turn = text.find(",2.5,", text.find("\r\n"));
    ASSERT_NE(turn, std::string::npos);
    std::string partial = text.substr(0, turn) + ",2.55," + text.substr(turn + 5);
    partial = partial.substr(0, partial.find("\r\n", partial.find("\r\n") + 2) + 2);
    std::ofstream(at("t.csv.partial"), std::ios::binary) << partial;
    std::vector<std::string> resumed = args;
    resumed.insert(resumed.end(), {"--out", at("t.csv"), "--resume"});
    ran r = pursuit(resumed);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.errors, "pursuit: --resume: " + at("t.csv.partial") +
                            " was written by another command line (row 1 is not this sweep's)\n");
}

// A .partial whose rows' results were edited or damaged (a word, an empty
// field, bytes that are no number, a float written otherwise than a sweep
// writes it) is refused by --resume, row named, and left as it is.
TEST(PursuitSweep, ResumeRefusesDamagedResults) {
    scratch at;
    std::vector<std::string> args = {"sweep", "planesweep", "--vary", "rho=0:1:3", "--nmax", "2"};
    std::string expected;
    ASSERT_TRUE(unbroken_sweep(at, args, &expected));
    size_t second = expected.find("\r\n") + 2;
    second = expected.find("\r\n", second) + 2;  // row 2 begins here
    std::vector<std::string> row =
        fields(expected.substr(second, expected.find("\r\n", second) - second));
    ASSERT_EQ(row.size(), 31u);
    const struct {
        size_t field;
        std::string junk;
    } cases[] = {
        {19, "many"}, {20, "stalled"}, {21, ""},    {23, std::string("\xff\x00zz", 4)},
        {24, ""},     {23, "0x1p3"},   {22, "1e0"}, {30, "0"},  // planesweep holds no pa2
    };
    for (const auto& c : cases) {
        std::vector<std::string> edited = row;
        edited[c.field] = c.junk;
        std::string line;
        for (size_t i = 0; i < edited.size(); i++) line += (i ? "," : "") + edited[i];
        std::string partial = expected.substr(0, second) + line + "\r\n";
        std::ofstream(at("d.csv.partial"), std::ios::binary) << partial;
        std::vector<std::string> resumed = args;
        resumed.insert(resumed.end(), {"--out", at("d.csv"), "--resume"});
        ran r = pursuit(resumed);
        EXPECT_EQ(r.status, 2) << "field " << c.field;
        EXPECT_EQ(r.errors, "pursuit: --resume: " + at("d.csv.partial") +
                                "'s row 2 is damaged: its results are not what a sweep writes\n")
            << "field " << c.field;
        EXPECT_EQ(read_file(at("d.csv.partial")), partial) << "left as it was";
        EXPECT_FALSE(exists(at("d.csv")));
    }
}

// What bad input gets: one line naming the fault, status 2, and no file
// made or changed.
TEST(PursuitCommandLine, RefusesBadInputWithOneLineAndNoFile) {
    scratch at;
    std::ofstream(at("other.csv.partial"), std::ios::binary)
        << "program,rho,tmax,dpmin,nmax,start_px1,start_py1,start_pa1,start_px2,start_py2,"
           "start_pa2,start_x1,start_y1,start_theta,start_x2,start_y2,v1,v2,turn,iterations,"
           "stopped,evaluations,dp,sl1,sl2,px1,py1,pa1,px2,py2,pa2\r\n"
           "gridsweep,9,3,0.01,100,0,0,0,1,0,0,0,0,0,-3,1,5,3,2.5,101,iterations,5502,2048,"
           "217.38632,-137.22632,-2,-10.5,1.5,-8018,-10892,-9426\r\n";
    std::string other_before = read_file(at("other.csv.partial"));
    ASSERT_EQ(mkfifo(at("fifo.csv.partial").c_str(), 0600), 0);  // opened, it would block
    // A .partial of the same sweep written before the rows said the point's game.
    std::ofstream(at("old.csv.partial"), std::ios::binary)
        << "program,rho,tmax,dpmin,nmax,start_px1,start_py1,start_pa1,start_px2,start_py2,"
           "start_pa2,iterations,evaluations,dp,sl1,sl2,px1,py1,pa1,px2,py2,pa2\r\n"
           "gridsweep,0,3,0.01,100,0,0,0,1,0,0,101,5502,2048,217.38632,-137.22632,-2,-10.5,1.5,"
           "-8018,-10892,-9426\r\n";
    // Files are written beside their names and renamed into place: a FIFO
    // there, or a link to one, would be replaced by the rename.
    ASSERT_EQ(mkfifo(at("pipe.csv").c_str(), 0600), 0);
    ASSERT_EQ(symlink(at("pipe.csv").c_str(), at("link.csv").c_str()), 0);
    const std::string not_regular = " (not a regular file, which the finished file would replace)";
    const std::string out = at("out.csv");
    const struct {
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {{}, "pursuit needs run, sweep, check or help (pursuit --help)"},
        {{"swep", "gridsweep"}, "unknown command 'swep' (did you mean sweep?)"},
        {{"run", "GridSweep"}, "no program named 'GridSweep' (did you mean gridsweep?)"},
        {{"run"}, "pursuit run needs a program: chauffeur, gridsweep or planesweep"},
        {{"run", "gridsweep", "--tmx", "3"},
         "unknown option --tmx of pursuit run (did you mean --tmax?)"},
        {{"run", "gridsweep", "--rho", "0.5x"}, "--rho is not a number: '0.5x'"},
        {{"run", "gridsweep", "--rho", " 1"}, "--rho is not a number: ' 1'"},
        {{"run", "gridsweep", "--rho"}, "--rho needs a value"},
        {{"run", "gridsweep", "--tmax", "1000.5"}, "tmax above 1000 is refused"},
        {{"run", "gridsweep", "--nmax", "0"}, "--nmax must be at least 1, not 0"},
        {{"run", "gridsweep", "--nmax", "2.5"}, "--nmax is not a whole number: '2.5'"},
        {{"run", "gridsweep", "--dpmin", "nan"}, "--dpmin must be at least 0, not nan"},
        {{"run", "gridsweep", "--dpmin=-1"}, "--dpmin must be at least 0, not -1"},
        {{"check", "gridsweep", "--dpmin", "-0.5"}, "--dpmin must be at least 0, not -0.5"},
        {{"sweep", "gridsweep", "--vary", "dpmin=-1:1:3", "--out", out},
         "--vary's dpmin must be at least 0, not -1"},
        {{"run", "gridsweep", "--start", "0,0,0,1,0"},
         "--start takes 6 costates, px1,py1,pa1,px2,py2,pa2, not '0,0,0,1,0'"},
        {{"run", "gridsweep", "--no-window=yes"}, "--no-window takes no value"},
        {{"sweep", "gridsweep", "--out", out}, "pursuit sweep needs at least one --vary"},
        {{"sweep", "gridsweep", "--vary", "rho=0:1", "--out", out},
         "--vary takes NAME=FROM:TO:COUNT, not 'rho=0:1'"},
        {{"sweep", "gridsweep", "--vary", "rho=0:1:0", "--out", out},
         "--vary's COUNT must be at least 1, not 0"},
        {{"sweep", "gridsweep", "--vary", "rho=0:a:3", "--out", out},
         "--vary's TO is not a number: 'a'"},
        {{"sweep", "gridsweep", "--vary", "tmax=1:2000:3", "--out", out},
         "tmax above 1000 is refused"},
        {{"sweep", "gridsweep", "--vary", "rho=0:1:20000", "--vary", "px1=0:1:20000", "--out", out},
         "more than 100 million points"},
        {{"sweep", "gridsweep", "--vary", "rho=0:1:3", "--vary", "rho=0:1:3", "--out", out},
         "--vary names rho twice"},
        {{"sweep", "gridsweep", "--vary", "rhoo=0:1:3", "--out", out},
         "--vary cannot vary 'rhoo' (did you mean rho?)"},
        {{"sweep", "planesweep", "--vary", "pa2=0:1:3", "--out", out},
         "--vary cannot vary pa2: this program's costates have none"},
        {{"sweep", "gridsweep", "--vary", "rho=0:1:3", "--vary", "px1=0:1:3", "--vary", "py1=0:1:3",
          "--plot", at("p.svg"), "--out", out},
         "--plot draws one or two varied settings, not 3"},
        {{"sweep", "gridsweep", "--vary", "rho=0:1:3", "--plot-value", "sl3", "--out", out},
         "--plot-value is sl1, sl2, iterations or evaluations, not 'sl3' (did you mean sl1?)"},
        {{"sweep", "gridsweep", "--vary", "rho=0:1:3", "--resume"}, "--resume needs --out FILE"},
        {{"sweep", "gridsweep", "--vary", "rho=0:1:3", "--plot", at("none/x.svg"), "--out", out},
         "cannot write " + at("none/x.svg") + " (no folder " + at("none") + ")"},
        {{"sweep", "gridsweep", "--vary", "rho=0:1:3", "--out", out, "--resume"},
         "--resume: cannot read " + out + ".partial (No such file or directory)"},
        {{"sweep", "gridsweep", "--vary", "rho=0:1:3", "--out", at("other.csv"), "--resume"},
         "--resume: " + at("other.csv.partial") +
             " was written by another command line (row 1 is not this sweep's)"},
        {{"sweep", "gridsweep", "--vary", "rho=0:1:3", "--out", at("old.csv"), "--resume"},
         "--resume: " + at("old.csv.partial") +
             " was written by an earlier pursuit, whose rows do not say the point's game: start "
             "it over with --restart"},
        {{"run", "gridsweep", "--v1", "-1"}, "--v1 must not be negative (v1 is a speed)"},
        {{"run", "gridsweep", "--turn=-0.5"}, "--turn must not be negative (turn is a turn rate)"},
        {{"run", "gridsweep", "--v2", "nan"}, "--v2 must be a finite number, not nan"},
        {{"run", "chauffeur", "--pursuer", "1,2"},
         "--pursuer takes 3 numbers, X1,Y1,THETA, not '1,2'"},
        {{"run", "planesweep", "--evader", "1,2,3"},
         "--evader takes 2 numbers, X2,Y2, not '1,2,3'"},
        {{"run", "gridsweep", "--evader", "inf,0"},
         "--evader's X2 must be a finite number, not inf"},
        {{"run", "gridsweep", "--pursuer", "0,0,x"}, "--pursuer's number 3 is not a number: 'x'"},
        {{"run", "gridsweep", "--paths", at("none/p.csv")},
         "cannot write " + at("none/p.csv") + " (no folder " + at("none") + ")"},
        {{"run", "gridsweep", "--paths", out, "--history", out},
         "--paths and --history name the same file"},
        {{"sweep", "gridsweep", "--vary", "v2=-1:1:3", "--out", out},
         "--vary's v2 must not be negative (v2 is a speed)"},
        {{"sweep", "gridsweep", "--vary", "speed=0:1:3", "--out", out},
         "--vary cannot vary 'speed' (it varies rho, tmax, dpmin, px1, py1, pa1, px2, py2, pa2, "
         "nmax, "
         "x1, y1, theta, x2, y2, v1, v2, turn)"},
        {{"sweep", "gridsweep", "--vary", "turn=0:1:3", "--paths", out},
         "unknown option --paths of pursuit sweep"},
        {{"run", "gridsweep", "--tmax", "1000.0001"}, "tmax above 1000 is refused"},
        {{"run", "gridsweep", "--tmax", "0"}, "tmax must be above 0 (the horizon), not 0"},
        {{"run", "gridsweep", "--tmax", "-5"}, "tmax must be above 0 (the horizon), not -5"},
        {{"run", "gridsweep", "--tmax", "nan"}, "tmax must be above 0 (the horizon), not nan"},
        {{"run", "gridsweep", "--rho", "inf"}, "--rho must be a finite number, not inf"},
        {{"run", "gridsweep", "--nmax", "2147483648"},
         "--nmax must be at most 2147483647, not 2147483648"},
        {{"sweep", "gridsweep", "--vary", "tmax=-1:0:2", "--out", out},
         "tmax must be above 0 (the horizon), not -1"},
        {{"sweep", "gridsweep", "--vary", "rho=nan:1:2", "--out", out},
         "--vary's FROM and TO must make a grid of finite numbers, not 'rho=nan:1:2'"},
        {{"sweep", "gridsweep", "--vary", "rho=-1e308:1e308:3", "--out", out},
         "--vary's FROM and TO must make a grid of finite numbers, not 'rho=-1e308:1e308:3'"},
        {{"sweep", "gridsweep", "--vary", "rho=0:inf:2", "--out", out},
         "--vary's FROM and TO must make a grid of finite numbers, not 'rho=0:inf:2'"},
        {{"sweep", "gridsweep", "--vary", "px1=0:1e39:2", "--out", out},
         "--vary's value 2 of 'px1=0:1e39:2' is too large for a float"},
        {{"sweep", "gridsweep", "--vary", "rho=0:1:2", "--out", at(".")},
         "--out names a folder, not a file: " + at(".")},
        {{"sweep", "gridsweep", "--vary", "rho=0:1:2", "--out", out, "--resume", "--restart"},
         "--resume and --restart ask for opposites"},
        {{"sweep", "gridsweep", "--vary", "rho=0:1:2", "--restart"}, "--restart needs --out FILE"},
        {{"sweep", "gridsearch", "--vary", "rho=0:1:2"},
         "no program named 'gridsearch' (did you mean gridsweep?)"},
        {{"sweep", "gridsweep", "--vary", "nmax=0.5:3:3", "--out", out},
         "--vary's nmax must be whole numbers from 1 to 16777216, not 0.5"},
        {{"sweep", "gridsweep", "--vary", "rho=0:pi:2", "--out", out},
         "--vary's TO is not a number: 'pi' (pi is not a word of ours: write its digits, "
         "3.14159265)"},
        {{"sweep", "gridsweep", "--vary", "rho=0:1:2", "--plot", at("x.png"), "--out", out},
         "--plot draws SVG: its file's name ends in .svg, not '" + at("x.png") + "'"},
        {{"sweep", "gridsweep", "--vary", "rho=0:1:2", "--out", at("none/x.csv")},
         "cannot write " + at("none/x.csv") + " (no folder " + at("none") + ")"},
        {{"sweep", "gridsweep", "--vary", "rho=0:1:2", "--out", at("fifo.csv"), "--resume"},
         at("fifo.csv.partial") + " is not a regular file"},
        {{"sweep", "gridsweep", "--vary", "rho=0:1:2", "--out", at("fifo.csv"), "--restart"},
         at("fifo.csv.partial") + " is not a regular file"},
        {{"sweep", "gridsweep", "--vary", "rho=0:1:2", "--out", at("pipe.csv"), "--restart"},
         "cannot write " + at("pipe.csv") + not_regular},
        {{"sweep", "gridsweep", "--vary", "rho=0:1:2", "--out", at("link.csv")},
         "cannot write " + at("link.csv") + not_regular},
        {{"run", "gridsweep", "--paths", at("pipe.csv")},
         "cannot write " + at("pipe.csv") + not_regular},
        {{"run", "gridsweep", "--history", at("link.csv")},
         "cannot write " + at("link.csv") + not_regular},
        {{"run", "gridsweep", "--paths", out, "--history", at("./out.csv")},
         "--paths and --history name the same file"},
        {{"sweep", "gridsweep", "--vary", "rho=0:1:2", "--out", at("p.svg"), "--plot",
          at("./p.svg")},
         "--out and --plot name the same file"},
        {{"help", "sweeep"}, "no help on 'sweeep' (did you mean sweep?)"},
        {{"check", "gridsweep", "--check"}, "unknown option --check of pursuit check"},
        {{"check", "gridsweep", "--tmax", "2000"}, "tmax above 1000 is refused"},
        {{"chek", "gridsweep"}, "unknown command 'chek' (did you mean check?)"},
    };
    for (const auto& c : cases) {
        ran r = pursuit(c.args);
        std::string shown;
        for (const std::string& a : c.args) shown += " " + a;
        EXPECT_EQ(r.status, 2) << shown;
        EXPECT_EQ(r.errors, "pursuit: " + c.line + "\n") << shown;
        EXPECT_EQ(r.out, "") << shown;
        EXPECT_FALSE(exists(out)) << shown;
        EXPECT_FALSE(exists(out + ".partial")) << shown;
        EXPECT_FALSE(exists(at("p.svg"))) << shown;
        EXPECT_FALSE(exists(at("..partial"))) << shown << ": no stray file beside a folder";
    }
    // A refusal that quotes a huge argument is cut, and still ends its line.
    ran huge = pursuit({"run", "gridsweep", "--rho", std::string(120000, 'x')});
    EXPECT_EQ(huge.status, 2);
    EXPECT_EQ(huge.errors.rfind("pursuit: --rho is not a number: 'xxx", 0), 0u);
    EXPECT_LT(huge.errors.size(), 1100u);
    EXPECT_EQ(huge.errors.substr(huge.errors.size() - 5), "x...\n");
    EXPECT_EQ(read_file(at("other.csv.partial")), other_before);
    EXPECT_FALSE(exists(at("other.csv")));
    struct stat pipe {};
    EXPECT_TRUE(lstat(at("pipe.csv").c_str(), &pipe) == 0 && S_ISFIFO(pipe.st_mode));
    EXPECT_TRUE(lstat(at("link.csv").c_str(), &pipe) == 0 && S_ISLNK(pipe.st_mode));
    EXPECT_FALSE(exists(at("pipe.csv.partial")));
}

// Output that cannot be written once the sweep runs (a full disk) is a
// write error: status 1 and one line, not a refused command line.
TEST(PursuitSweep, EndsWithStatusOneWhenItsOutputCannotBeWritten) {
    output full;
    full.to = output::file;
    full.path = "/dev/full";
    child ch = start(program_path("pursuit"), {"sweep", "gridsweep", "--vary", "rho=0:1:3"},
                     input::dev_null, {}, full);
    EXPECT_EQ(exit_code(finish(ch, run_timeout_ms)), 1);
    EXPECT_EQ(ch.errors.rfind("pursuit: could not write standard output", 0), 0u) << ch.errors;

    // A plot to a full disk says so; a file-size limit (ulimit -f) is a write
    // error with its reason, not a kill by SIGXFSZ.
    scratch at;
    ASSERT_EQ(symlink("/dev/full", at("full.svg").c_str()), 0);
    ran plot = pursuit({"sweep", "gridsweep", "--vary", "rho=0:1:2", "--nmax", "1", "--out",
                        at("p.csv"), "--plot", at("full.svg")});
    EXPECT_EQ(plot.status, 1);
    EXPECT_EQ(plot.errors,
              "pursuit: could not write " + at("full.svg") + " (No space left on device)\n");
    std::string limited = "ulimit -f 1; exec '" + program_path("pursuit") +
                          "' sweep gridsweep --vary rho=0:1:40 --nmax 2 --out '" + at("big.csv") +
                          "'";
    child sh = start("/bin/sh", {"-c", limited}, input::dev_null);
    int status = finish(sh, run_timeout_ms);
    EXPECT_EQ(exit_code(status), 1) << "status " << status << ": " << sh.errors;
    EXPECT_EQ(sh.errors,
              "pursuit: could not write " + at("big.csv.partial") + " (File too large)\n");
}

TEST(PursuitCommandLine, SaysBrieflyWhatItTakes) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"},
                                                 {"help", "sweep"},
                                                 {"sweep", "gridsweep", "--help"},
                                                 {"help", "run"},
                                                 {"run", "gridsweep", "-h"},
                                                 {"check", "planesweep", "-h"}}) {
        ran r = pursuit(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find("--start"), std::string::npos) << args[0];
        EXPECT_EQ(r.errors, "");
    }
    EXPECT_NE(pursuit({"help", "sweep"}).out.find("--resume"), std::string::npos);
    EXPECT_NE(pursuit({"help"}).out.find("[--plot-value sl1|sl2|iterations|evaluations]"),
              std::string::npos);
}

// --version prints the project's version, which the build gives the test too.
TEST(PursuitCommandLine, SaysItsVersion) {
    ran r = pursuit({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string("pursuit ") + PURSUIT_VERSION + "\n");
    EXPECT_EQ(r.errors, "");
}

}  // namespace
