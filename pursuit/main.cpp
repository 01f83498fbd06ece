// pursuit: the search run with settings a user chooses (pursuit run),
// sweeps of many searches over a grid of settings (pursuit sweep), and
// whether a point is an equilibrium or where one is (pursuit check, solve).
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "console/console.h"
#include "platform/platform.h"
#include "pursuit/check.h"
#include "pursuit/command_line.h"
#include "pursuit/ranks.h"
#include "pursuit/run.h"
#include "pursuit/solve.h"
#include "pursuit/sweep.h"

namespace {

std::string usage() {
    std::string plotted;
    for (const std::string& v : plot_values) plotted += (plotted.empty() ? "" : "|") + v;
    return "usage: pursuit run PROGRAM [SETTINGS] [--no-window] [--no-pause]\n"
           "       pursuit sweep PROGRAM --vary NAME=FROM:TO:COUNT ... [SETTINGS] [--jobs N]\n"
           "                     [--out FILE] [--resume] [--plot FILE.svg]\n"
           "                     [--plot-value " +
           plotted +
           "]\n"
           "       pursuit check PROGRAM [SETTINGS] [--at COSTATES] [--tol T]\n"
           "       pursuit solve PROGRAM [SETTINGS] [--at COSTATES] [--leader pursuer|evader]\n"
           "                     [--rounds N] [--tol T]\n"
           "       pursuit help [run|sweep|check|solve]\n"
           "       pursuit --version\n"
           "PROGRAM is chauffeur, gridsweep or planesweep: its move set, limits and pauses.\n";
}

std::string settings_help() {
    std::string counts;
    for (const user_setting& us : user_settings)
        if (us.kind == setting_kind::count)
            counts += (counts.empty() ? "" : ", ") + std::string(us.name);
    return "SETTINGS, each as the programs use it (a float, or an int for " + counts +
           "); the search's,\nthen the game's:\n" + options_help(every_command);
}

int help(const std::vector<std::string>& args) {
    std::string topic = args.empty() ? "" : args[0];
    std::string text;
    if (topic == "run")
        text = run_usage() + settings_help();
    else if (topic == "sweep")
        text = sweep_usage() + settings_help();
    else if (topic == "check")
        text = check_usage() + options_help(check_command) + settings_help();
    else if (topic == "solve")
        text = solve_usage() + options_help(solve_command) + settings_help();
    else if (topic.empty())
        text = usage() + settings_help() + "\n" + run_usage() + "\n" + sweep_usage() + "\n" +
               check_usage() + options_help(check_command) + "\n" + solve_usage() +
               options_help(solve_command);
    else
        throw usage_error("no help on '" + topic + "'" +
                          suggestion(topic, {"run", "sweep", "check", "solve"}));
    std::fputs(text.c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// Whether the arguments ask for help, as --help or -h.
bool asks_for_help(const std::vector<std::string>& args) {
    for (const std::string& a : args)
        if (a == "--help" || a == "-h") return true;
    return false;
}

// Started by a double click, in a console of its own that closes as it ends:
// says what it is and how to run it, and waits for Enter, so that the words
// can be read.
int explain_in_own_console() {
    std::fputs(usage().c_str(), stdout);
    std::fputs(
        "\npursuit is run from a console: open one in this folder (cmd or PowerShell) and\n"
        "type pursuit help, or pursuit run gridsweep.\n"
        "pursuit: press Enter to close\n",
        stdout);
    std::fflush(stdout);
    char byte = 0;
    while (byte != '\n' && read_byte(0, &byte) > 0) {
    }
    return 2;
}

// Leaves the ranks of an MPI run however main returns.
struct ranks_joined {
    ranks_joined(int* argc, char*** argv) { start_ranks(argc, argv); }
    ~ranks_joined() { end_ranks(); }
};

}  // namespace

int main(int argc, char** argv) {
    ranks_joined ranks(&argc, &argv);
    fail_writes_past_size_limits();  // a file-size limit is a write error, not a kill
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    try {
        if (args.empty() && console_is_own()) return explain_in_own_console();
        if (args.empty())
            throw usage_error("pursuit needs run, sweep, check, solve or help (pursuit --help)");
        std::string command = args[0];
        args.erase(args.begin());
        if (command == "help" || command == "--help" || command == "-h") return help(args);
        if (command == "--version") {
            print("pursuit %s\n", PURSUIT_VERSION);
            return console_lost() ? 1 : 0;
        }
        if (command == "run") return asks_for_help(args) ? help({"run"}) : pursuit_run(args);
        if (command == "sweep") return asks_for_help(args) ? help({"sweep"}) : pursuit_sweep(args);
        if (command == "check") return asks_for_help(args) ? help({"check"}) : pursuit_check(args);
        if (command == "solve") return asks_for_help(args) ? help({"solve"}) : pursuit_solve(args);
        throw usage_error("unknown command '" + command + "'" +
                          suggestion(command, {"run", "sweep", "check", "solve", "help"}));
    } catch (const usage_error& e) {
        if (this_rank() == 0) report("pursuit: %s\n", e.what());  // one line, not one a rank
        return 2;
    } catch (const std::bad_alloc&) {  // a grid too large for this machine's memory
        report("pursuit: not enough memory for what was asked (a grid too large?)\n");
        return 2;
    }
}
