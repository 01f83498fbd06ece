// pursuit sweep: one search per point of a grid of settings, without window
// or pauses, on threads of their own; one CSV row a point, in grid order.
#pragma once

#include <string>
#include <vector>

#include "programs/command_line.h"

// The CSV's header line (without its line end).
extern const char* const sweep_header;

// The points of the grid, and the program of point i (the last varied
// setting varies fastest).
long sweep_points(const sweep_request& r);
program sweep_point(const sweep_request& r, long i);

// The CSV row of point i (without its line end), from the search it ran.
std::string sweep_row(const sweep_request& r, long i);

// Runs the sweep: the rows into r.out (through r.out + ".partial", renamed
// when whole) or to standard output, and the plot. Returns the exit status:
// 0, 1 on a write error, 2 for a command line found wrong before anything
// was written (with its line on standard error).
int run_sweep(const sweep_request& r);
