// pursuit run (run.h): the program's entry, with the settings read from the
// command line, and the files a user asks of its search.
#include "pursuit/run.h"

#include "console/console.h"
#include "platform/platform.h"
#include "pursuit/check.h"
#include "pursuit/command_line.h"
#include "pursuit/csv.h"

namespace {

const char* const run_help =
    "pursuit run PROGRAM [SETTINGS] [--no-window] [--no-pause] [--paths FILE.csv]\n"
    "            [--history FILE.csv] [--check]\n"
    "Runs one search as the program does: the same console lines (rho= shows the chosen\n"
    "rho), window, keys, replay, pauses and wait for Enter. Without settings its standard\n"
    "output is the program's, byte for byte. The files are CSV as a sweep writes them.\n";

const char* const paths_header = "step,t,x1,y1,theta,x2,y2,px1,py1,pa1,px2,py2,sl1,sl2";
const char* const history_header = "iteration,dp,sl1,sl2,px1,py1,pa1,px2,py2,pa2";

// The final costates' integration, a row a step.
std::string paths_of(const program& prog, const search& found) {
    const float p[traj_costates] = {found.p[px1], found.p[py1], found.p[pa1], found.p[px2],
                                    found.p[py2]};
    std::string text = std::string(paths_header) + row_end;
    std::vector<step_state> states = traj_states(found.game, prog.tmax, p);
    for (size_t i = 0; i < states.size(); i++) {
        const step_state& s = states[i];
        text += std::to_string(i);
        for (float v : {s.t, s.x1, s.y1, s.theta, s.x2, s.y2, s.px1, s.py1, s.pa1, s.px2, s.py2,
                        s.sl1, s.sl2})
            text += "," + csv_number(v);
        text += row_end;
    }
    return text;
}

// Every line's figures; pa2 empty for a costate set without it.
std::string history_of(const search& found) {
    std::string text = std::string(history_header) + row_end;
    for (const search_line& l : found.history) {
        text += std::to_string(l.iteration);
        for (float v : {l.dp, l.sl1, l.sl2}) text += "," + csv_number(v);
        text += "," + csv_costates(*found.setup, l.p);
        text += row_end;
    }
    return text;
}

bool write_file(const std::string& path, const std::string& text) {
    std::string why;
    if (write_whole_file(path, text, &why)) return true;
    report("pursuit: %s\n", why.c_str());
    return false;
}

}  // namespace

std::string run_usage() { return run_help + options_help(run_command); }

int pursuit_run(const std::vector<std::string>& args) {
    run_request r = read_run_request(args);
    for (const std::string* file : {&r.paths, &r.history}) {
        std::string why = file->empty() ? "" : cannot_replace(*file);
        if (!why.empty()) throw usage_error(why);
    }
    if (!r.paths.empty() && !r.history.empty() && name_one_file(r.paths, r.history))
        throw usage_error("--paths and --history name the same file");
    if (!r.paths.empty() || !r.history.empty() || r.check) {
        const program prog = r.prog;
        const std::string paths = r.paths, history = r.history;
        const bool check = r.check;
        r.mode.keep_history = !history.empty();
        r.mode.write_out = [prog, paths, history, check](const search& found) {
            bool ok = paths.empty() || write_file(paths, paths_of(prog, found));
            ok = (history.empty() || write_file(history, history_of(found))) && ok;
            if (check) {
                alone pursuer, evader;
                check_both(prog, found, &pursuer, &evader);
                print_check(found, pursuer, evader);
            }
            return ok;
        };
    }
    // The window, its title and the pictures it saves are the program's.
    static const std::string name = r.name;
    name_program(name.c_str());
    return program_main(r.prog, r.mode);
}
