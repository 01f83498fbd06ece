// pursuit sweep as a user runs it: its bytes the same on one thread, on eight
// and across MPI ranks, and resumed after a kill, an interrupt or a torn row;
// each row run's result for its point; its plot; its refusals of a damaged
// or another sweep's .partial; its bounded memory behind a slow point; and a
// write error where its output cannot be written.
#include <dirent.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "model/model.h"
#include "tests/support/pursuit_process.h"

namespace {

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
            ASSERT_EQ(f.size(), 37u) << line;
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

// The fields of a sweep's one row by their columns' names.
std::map<std::string, std::string> named_fields(const std::string& out) {
    size_t end = out.find("\r\n"), row_end = out.find("\r\n", end + 2);
    std::vector<std::string> names = fields(out.substr(0, end)),
                             values = fields(out.substr(end + 2, row_end - end - 2));
    std::map<std::string, std::string> row;
    for (size_t i = 0; i < names.size() && i < values.size(); i++) row[names[i]] = values[i];
    return row;
}

// How near the players came, when, and where each ended, as a sweep's row
// says it, against the final pair's every state as an implementation written
// apart printed them (nine digits each, enough to give the float back); and
// captured with --capture at that least distance (a distance equal to R is
// captured), at the float below it and at the float above.
TEST(PursuitSweep, EndsTheChaseAsTheIndependentPathsShowIt) {
    std::vector<std::vector<float>> steps =
        rows_of_floats(read_file(std::string(SOURCE_DIR) +
                                 "/tests/independent/gridsweep-evader-2-minus-1-v2-2.5.paths"),
                       " ", false);
    ASSERT_EQ(steps.size(), 302u);
    float least = NAN, at = NAN;  // a step is: step t x1 y1 theta x2 y2 ...
    for (const std::vector<float>& s : steps) {
        float d = players_distance(s[2], s[3], s[5], s[6]);
        if (std::isnan(least) || d < least) least = d, at = s[1];
    }
    const std::vector<float>& last = steps.back();
    const std::pair<const char*, float> chase[] = {
        {"min_distance", least}, {"t_min_distance", at}, {"x1_end", last[2]},
        {"y1_end", last[3]},     {"x2_end", last[5]},    {"y2_end", last[6]},
    };
    EXPECT_GT(at, 0) << "the least is not the start's";
    const struct {
        float capture;
        const char* captured;
    } cases[] = {
        {least, "1"}, {std::nextafter(least, 0.0f), "0"}, {std::nextafter(least, 9.0f), "1"}};
    for (const auto& c : cases) {
        char radius[32];
        std::snprintf(radius, sizeof radius, "%.9g", c.capture);
        ran r = pursuit({"sweep", "gridsweep", "--evader", "2,-1", "--v2", "2.5", "--vary",
                         "v2=2.5:2.5:1", "--capture", radius});
        ASSERT_EQ(r.status, 0) << r.errors;
        std::map<std::string, std::string> row = named_fields(r.out);
        for (const auto& column : chase)
            EXPECT_EQ(std::strtof(row[column.first].c_str(), nullptr), column.second)
                << column.first << " " << row[column.first];
        EXPECT_EQ(row["captured"], c.captured) << "--capture " << radius;
    }
}

// A search whose costs end not finite (a turn rate or a speed too large for
// a float, a costate not a number) says so in its row's stopped, whatever
// its step did; the sweep itself succeeds.
TEST(PursuitSweep, RowOfCostsNotFiniteSaysSo) {
    const std::vector<std::string> cases[] = {
        {"--turn", "1e30"}, {"--v1", "1e30"}, {"--start", "nan,0,0,1,0,0"}, {"--turn", "4e17"}};
    for (const auto& c : cases) {
        std::vector<std::string> args = {"sweep", "gridsweep", "--vary", "rho=0:0:1"};
        args.insert(args.end(), c.begin(), c.end());
        ran r = pursuit(args);
        ASSERT_EQ(r.status, 0) << c[0] << r.errors;
        std::map<std::string, std::string> row = named_fields(r.out);
        EXPECT_EQ(row["stopped"], "not-finite") << c[0] << " " << c[1];
        EXPECT_FALSE(std::isfinite(std::strtof(row["sl1"].c_str(), nullptr)) &&
                     std::isfinite(std::strtof(row["sl2"].c_str(), nullptr)))
            << c[0] << " " << c[1];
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
    EXPECT_TRUE((said && exit_code(status) == 1) || mpirun_failed) << "status " << status << "\n"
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
    ASSERT_EQ(row.size(), 37u);
    const struct {
        size_t field;
        std::string junk;
    } cases[] = {
        {19, "many"}, {20, "stalled"}, {21, ""},    {23, std::string("\xff\x00zz", 4)},
        {24, ""},     {23, "0x1p3"},   {22, "1e0"}, {30, "0"},  // planesweep holds no pa2
        {31, ""},     {33, "1e0"},     {36, "-"},   {20, "captured"},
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

// --capture's radius is in no field of a row: a .partial captured at another
// radius is refused by --resume at its first row whose captured that radius
// would change, and left as it is; at a radius that changes none of its rows
// it resumes to the bytes of an unbroken sweep at that radius. (The rows'
// least distances are 0.59, 1.32 and 0.77; the .partial, at 1, holds two.)
TEST(PursuitSweep, ResumeRefusesRowsCapturedAtAnotherRadius) {
    scratch at;
    std::vector<std::string> args = {"sweep", "planesweep", "--vary", "rho=0:1:3", "--nmax", "2"};
    std::vector<std::string> at_one = args;
    at_one.insert(at_one.end(), {"--capture", "1"});
    std::string captured_at_one;
    ASSERT_TRUE(unbroken_sweep(at, at_one, &captured_at_one));
    size_t third = captured_at_one.find("\r\n") + 2;
    for (int row = 0; row < 2; row++) third = captured_at_one.find("\r\n", third) + 2;
    const std::string partial = captured_at_one.substr(0, third);
    const struct {
        const char* radius;
        int refused_row;  // 0: resumed
    } cases[] = {{"0.5", 1}, {"2", 2}, {"0.6", 0}, {"1.3", 0}};
    for (const auto& c : cases) {
        std::ofstream(at("c.csv.partial"), std::ios::binary) << partial;
        std::vector<std::string> resumed = args;
        resumed.insert(resumed.end(), {"--capture", c.radius, "--out", at("c.csv"), "--resume"});
        ran r = pursuit(resumed);
        if (c.refused_row) {
            EXPECT_EQ(r.status, 2) << c.radius;
            EXPECT_EQ(r.errors, "pursuit: --resume: " + at("c.csv.partial") + "'s row " +
                                    std::to_string(c.refused_row) +
                                    " was captured at another --capture than " + c.radius +
                                    ": resume it with its own, or start it over with --restart\n");
            EXPECT_EQ(read_file(at("c.csv.partial")), partial) << "left as it was";
            EXPECT_FALSE(exists(at("c.csv")));
            continue;
        }
        ASSERT_EQ(r.status, 0) << c.radius << r.errors;
        std::vector<std::string> unbroken = args;
        unbroken.insert(unbroken.end(), {"--capture", c.radius});
        std::string expected;
        ASSERT_TRUE(unbroken_sweep(at, unbroken, &expected));
        EXPECT_EQ(read_file(at("c.csv")), expected) << c.radius;
        std::remove(at("c.csv").c_str());
    }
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

// A continued sweep of three lines (rho 0, 0.15, 0.3), each of five v2
// values (its last --vary); and the places of two fields of its rows.
const std::vector<std::string> continued_grid = {"sweep",  "planesweep", "--vary",    "rho=0:0.3:3",
                                                 "--vary", "v2=1:6:5",   "--continue"};
const size_t continued_v2 = 17, continued_started = 19;

// The rows of a sweep's CSV, each split into its fields.
std::vector<std::vector<std::string>> csv_rows(const std::string& csv) {
    std::istringstream lines(csv);
    std::string line;
    std::getline(lines, line);  // the header
    std::vector<std::vector<std::string>> rows;
    while (std::getline(lines, line)) rows.push_back(fields(line));
    return rows;
}

// The fields of the last line of a run's --history: the search's end, its
// iteration, step, costs and costates (shortest decimals, so exact).
std::vector<std::string> history_end(const std::string& path) {
    std::string text = read_file(path);
    size_t end = text.rfind("\r\n", text.size() - 3) + 2;
    return fields(text.substr(end, text.size() - 2 - end));
}

// Each point of a continued sweep after the first of its line is its run
// alone from the costates the row before it ended at, taken as turned
// (--start-turned): its end, figure for figure; the first of each line is
// its run from the settings' start.
TEST(PursuitSweep, AContinuedSweepIsEachPointRunFromWhereTheOneBeforeEnded) {
    scratch at;
    std::vector<std::string> args = continued_grid;
    args.insert(args.end(), {"--jobs", "1"});
    ran sweep = pursuit(args);
    ASSERT_EQ(sweep.status, 0) << sweep.errors;
    EXPECT_NE(sweep.out.find(",turn,started,iterations,"), std::string::npos);
    std::vector<std::vector<std::string>> rows = csv_rows(sweep.out);
    ASSERT_EQ(rows.size(), 15u);
    for (size_t k = 0; k < rows.size(); k++) {
        const std::vector<std::string>& f = rows[k];
        ASSERT_EQ(f.size(), 38u);
        bool first = k % 5 == 0;
        EXPECT_EQ(f[continued_started], first ? "start" : "previous") << "row " << k + 1;
        std::vector<std::string> run = {"run",       "planesweep", "--no-window", "--no-pause",
                                        "--rho",     f[1],         "--v2",        f[continued_v2],
                                        "--history", at("h.csv")};
        if (!first) {
            const std::vector<std::string>& before = rows[k - 1];
            std::string start;
            for (size_t c = 26; c < 31; c++) start += (c > 26 ? "," : "") + before[c];
            run.insert(run.end(), {"--start", start, "--start-turned"});
        }
        ran alone = pursuit(run);
        ASSERT_EQ(alone.status, 0) << alone.errors;
        std::vector<std::string> end = history_end(at("h.csv"));
        // iteration, dp, sl1, sl2, px1 ... py2 (pa2 empty, as the row's).
        std::vector<std::string> found(end.begin() + 1, end.end());
        std::vector<std::string> row = {f[23]};
        row.insert(row.end(), f.begin() + 24, f.begin() + 32);  // up to pa2, before the chase
        EXPECT_EQ(found, row) << "row " << k + 1;
    }
}

// A cold sweep's rows hold no started column, and the cold and continued
// sweeps agree on the first point of each line.
TEST(PursuitSweep, AColdSweepIsAsBeforeAndSharesEachLinesFirstPoint) {
    std::vector<std::string> cold_args(continued_grid.begin(), continued_grid.end() - 1);
    ran cold = pursuit(cold_args), continued = pursuit(continued_grid);
    ASSERT_EQ(cold.status, 0) << cold.errors;
    EXPECT_EQ(cold.out.find("started"), std::string::npos);
    std::vector<std::vector<std::string>> c = csv_rows(cold.out), w = csv_rows(continued.out);
    ASSERT_EQ(c.size(), w.size());
    for (size_t k = 0; k < c.size(); k += 5) {
        std::vector<std::string> without = w[k];
        without.erase(without.begin() + (long)continued_started);
        EXPECT_EQ(without, c[k]) << "row " << k + 1;
    }
}

// Lines run in parallel, a line's points in order: the same bytes on one
// thread, on four, and (where built with MPI) across one, three and four
// ranks.
TEST(PursuitSweep, AContinuedSweepGivesTheSameBytesOnThreadsAndRanks) {
    std::vector<std::string> one = continued_grid, four = continued_grid;
    one.insert(one.end(), {"--jobs", "1"});
    four.insert(four.end(), {"--jobs", "4"});
    ran a = pursuit(one), b = pursuit(four);
    ASSERT_EQ(a.status, 0) << a.errors;
    EXPECT_EQ(a.out, b.out);
#ifdef MPIRUN
    for (int ranks : {1, 3, 4}) {
        child ch = start(MPIRUN, on_ranks(ranks, continued_grid), input::dev_null, {without_gl});
        EXPECT_EQ(exit_code(finish(ch, run_timeout_ms)), 0) << ch.errors;
        EXPECT_EQ(ch.output, a.out) << ranks << " ranks";
    }
#endif
}

// A .partial cut in the middle of a line (after whole rows, and with a torn
// row) is continued from its last row's costates: the bytes of an unbroken
// sweep, on one thread, on four, and across three ranks (rank 0, which
// reads the .partial, takes the cut line).
TEST(PursuitSweep, AResumedContinuedSweepGoesOnFromItsLastRow) {
    scratch at;
    std::string expected;
    ASSERT_TRUE(unbroken_sweep(at, continued_grid, &expected));
    size_t cut = 0;
    for (int line = 0; line < 1 + 7; line++) cut = expected.find("\r\n", cut) + 2;  // 7 rows
    std::string torn = expected.substr(0, cut) + expected.substr(cut, 40);
    struct resume_case {
        std::string what, partial;
        std::vector<std::string> runner;
    };
    std::vector<resume_case> cases = {
        {"7 rows, one thread", expected.substr(0, cut), {"--jobs", "1"}},
        {"7 rows and a torn one, four threads", torn, {"--jobs", "4"}}};
    for (const resume_case& c : cases) {
        std::ofstream(at("r.csv.partial"), std::ios::binary) << c.partial;
        std::vector<std::string> args = continued_grid;
        args.insert(args.end(), c.runner.begin(), c.runner.end());
        args.insert(args.end(), {"--out", at("r.csv"), "--resume"});
        ran r = pursuit(args);
        EXPECT_EQ(r.status, 0) << c.what << ": " << r.errors;
        EXPECT_EQ(read_file(at("r.csv")), expected) << c.what;
    }
#ifdef MPIRUN
    std::ofstream(at("m.csv.partial"), std::ios::binary) << torn;
    std::vector<std::string> args = continued_grid;
    args.insert(args.end(), {"--out", at("m.csv"), "--resume"});
    child ch = start(MPIRUN, on_ranks(3, args), input::dev_null, {without_gl});
    EXPECT_EQ(exit_code(finish(ch, run_timeout_ms)), 0) << ch.errors;
    EXPECT_EQ(read_file(at("m.csv")), expected) << "3 ranks";
#endif
}

// How a point started is part of what it is: a .partial whose row says
// otherwise (a row edited; a sweep from the start as it is, resumed with
// that start taken as turned) is another sweep's, and refused as such; a
// sweep from a turned start says so in its rows (started: turned).
TEST(PursuitSweep, ResumeRefusesRowsThatStartedOtherwise) {
    scratch at;
    std::string expected;
    ASSERT_TRUE(unbroken_sweep(at, continued_grid, &expected));
    size_t cut = 0;
    for (int line = 0; line < 1 + 7; line++) cut = expected.find("\r\n", cut) + 2;
    std::string edited = expected.substr(0, cut);
    edited.replace(edited.rfind(",previous,"), 10, ",start,");
    std::vector<std::string> turned_grid = continued_grid;
    turned_grid.insert(turned_grid.end(), {"--start", "0,0,0,1,0", "--start-turned"});
    std::vector<std::string> cold = {"sweep", "planesweep", "--vary", "v2=1:6:3"};
    std::vector<std::string> cold_turned = cold;
    cold_turned.insert(cold_turned.end(), {"--start", "0,0,0,1,0", "--start-turned"});
    std::string cold_bytes, turned_bytes;
    ASSERT_TRUE(unbroken_sweep(at, cold, &cold_bytes));
    ASSERT_TRUE(unbroken_sweep(at, cold_turned, &turned_bytes));
    EXPECT_NE(turned_bytes.find(",2.5,turned,"), std::string::npos) << turned_bytes;
    const std::string another = " was written by another command line (row ";
    const struct {
        std::string what, partial;
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {"a row edited", edited, continued_grid, another + "7 is not this sweep's)"},
        {"a continued sweep resumed from a turned start", expected.substr(0, cut), turned_grid,
         another + "1 is not this sweep's)"},
        {"a cold sweep resumed with --start-turned", cold_bytes, cold_turned,
         " was written without --continue or --start-turned"},
    };
    for (const auto& c : cases) {
        std::ofstream(at("e.csv.partial"), std::ios::binary) << c.partial;
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--out", at("e.csv"), "--resume"});
        ran refused = pursuit(args);
        EXPECT_EQ(refused.status, 2) << c.what;
        EXPECT_EQ(refused.errors, "pursuit: --resume: " + at("e.csv.partial") + c.line + "\n")
            << c.what;
        EXPECT_EQ(read_file(at("e.csv.partial")), c.partial) << c.what << ": left as it was";
    }
}

// A search's end given back with --start-turned starts the next search
// exactly there; the same costates turned back by -rho and given to --start
// (turned by rho again, in floats) do not: at rho=0.7 chauffeur's start
// line is off by a bit.
TEST(PursuitRun, StartTurnedStartsExactlyWhereASearchEnded) {
    scratch at;
    ran first = pursuit({"run", "chauffeur", "--no-window", "--no-pause", "--rho", "0.7", "--nmax",
                         "5", "--history", at("a.csv")});
    ASSERT_EQ(first.status, 0) << first.errors;
    std::vector<std::string> end = history_end(at("a.csv"));
    std::vector<std::string> costates(end.begin() + 4, end.end());  // px1 ... pa2
    auto joined = [](const std::vector<std::string>& v) {
        std::string s;
        for (const std::string& x : v) s += (s.empty() ? "" : ",") + x;
        return s;
    };
    // The start line's costates: the history's first row.
    auto start_of = [&](const std::vector<std::string>& start, bool turned) {
        std::vector<std::string> args = {"run",     "chauffeur",   "--no-window", "--no-pause",
                                         "--rho",   "0.7",         "--nmax",      "1",
                                         "--start", joined(start), "--history",   at("b.csv")};
        if (turned) args.push_back("--start-turned");
        EXPECT_EQ(pursuit(args).status, 0);
        std::string text = read_file(at("b.csv"));
        size_t from = text.find("\r\n") + 2;
        std::vector<std::string> row = fields(text.substr(from, text.find("\r\n", from) - from));
        return std::vector<std::string>(row.begin() + 4, row.end());
    };
    EXPECT_EQ(start_of(costates, true), costates);
    // Turned back by -rho, each pair in double, then rounded to floats.
    std::vector<std::string> back = costates;
    for (size_t x : {0, 3}) {
        double px = std::strtod(costates[x].c_str(), nullptr);
        double py = std::strtod(costates[x + 1].c_str(), nullptr);
        char out[2][32];
        std::snprintf(out[0], 32, "%.9g",
                      (double)(float)(px * std::cos(-0.7) - py * std::sin(-0.7)));
        std::snprintf(out[1], 32, "%.9g",
                      (double)(float)(px * std::sin(-0.7) + py * std::cos(-0.7)));
        back[x] = out[0];
        back[x + 1] = out[1];
    }
    EXPECT_NE(start_of(back, false), costates);
}

}  // namespace
