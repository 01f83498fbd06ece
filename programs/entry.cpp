// The entry all three programs share: open the window, report a graphics
// error, run the search and print its result, wait for a line on standard
// input, leave graphics mode.
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "graphics/graphics.h"
#include "programs/program.h"

namespace {

const int line_size = 1000;  // the final line is read up to 999 characters

void print_result(const search& s) {
    const float* p = s.p;
    if (s.g->costates == 6)
        std::printf(
            "\nR\xC3\xA9sultat pour rho=%f:\nsl1=%f sl2=%f px1=%f py1=%f pa1=%f px2=%f py2=%f "
            "pa2=%f\n",
            rho, s.sl1, s.sl2, p[px1], p[py1], p[pa1], p[px2], p[py2], p[pa2]);
    else
        std::printf(
            "\nR\xC3\xA9sultat pour rho=%f:\nsl1=%f sl2=%f px1=%f py1=%f pa1=%f px2=%f py2=%f\n",
            rho, s.sl1, s.sl2, p[px1], p[py1], p[pa1], p[px2], p[py2]);
}

bool stdout_was_closed = false;

// A standard stream the program was started without gets /dev/null, so that no
// file the program opens later (the display connection) takes its number.
void hold_standard_streams() {
    for (int fd = 0; fd <= 2; fd++)
        if (fcntl(fd, F_GETFD) == -1) {
            if (fd == STDOUT_FILENO) stdout_was_closed = true;
            open("/dev/null", O_RDWR);
        }
}

// A transcript that could not be written is a failure: say so and fail.
int output_status() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout) && !stdout_was_closed) return 0;
    std::fprintf(stderr, "%s: the console output was lost: it could not be written\n",
                 program_invocation_short_name);
    return 1;
}

// When the window is closed the process ends through quick_exit.
void on_quick_exit() { std::_Exit(output_status()); }

}  // namespace

void wait_for_line(std::FILE* in) {
    char line[line_size];
    if (!std::fgets(line, sizeof line, in)) {
        // end of input ends the wait as a line does
    }
}

void chauffeur(const program& prog) {
    search s = solve(prog.g, prog.tmax, prog.dpmin, prog.nmax);
    print_result(s);
    pause_for(prog.pause);
}

int program_main(const program& prog) {
    hold_standard_streams();
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // every line reaches a pipe as it is printed
    std::at_quick_exit(on_quick_exit);

    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    int code = graphresult();
    if (code != graph_ok) std::printf("Erreur initgraph %d 0x%X\n", code, (unsigned)code);

    chauffeur(prog);

    wait_for_line(stdin);
    restorecrtmode();
    return output_status();
}
