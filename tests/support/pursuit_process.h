// What the tests of pursuit share: pursuit run as a process to its end, the
// files it writes read back, a folder of each test's own for them, the
// fields of a CSV row and the floats of a text's rows.
#pragma once

#include <string>
#include <vector>

#include "tests/support/process.h"

const int run_timeout_ms = 300000;  // generous: the sanitizer builds run slowly

// What a run of pursuit gave: its exit code, standard output and error.
struct ran {
    int status;
    std::string out, errors;
};

// Runs pursuit with args, standard input /dev/null, to its end.
ran pursuit(const std::vector<std::string>& args);

std::string read_file(const std::string& path);
bool exists(const std::string& path);

// A folder of the test's own for the sweeps' files, removed with it.
struct scratch {
    std::string dir;
    scratch();
    ~scratch();
    std::string operator()(const std::string& name) const { return dir + "/" + name; }
};

// The fields of a CSV row, split at its commas, its "\r" dropped.
std::vector<std::string> fields(const std::string& line);

// The floats of a text's rows (after its header line, where it has one),
// its fields split at any of separators.
std::vector<std::vector<float>> rows_of_floats(const std::string& text, const char* separators,
                                               bool header);
