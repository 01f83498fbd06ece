// pursuit sweep: one search per point of a grid of settings, without window
// or pauses, on threads of their own; one CSV row a point, in grid order.
#pragma once

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "programs/command_line.h"

// The CSV's header line (without its line end).
extern const char* const sweep_header;

// The points of the grid, and the program of point i (the last varied
// setting varies fastest).
long sweep_points(const sweep_request& r);
program sweep_point(const sweep_request& r, long i);

// The search of a sweep's point: unseen, unprinted, at full speed (the
// pacing changes no result), oriented by the point's rho on this thread.
search search_point(const program& p);

// The CSV row of point i (without its line end), from the search it ran.
std::string sweep_row(const sweep_request& r, long i);

// Where a sweep's rows go, in grid order: r.out's .partial (continued with
// --resume), renamed to r.out when whole, or standard output; and the plot
// made from them. The constructor throws usage_error for an output that
// cannot be opened, before anything is written.
class sweep_output {
   public:
    explicit sweep_output(const sweep_request& r);
    // The rows written so far (resumed ones included).
    long done() const { return done_; }
    // Writes the rows of rows (index and line) that come next in grid order;
    // false once a write failed.
    bool write(const std::map<long, std::string>& rows);
    // Closes and renames the file, draws the plot; the exit status.
    int finish();

   private:
    struct progress_line {
        bool shown = false;
        long points = 0, from = 0;
        std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now(),
                                              last = start;
        void update(long done, bool final = false);
    };
    const sweep_request& r_;
    long points_, done_ = 0;
    std::string partial_;
    std::FILE* out_ = nullptr;
    bool ok_ = true;
    int error_ = 0;
    std::vector<float> sl1_, sl2_;  // the final costs, for the plot
    progress_line shown_;
};

// Runs the sweep on r.jobs threads, or across the ranks of an MPI run: the
// rows through a sweep_output. Returns the exit status, 0 or 1 on a write
// error; throws usage_error for an output that cannot be opened.
int run_sweep(const sweep_request& r);

// The same across the ranks of an MPI run (ranks.h): rank 0 hands the points
// out as they are asked for and writes; the other ranks search.
int run_sweep_on_ranks(const sweep_request& r);
