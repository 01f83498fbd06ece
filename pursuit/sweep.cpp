// pursuit sweep (sweep.h): its help, the checks of a whole sweep command
// line, and the choice between threads and MPI ranks.
#include "pursuit/sweep.h"

#include "pursuit/ranks.h"

namespace {

// Turns the arguments of a sweep into a checked request and runs it. pursuit_sweep first calls
// read_sweep, which parses them and refuses combinations that cannot work by throwing usage_error,
// so no search starts and no output is opened for a refused line. The request then goes to the MPI
// ranks or to threads, whose exit status is returned.
const long max_plot_points = 1000000;  // a million cells: more is no picture, and no memory

const char* const sweep_help =
    "pursuit sweep PROGRAM --vary NAME=FROM:TO:COUNT ... [SETTINGS] [options]\n"
    "One search per point of a grid, without window or pauses, one CSV row a point in grid\n"
    "order (RFC 4180), each float the shortest decimal that reads back to it; each row says\n"
    "the point's settings and game, then what its search found, and whether it stopped on\n"
    "its step (step), on the iteration limit (iterations) or with costs that are not finite\n"
    "numbers (not-finite); then how the chase of its final costates ended: min_distance, the\n"
    "least distance between the players over every state of the integration (its start\n"
    "too), t_min_distance, the time of the first state at it, and where each ended, x1_end,\n"
    "y1_end, x2_end, y2_end.\n";

const char* const sweep_status =
    "Progress goes to standard error when it is a terminal. Status 0, 1 on a write error,\n"
    "2 for a command line that cannot be run.\n";

}  // namespace

sweep_request read_sweep(const std::vector<std::string>& args) {
    sweep_request r = read_sweep_request(args);
    if (r.vary.empty()) throw usage_error("pursuit sweep needs at least one --vary");
    // Counted as a double, since the product of several large counts could overflow a long before
    // the limit is tested.
    double points = 1;
    for (const varied& v : r.vary) points *= (double)v.values.size();
    if (points > (double)max_sweep_points) throw usage_error("more than 100 million points");
    // back() relies on the check above that there is at least one --vary.
    if (r.continued && r.vary.back().values.size() < 2)
        throw usage_error(
            "--continue starts each point where the one before it ended along the "
            "last --vary, which here has one value");
    if (r.resume && r.out.empty()) throw usage_error("--resume needs --out FILE");
    if (r.restart && r.out.empty()) throw usage_error("--restart needs --out FILE");
    if (r.resume && r.restart) throw usage_error("--resume and --restart ask for opposites");
    if (!r.plot.empty() && r.vary.size() > 2)
        throw usage_error("--plot draws one or two varied settings, not " +
                          std::to_string(r.vary.size()));
    // The cast to long in the message cannot overflow: points is at most max_sweep_points here.
    if (!r.plot.empty() && points > (double)max_plot_points)
        throw usage_error("--plot draws at most " + std::to_string(max_plot_points) +
                          " points, not " + std::to_string((long)points));
    return r;
}

std::string sweep_usage() { return sweep_help + options_help(sweep_command) + sweep_status; }

int pursuit_sweep(const std::vector<std::string>& args) {
    sweep_request r = read_sweep(args);
#if HAVE_MPI
    // A build with MPI that runs as a single rank still takes the threads below.
    if (rank_count() > 1) return sweep_on_ranks(r);
#endif
    return sweep_on_threads(r);
}
