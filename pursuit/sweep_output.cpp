// The sweep's output (sweep_output.h). The rows are written in grid order as
// soon as each one's predecessors are, so that a stopped sweep leaves a
// .partial of whole rows that --resume continues: its rows are checked
// against the points they claim, a torn last row is computed again, and the
// end is the same bytes as an unbroken run.
#include "pursuit/sweep_output.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "console/console.h"
#include "platform/platform.h"
#include "pursuit/csv.h"
#include "pursuit/files.h"
#include "pursuit/svg_plot.h"
#include "pursuit/sweep_points.h"

namespace {

const int progress_every_ms = 500;

const size_t longest_row = 1 << 20;  // far more than any row of a sweep's takes

// Cuts the open .partial at path to size bytes (a torn end); throws
// usage_error when it cannot (a read-only file system).
void cut_to(std::FILE* f, const std::string& path, long size) {
    if (!cut_open_file(f, size))
        throw usage_error("--resume: cannot cut the torn end off " + path + " (" +
                          std::strerror(errno) + ")");
}

// A resumed .partial, read a line at a time: its header, then its rows,
// each checked against the point it claims.
struct resumed_file {
    const sweep_request& r;
    const std::string& path;
    std::vector<float>* first;
    std::vector<float>* second;
    bool header_seen = false;
    long rows = 0;
    long whole = 0;    // the bytes of the header and the whole rows
    std::string last;  // the last whole row

    void take(const std::string& line) {
        if (!header_seen) {
            if (line == sweep_header_without_game)
                throw usage_error("--resume: " + path +
                                  " was written by an earlier pursuit, whose rows do not say the "
                                  "point's game: start it over with --restart");
            if (line == sweep_header_without_chase(r))
                throw usage_error("--resume: " + path +
                                  " was written by an earlier pursuit, whose rows do not say how "
                                  "the chase ended: start it over with --restart");
            if (line != sweep_header(r)) {
                // The header with started or without, as this sweep's is not.
                sweep_request other = r;
                bool started = started_word(r, 0) != nullptr;
                other.continued = !started;
                other.prog.start_turned = false;
                if (line == sweep_header(other))
                    throw usage_error("--resume: " + path + " was written " +
                                      (started ? "without" : "with") +
                                      " --continue or --start-turned");
                throw usage_error("--resume: " + path + " is not a sweep's .partial");
            }
            header_seen = true;
            return;
        }
        long points = sweep_points(r);
        // The point's inputs, and how it started where the rows say.
        std::string inputs = rows < points ? row_inputs(r, sweep_point(r, rows)) : "";
        const char* started = rows < points ? started_word(r, rows) : nullptr;
        if (started) inputs += std::string(started) + ",";
        if (rows >= points || line.compare(0, inputs.size(), inputs) != 0)
            throw usage_error("--resume: " + path + " was written by another command line (row " +
                              std::to_string(rows + 1) + " is not this sweep's)");
        if (!whole_row(r, sweep_point(r, rows), line))
            throw usage_error("--resume: " + path + "'s row " + std::to_string(rows + 1) +
                              " is damaged: its results are not what a sweep writes");
        if (!captured_at_radius(r, line))
            throw usage_error("--resume: " + path + "'s row " + std::to_string(rows + 1) +
                              " was captured at another --capture than " + csv_number(r.capture) +
                              ": resume it with its own, or start it over with --restart");
        if (first) row_plotted(r, line, &(*first)[(size_t)rows], &(*second)[(size_t)rows]);
        rows++;
        last = line;
    }
};

// How many whole rows of r the open .partial f at path holds (checked
// against the points they claim), read as a stream; its torn end, if any, is
// cut off; its last whole row goes to last. A .partial with no whole header yet (empty, or killed
// while the header was written) is a sweep not started: it is cut to nothing and *has_header is
// false. Throws usage_error when it is not one of r's.
long resumed_rows(const sweep_request& r, std::FILE* f, const std::string& path,
                  std::vector<float>* first, std::vector<float>* second, bool* has_header,
                  std::string* last) {
    resumed_file file{r, path, first, second, false, 0, 0, ""};
    std::fseek(f, 0, SEEK_SET);
    std::string pending;  // what is not yet a whole line
    char buf[1 << 16];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) {
        pending.append(buf, n);
        size_t at = 0;
        for (size_t end; (end = pending.find(row_end, at)) != std::string::npos; at = end + 2) {
            file.take(pending.substr(at, end - at));
            file.whole += (long)(end + 2 - at);
        }
        pending.erase(0, at);
        if (pending.size() > longest_row)
            throw usage_error("--resume: " + path + " is not a sweep's .partial");
    }
    std::string head = sweep_header(r) + row_end;
    *has_header = file.header_seen;
    if (!file.header_seen) {  // nothing whole yet: a torn header, or none
        if (head.compare(0, pending.size(), pending) != 0)
            throw usage_error("--resume: " + path + " is not a sweep's .partial");
        if (!pending.empty()) cut_to(f, path, 0);
    } else if (!pending.empty()) {
        cut_to(f, path, file.whole);  // a torn row
    }
    std::fseek(f, 0, SEEK_END);  // from reading to writing: a seek between, the rows at the end
    *last = file.last;
    return file.rows;
}

// "1 h 2 min", "3 min 4 s", "5 s".
std::string duration(double seconds) {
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

bool write_text(std::FILE* f, const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), f) == text.size();
}

int failed(const std::string& what) {
    report("pursuit: %s\n", what.c_str());
    return 1;
}

}  // namespace

// Progress on standard error, where it is a terminal: points done of all,
// the rate, the time left.
class progress_line {
   public:
    bool shown = false;
    long points = 0, from = 0;
    void update(long done, bool final = false);

   private:
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now(), last = start;
};

void progress_line::update(long done, bool final) {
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
    : r_(r), points_(sweep_points(r)), partial_(r.out + ".partial"), shown_(new progress_line) {
    if (!r.plot.empty()) {
        std::string why = cannot_make(r.plot);
        if (!why.empty()) throw usage_error(why);
        first_.resize((size_t)points_);
        second_.resize((size_t)points_);
    }
    bool has_header = false;
    if (r.out.empty()) {
        binary_stream(1);
        out_ = stdout;
    } else {
        std::error_code e;
        if (std::filesystem::is_directory(file_path(r.out), e))
            throw usage_error("--out names a folder, not a file: " + r.out);
        std::string why = cannot_replace(r.out);
        if (!why.empty()) throw usage_error(why);
        if (!r.plot.empty() && name_one_file(r.out, r.plot))
            throw usage_error("--out and --plot name the same file");
        bool stopped = std::filesystem::exists(file_path(partial_), e);
        // A FIFO or a device would block the sweep, or take its rows: refused.
        if (stopped && !std::filesystem::is_regular_file(file_path(partial_), e))
            throw usage_error(partial_ + " is not a regular file");
        if (r.resume && !stopped)
            throw usage_error("--resume: cannot read " + partial_ + " (" + std::strerror(ENOENT) +
                              ")");
        // One writer at a time: a second sweep of the same file refuses at once.
        long holder = 0;
        out_ = open_as_only_writer(partial_.c_str(), &holder);
        if (!out_ && holder != 0)
            throw usage_error(partial_ + " is being written by another sweep" +
                              (holder > 0 ? " (process " + std::to_string(holder) + ")" : "") +
                              ": wait for it to end, or give another --out");
        if (!out_)
            throw usage_error("cannot write " + partial_ + " (" + std::strerror(errno) + ")");
        try {
            if (stopped && !r.resume && !r.restart)
                throw usage_error(partial_ +
                                  " holds a sweep that was stopped: --resume continues it, " +
                                  "--restart starts it over");
            if (r.resume)
                done_ = resumed_rows(r, out_, partial_, r.plot.empty() ? nullptr : &first_,
                                     &second_, &has_header, &last_row_);
            else if (!cut_open_file(out_, 0))
                throw usage_error("cannot write " + partial_ + " (" + std::strerror(errno) + ")");
        } catch (const usage_error&) {
            std::fclose(out_);  // the lock goes with it; the file stays as it was
            out_ = nullptr;
            throw;
        }
    }
    ok_ = has_header || write_text(out_, sweep_header(r) + row_end);
    // Progress on a terminal, but not on the one the rows go to: a row would
    // begin on the progress line.
    shown_->shown = r.progress && is_terminal(2) && !(r.out.empty() && is_terminal(1));
    shown_->points = points_;
    shown_->from = done_;
    // Ctrl-C ends the progress line, and says how to go on: every row written
    // is whole, or torn at the end, which --resume computes again.
    if (r.keep_going) return;                     // the library's caller hears of Ctrl-C itself
    static std::string& said = *new std::string;  // lives as long as the process
    said = std::string(shown_->shown ? "\n" : "") + "pursuit: interrupted" +
           (r.out.empty() ? "" : ": --resume continues " + partial_) + "\n";
    end_on_interrupt(said.c_str());
}

bool sweep_output::write(const std::map<long, std::string>& rows) {
    std::string batch;
    for (auto it = rows.find(done_); it != rows.end() && it->first == done_; ++it, done_++) {
        batch += it->second;
        if (!first_.empty())
            row_plotted(r_, it->second, &first_[(size_t)done_], &second_[(size_t)done_]);
    }
    if (!batch.empty()) {
        ok_ = ok_ && write_text(out_, batch) && std::fflush(out_) == 0;
        if (!ok_ && !error_) error_ = errno;
    }
    // Shown also while no row comes (a slow point holds the rest back): the
    // rate falls and the time left grows, and the sweep is seen to be alive.
    shown_->update(done_);
    return ok_;
}

sweep_output::~sweep_output() {
    if (out_ && out_ != stdout) std::fclose(out_);
}

int sweep_output::leave() {
    if (out_ && out_ != stdout && std::fclose(out_) != 0) ok_ = false;
    out_ = nullptr;
    return ok_ ? interrupted_status : failed("could not write " + partial_);
}

int sweep_output::stop(const std::string& why) {
    if (out_ && out_ != stdout && std::fclose(out_) != 0) ok_ = false;
    out_ = nullptr;
    if (shown_->shown) report("\n");
    if (!ok_) return failed(why + "; could not write " + partial_);
    return failed(why + (r_.out.empty() ? "" : ": --resume continues " + partial_));
}

bool sweep_output::continued_from(float* p) const {
    if (!starts_from_previous(r_, done_)) return false;
    row_costates(r_, done_ - 1, last_row_, p);
    return true;
}

int sweep_output::finish() {
    std::string name = r_.out.empty() ? "standard output" : partial_;
    if (!ok_)
        return failed("could not write " + name +
                      (error_ ? std::string(" (") + std::strerror(error_) + ")" : ""));
    shown_->update(done_, true);
    if (!r_.out.empty()) {
        std::FILE* f = out_;
        out_ = nullptr;
        if (std::fclose(f) != 0) return failed("could not write " + partial_);
        std::error_code e;
        std::filesystem::rename(file_path(partial_), file_path(r_.out), e);
        if (e)
            return failed("could not rename " + partial_ + " to " + r_.out + " (" + e.message() +
                          ")");
    }
    std::string why;
    if (!first_.empty() && !write_svg_plot(r_, first_, second_, &why)) return failed(why);
    return 0;
}
