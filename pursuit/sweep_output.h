// Where a sweep's rows go, in grid order: the --out file's .partial
// (continued with --resume), renamed to the file when whole, or standard
// output; the progress line on standard error; and the plot made from them.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pursuit/command_line.h"

class progress_line;  // sweep_output.cpp's own

// The status of a sweep stopped before its end, as a shell reports Ctrl-C.
const int interrupted_status = 130;

class sweep_output {
   public:
    // Throws usage_error for an output that cannot be opened (or a .partial
    // that is not this sweep's), before anything is written.
    explicit sweep_output(const sweep_request& r);
    ~sweep_output();
    // The rows written so far (resumed ones included).
    long done() const { return done_; }
    // Where a resumed sweep's next point starts when it continues a line
    // that the .partial cut: the costates its last row ended at, to p;
    // false (p left as it is) when it starts from the settings' start.
    // Asked before the first write.
    bool continued_from(float* p) const;
    // Writes the rows of rows (index and line) that come next in grid order,
    // and brings the progress line up to date (with no rows too); false once
    // a write failed.
    bool write(const std::map<long, std::string>& rows);
    // Closes and renames the file, draws the plot; the exit status.
    int finish();
    // Closes the .partial as it stands, to be resumed, when the caller's
    // keep_going stopped the sweep: interrupted_status, or 1 when it could
    // not be written.
    int leave();
    // Closes the .partial as it stands, to be resumed, when the sweep cannot
    // go on: says why and how to go on; status 1.
    int stop(const std::string& why);

   private:
    const sweep_request& r_;
    long points_, done_ = 0;
    std::string partial_;
    std::string last_row_;  // the resumed .partial's last row
    std::FILE* out_ = nullptr;
    bool ok_ = true;
    int error_ = 0;
    std::vector<float> first_, second_;  // what the plot draws (row_plotted)
    std::unique_ptr<progress_line> shown_;
};
