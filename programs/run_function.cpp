// The run function: the program's search with its settings, the result block
// and the pause after it.
#include <condition_variable>
#include <mutex>

#include "console/console.h"
#include "programs/program.h"

namespace {

void print_result(const search& found) { print("%s", result_block_text(found).c_str()); }

// The result block's state lives as long as the process: the window's
// thread may wait on it while the program's thread ends.
struct result_progress {
    std::mutex m;
    std::condition_variable printed;
    result_block now = result_block::to_come;
};
result_progress* result = new result_progress;

void set_result_state(result_block now) {
    std::lock_guard<std::mutex> lock(result->m);
    result->now = now;
    result->printed.notify_all();
}

}  // namespace

std::string result_block_text(const search& found) {
    char costates[console_line_capacity], block[2 * console_line_capacity];
    format_costates(costates, sizeof costates, *found.setup, found.p, " ");
    format_line(block, sizeof block, "\nR\xC3\xA9sultat pour rho=%f:\nsl1=%f sl2=%f %s\n",
                found.game.rho, found.sl1, found.sl2, costates);
    return block;
}

result_block result_state() {
    std::lock_guard<std::mutex> lock(result->m);
    return result->now;
}

void wait_until_result_printed() {
    std::unique_lock<std::mutex> lock(result->m);
    result->printed.wait(lock, [] { return result->now == result_block::printed; });
}

bool chauffeur(const program& prog, const run_mode& mode) {
    search_options options;
    options.keep_history = mode.keep_history;
    options.threads = mode.threads;
    // Without pauses, without the pacing too, which is a wait: the same results.
    search found = mode.paused ? solve(prog.setup, prog.game, prog.tmax, prog.dpmin, prog.nmax,
                                       options, prog.start.data(), prog.start_turned)
                               : full_speed_search(prog, options);
    set_result_state(result_block::printing);
    print_result(found);
    set_result_state(result_block::printed);
    bool written = !mode.write_out || mode.write_out(found);
    if (mode.paused) pause_for(prog.pause);
    return written;
}
