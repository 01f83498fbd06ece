// The entry all three programs share: open the window, report a graphics
// error, run the run function, wait for a line on standard input, leave
// graphics mode. The process ends one way at a time: by this
// entry's return, or by the window's close button.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>

#include "console/console.h"
#include "graphics/graphics.h"
#include "platform/platform.h"
#include "programs/program.h"

namespace {

const int line_size = 1000;                // the final line is read up to 999 characters
const std::size_t thread_stack = 8 << 20;  // the window system's calls need room

// A standard stream the program was started without gets the null device, so
// that no file the program opens later (the display connection) takes its
// number. Without standard output, the transcript is lost.
void hold_standard_streams() {
    for (int fd = 0; fd <= 2; fd++)
        if (!hold_stream(fd) && fd == 1) console_mark_lost();
}

// A transcript that could not be written is a failure: say so and fail.
int output_status() {
    if (!console_lost()) return 0;
    report("%s: the console output was lost: it could not be written\n", program_name());
    return 1;
}

std::atomic<bool> ending{false};

// Claims the end of the process; false when the other way already has it.
bool claim_ending() { return !ending.exchange(true); }

// The window's close button ends the process at once: with status 0 once the
// result block is printed, else with status 1 and a word on standard error.
// Every console line is already written whole, so nothing is flushed: that
// could wait for a lock that the program's thread holds in a blocked write.
void end_from_window() {
    if (!claim_ending()) return;  // the program is ending on its own
    // A close that meets the result block's write lets it end where standard
    // output takes it at once (a pipe with room, a file, a terminal). Where it
    // cannot (its reader stopped), waiting would hold the close for ever: the
    // block then counts as not printed.
    if (result_state() == result_block::printing && can_write_now(1)) wait_until_result_printed();
    int status = output_status();
    if (result_state() != result_block::printed) {
        report("%s: window closed before the search finished\n", program_name());
        status = 1;
    }
    std::_Exit(status);
}

// The wait for Enter: a line on standard input, read on a thread of its own,
// or Enter in the window, whichever comes first. The state lives as long as
// the process, since the reading thread may still be waiting at its end.
struct enter_wait {
    std::mutex m;
    std::condition_variable pressed;
    bool done = false;
};
enter_wait* enter = new enter_wait;

void enter_pressed() {
    std::lock_guard<std::mutex> lock(enter->m);
    enter->done = true;
    enter->pressed.notify_all();
}

void wait_for_enter() {
    if (!window_wait_for_enter(enter_pressed)) {  // no window to press Enter in
        wait_for_line(0);
        return;
    }
    read_terminal_in_background();  // a background job's window keeps answering
    try {
        std::thread([] {
            wait_for_line(0);
            enter_pressed();
        }).detach();
    } catch (const std::system_error&) {  // no thread to read on: read on this one
        wait_for_line(0);
        return;
    }
    std::unique_lock<std::mutex> lock(enter->m);
    enter->pressed.wait(lock, [] { return enter->done; });
}

// Opens the window, and says on both streams when it did not open.
void open_window() {
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    int code = graphresult();
    if (code != graph_ok) print("Erreur initgraph %d 0x%X\n", code, (unsigned)code);
    if (const char* problem = window_problem())
        report("%s: %s: running without a window\n", program_name(), problem);
}

}  // namespace

void wait_for_line(int in) {
    // One byte at a time, so that nothing past the line is taken from the input.
    char byte = 0;
    for (int taken = 0; taken < line_size - 1 && byte != '\n'; taken++)
        if (read_byte(in, &byte) <= 0) return;  // end of input ends the wait as a line does
}

int program_main(const program& prog, const run_mode& mode) {
    hold_standard_streams();
    keep_message_stream();
    fail_writes_past_size_limits();
    set_thread_stack(thread_stack);
    on_window_close(end_from_window);

    if (mode.window) open_window();

    bool written = run_program(prog, mode);

    if (mode.paused) {
        if (is_terminal(0) && is_terminal(message_stream()))
            report("%s: done; press Enter to close\n", program_name());
        wait_for_enter();
    }
    restorecrtmode();
    if (!claim_ending())  // the window's close is ending the process this instant
        for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
    int status = written ? output_status() : 1;
    if (window_thread_stuck()) std::_Exit(status);  // every line is written already
    return status;
}
