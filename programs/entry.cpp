// The entry all three programs share: open the window, report a graphics
// error, run the run function, wait for a line on standard input, leave
// graphics mode. The process ends one way at a time: by this
// entry's return, or by the window's close button.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "console/console.h"
#include "graphics/graphics.h"
#include "programs/program.h"

namespace {

const int line_size = 1000;  // the final line is read up to 999 characters

// A standard stream the program was started without gets /dev/null, so that no
// file the program opens later (the display connection) takes its number.
void hold_standard_streams() {
    for (int fd = 0; fd <= 2; fd++)
        if (fcntl(fd, F_GETFD) == -1) {
            if (fd == STDOUT_FILENO) console_mark_lost();
            open("/dev/null", O_RDWR);
        }
}

// A transcript that could not be written is a failure: say so and fail.
int output_status() {
    if (!console_lost()) return 0;
    report("%s: the console output was lost: it could not be written\n",
           program_invocation_short_name);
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
    // A close that meets the result block's write gives it a moment to end;
    // a write that stalls that long (a reader that stopped) did not happen.
    for (int waited = 0; result_printing.load() && !result_printed.load() && waited < 200; waited++)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    int status = output_status();
    if (!result_printed.load()) {
        report("%s: window closed before the search finished\n", program_invocation_short_name);
        status = 1;
    }
    std::_Exit(status);
}

}  // namespace

void wait_for_line(int in, int wake) {
    // One byte at a time, so that nothing past the line is taken from the input.
    int taken = 0;
    char byte = 0;
    while (taken < line_size - 1 && byte != '\n') {
        pollfd fds[2] = {{in, POLLIN, 0}, {wake, POLLIN, 0}};
        if (poll(fds, wake >= 0 ? 2 : 1, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (wake >= 0 && fds[1].revents) return;  // Enter in the window
        if (!fds[0].revents) continue;
        ssize_t n = read(in, &byte, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // end of input ends the wait as a line does
        taken++;
    }
}

int program_main(const program& prog) {
    hold_standard_streams();
    on_window_close(end_from_window);

    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    int code = graphresult();
    if (code != graph_ok) print("Erreur initgraph %d 0x%X\n", code, (unsigned)code);
    if (const char* problem = window_problem())
        report("%s: %s: running without a window\n", program_invocation_short_name, problem);

    chauffeur(prog);

    int enter_in_window = window_wait_for_enter();
    if (isatty(STDIN_FILENO) && isatty(STDERR_FILENO))
        report("%s: done; press Enter to close\n", program_invocation_short_name);
    wait_for_line(STDIN_FILENO, enter_in_window);
    restorecrtmode();
    if (!claim_ending())  // the window's close is ending the process this instant
        for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
    int status = output_status();
    if (window_thread_stuck()) std::_Exit(status);  // every line is written already
    return status;
}
