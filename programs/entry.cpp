// The entry all three programs share: open the window, report a graphics
// error, run the run function, wait for a line on standard input, leave
// graphics mode. The process ends one way at a time: by this
// entry's return, or by the window's close button.
#include <errno.h>
#include <fcntl.h>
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

// The window's close button ends the process at once. Every console line is
// already written whole, so nothing is flushed: that could wait for a lock
// that the program's thread holds in a blocked write.
void end_from_window() {
    if (!claim_ending()) return;  // the program is ending on its own
    std::_Exit(output_status());
}

}  // namespace

void wait_for_line(std::FILE* in) {
    char line[line_size];
    if (!std::fgets(line, sizeof line, in)) {
        // end of input ends the wait as a line does
    }
}

int program_main(const program& prog) {
    hold_standard_streams();
    on_window_close(end_from_window);

    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    int code = graphresult();
    if (code != graph_ok) print("Erreur initgraph %d 0x%X\n", code, (unsigned)code);

    chauffeur(prog);

    wait_for_line(stdin);
    restorecrtmode();
    if (!claim_ending())  // the window's close is ending the process this instant
        for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
    int status = output_status();
    if (window_thread_stuck()) std::_Exit(status);  // every line is written already
    return status;
}
