// The sweep's output (sweep_file.h). The rows are written in grid order as
// soon as each one's predecessors are, so that a stopped sweep leaves a
// .partial of whole rows that --resume continues: its rows are checked
// against the points they claim, a torn last row is computed again, and the
// end is the same bytes as an unbroken run.
#include "pursuit/sweep_file.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "console/console.h"
#include "platform/platform.h"
#include "pursuit/csv.h"
#include "pursuit/svg_plot.h"
#include "pursuit/sweep_points.h"

namespace {

const int progress_every_ms = 500;

// Cuts the file at path to size bytes (a torn end); throws usage_error when
// it cannot (a read-only file system).
void cut_to(const std::string& path, size_t size) {
    std::error_code e;
    std::filesystem::resize_file(path, size, e);
    if (e)
        throw usage_error("--resume: cannot cut the torn end off " + path + " (" + e.message() +
                          ")");
}

// How many whole rows of r the .partial at path holds (checked against the
// points they claim); its torn end, if any, is cut off. A .partial with no
// whole header yet (empty, or killed while the header was written) is a
// sweep not started: it is cut to nothing and *has_header is false. Throws
// usage_error when it is not one of r's.
long resumed_rows(const pursuit_request& r, const std::string& path, std::vector<float>* first,
                  std::vector<float>* second, bool* has_header) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) throw usage_error("--resume: cannot read " + path + " (" + std::strerror(errno) + ")");
    std::string text;
    char buf[1 << 16];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    std::fclose(f);
    std::string head = sweep_header(r) + row_end;
    std::string old_head = std::string(sweep_header_without_game) + row_end;
    *has_header = text.size() >= head.size();
    if (!*has_header && head.compare(0, text.size(), text) == 0) {
        if (!text.empty()) cut_to(path, 0);
        return 0;
    }
    if (text.compare(0, old_head.size(), old_head) == 0)
        throw usage_error("--resume: " + path +
                          " was written by an earlier pursuit, whose rows do not say the point's "
                          "game: start it over with --restart");
    if (text.compare(0, head.size(), head) != 0)
        throw usage_error("--resume: " + path + " is not a sweep's .partial");
    long rows = 0, points = sweep_points(r);
    size_t at = head.size();
    for (size_t end; (end = text.find(row_end, at)) != std::string::npos; at = end + 2) {
        std::string row = text.substr(at, end - at);
        std::string inputs = rows < points ? row_inputs(r, sweep_point(r, rows)) : "";
        if (rows >= points || row.compare(0, inputs.size(), inputs) != 0)
            throw usage_error("--resume: " + path + " was written by another command line (row " +
                              std::to_string(rows + 1) + " is not this sweep's)");
        if (!whole_row(r, sweep_point(r, rows), row))
            throw usage_error("--resume: " + path + "'s row " + std::to_string(rows + 1) +
                              " is damaged: its results are not what a sweep writes");
        if (first) row_plotted(r, row, &(*first)[rows], &(*second)[rows]);
        rows++;
    }
    if (at < text.size()) cut_to(path, at);  // a torn row
    return rows;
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

sweep_output::sweep_output(const pursuit_request& r)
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
        if (std::filesystem::is_directory(r.out, e))
            throw usage_error("--out names a folder, not a file: " + r.out);
        std::string why = cannot_make(r.out);
        if (!why.empty()) throw usage_error(why);
        bool stopped = std::filesystem::exists(partial_, e);
        if (stopped && !r.resume && !r.restart)
            throw usage_error(partial_ +
                              " holds a sweep that was stopped: --resume continues it, " +
                              "--restart starts it over");
        if (r.resume)
            done_ = resumed_rows(r, partial_, r.plot.empty() ? nullptr : &first_, &second_,
                                 &has_header);
        out_ = std::fopen(partial_.c_str(), r.resume ? "ab" : "wb");
        if (!out_)
            throw usage_error("cannot write " + partial_ + " (" + std::strerror(errno) + ")");
    }
    ok_ = has_header || write_text(out_, sweep_header(r) + row_end);
    shown_->shown = r.progress && is_terminal(2);
    shown_->points = points_;
    shown_->from = done_;
}

bool sweep_output::write(const std::map<long, std::string>& rows) {
    std::string batch;
    for (auto it = rows.find(done_); it != rows.end() && it->first == done_; ++it, done_++) {
        batch += it->second;
        if (!first_.empty())
            row_plotted(r_, it->second, &first_[(size_t)done_], &second_[(size_t)done_]);
    }
    if (batch.empty()) return ok_;
    ok_ = ok_ && write_text(out_, batch) && std::fflush(out_) == 0;
    if (!ok_ && !error_) error_ = errno;
    shown_->update(done_);
    return ok_;
}

sweep_output::~sweep_output() = default;

int sweep_output::finish() {
    std::string name = r_.out.empty() ? "standard output" : partial_;
    if (!ok_)
        return failed("could not write " + name +
                      (error_ ? std::string(" (") + std::strerror(error_) + ")" : ""));
    shown_->update(done_, true);
    if (!r_.out.empty()) {
        if (std::fclose(out_) != 0) return failed("could not write " + partial_);
        std::error_code e;
        std::filesystem::rename(partial_, r_.out, e);
        if (e)
            return failed("could not rename " + partial_ + " to " + r_.out + " (" + e.message() +
                          ")");
    }
    std::string why;
    if (!first_.empty() && !write_svg_plot(r_, first_, second_, &why)) return failed(why);
    return 0;
}
