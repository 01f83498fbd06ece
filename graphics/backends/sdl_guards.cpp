// The process's guards around SDL (sdl_guards.h).
#include "graphics/backends/sdl_guards.h"

#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

#ifdef HAVE_WAYLAND_CLIENT
#include <wayland-client.h>
#endif

#include "graphics/window/window.h"
#include "platform/platform.h"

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

namespace {

const int fault_signals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};
const int fault_signal_count = sizeof fault_signals / sizeof fault_signals[0];
struct sigaction before_faults[fault_signal_count];  // each signal's action before ours
std::atomic<long> contained_thread{0};
int fault_pipe[2] = {-1, -1};  // the handler's word to the watcher

// Enough stack for the handler where the fault is the stack's own end.
const size_t fault_stack_size = 64 * 1024;
char fault_stack[fault_stack_size];

void on_fault(int sig, siginfo_t* info, void*) {
    if (syscall(SYS_gettid) == contained_thread.load()) {
        unsigned char s = (unsigned char)sig;
        (void)!write(fault_pipe[1], &s, 1);
        for (;;) pause();
    }
    // Not the window thread's: the action from before ours takes it. A real
    // fault comes again as this returns; a signal sent by someone is sent again.
    int saved_errno = errno;
    for (int i = 0; i < fault_signal_count; i++)
        if (fault_signals[i] == sig) sigaction(sig, &before_faults[i], nullptr);
    if (info->si_code <= 0) raise(sig);
    errno = saved_errno;
}

// The watcher: waits for the handler's word, then loses the window with the
// reason, and says so if it was showing.
void watch_for_faults() {
    unsigned char sig = 0;
    while (read(fault_pipe[0], &sig, 1) < 0 && errno == EINTR) {
    }
    char why[120];
    std::snprintf(why, sizeof why, "the window system's library failed (signal %d, %s)", sig,
                  strsignal(sig));
    if (window_lost(why)) {
        char line[300];
        int n =
            std::snprintf(line, sizeof line, "%s: the window stopped: %s\n", program_name(), why);
        write_message(message_stream(), line, (size_t)n);
    }
}

}  // namespace

void contain_faults_of_this_thread() {
    if (pipe(fault_pipe) != 0) return;
    try {
        std::thread(watch_for_faults).detach();
    } catch (const std::system_error&) {  // no thread to watch with: faults stay the process's
        return;
    }
    stack_t alternate = {};
    sigaltstack(nullptr, &alternate);
    if (alternate.ss_flags & SS_DISABLE) {  // one set up already (a sanitizer's) is kept
        alternate = {};
        alternate.ss_sp = fault_stack;
        alternate.ss_size = fault_stack_size;
        sigaltstack(&alternate, nullptr);
    }
    contained_thread.store(syscall(SYS_gettid));
    struct sigaction a = {};
    a.sa_sigaction = on_fault;
    a.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&a.sa_mask);
    for (int i = 0; i < fault_signal_count; i++) sigaction(fault_signals[i], &a, &before_faults[i]);
}

#ifdef HAVE_WAYLAND_CLIENT
namespace {

void note_global(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
    if (std::strcmp(interface, "wl_seat") == 0) *static_cast<bool*>(data) = true;
}
void note_global_removed(void*, wl_registry*, uint32_t) {}
const wl_registry_listener registry_listener = {note_global, note_global_removed};

}  // namespace

// SDL's Wayland driver takes a seat (the keyboard and pointer) for granted
// and crashes as it starts where the compositor offers none. The globals are
// listed once on a connection of our own.
const char* wayland_display_problem() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return nullptr;  // SDL will say it could not connect
    bool seat = false;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, &seat);
    bool listed = wl_display_roundtrip(display) >= 0;
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    if (!listed || seat) return nullptr;
    static char why[300];
    const char* socket = std::getenv("WAYLAND_DISPLAY");
    std::snprintf(why, sizeof why,
                  "Wayland display %.200s has no seat (no keyboard, no pointer), where SDL "
                  "cannot open a window",
                  socket ? socket : "wayland-0");
    return why;
}
#else
const char* wayland_display_problem() { return nullptr; }
#endif
