// pursuit sweep: one search per point of a grid of settings, without window
// or pauses, one CSV row a point in grid order; on threads of its own, or
// across the ranks of an MPI run.
#pragma once

#include <string>
#include <vector>

#include "pursuit/command_line.h"

// The subcommand's help: what it does and its own options.
std::string sweep_usage();

// The sweep the arguments after its name ask for, every check of the whole
// command line made. Throws usage_error for one that cannot be run.
sweep_request read_sweep(const std::vector<std::string>& args);

// Runs pursuit sweep with the arguments after its name; the exit status, 0,
// or 1 on a write error. Throws usage_error for a command line that cannot
// be run.
int pursuit_sweep(const std::vector<std::string>& args);

// The sweep of r on r.jobs threads (every core without), and across the
// ranks of an MPI run (pursuit/ranks.h). Both write through a sweep_output
// (sweep_output.h): the same bytes whichever runs it.
int sweep_on_threads(const sweep_request& r);
int sweep_on_ranks(const sweep_request& r);
