// pursuit check, and run's --check: whether the costates a search ended with
// are an equilibrium, each player's best answer to the other, at the
// resolution of a finer search of each player's own costates alone.
#pragma once

#include <string>
#include <vector>

#include "search/best_answer.h"
#include "search/search.h"

struct program;

// The subcommand's help: what it does.
std::string check_usage();

// Runs pursuit check with the arguments after its name: the search, unseen
// and unprinted, then the check's lines; the exit status.
int pursuit_check(const std::vector<std::string>& args);

// Both players' checks of the search found, and the lines that say them.
void check_both(const program& prog, const search& found, best_answer_found* pursuer,
                best_answer_found* evader);
void print_check(const search& found, const best_answer_found& pursuer,
                 const best_answer_found& evader);
