// pursuit solve: an equilibrium sought from a point (the search's end, or
// --at's): best answers in turn until neither player gains, or a leader's
// costates that serve it best against the follower's best answers.
#pragma once

#include <string>
#include <vector>

#include "pursuit/check.h"

// The subcommand's help: what it does.
std::string solve_usage();

// The exit status of a solve that found no equilibrium (1: the console was
// lost, 2: a command line refused).
const int no_equilibrium_status = 3;

// What a solve found: its lines (each without its end, the last the point's
// figures), whether it found an equilibrium, and the point it ended at.
struct solved {
    std::vector<std::string> lines;
    bool printed;  // each line printed as it comes
    bool found;
    std::string verdict;  // the last line's words before its figures
    judged_point point;
    float sl1, sl2, gain1, gain2;
    int rounds;                       // the rounds of answers in turn (0 with a leader)
    std::vector<judged_point> cycle;  // the points the answers cycled through, if they did
};

// The solve that r asks for (the search first, unprinted, without --at),
// its lines printed as they come where asked.
solved solve(const judge_request& r, bool printed);

// Runs pursuit solve with the arguments after its name: its lines; the
// exit status, 0 when it found an equilibrium, no_equilibrium_status when not.
int pursuit_solve(const std::vector<std::string>& args);
