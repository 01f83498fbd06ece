// The sweep (sweep.h). Workers take the points in grid order as they come
// free, since searches differ in length; the rows are written in grid order
// as soon as each one's predecessors are, so that a stopped sweep leaves a
// .partial of whole rows that --resume continues: its rows are checked
// against the points they claim, a torn last row is computed again, and the
// end is the same bytes as an unbroken run.
#include "programs/sweep.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "console/console.h"
#include "console/shortest.h"
#include "platform/platform.h"
#include "programs/plot.h"
#include "programs/ranks.h"

// Computes one CSV row for each point of a grid and writes the rows to a file or standard output.
// A point is known by its index: sweep_point turns it into settings, sweep_row into text, and the
// same index orders the queue and the output. run_sweep's workers claim indices and put finished
// rows into a row_queue; the calling thread alone takes them out and passes them to sweep_output,
// which counts what is written in done_. A file grows under a .partial name and is renamed in
// finish, after which the plot is drawn from the costs collected along the way.
const char* const sweep_header =
    "program,rho,tmax,dpmin,nmax,start_px1,start_py1,start_pa1,start_px2,start_py2,start_pa2,"
    "iterations,evaluations,dp,sl1,sl2,px1,py1,pa1,px2,py2,pa2";

namespace {

// resumed_rows steps over it as two characters, so its length must not change alone. The outputs
// are opened in binary mode to keep these bytes as they are.
const char* const line_end = "\r\n";  // RFC 4180's
// The number of names in sweep_header: 5 for the program and its limits, 6 start costates, 3 for
// the search's course, 2 costs and 6 costates found. The two indices below count from 0 in the
// same order, so the header, sweep_row and these constants change together.
const int fields = 22;
const int sl1_field = 14, sl2_field = 15;
const int progress_every_ms = 500;
#ifdef __EMSCRIPTEN__
const bool threads_start = false;  // the web build has one thread: it does the work
#else
const bool threads_start = true;
#endif

std::string number(float v) {
    char out[shortest_capacity];
    format_shortest(out, v);
    return out;
}

// The row's first fields: what the point is.
std::string row_inputs(const sweep_request& r, const program& p) {
    std::string row = r.name + "," + number(p.game.rho) + "," + number(p.tmax) + "," +
                      number(p.dpmin) + "," + std::to_string(p.nmax);
    for (int i = px1; i <= pa2; i++)
        row += "," + (i == pa2 && !p.setup.has_pa2 ? std::string() : number(p.start[i]));
    return row;
}

}  // namespace

search search_point(const program& p) {
    search_setup setup = p.setup;
    setup.pace = pacing::none;
    search_options options;
    options.drawn = false;
    options.printed = false;
    options.paused = false;
    return solve(setup, p.game, p.tmax, p.dpmin, p.nmax, options, p.start.data());
}

namespace {

// The costs a row gives, for the plot.
void row_costs(const std::string& row, float* sl1, float* sl2) {
    // The row must have at least 16 fields. Its line end may still be attached, as it is in
    // sweep_output::write, because it touches only the last field.
    std::vector<std::string> f = split_at_commas(row);
    *sl1 = std::strtof(f[sl1_field].c_str(), nullptr);
    *sl2 = std::strtof(f[sl2_field].c_str(), nullptr);
}

// How many whole rows of r the .partial at path holds (checked against the
// points they claim); its torn end, if any, is cut off. Throws usage_error
// when it is not one of r's.
long resumed_rows(const sweep_request& r, const std::string& path, std::vector<float>* sl1,
                  std::vector<float>* sl2) {
    // Read as binary so that positions in text are also positions in the file, which the cut at
    // the end depends on.
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) throw usage_error("--resume: cannot read " + path + " (" + std::strerror(errno) + ")");
    std::string text;
    char buf[1 << 16];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    std::fclose(f);
    std::string head = std::string(sweep_header) + line_end;
    if (text.compare(0, head.size(), head) != 0)
        throw usage_error("--resume: " + path + " is not a sweep's .partial");
    long rows = 0, points = sweep_points(r);
    size_t at = head.size();
    for (size_t end; (end = text.find(line_end, at)) != std::string::npos; at = end + 2) {
        std::string row = text.substr(at, end - at);
        // The comma added at the end makes the last input match whole: without it, a start costate
        // of 0.5 would also match 0.52. For a row beyond the grid no point is worked out, and the
        // test below refuses it.
        std::string inputs = rows < points ? row_inputs(r, sweep_point(r, rows)) + "," : "";
        if (rows >= points || row.compare(0, inputs.size(), inputs) != 0 ||
            split_at_commas(row).size() != (size_t)fields)
            throw usage_error("--resume: " + path + " was written by another command line (row " +
                              std::to_string(rows + 1) + " is not this sweep's)");
        // Both vectors must already have room for the whole grid; the constructor sizes them
        // before it calls here. sl1 is null when no plot is wanted.
        if (sl1) row_costs(row, &(*sl1)[rows], &(*sl2)[rows]);
        rows++;
    }
    // at now stands after the last complete line end. Whatever follows is a row cut short, and
    // must go before the file is opened for appending, or the next row would be joined to it.
    if (at < text.size()) std::filesystem::resize_file(path, at);  // a torn row
    return rows;
}

// "1 h 2 min", "3 min 4 s", "5 s".
std::string duration(double seconds) {
    // Rounds to the nearest second first, so 3599.6 reads "1 h 0 min". For 3725 s the minutes are
    // 3725 / 60 % 60 = 2.
    long s = (long)(seconds + 0.5);
    char out[64];
    if (s >= 3600)
        std::snprintf(out, sizeof out, "%ld h %ld min", s / 3600, s / 60 % 60);
    else if (s >= 60)
        std::snprintf(out, sizeof out, "%ld min %ld s", s / 60, s % 60);
    else
        std::snprintf(out, sizeof out, "%ld s", s);
    return out;
}

// The rows computed and not yet written, handed from the workers to the
// writer.
struct row_queue {
    // m guards rows, and ready is signalled when a row is added. next and stop are atomic, so
    // workers use them without the lock.
    std::mutex m;
    std::condition_variable ready;
    std::map<long, std::string> rows;
    std::atomic<long> next{0};
    std::atomic<bool> stop{false};
};

// fetch_add gives each index to one worker only; next may run past points, which just ends the
// loop. The search runs outside the lock, so workers hold each other up only while storing a row.
// stop is tested before an index is claimed, so a worker finishes the point it has and takes no
// other.
void work(const sweep_request& r, row_queue& q, long points) {
    for (long i; !q.stop.load() && (i = q.next.fetch_add(1)) < points;) {
        std::string row = sweep_row(r, i) + line_end;
        std::lock_guard<std::mutex> lock(q.m);
        q.rows[i] = row;
        q.ready.notify_all();
    }
}

// The stream may buffer, so success here does not mean the bytes have arrived: write also flushes,
// and finish checks fclose.
bool write_text(std::FILE* f, const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), f) == text.size();
}

// Returns the exit status, so that a caller can report and leave in one statement.
int failed(const std::string& what) {
    report("pursuit: %s\n", what.c_str());
    return 1;
}

}  // namespace

// Progress on standard error, where it is a terminal: points done of all,
// the rate, the time left.
void sweep_output::progress_line::update(long done, bool final) {
    // The rate counts only points done in this run. Resumed at 500 and now at 600 of 1000 after 10
    // s, it is 10 a second with 40 s left. The final call passes the time limit and ends the line;
    // the others return to its start and erase what a longer text left behind.
    auto now = std::chrono::steady_clock::now();
    if (!shown || (!final && now - last < std::chrono::milliseconds(progress_every_ms))) return;
    last = now;
    double seconds = std::chrono::duration<double>(now - start).count();
    double rate = seconds > 0 ? (double)(done - from) / seconds : 0;
    std::string left = rate > 0 ? duration((double)(points - done) / rate) + " left" : "";
    char line[200];
    std::snprintf(line, sizeof line, "\rpursuit: %ld of %ld points, %.1f a second%s%s\033[K%s",
                  done, points, rate, left.empty() ? "" : ", ", left.c_str(), final ? "\n" : "");
    report("%s", line);
}

sweep_output::sweep_output(const sweep_request& r)
    : r_(r), points_(sweep_points(r)), partial_(r.out + ".partial") {
    if (!r.plot.empty()) {
        // The plot is written last, so a missing folder is refused here, before the searches are
        // run. A bare file name has no folder part and passes.
        std::filesystem::path folder = std::filesystem::path(r.plot).parent_path();
        std::error_code e;
        if (!folder.empty() && !std::filesystem::is_directory(folder, e))
            throw usage_error("cannot write " + r.plot + " (no folder " + folder.string() + ")");
        // From here on, a non-empty sl1_ is the sign that a plot is wanted; write and finish test
        // it.
        sl1_.resize((size_t)points_);
        sl2_.resize((size_t)points_);
    }
    if (r.out.empty()) {
        binary_stream(1);
        out_ = stdout;
    } else {
        // Must come before fopen, since it reads the file and cuts its torn end. Without --resume,
        // mode "wb" empties an old .partial.
        if (r.resume) done_ = resumed_rows(r, partial_, r.plot.empty() ? nullptr : &sl1_, &sl2_);
        out_ = std::fopen(partial_.c_str(), r.resume ? "ab" : "wb");
        if (!out_)
            throw usage_error("cannot write " + partial_ + " (" + std::strerror(errno) + ")");
    }
    ok_ = done_ > 0 || write_text(out_, std::string(sweep_header) + line_end);
    shown_.shown = r.progress && is_terminal(2);
    shown_.points = points_;
    shown_.from = done_;
}

// Takes from rows only the unbroken run that starts at done_, and moves done_ past it. An empty
// map is allowed and changes nothing.
bool sweep_output::write(const std::map<long, std::string>& rows) {
    std::string batch;
    for (auto it = rows.find(done_); it != rows.end() && it->first == done_; ++it, done_++) {
        batch += it->second;
        if (!sl1_.empty()) row_costs(it->second, &sl1_[(size_t)done_], &sl2_[(size_t)done_]);
    }
    if (batch.empty()) return ok_;
    // Flushed with each batch so that a stopped sweep leaves its finished rows in the file. Once
    // ok_ is false nothing more is written, and error_ keeps the first errno.
    ok_ = ok_ && write_text(out_, batch) && std::fflush(out_) == 0;
    if (!ok_ && !error_) error_ = errno;
    shown_.update(done_);
    return ok_;
}

int sweep_output::finish() {
    std::string name = r_.out.empty() ? "standard output" : partial_;
    if (!ok_)
        return failed("could not write " + name +
                      (error_ ? std::string(" (") + std::strerror(error_) + ")" : ""));
    shown_.update(done_, true);
    if (!r_.out.empty()) {
        // The file is closed before the rename, and a failed close prevents it, so the final name
        // appears only once the rows have been written out. A failure up to here leaves the
        // .partial in place.
        if (std::fclose(out_) != 0) return failed("could not write " + partial_);
        std::error_code e;
        std::filesystem::rename(partial_, r_.out, e);
        if (e)
            return failed("could not rename " + partial_ + " to " + r_.out + " (" + e.message() +
                          ")");
    }
    std::string why;
    if (!sl1_.empty() && !write_plot(r_, sl1_, sl2_, &why)) return failed(why);
    return 0;
}

long sweep_points(const sweep_request& r) {
    // read_sweep limits the product to 100 million, which fits a long of 32 bits.
    long n = 1;
    for (const varied& v : r.vary) n *= (long)v.values.size();
    return n;
}

program sweep_point(const sweep_request& r, long i) {
    program p = r.prog;
    // Reads i as a number whose digits index the lists, the last list being the lowest digit. With
    // lists of 3 and 4 values, point 7 takes 7 % 4 = 3 from the second and 7 / 4 = 1 from the
    // first.
    for (size_t k = r.vary.size(); k-- > 0;) {
        long n = (long)r.vary[k].values.size();
        set_setting(p, r.vary[k].what, r.vary[k].values[(size_t)(i % n)]);
        i /= n;
    }
    return p;
}

// The text comes without its line end, which work adds.
std::string sweep_row(const sweep_request& r, long i) {
    program p = sweep_point(r, i);
    search found = search_point(p);
    std::string row = row_inputs(r, p);
    row += "," + std::to_string(found.s) + "," + std::to_string(found.stats().evaluations) + "," +
           number(found.dp) + "," + number(found.sl1) + "," + number(found.sl2);
    for (int c = px1; c <= pa2; c++)
        row += "," + (c == pa2 && !p.setup.has_pa2 ? std::string() : number(found.p[c]));
    return row;
}

int run_sweep(const sweep_request& r) {
    if (rank_count() > 1) return run_sweep_on_ranks(r);
    sweep_output out(r);
    long points = sweep_points(r);
    row_queue q;
    // Starts after the rows already in a resumed file.
    q.next = out.done();
    // hardware_concurrency may return 0 when the number is unknown, hence the 1. The next line
    // starts no more workers than there are points left.
    int jobs = r.jobs > 0 ? r.jobs : (int)std::max(1u, std::thread::hardware_concurrency());
    jobs = (int)std::min<long>(jobs, std::max(1L, points - out.done()));
    std::vector<std::thread> workers;
    try {
        for (int j = 0; threads_start && j < jobs; j++)
            workers.emplace_back(work, std::cref(r), std::ref(q), points);
    } catch (const std::system_error&) {  // a limit on threads: those started do the work
    }
    // Without a worker thread the calling thread computes the points itself, and the loop below
    // then finds the rows waiting.
    if (workers.empty()) work(r, q, points);
    while (out.done() < points) {
        std::unique_lock<std::mutex> lock(q.m);
        q.ready.wait_for(lock, std::chrono::milliseconds(progress_every_ms),
                         [&] { return q.rows.count(out.done()) > 0; });
        std::map<long, std::string> ready;
        // Takes the unbroken run from the next row due: with 5 due and 5, 6 and 8 waiting, it
        // takes 5 and 6. extract moves a row without copying it, and it++ steps on before the row
        // leaves the map.
        for (auto it = q.rows.find(out.done());
             it != q.rows.end() && it->first == out.done() + (long)ready.size();)
            ready.insert(q.rows.extract(it++));
        // Released before writing, so that a slow output does not keep workers from storing their
        // rows.
        lock.unlock();
        if (!out.write(ready)) break;
    }
    // Matters after a failed write, when points are still unclaimed. The workers hold references
    // to r and q, so they are joined before this function returns.
    q.stop = true;
    for (std::thread& w : workers) w.join();
    return out.finish();
}
