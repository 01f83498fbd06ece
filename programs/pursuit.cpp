// pursuit: the search run with settings a user chooses (pursuit run), and
// sweeps of many searches over a grid of settings (pursuit sweep).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "programs/command_line.h"
#include "programs/ranks.h"
#include "programs/sweep.h"

namespace {

// Turns a command line into one search, one sweep or a help text, and the outcome into the exit
// status. main joins the MPI ranks, copies the arguments and picks a branch by the first word;
// read_run or read_sweep makes the rest into a request, which program_main or run_sweep carries
// out. A command line that cannot be run travels as a usage_error to the one catch in main, which
// gives status 2. The texts below are constants that help joins by topic.
const char* const usage =
    "usage: pursuit run PROGRAM [SETTINGS] [--no-window] [--no-pause]\n"
    "       pursuit sweep PROGRAM --vary NAME=FROM:TO:COUNT ... [SETTINGS] [--jobs N]\n"
    "                     [--out FILE] [--resume] [--plot FILE.svg] [--plot-value sl1|sl2]\n"
    "       pursuit help [run|sweep]\n"
    "       pursuit --version\n"
    "PROGRAM is chauffeur, gridsweep or planesweep: its move set, limits and pauses.\n";

// Printed after the run text and after the sweep text alike, so it holds just what both commands
// take.
const char* const settings_help =
    "SETTINGS, each as the programs use it (a float, or an int for nmax):\n"
    "  --rho R           the scenario's orientation in radians (0)\n"
    "  --start P         the start costates px1,py1,pa1,px2,py2[,pa2], before the rotation\n"
    "                    by rho (0,0,0,1,0,0; planesweep takes five)\n"
    "  --tmax T          the horizon (3; at most 1000)\n"
    "  --dpmin D         the search ends once its step falls below D (the program's)\n"
    "  --nmax N          at most N iterations, N at least 1 (the program's)\n";

const char* const run_help =
    "pursuit run PROGRAM [SETTINGS] [--no-window] [--no-pause]\n"
    "Runs one search as the program does: the same console lines (rho= shows the chosen\n"
    "rho), window, keys, replay, pauses and wait for Enter. Without settings its standard\n"
    "output is the program's, byte for byte.\n"
    "  --no-window       no window, and no word of it\n"
    "  --no-pause        no pauses and no wait for Enter: the search at full speed\n";

// The statuses promised at its end are those that sweep_output::finish and the catch in main
// return, so they change together.
const char* const sweep_help =
    "pursuit sweep PROGRAM --vary NAME=FROM:TO:COUNT ... [SETTINGS] [options]\n"
    "One search per point of a grid, without window or pauses, one CSV row a point in grid\n"
    "order (RFC 4180), each float the shortest decimal that reads back to it.\n"
    "  --vary NAME=FROM:TO:COUNT  steps NAME (rho, tmax, dpmin, px1, py1, pa1, px2, py2,\n"
    "                    pa2) over COUNT values, the float nearest FROM + i (TO - FROM) /\n"
    "                    (COUNT - 1); several make a grid, the last varying fastest\n"
    "  --jobs N          N threads (every core); the bytes are the same whatever N is\n"
    "  --out FILE        the CSV (standard output without); written as FILE.partial and\n"
    "                    renamed when whole\n"
    "  --resume          continues FILE.partial of a sweep that was stopped\n"
    "  --plot FILE.svg   one varied setting: both final costs against it; two: a map\n"
    "  --plot-value V    the map's value, sl1 (the default) or sl2\n"
    "Progress goes to standard error when it is a terminal. Status 0, 1 on a write error,\n"
    "2 for a command line that cannot be run.\n";

// The first argument alone is the topic; with none, the four texts are printed together. An
// unknown topic throws, so calls belong inside main's try.
int help(const std::vector<std::string>& args) {
    std::string topic = args.empty() ? "" : args[0];
    if (topic == "run")
        std::printf("%s%s", run_help, settings_help);
    else if (topic == "sweep")
        std::printf("%s%s", sweep_help, settings_help);
    else if (topic.empty())
        std::printf("%s%s\n%s\n%s", usage, settings_help, run_help, sweep_help);
    else
        throw usage_error("no help on '" + topic + "'" +
                          (nearest(topic, {"run", "sweep"}).empty()
                               ? std::string()
                               : " (did you mean " + nearest(topic, {"run", "sweep"}) + "?)"));
    // printf may only have filled the buffer, so a full disk or a closed pipe can first show in
    // the flush.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// Leaves the ranks of an MPI run however main returns.
struct ranks_joined {
    // Takes pointers because MPI_Init may change argc and argv.
    ranks_joined(int* argc, char*** argv) { start_ranks(argc, argv); }
    ~ranks_joined() { end_ranks(); }
};

}  // namespace

int main(int argc, char** argv) {
    // Stands before args, so that the arguments are copied as MPI leaves them, and outside the
    // try, so that this_rank can still be asked in the catch.
    ranks_joined ranks(&argc, &argv);
    // With argc 0 there is no program name to skip, and the range stays empty instead of starting
    // past its end.
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    try {
        if (args.empty()) throw usage_error("pursuit needs run, sweep or help (pursuit --help)");
        std::string command = args[0];
        // From here args holds only what follows the command: sweep gridsweep --jobs 4 leaves
        // three.
        args.erase(args.begin());
        if (command == "help" || command == "--help" || command == "-h") return help(args);
        if (command == "--version") {
            print("pursuit %s\n", PURSUIT_VERSION);
            return console_lost() ? 1 : 0;
        }
        if (command == "run") {
            // Looked for before the settings are read, so that --help is answered even next to a
            // setting that read_run would refuse.
            for (const std::string& a : args)
                if (a == "--help") return help({"run"});
            run_request r = read_run(args);
            return program_main(r.prog, r.mode);
        }
        if (command == "sweep") {
            for (const std::string& a : args)
                if (a == "--help") return help({"sweep"});
            // The request is a temporary that lives until run_sweep returns; sweep_output keeps a
            // reference to it, so nothing that outlives this call may hold one.
            return run_sweep(read_sweep(args));
        }
        // An empty answer means that no command is near enough, and the message then goes without
        // a suggestion.
        std::string near = nearest(command, {"run", "sweep", "help"});
        throw usage_error("unknown command '" + command + "'" +
                          (near.empty() ? "" : " (did you mean " + near + "?)"));
    } catch (const usage_error& e) {
        if (this_rank() == 0) report("pursuit: %s\n", e.what());  // one line, not one a rank
        // Kept apart from 1, the status of a failed write, so that a script can tell the two.
        return 2;
    }
}
