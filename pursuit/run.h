// pursuit run: one search as a program runs it, with the user's settings.
#pragma once

#include <string>
#include <vector>

struct search;

// The subcommand's help: what it does and its own options.
std::string run_usage();

// What a search that ended with costs that are not finite says of it (one
// line, without its end): the iteration of the search's line (0 the start,
// the history's numbering) from which they are not finite up to the end.
// Empty where they are finite. The search must have kept its history.
std::string not_finite_costs(const search& found);

// Runs pursuit run with the arguments after its name; the program's exit
// status. Throws usage_error for a command line that cannot be run.
int pursuit_run(const std::vector<std::string>& args);
