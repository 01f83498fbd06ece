// pursuit's command line: the program named, the settings a user gives its
// search, and the options of run and sweep. Anything that is not one of them
// is refused with one line that names the fault (and the nearest known word).
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "programs/program.h"

// A command line that cannot be run: what is wrong, in a few words.
struct usage_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The settings a sweep may vary, by their names on the command line; the
// start costates in the costate set's order.
enum class setting { rho, tmax, dpmin, px1, py1, pa1, px2, py2, pa2 };
const char* setting_name(setting s);

// A setting stepped over count values: value i is the float nearest to
// from + i (to - from) / (count - 1), computed in double.
struct varied {
    setting what;
    std::vector<float> values;
};

// What `pursuit run` runs.
struct run_request {
    std::string name;  // of the move set's program
    program prog;
    run_mode mode;
};

// What `pursuit sweep` runs.
struct sweep_request {
    std::string name;
    program prog;              // the fixed settings, the varied ones at their defaults
    std::vector<varied> vary;  // the grid, the last varying fastest
    int jobs = 0;              // threads; 0: every core
    std::string out;           // the CSV file; empty: standard output
    bool resume = false;       // continue out's .partial
    std::string plot;          // the SVG file; empty: none
    bool plot_sl2 = false;     // a map of sl2 instead of sl1
    bool progress = true;      // on standard error, where it is a terminal
};

// The most points a sweep takes.
const long max_sweep_points = 100000000;

// Reads the arguments after `run` or `sweep`; throws usage_error.
run_request read_run(const std::vector<std::string>& args);
sweep_request read_sweep(const std::vector<std::string>& args);

// The program of that name, or a usage_error that suggests the nearest.
const program& program_named(const std::string& name);

// The nearest of the known words to word, or "" when none is near.
std::string nearest(const std::string& word, const std::vector<std::string>& known);

// Sets setting s of prog to v.
void set_setting(program& prog, setting s, float v);

// The parts of a text between its commas ("1,,2": "1", "", "2").
std::vector<std::string> split_at_commas(const std::string& text);
