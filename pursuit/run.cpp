// pursuit run (run.h): the program's entry, with the settings read from the
// command line.
#include "pursuit/run.h"

#include "pursuit/command_line.h"

namespace {

const char* const run_help =
    "pursuit run PROGRAM [SETTINGS] [--no-window] [--no-pause]\n"
    "Runs one search as the program does: the same console lines (rho= shows the chosen\n"
    "rho), window, keys, replay, pauses and wait for Enter. Without settings its standard\n"
    "output is the program's, byte for byte.\n";

}  // namespace

std::string run_usage() { return run_help + options_help(run_command); }

int pursuit_run(const std::vector<std::string>& args) {
    pursuit_request r = read_request(run_command, args);
    return program_main(r.prog, r.mode);
}
