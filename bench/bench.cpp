// Benchmarks of what users wait for: one integration (traj) against the floor
// of its C library calls, and whole searches with and without drawing and with
// a window. Run by tools/bench; the closing table gives traj as a multiple of
// the floor measured in the same run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>

#include "bench/straightforward.h"
#include "console/console.h"
#include "graphics/graphics.h"
#include "model/ext.h"
#include "programs/settings.h"
#include "pursuit/sweep.h"
#include "pursuit/sweep_points.h"

namespace {

const float horizon = 3;
const int steps = 301;  // of that horizon

struct costate_set {
    const char* name;
    float px1, py1, pa1, px2, py2;
};
// The start point, and where a whole planesweep search ends (large evader costates).
const costate_set start = {"start", 0, 0, 0, 1, 0};
const costate_set late = {"late", -4.753906f, 0.873047f, -5.003906f, -18733176, 19664466};

void per_step(benchmark::State& state) {
    state.counters["per_step"] = benchmark::Counter(
        steps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void traj_unpaced(benchmark::State& state, const costate_set& p) {
    float sl1, sl2;
    for (auto _ : state) {
        traj(&sl1, &sl2, 0, horizon, p.px1, p.py1, p.pa1, p.px2, p.py2);
        benchmark::DoNotOptimize(sl1);
        benchmark::DoNotOptimize(sl2);
    }
    per_step(state);
}

void traj_straightforward(benchmark::State& state, const costate_set& p) {
    float sl1, sl2, r1, r2;
    traj(&r1, &r2, 0, horizon, p.px1, p.py1, p.pa1, p.px2, p.py2);
    straightforward_traj(&sl1, &sl2, horizon, p.px1, p.py1, p.pa1, p.px2, p.py2);
    if (sl1 != r1 || sl2 != r2)
        state.SkipWithError("the straightforward integration disagrees with traj");
    for (auto _ : state) {
        straightforward_traj(&sl1, &sl2, horizon, p.px1, p.py1, p.pa1, p.px2, p.py2);
        benchmark::DoNotOptimize(sl1);
        benchmark::DoNotOptimize(sl2);
    }
    per_step(state);
}

// The floor: only the cos, sin and atan calls that one integration cannot
// avoid, on the very arguments it passes them.
void library_floor(benchmark::State& state, const costate_set& p) {
    library_arguments a = record_arguments(horizon, p.px1, p.py1, p.pa1, p.px2, p.py2);
    state.counters["atan"] = (double)a.quotient.size();
    state.counters["sincos"] = (double)(a.course.size() + a.heading.size());
    for (auto _ : state) {
        double sum = 0;
        for (double q : a.quotient) sum += std::atan(q);
        for (double phi : a.course) sum += std::cos(phi) + std::sin(phi);
        for (double theta : a.heading) sum += std::cos(theta) + std::sin(theta);
        benchmark::DoNotOptimize(sum);
    }
    per_step(state);
}

// The extended type's arithmetic alone: one operation of each kind per
// element, as a dependent chain like the model's updates, on operands of the
// magnitudes a run meets. Reports operations per second.
void ext_operations(benchmark::State& state) {
    float values[64];
    for (int i = 0; i < 64; i++) values[i] = 0.37f * (float)(i + 1) - 11.0f;
    float sink = 0;
    for (auto _ : state) {
        ext chain = 1.0f;
        for (float v : values) chain = (chain + v) * 0.01 - (ext)v / 3.0 * v;
        sink = (float)chain;
        benchmark::DoNotOptimize(sink);
    }
    state.counters["operations"] =
        benchmark::Counter(64 * 5, benchmark::Counter::kIsIterationInvariantRate);
}

// One progress line formatted by our own printing (eight six-decimal floats).
void format_progress_line(benchmark::State& state) {
    char line[256];
    float v[8] = {16.612776f, -12.153306f,  -4.753906f,  0.873047f,
                  -5.003906f, -18733176.0f, 19664466.0f, 0.0009765625f};
    for (auto _ : state) {
        size_t n = format_line(line, sizeof line,
                               "sl1=%f sl2=%f  px1=%f py1=%f pa1=%f  px2=%f py2=%f pa2=%f\n", v[0],
                               v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(line);
    }
}

// Runs a whole search of a program with its console lines sent to /dev/null.
void whole_search(benchmark::State& state, const program& prog, const search_options& options) {
    std::fflush(stdout);
    int console = dup(STDOUT_FILENO), null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    long evaluations = 0, integrations = 0, steps_saved = 0, rounds = 0;
    for (auto _ : state) {
        search_stats cost =
            solve(prog.setup, built_in_scenario, prog.tmax, prog.dpmin, prog.nmax, options).stats();
        evaluations = cost.evaluations;
        integrations = cost.integrations;
        steps_saved = cost.steps_saved;
        rounds = cost.rounds;
        std::fflush(stdout);
    }
    dup2(console, STDOUT_FILENO);
    close(console);
    close(null);
    state.counters["evaluations"] = (double)evaluations;    // judged or drawn
    state.counters["integrations"] = (double)integrations;  // of them, integrated
    state.counters["steps_saved"] = (double)steps_saved;    // left out by early stops
    state.counters["rounds"] = (double)rounds;              // that followed one another
}

void search_unseen(benchmark::State& state, const program& prog) {
    whole_search(state, prog, {false, {}});
}

// The same on a team of threads (search_options::threads), for these counts.
const int search_thread_counts[] = {1, 2, 4, 8};
void search_on_threads(benchmark::State& state, const program& prog, int threads) {
    search_options options = {false, {}};
    options.threads = threads;
    whole_search(state, prog, options);
}

// Which of the work that changes no result a search leaves out.
const std::pair<const char*, savings> saving_steps[] = {
    {"nothing", {false, false, 1, false}},
    {"early_stops", {true, false, 1, false}},
    {"reuse", {false, true, 1, false}},
    {"early_stops+reuse", {true, true, 1, false}},
    {"early_stops+reuse+replay", {true, true, 1, true}},
    {"all", {}},
};

// A drawn search, as the programs run it, leaving out only some of that work.
void search_saving(benchmark::State& state, const program& prog, const savings& s) {
    whole_search(state, prog, {true, s});
}

void search_drawn(benchmark::State& state, const program& prog) { whole_search(state, prog, {}); }

// The same with the window open: registered last, since the window stays.
void search_in_window(benchmark::State& state, const program& prog) {
    static int result = [] {
        int driver = DETECT, mode = 0;
        initgraph(&driver, &mode, "");
        return graphresult();
    }();
    if (result != graph_ok) {
        state.SkipWithError("no display to open a window on");
        for (auto _ : state) {
        }
        return;
    }
    whole_search(state, prog, {});
}

// One point of a sweep: a whole search unseen, unprinted and unpaced, as
// pursuit sweep runs it. Reports searches a second.
void sweep_point_search(benchmark::State& state, const program& prog) {
    for (auto _ : state) {
        search found = full_speed_search(prog);
        benchmark::DoNotOptimize(found.sl1);
    }
    state.counters["searches"] =
        benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}

// A sweep of 48 gridsweep points (20 iterations each) on jobs threads, its
// CSV to the null device.
void sweep_of_48(benchmark::State& state, int jobs) {
    sweep_request r;
    r.name = "gridsweep";
    r.prog = gridsweep_program;
    r.prog.nmax = 20;
    r.vary = {{setting::px2, {}}};
    for (int i = 0; i < 48; i++) r.vary[0].values.push_back(-2.0f + (float)i / 12);
    r.jobs = jobs;
    r.progress = false;
    std::fflush(stdout);
    int console = dup(STDOUT_FILENO), null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    for (auto _ : state) {
        if (sweep_on_threads(r) != 0) state.SkipWithError("the sweep failed");
        std::fflush(stdout);
    }
    dup2(console, STDOUT_FILENO);
    close(console);
    close(null);
}

// 1, 2, 4, 8 threads and every core.
std::vector<int> sweep_thread_counts() {
    int all = (int)std::max(1u, std::thread::hardware_concurrency());
    std::vector<int> counts;
    for (int n : {1, 2, 4, 8})
        if (n < all) counts.push_back(n);
    counts.push_back(all);
    return counts;
}

// The window's start-up, timed by a fresh process each time (initgraph opens
// one window per process): what = 0, initgraph until the window is mapped with
// its first picture; what = 1, a drawn pixel until the X server shows it.
void window_start(benchmark::State& state, int what) {
    if (!*WINDOW_START_PATH || !std::getenv("DISPLAY")) {
        state.SkipWithError(*WINDOW_START_PATH ? "no display" : "a build without an X11 window");
        for (auto _ : state) {
        }
        return;
    }
    for (auto _ : state) {
        std::FILE* helper = popen(WINDOW_START_PATH, "r");
        double us[2] = {0, 0};
        bool ok = helper && std::fscanf(helper, "%lf %lf", &us[0], &us[1]) == 2;
        if (helper) pclose(helper);
        if (!ok) {
            state.SkipWithError("the window did not start");
            break;
        }
        state.SetIterationTime(us[what] / 1e6);
    }
}

// A time in nanoseconds as the tables show it.
std::string shown_time(double ns) {
    char out[32];
    if (ns >= 1e6)
        std::snprintf(out, sizeof out, "%.3g ms", ns / 1e6);
    else if (ns >= 1e3)
        std::snprintf(out, sizeof out, "%.3g µs", ns / 1e3);
    else
        std::snprintf(out, sizeof out, "%.3g ns", ns);
    return out;
}

std::string with_commas(double v) {
    long n = std::lround(v);
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); i++) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// What a benchmark measured: its median time (nanoseconds) and counters.
struct measured {
    double ns = 0;
    std::map<std::string, double> counters;
};
using results = std::map<std::string, measured>;

// Results as lines of name, time and the integrations counter, and back: the
// report of one build compares with another's through this file.
void save_results(const results& all, const char* file) {
    std::FILE* f = std::fopen(file, "w");
    if (!f) return;
    for (const auto& [name, m] : all) {
        auto i = m.counters.find("integrations");
        std::fprintf(f, "%s %.6g %.6g\n", name.c_str(), m.ns,
                     i == m.counters.end() ? 0.0 : i->second);
    }
    std::fclose(f);
}

results load_results(const char* file) {
    results all;
    std::FILE* f = file ? std::fopen(file, "r") : nullptr;
    if (!f) return all;
    char name[200];
    double ns, integrations;
    while (std::fscanf(f, "%199s %lf %lf", name, &ns, &integrations) == 3)
        all[name] = {ns, {{"integrations", integrations}}};
    std::fclose(f);
    return all;
}

// The tables of the performance page (docs/performance.md), in Markdown:
// what this build measured, and, given the other build's results, both
// extended types side by side.
void write_tables(results& r, const results& other, bool soft, std::FILE* out) {
    auto t = [&r](const std::string& name) { return r.count(name) ? r[name].ns : 0.0; };
    if (!soft) {
        std::fprintf(out, "### One integration against its floor\n\n");
        std::fprintf(out, "| Benchmark | Time | Per step | Multiple of the floor |\n");
        std::fprintf(out, "|---|---|---|---|\n");
        for (const char* set : {"start", "late"}) {
            double floor = t(std::string("floor/") + set);
            for (const char* what : {"floor", "traj", "straightforward"}) {
                double v = t(std::string(what) + "/" + set);
                if (v <= 0 || floor <= 0) continue;
                std::fprintf(out, "| `%s/%s` | %s | %s | %.2f |\n", what, set,
                             shown_time(v).c_str(), shown_time(v / steps).c_str(), v / floor);
            }
        }
        std::fprintf(out, "\n### Whole searches, leaving out some of the work\n\n");
        std::fprintf(out,
                     "| Left out | `gridsweep` | as fast | integrations | `planesweep` | "
                     "as fast | integrations |\n|---|---|---|---|---|---|---|\n");
        for (const auto& [name, s] : saving_steps) {
            std::fprintf(out, "| %s |", name);
            for (const char* prog : {"gridsweep", "planesweep"}) {
                std::string first = std::string("savings/") + prog + "/" + saving_steps[0].first;
                std::string key = std::string("savings/") + prog + "/" + name;
                double v = t(key);
                std::fprintf(out, " %s | %.2f | %s |", shown_time(v).c_str(),
                             v > 0 ? t(first) / v : 0.0,
                             with_commas(r[key].counters["integrations"]).c_str());
            }
            std::fprintf(out, "\n");
        }
        std::fprintf(out, "\n### Drawing and the window\n\n");
        std::fprintf(out, "| Whole search | `gridsweep` | `planesweep` |\n|---|---|---|\n");
        for (const char* how : {"unseen", "drawn", "window"}) {
            std::fprintf(out, "| %s |", how);
            for (const char* prog : {"gridsweep", "planesweep"}) {
                double v = t(std::string("search/") + prog + "/" + how);
                std::fprintf(out, " %s |", v > 0 ? shown_time(v).c_str() : "not measured");
            }
            std::fprintf(out, "\n");
        }
        std::fprintf(out, "\n| Window | Time |\n|---|---|\n");
        for (const char* what : {"initgraph_to_visible", "pixel_to_screen"}) {
            double v = t(std::string("window/") + what + "/iterations:10/manual_time");
            std::fprintf(out, "| `%s` | %s |\n", what,
                         v > 0 ? shown_time(v).c_str() : "not measured");
        }
        std::fprintf(out, "\nFormatting one progress line (eight numbers, our own printing): %s.\n",
                     shown_time(t("console/progress_line")).c_str());
        std::fprintf(out,
                     "\n### Sweeps\n\n| Move set | One search | Searches a second, "
                     "one core |\n|---|---|---|\n");
        for (const char* prog : {"chauffeur", "gridsweep", "planesweep"}) {
            double v = t(std::string("sweep/point/") + prog);
            std::fprintf(out, "| `%s` | %s | %.1f |\n", prog, shown_time(v).c_str(),
                         v > 0 ? 1e9 / v : 0.0);
        }
        std::fprintf(out, "\n| Threads | 48 gridsweep points | Speed-up | Of linear |\n");
        std::fprintf(out, "|---|---|---|---|\n");
        double single = t("sweep/threads/1/real_time");
        for (int jobs : sweep_thread_counts()) {
            double v = t("sweep/threads/" + std::to_string(jobs) + "/real_time");
            double speedup = v > 0 ? single / v : 0;
            std::fprintf(out, "| %d | %s | %.2f | %.2f |\n", jobs, shown_time(v).c_str(), speedup,
                         speedup / jobs);
        }
        std::fprintf(out,
                     "\n### One search on threads\n\n| Threads | `gridsweep` | as fast | rounds | "
                     "a round | `planesweep` | as fast | rounds | a round |\n"
                     "|---|---|---|---|---|---|---|---|---|\n");
        // One search of prog on n threads: its name, and the rounds it ran.
        auto on_threads = [](const char* prog, int n) {
            return std::string("threads/") + prog + "/" + std::to_string(n) + "/real_time";
        };
        auto rounds_of = [&r](const std::string& name) {
            return r.count(name) ? r[name].counters["rounds"] : 0.0;
        };
        for (int threads : search_thread_counts) {
            std::fprintf(out, "| %d |", threads);
            for (const char* prog : {"gridsweep", "planesweep"}) {
                double one = t(on_threads(prog, 1)), v = t(on_threads(prog, threads));
                double rounds = rounds_of(on_threads(prog, threads));
                std::fprintf(out, " %s | %.2f | %s | %s |", shown_time(v).c_str(),
                             v > 0 ? one / v : 0.0, with_commas(rounds).c_str(),
                             rounds > 0 ? shown_time(v / rounds).c_str() : "");
            }
            std::fprintf(out, "\n");
        }
        // However many threads, each round lasts about one whole integration
        // at least: that caps what threads can give.
        double whole = t("traj/start");
        const int most = std::end(search_thread_counts)[-1];
        std::fprintf(out, "\nOne whole integration takes %s (`traj/start`).",
                     shown_time(whole).c_str());
        for (const char* prog : {"gridsweep", "planesweep"}) {
            double rounds = rounds_of(on_threads(prog, most));
            double floor = rounds * whole, one = t(on_threads(prog, 1));
            std::fprintf(out,
                         " On %d threads `%s` runs %s rounds: times one whole integration, %s, "
                         "at most %.1f times as fast as one thread.",
                         most, prog, with_commas(rounds).c_str(), shown_time(floor).c_str(),
                         floor > 0 ? one / floor : 0.0);
        }
        std::fprintf(out, "\n");
        return;
    }
    std::fprintf(out, "| Whole search, unseen | x87 unit | our own type | ratio |\n");
    std::fprintf(out, "|---|---|---|---|\n");
    for (const char* prog : {"gridsweep", "planesweep"}) {
        std::string key = std::string("search/") + prog + "/unseen";
        double hard = other.count(key) ? other.at(key).ns : 0, mine = t(key);
        std::fprintf(out, "| `%s` | %s | %s | %.2f |\n", prog, shown_time(hard).c_str(),
                     shown_time(mine).c_str(), hard > 0 ? mine / hard : 0.0);
    }
}

// Prints, after the usual report, each benchmark of traj as a multiple of the
// floor for the same costates, and each windowed search against its unseen
// twin. With BENCH_RESULTS it saves its medians to that file; with
// BENCH_REPORT it writes the performance page's tables there, comparing with
// the results in BENCH_COMPARE where given.
// Whether a run failed: Google Benchmark 1.7 (Debian 12) says error_occurred,
// later versions (Debian 13) a run skipped with its error.
template <class run>
auto run_failed(const run& r, int) -> decltype((bool)r.error_occurred) {
    return r.error_occurred;
}
template <class run>
auto run_failed(const run& r, long) -> decltype((bool)r.skipped) {
    return (bool)r.skipped;
}

class ratio_reporter : public benchmark::ConsoleReporter {
   public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions, the medians; else the single runs.
        for (const Run& r : runs) {
            bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (run_failed(r, 0) || (r.run_type == Run::RT_Aggregate && !median)) continue;
            if (median || !times.count(r.run_name.str())) {
                times[r.run_name.str()] = r.GetAdjustedRealTime();
                measured& m = all[r.run_name.str()];
                m.ns = r.GetAdjustedRealTime() * unit_ns(r.time_unit);
                for (const auto& [name, c] : r.counters) m.counters[name] = c.value;
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        if (const char* file = std::getenv("BENCH_RESULTS")) save_results(all, file);
        if (const char* file = std::getenv("BENCH_REPORT")) {
            if (std::FILE* out = std::fopen(file, "w")) {
                write_tables(all, load_results(std::getenv("BENCH_COMPARE")), !ext_is_hardware,
                             out);
                std::fclose(out);
            }
        }
        std::printf("\n");
        for (const char* set : {"start", "late"}) {
            double floor = times[std::string("floor/") + set];
            for (const char* what : {"traj", "straightforward"}) {
                double t = times[std::string(what) + "/" + set];
                if (floor > 0 && t > 0)
                    std::printf("%-16s %-6s %6.2f x floor\n", what, set, t / floor);
            }
        }
        for (const char* prog : {"gridsweep", "planesweep"}) {
            std::string first = std::string("savings/") + prog + "/" + saving_steps[0].first;
            for (const auto& [name, s] : saving_steps) {
                double t = times[std::string("savings/") + prog + "/" + name];
                if (times[first] > 0 && t > 0)
                    std::printf("%-10s leaving out %-25s %5.2f x as fast\n", prog, name,
                                times[first] / t);
            }
        }
        for (const char* prog : {"gridsweep", "planesweep"}) {
            double unseen = times[std::string("search/") + prog + "/unseen"];
            double drawn = times[std::string("search/") + prog + "/drawn"];
            double window = times[std::string("search/") + prog + "/window"];
            if (unseen > 0 && drawn > 0)
                std::printf("%-10s drawing into the picture adds %+.1f%%\n", prog,
                            100 * (drawn / unseen - 1));
            if (drawn > 0 && window > 0)
                std::printf("%-10s the window adds %+.1f%% to the drawn search\n", prog,
                            100 * (window / drawn - 1));
        }
    }

   private:
    static double unit_ns(benchmark::TimeUnit u) {
        return u == benchmark::kSecond        ? 1e9
               : u == benchmark::kMillisecond ? 1e6
               : u == benchmark::kMicrosecond ? 1e3
                                              : 1;
    }
    std::map<std::string, double> times;
    results all;
};

}  // namespace

int main(int argc, char** argv) {
    for (const costate_set* p : {&start, &late}) {
        std::string set = p->name;
        benchmark::RegisterBenchmark(("floor/" + set).c_str(), library_floor, *p);
        benchmark::RegisterBenchmark(("traj/" + set).c_str(), traj_unpaced, *p);
        benchmark::RegisterBenchmark(("straightforward/" + set).c_str(), traj_straightforward, *p);
    }
    benchmark::RegisterBenchmark("ext/operations", ext_operations);
    benchmark::RegisterBenchmark("console/progress_line", format_progress_line);
    const std::pair<const char*, const program*> programs[] = {{"gridsweep", &gridsweep_program},
                                                               {"planesweep", &planesweep_program}};
    for (auto [name, prog] : programs) {
        std::string n = name;
        benchmark::RegisterBenchmark(("search/" + n + "/unseen").c_str(), search_unseen, *prog)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("search/" + n + "/drawn").c_str(), search_drawn, *prog)
            ->Unit(benchmark::kMillisecond);
        for (int threads : search_thread_counts)
            benchmark::RegisterBenchmark(("threads/" + n + "/" + std::to_string(threads)).c_str(),
                                         search_on_threads, *prog, threads)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    }
    for (auto [name, prog] : programs)
        for (const auto& [saved, s] : saving_steps)
            benchmark::RegisterBenchmark(("savings/" + std::string(name) + "/" + saved).c_str(),
                                         search_saving, *prog, s)
                ->Unit(benchmark::kMillisecond);
    for (auto [name, prog] : programs)
        benchmark::RegisterBenchmark(("search/" + std::string(name) + "/window").c_str(),
                                     search_in_window, *prog)
            ->Unit(benchmark::kMillisecond);

    const std::pair<const char*, const program*> move_sets[] = {
        {"chauffeur", &chauffeur_program},
        {"gridsweep", &gridsweep_program},
        {"planesweep", &planesweep_program}};
    for (auto [name, prog] : move_sets)
        benchmark::RegisterBenchmark(("sweep/point/" + std::string(name)).c_str(),
                                     sweep_point_search, *prog)
            ->Unit(benchmark::kMillisecond);
    for (int jobs : sweep_thread_counts())
        benchmark::RegisterBenchmark(("sweep/threads/" + std::to_string(jobs)).c_str(), sweep_of_48,
                                     jobs)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();

    benchmark::RegisterBenchmark("window/initgraph_to_visible", window_start, 0)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10);
    benchmark::RegisterBenchmark("window/pixel_to_screen", window_start, 1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10);

    benchmark::Initialize(&argc, argv);
    ratio_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
