// pursuit run: one search as a program runs it, with the user's settings.
#pragma once

#include <string>
#include <vector>

// The subcommand's help: what it does and its own options.
std::string run_usage();

// Runs pursuit run with the arguments after its name; the program's exit
// status. Throws usage_error for a command line that cannot be run.
int pursuit_run(const std::vector<std::string>& args);
