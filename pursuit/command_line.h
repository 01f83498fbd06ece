// pursuit's command line: the program named, the settings a user gives its
// search and its game (setting_table.h), and the options of run and sweep
// (a table in command_line.cpp), which also give the usage and the
// suggestions. Anything that is not one of them is refused with one line that
// names the fault (and the nearest known word).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "programs/program.h"
#include "pursuit/setting_table.h"
#include "pursuit/usage_error.h"

// A setting stepped over count values: value i is the float nearest to
// from + i (to - from) / (count - 1), computed in double.
struct varied {
    setting what;
    std::vector<float> values;
};

// The subcommands that take options, one bit each.
enum command { run_command = 1, sweep_command = 2, check_command = 4, solve_command = 8 };
// The settings are the options every command takes.
const unsigned every_command = run_command | sweep_command | check_command | solve_command;

// The program a command runs, by its name, with the user's settings: the
// first part of what every command takes.
struct chosen_program {
    std::string name;  // of the move set's program
    program prog;      // for a sweep, the fixed settings, the varied ones at their defaults
};

// What pursuit run takes: the program, the mode and the files it writes.
struct run_request : chosen_program {
    run_mode mode;
    std::string paths;    // the CSV of the final pair's steps; empty: none
    std::string history;  // the CSV of every line's figures; empty: none
    bool check = false;   // the equilibrium check of the search's end
};

// What pursuit check and pursuit solve take: the program, the point to
// judge (or the search's end) and how near an equilibrium must be.
struct judge_request : chosen_program {
    bool has_at = false;          // at is the point; else the search's end
    float at[max_costates] = {};  // --at's costates, in --start's frame
    float tol = 1e-5f;            // a gain above tol |cost| is a gain
    // solve's: the leader (--leader), or none: best answers in turn, at
    // most rounds of them.
    bool has_leader = false;
    player leader = player::pursuer;
    int rounds = 20;
};

// What pursuit sweep takes: the program, the grid and where its rows go.
struct sweep_request : chosen_program {
    std::vector<varied> vary;  // the grid, the last varying fastest
    int jobs = 0;              // threads; 0: every core
    double rank_timeout = 0;   // seconds an MPI rank may be silent; 0: from the ranks' pace
    std::string out;           // the CSV file; empty: standard output
    bool resume = false;       // continue out's .partial
    bool restart = false;      // start over, throwing out's .partial away
    std::string plot;          // the SVG file; empty: none
    std::string plot_value;    // what the plot draws: one of plot_values;
                               // empty: both costs over one setting, sl1 over two
    bool progress = true;      // on standard error, where it is a terminal
    bool check = false;        // each row ends with each player's gain alone
    bool continued = false;    // each point of a line starts where the one before ended
    float capture = 0;         // a capture radius: rows say whether min_distance <= it; 0: none
    // A sweep run from a library, which handles Ctrl-C itself: asked at each
    // look of the writer (at least twice a second) with the rows written and
    // the points; false stops the sweep, its .partial left to resume. Unset,
    // Ctrl-C ends the process.
    std::function<bool(long done, long points)> keep_going;
};

// The programs, by their names.
const std::vector<std::string> program_names = {"chauffeur", "gridsweep", "planesweep"};

// The values a plot can draw, by their column names.
const std::vector<std::string> plot_values = {"sl1", "sl2", "iterations", "evaluations",
                                              "min_distance"};

// The largest nmax a sweep varies: its values are floats, whole up to here.
const int max_sweep_nmax = 16777216;

// The most points a sweep takes.
const long max_sweep_points = 100000000;

// Read the arguments after the subcommand (the program, then options of
// that command); throw usage_error.
run_request read_run_request(const std::vector<std::string>& args);
sweep_request read_sweep_request(const std::vector<std::string>& args);
judge_request read_check_request(const std::vector<std::string>& args);
judge_request read_solve_request(const std::vector<std::string>& args);

// --capture's radius from its text: a float, finite and above 0.
float read_capture(const std::string& text);

// The options of command c beside the settings, or (every_command) the
// settings, as the usage shows them, one or more lines each.
std::string options_help(unsigned c);

// The program of that name, or a usage_error that suggests the nearest.
const program& program_named(const std::string& name);

// The nearest of the known words to word, or "" when none is near.
std::string nearest(const std::string& word, const std::vector<std::string>& known);
// " (did you mean WORD?)" for the nearest known word, or "".
std::string suggestion(const std::string& word, const std::vector<std::string>& known);

// The words as a list: "a, b or c".
std::string either_of(const std::vector<std::string>& words);

// The parts of a text between its commas ("1,,2": "1", "", "2").
std::vector<std::string> split_at_commas(const std::string& text);
