// What pursuit throws for a command line that cannot be run, from the
// reading of its options (command_line.h) and from the settings' own checks
// (setting_table.h): the fault in a few words, which main says on one line.
#pragma once

#include <stdexcept>

struct usage_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};
