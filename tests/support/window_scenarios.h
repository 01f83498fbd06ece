// What a program's window does once the run is over, the same on Linux and
// under wine: a table of scenarios, each run by both window suites over a
// launcher of their own (the Linux programs on a private X server; the
// Windows programs under wine on one).
#pragma once

#include <string>
#include <vector>

#include "tests/support/pictures.h"
#include "tests/support/process.h"

// How a suite starts its programs.
struct launcher {
    // Starts the program on display and runs it through its transcript;
    // returns its window, or 0 when it did not get there (and ends it,
    // keeping what it said). The window takes keys once its title says the
    // run is done.
    unsigned long (*run_to_the_wait)(child& ch, const program_case& c, const std::string& display);
    // The program's standard output as the same bytes on Linux.
    std::string (*as_on_linux)(const std::string& output);
    int run_timeout_ms;
};

struct window_scenario {
    const char* name;
    void (*run)(const launcher& how, const program_case& c, const std::string& display);
};
extern const std::vector<window_scenario> window_scenarios;

// One program in one scenario, as a test parameter.
struct scenario_case {
    program_case program;
    window_scenario scenario;
};
std::vector<scenario_case> scenario_cases();
std::string scenario_case_name(const scenario_case& c);
void PrintTo(const scenario_case& c, std::ostream* os);
