// The process's guards around SDL (sdl_guards.h).
#include "graphics/sdl_guards.h"

#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// SDL would connect to the desktop's session bus (for the screen saver and
// input methods), which the window needs nothing of: a missing bus would make
// libdbus start a daemon (a process that outlives the program), an
// autolaunch: address would start dbus-launch, a hung bus would hold the
// window's start. "disabled:" makes it go without, whatever was set.
void go_without_session_bus() { setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1); }

// SDL's X11 driver takes a direct-colour visual where the screen has one,
// whose colours are only right while its colour map is installed; a
// true-colour visual (else the screen's colour map) shows them always.
void prefer_true_colour() { setenv("SDL_VIDEO_X11_NODIRECTCOLOR", "1", 1); }
}  // namespace

// Xlib reads the authority file XAUTHORITY names to its end: a device or a
// pipe (/dev/zero, a FIFO) never ends, and the window thread would read it
// for the rest of the run. Such a file is put aside for the null device,
// which holds no cookie: a server that needs none is reached all the same.
// (A folder ends at once: Xlib reads nothing from it.)
const char* set_aside_endless_authority() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    const char* display = std::getenv("DISPLAY");
    const char* authority = std::getenv("XAUTHORITY");
    bool x11 = display && (!driver || !*driver || std::strcmp(driver, "x11") == 0);
    struct stat st, null;
    if (!x11 || !authority || stat(authority, &st) != 0 || S_ISREG(st.st_mode) ||
        S_ISDIR(st.st_mode))
        return nullptr;
    if (stat("/dev/null", &null) == 0 && st.st_rdev == null.st_rdev && S_ISCHR(st.st_mode))
        return nullptr;
    static char why[200];
    std::snprintf(why, sizeof why, " (XAUTHORITY names %.100s, which is not a file)", authority);
    setenv("XAUTHORITY", "/dev/null", 1);
    return why;
}

void prepare_environment_for_sdl() {
    go_without_session_bus();
    prefer_true_colour();
}

// A write to a display connection that broke raises SIGPIPE in the thread
// that wrote: blocked here, the write fails and the loss is handled, while
// the program's thread keeps SIGPIPE for its standard output.
void block_pipe_signal_on_this_thread() {
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
}
