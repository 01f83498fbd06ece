// pursuit run (run.h): the program's entry, with the settings read from the
// command line, and the files a user asks of its search.
#include "pursuit/run.h"

#include "console/console.h"
#include "platform/platform.h"
#include "pursuit/check.h"
#include "pursuit/command_line.h"
#include "pursuit/csv.h"
#include "pursuit/files.h"
#include "pursuit/sweep_points.h"

namespace {

const char* const run_help =
    "pursuit run PROGRAM [SETTINGS] [--no-window] [--no-pause] [--paths FILE.csv]\n"
    "            [--history FILE.csv] [--check]\n"
    "Runs one search as the program does: the same console lines (rho= shows the chosen\n"
    "rho), window, keys, replay, pauses and wait for Enter. Without settings its standard\n"
    "output is the program's, byte for byte. The files are CSV as a sweep writes them.\n"
    "Status 0; 1 when a file could not be written, or when the search's costs are not\n"
    "finite numbers at its end (one line on standard error says from which iteration);\n"
    "2 for a command line that cannot be run.\n";

// Writes rows of table t to path, a line each after its header; false,
// said on standard error, when it could not.
bool write_rows(const std::string& path, const table& t, const std::vector<row_cells>& rows,
                const search_setup& setup) {
    std::string text = header_line(t) + row_end;
    for (const row_cells& row : rows) text += csv_row(t, row, setup) + row_end;
    std::string why;
    if (write_whole_file(path, text, &why)) return true;
    report("pursuit: %s\n", why.c_str());
    return false;
}

}  // namespace

std::string run_usage() { return run_help + options_help(run_command); }

std::string not_finite_costs(const search& found) {
    if (finite_costs(found.sl1, found.sl2)) return "";
    // The first line of the stretch of lines without finite costs that ends the search.
    int from = found.s;
    for (size_t i = found.history.size(); i-- > 0;) {
        const search_line& l = found.history[i];
        if (finite_costs(l.sl1, l.sl2)) break;
        from = l.iteration;
    }
    return "the search's costs are not finite from iteration " + std::to_string(from) +
           " on: sl1=" + csv_number(found.sl1) + " sl2=" + csv_number(found.sl2) + " at its end";
}

int pursuit_run(const std::vector<std::string>& args) {
    run_request r = read_run_request(args);
    for (const std::string* file : {&r.paths, &r.history}) {
        std::string why = file->empty() ? "" : cannot_replace(*file);
        if (!why.empty()) throw usage_error(why);
    }
    if (!r.paths.empty() && !r.history.empty() && name_one_file(r.paths, r.history))
        throw usage_error("--paths and --history name the same file");
    const program prog = r.prog;
    const std::string paths = r.paths, history = r.history;
    const bool check = r.check;
    // The history also says from which iteration the costs are not finite.
    r.mode.keep_history = true;
    r.mode.write_out = [prog, paths, history, check](const search& found) {
        const search_setup& setup = *found.setup;
        bool ok = paths.empty() || write_rows(paths, paths_table, paths_rows(prog, found), setup);
        ok = (history.empty() || write_rows(history, history_table, history_rows(found), setup)) &&
             ok;
        if (check) print_search_check(prog, found);
        std::string not_finite = not_finite_costs(found);
        if (!not_finite.empty()) report("pursuit: %s\n", not_finite.c_str());
        return ok && not_finite.empty();
    };
    // The window, its title and the pictures it saves are the program's.
    static const std::string name = r.name;
    name_program(name.c_str());
    return program_main(r.prog, r.mode);
}
