// The programs in a real window on a private X server: the window shows
// exactly the final trajectories, closing it ends the program at once with
// whole lines only, and no fault of the display holds the program.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "graphics/graphics.h"
#include "graphics/picture/picture.h"
#include "programs/settings.h"
#include "tests/support/pictures.h"
#include "tests/support/process.h"
#include "tests/support/window_scenarios.h"
#include "tests/support/xserver.h"

namespace {

const int run_timeout_ms = 120000;
const int window_timeout_ms = 10000;
const int pixels_timeout_ms = 10000;  // for the window to show a picture
const std::string result_head = "\nR\xC3\xA9sultat";

// Whole lines only, each as the whole run prints it.
void expect_whole_lines_of(const std::string& output, const std::string& whole) {
    EXPECT_EQ(whole.compare(0, output.size(), output), 0) << "not a prefix of the run";
    if (!output.empty()) {
        EXPECT_EQ(output.back(), '\n') << "a line cut in two";
    }
}

// A sanitizer's options of this run (the sanitizer builds: ASAN or TSAN)
// with more.
std::string sanitizer_options(const std::string& sanitizer, const std::string& more) {
    const char* now = std::getenv((sanitizer + "_OPTIONS").c_str());
    return sanitizer + "_OPTIONS=" + std::string(now ? now : "") + ":" + more;
}
std::string asan_options(const std::string& more) { return sanitizer_options("ASAN", more); }

// With its whole transcript out, the program waits for Enter: its main thread
// sleeps until a thread reading standard input, or the window, wakes it.
bool waiting_for_enter(const child& ch) {
    return wait_until_blocked(ch, SYS_futex, -1, run_timeout_ms);
}

// A program started on display and run to its wait for Enter, and its window
// (0 when it did not get there).
unsigned long run_to_the_wait(child& ch, const program_case& c, const std::string& display) {
    ch = start(program_path(c.name), {}, input::pipe, {"DISPLAY=" + display});
    if (!read_until(ch, windowed_transcript(c.name), run_timeout_ms) || !waiting_for_enter(ch))
        return 0;
    return find_window(display, c.name, window_timeout_ms);
}
// Each suite of window tests shares one private X server.
template <class Case>
class on_private_display : public testing::TestWithParam<Case> {
   protected:
    static void SetUpTestSuite() { server = start_xserver(); }
    static void TearDownTestSuite() { stop_xserver(server); }
    void SetUp() override {
        if (server.display.empty()) GTEST_SKIP() << "Xvfb could not be started";
    }
    static child start_program(const std::string& name, const output& to = {},
                               std::vector<std::string> env = {}) {
        env.push_back("DISPLAY=" + server.display);
        return start(program_path(name), {}, input::pipe, env, to);
    }
    // The program started and run to its wait for Enter, and its window (0
    // when it did not get there).
    static unsigned long window_after_the_run(child& ch, const program_case& c) {
        return run_to_the_wait(ch, c, server.display);
    }
    static xserver server;
};
template <class Case>
xserver on_private_display<Case>::server;

class Window : public on_private_display<program_case> {};

// Nothing is started and nothing waits on a session bus, whatever the
// environment says of it: no bus (libdbus would launch a daemon), autolaunch:
// (dbus-launch), or a bus that accepts and never answers. The window opens
// as always.
TEST_P(Window, StartsNoOtherProcessWhateverTheSessionBus) {
    const program_case& c = GetParam();
    std::string base = testing::TempDir() + c.name + "-" + std::to_string(getpid());
    std::string hung = base + "-hung-bus";
    int bus = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un at = {};
    at.sun_family = AF_UNIX;
    std::snprintf(at.sun_path, sizeof at.sun_path, "%s", hung.c_str());
    ASSERT_EQ(bind(bus, (sockaddr*)&at, sizeof at), 0) << hung;
    ASSERT_EQ(listen(bus, 8), 0);  // connections wait in its queue, never answered
    for (const std::string& address : {std::string("-DBUS_SESSION_BUS_ADDRESS"),
                                       std::string("DBUS_SESSION_BUS_ADDRESS=autolaunch:"),
                                       "DBUS_SESSION_BUS_ADDRESS=unix:path=" + hung}) {
        std::string trace = base + "-execve.txt";
        child ch =
            start("/usr/bin/strace",
                  {"-f", "-e", "trace=execve", "-o", trace, program_path(c.name)}, input::pipe,
                  {"DISPLAY=" + server.display, address,
                   asan_options("detect_leaks=0")});  // the leak check cannot run traced
        ASSERT_TRUE(read_until(ch, windowed_transcript(c.name), run_timeout_ms)) << ch.errors;
        send(ch, "\n");
        EXPECT_EQ(exit_code(finish(ch, run_timeout_ms)), 0) << address << ": " << ch.errors;
        EXPECT_EQ(ch.output, windowed_transcript(c.name)) << address << ": the window opened";
        std::ifstream f(trace);
        std::string line;
        int execs = 0;
        while (std::getline(f, line))
            if (line.find("execve(") != std::string::npos) execs++;
        EXPECT_EQ(execs, 1) << address << ": the program's own execve, and no other";
        std::remove(trace.c_str());
    }
    close(bus);
    std::remove(hung.c_str());
}

// With a window open, the end of standard input ends the wait as Enter
// does: the reading thread stops there, it does not spin.
TEST_P(Window, EndsAtTheEndOfItsInput) {
    const program_case& c = GetParam();
    child ch = start(program_path(c.name), {}, input::dev_null, {"DISPLAY=" + server.display});
    EXPECT_EQ(exit_code(finish(ch, run_timeout_ms)), 0) << ch.errors;
    EXPECT_EQ(ch.output, windowed_transcript(c.name));
}

// Started with standard error closed (2>&-), the program holds its number
// on the null device, so that the display connection cannot take it and a
// later message cannot go into the connection.
TEST_P(Window, HoldsAClosedStandardErrorOnTheNullDevice) {
    const program_case& c = GetParam();
    child ch = start("/bin/sh", {"-c", "exec \"$0\" 2>&-", program_path(c.name)}, input::pipe,
                     {"DISPLAY=" + server.display});
    ASSERT_TRUE(read_until(ch, windowed_transcript(c.name), run_timeout_ms));
    ASSERT_TRUE(waiting_for_enter(ch));  // the window is open: its connection has its number
    char held[256] = "";
    ssize_t n =
        readlink(("/proc/" + std::to_string(ch.pid) + "/fd/2").c_str(), held, sizeof held - 1);
    EXPECT_EQ(std::string(held, n > 0 ? (size_t)n : 0), "/dev/null");
    send(ch, "\n");
    EXPECT_EQ(exit_code(finish(ch, run_timeout_ms)), 0);
}

// A thread that cannot be started (a limit on processes) aborts nothing:
// without one for the window the run goes on without a window, with the
// error line and the reason; without one for reading standard input the
// program reads it itself.
TEST_P(Window, GoesOnWhenAThreadCannotStart) {
    const program_case& c = GetParam();
    const struct {
        const char* failing;
        std::string output, errors;
    } cases[] = {
        {"1", transcript(c.name),
         std::string(c.name) + ": no thread could be started for the window: running without a "
                               "window\n"},
        {"2", windowed_transcript(c.name), ""},
    };
    for (const auto& t : cases) {
        child ch = start(program_path(c.name), {}, input::pipe,
                         {"DISPLAY=" + server.display, "LD_PRELOAD=" THREAD_FAULT_HOOK,
                          std::string("FAIL_THREAD_FROM_MAIN=") + t.failing,
                          asan_options("verify_asan_link_order=0")});
        ASSERT_TRUE(read_until(ch, t.output, run_timeout_ms)) << t.failing << ": " << ch.errors;
        send(ch, "\n");
        EXPECT_EQ(exit_code(finish(ch, run_timeout_ms)), 0) << t.failing << ": " << ch.errors;
        EXPECT_EQ(ch.output, t.output) << t.failing;
        EXPECT_EQ(ch.errors, t.errors) << t.failing;
    }
}

// Started as a background job of a terminal (program &), the program cannot
// read its terminal; its window still answers: Enter there ends the run
// with status 0. (Stopped by SIGTTIN, the whole process would not.)
TEST_P(Window, AnswersAsABackgroundJob) {
    const program_case& c = GetParam();
    int terminal = -1, job_pid[2];
    ASSERT_EQ(pipe(job_pid), 0);
    pid_t shell = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(shell, 0);
    if (shell == 0) {  // the session leader, in the terminal's foreground group
        pid_t job = fork();
        if (job == 0) {
            setpgid(0, 0);  // a group of its own: a background job
            setenv("DISPLAY", server.display.c_str(), 1);
            execl(program_path(c.name).c_str(), c.name, (char*)nullptr);
            _exit(127);
        }
        setpgid(job, job);
        if (write(job_pid[1], &job, sizeof job) != sizeof job) _exit(126);
        int status = 0;
        waitpid(job, &status, 0);
        _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status));
    }
    close(job_pid[1]);
    pid_t job = -1;
    ASSERT_EQ(read(job_pid[0], &job, sizeof job), (ssize_t)sizeof job);
    close(job_pid[0]);
    // The terminal shows what the job prints: read, so that it never fills,
    // until the job and the shell have closed it.
    std::thread shown([terminal] {
        char drain[4096];
        while (read(terminal, drain, sizeof drain) > 0) {
        }
    });
    unsigned long w = find_window(server.display, c.name, window_timeout_ms);
    EXPECT_NE(w, 0u);
    EXPECT_TRUE(done_title_becomes(server.display, w, std::string(c.name)));
    press_key(server.display, w, XK_Return);
    int status = -1;
    for (int tries = 0; tries < 3000 && waitpid(shell, &status, WNOHANG) == 0; tries++)
        usleep(10000);
    if (!WIFEXITED(status)) {  // a stopped job: it ends here
        kill(job, SIGKILL);
        kill(shell, SIGKILL);
        waitpid(shell, &status, 0);
    }
    shown.join();
    close(terminal);
    EXPECT_EQ(exit_code(status), 0) << "Enter in the window did not end the background job";
}

// Escape and the keypad's Enter end the wait as Enter does.
TEST_P(Window, EndsTheWaitOnEscapeAndKeypadEnter) {
    const program_case& c = GetParam();
    for (unsigned long key : {XK_Escape, XK_KP_Enter}) {
        child ch;
        unsigned long w = window_after_the_run(ch, c);
        ASSERT_NE(w, 0u) << ch.output << ch.errors;
        press_key(server.display, w, key);
        EXPECT_EQ(exit_code(finish(ch, run_timeout_ms)), 0) << key << ": " << ch.errors;
    }
}

// A window module that is no regular file (a FIFO, which would block the
// loader) or is cut short (which would fault on its first use) is checked
// before it is mapped: the run goes on without a window and says why.
TEST_P(Window, AModuleThatCannotBeMappedCostsOnlyTheWindow) {
    const program_case& c = GetParam();
    char top[] = "/tmp/module-XXXXXX";
    ASSERT_NE(mkdtemp(top), nullptr);
    std::string bin = std::string(top) + "/bin", program = bin + "/" + c.name,
                module = bin + "/pursuit-window.so";
    ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
    {
        std::ifstream from(program_path(c.name), std::ios::binary);
        std::ofstream(program, std::ios::binary) << from.rdbuf();
    }
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    std::ifstream module_file(program_path("pursuit-window.so"), std::ios::binary);
    std::string built((std::istreambuf_iterator<char>(module_file)),
                      std::istreambuf_iterator<char>());
    ASSERT_GT(built.size(), 20000u);
    const struct {
        const char* what;
        void (*make)(const std::string& path, const std::string& built);
    } cases[] = {
        {"it is not a regular file",
         [](const std::string& path, const std::string&) { mkfifo(path.c_str(), 0600); }},
        {"it is cut short",
         [](const std::string& path, const std::string& built) {
             std::ofstream(path, std::ios::binary) << built.substr(0, 20000);
         }},
    };
    for (const auto& m : cases) {
        m.make(module, built);
        child ch = start(program, {}, input::pipe, {"DISPLAY=" + server.display});
        ASSERT_TRUE(read_until(ch, transcript(c.name), run_timeout_ms)) << m.what << ch.errors;
        send(ch, "\n");
        EXPECT_EQ(exit_code(finish(ch, run_timeout_ms)), 0) << m.what << ": " << ch.errors;
        EXPECT_EQ(ch.output, transcript(c.name)) << m.what;
        EXPECT_EQ(ch.errors, std::string(c.name) +
                                 ": the window module pursuit-window.so could not be loaded (" +
                                 m.what + "): running without a window\n");
        std::remove(module.c_str());
    }
    std::remove(program.c_str());
    rmdir(bin.c_str());
    rmdir(top);
}

// pursuit run PROGRAM's window is the program's: titled with its name, its
// pictures saved under it, as the program's own window is.
TEST_P(Window, OfPursuitRunIsTheProgramsOwn) {
    const program_case& c = GetParam();
    child ch =
        start(program_path("pursuit"), {"run", c.name}, input::pipe, {"DISPLAY=" + server.display});
    ASSERT_TRUE(read_until(ch, windowed_transcript(c.name), run_timeout_ms)) << ch.errors;
    unsigned long w = find_window(server.display, c.name, window_timeout_ms);
    EXPECT_NE(w, 0u) << "no window titled " << c.name;
    EXPECT_EQ(find_window(server.display, "pursuit", 1), 0u) << "a window titled pursuit";
    send(ch, "\n");
    EXPECT_EQ(exit_code(finish(ch, run_timeout_ms)), 0) << ch.errors;
}

// The pictures a whole search draws are kept compactly: the pixels written
// since each clear, not whole frames (about a megabyte), and each picture's
// facts with the world points of its paths (about two).
TEST(ReplayStore, KeepsAWholePlanesweepInAboutThreeMegabytes) {
    picture_start_keeping();
    int before = picture_kept_count();
    expected_picture(planesweep_program);
    picture_stop_keeping();
    EXPECT_EQ(picture_kept_count() - before, 375);  // the start, 373 iteration heads, the final
    EXPECT_EQ(picture_facts_count(), picture_kept_count()) << "every picture labelled";
    picture_facts last;
    ASSERT_TRUE(picture_kept_facts(picture_kept_count() - 1, &last));
    EXPECT_EQ(last.iteration, -1);
    EXPECT_EQ(last.colors.size(), 2u * 301);  // both players, every step of the horizon
    EXPECT_LT(picture_kept_bytes(), 3300000) << picture_kept_bytes() << " bytes";
    std::vector<uint32_t> kept(graph_width * graph_height);
    picture_kept_rgb(picture_kept_count() - 1, kept.data());
    EXPECT_EQ(kept, expected_picture(planesweep_program)) << "the last kept picture is the final";
}

// A clear leaves no pixel lit, whether few words or more than it tracks were
// lit since the last one, and however the pixels were written over.
TEST(Picture, ClearLeavesNothingLit) {
    const int spread[] = {1, 7, 300, 4096, 5000, 38400};  // words lit, one pixel in each
    for (int words : spread) {
        for (int w = 0; w < words; w++) {
            int i = w * 8 + w % 8;
            putpixel(i % graph_width, i / graph_width, 1 + w % 15);
            if (w % 3 == 0) putpixel(i % graph_width, i / graph_width, 0);  // lit, then dark
        }
        putpixel(-1, 5, 12);  // outside: nothing
        cleardevice();
        int lit = 0;
        for (int y = 0; y < graph_height; y++)
            for (int x = 0; x < graph_width; x++) lit += getpixel(x, y) != 0;
        EXPECT_EQ(lit, 0) << words << " words lit before the clear";
    }
}

// The scenarios the Windows programs run too (window_scenarios.h), here with
// the Linux programs.
std::string as_it_is(const std::string& output) { return output; }
const launcher on_linux = {run_to_the_wait, as_it_is, run_timeout_ms};

class WindowScenario : public on_private_display<scenario_case> {};

TEST_P(WindowScenario, Runs) {
    GetParam().scenario.run(on_linux, GetParam().program, server.display);
}

INSTANTIATE_TEST_SUITE_P(Programs, WindowScenario, testing::ValuesIn(scenario_cases()),
                         [](const testing::TestParamInfo<scenario_case>& info) {
                             return scenario_case_name(info.param);
                         });

INSTANTIATE_TEST_SUITE_P(Programs, Window, testing::ValuesIn(programs),
                         [](const testing::TestParamInfo<program_case>& info) {
                             return std::string(info.param.name);
                         });

// A headless Wayland compositor offers no seat, where SDL's Wayland driver
// would crash as it starts: no window, the reason, the whole run.
TEST(HeadlessWayland, CountsAsNoDisplay) {
    compositor headless = start_weston("");
    if (headless.socket.empty()) GTEST_SKIP() << "weston could not be started";
    for (const program_case& c : programs) {
        child ch = start(
            program_path(c.name), {}, input::pipe,
            {"WAYLAND_DISPLAY=" + headless.socket, "XDG_RUNTIME_DIR=" + headless.runtime_dir});
        EXPECT_TRUE(read_until(ch, transcript(c.name), run_timeout_ms)) << ch.output;
        send(ch, "\n");
        EXPECT_EQ(exit_code(finish(ch, run_timeout_ms)), 0) << ch.errors;
        EXPECT_EQ(ch.output, transcript(c.name));
        EXPECT_EQ(ch.errors, c.name + (": Wayland display " + headless.socket) +
                                 " has no seat (no keyboard, no pointer), where SDL cannot open "
                                 "a window: running without a window\n");
    }
    stop_weston(headless);
}

// On a Wayland desktop without X, the window opens under SDL's Wayland driver
// (no error line) and the run is the same.
class Wayland : public on_private_display<program_case> {
   protected:
    static void SetUpTestSuite() {
        on_private_display::SetUpTestSuite();
        if (!server.display.empty()) weston = start_weston(server.display);
    }
    static void TearDownTestSuite() {
        stop_weston(weston);
        on_private_display::TearDownTestSuite();
    }
    void SetUp() override {
        if (weston.socket.empty()) GTEST_SKIP() << "weston could not be started";
    }
    static compositor weston;
};
compositor Wayland::weston;

TEST_P(Wayland, OpensTheWindowThere) {
    const program_case& c = GetParam();
    child ch = start(program_path(c.name), {}, input::pipe,
                     {"WAYLAND_DISPLAY=" + weston.socket, "XDG_RUNTIME_DIR=" + weston.runtime_dir,
                      // The Wayland driver's libraries (the OpenGL driver among
                      // them, unloaded before the leak check looks) keep
                      // memory until the process ends.
                      asan_options("detect_leaks=0")});
    std::string whole = windowed_transcript(c.name);
    EXPECT_TRUE(read_until(ch, whole, run_timeout_ms)) << ch.output;
    send(ch, "\n");
    EXPECT_EQ(exit_code(finish(ch, run_timeout_ms)), 0) << ch.errors;
    EXPECT_EQ(ch.output, whole);
}

// The replay's keys reach the window on Wayland too: S, typed into the
// compositor's window, saves the final picture, its exact pixels.
TEST_P(Wayland, SavesThePictureWithS) {
    const program_case& c = GetParam();
    char folder[] = "/tmp/saved-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    in_folder here(folder);
    child ch = start(program_path(c.name), {}, input::pipe,
                     {"WAYLAND_DISPLAY=" + weston.socket, "XDG_RUNTIME_DIR=" + weston.runtime_dir,
                      asan_options("detect_leaks=0")});
    ASSERT_TRUE(read_until(ch, windowed_transcript(c.name), run_timeout_ms)) << ch.output;
    ASSERT_TRUE(waiting_for_enter(ch));
    unsigned long w = find_window(server.display, "Weston Compositor", window_timeout_ms);
    ASSERT_NE(w, 0u) << "no compositor window";
    std::string file = saved_name(c.name, picture_count(c.prog));
    std::string path = std::string(folder) + "/" + file;
    std::vector<uint32_t> saved;
    for (int tries = 0; tries < 100 && saved.empty(); tries++) {
        press_key(server.display, w, XK_s);  // until the compositor has given the window focus
        usleep(100000);
        saved = decoded_png(path);
    }
    EXPECT_EQ(saved, expected_picture(*c.prog));
    send(ch, "\n");
    EXPECT_EQ(exit_code(finish(ch, run_timeout_ms)), 0) << ch.errors;
    std::remove(path.c_str());
    rmdir(folder);
}

// A compositor that goes away during the search is a lost display, not a
// click on the close button: the run goes on to its end and its status 0
// after Enter. Standard output stalls after two lines, so the search is
// still running when the compositor ends.
TEST_P(Wayland, LosingTheCompositorCostsNothing) {
    const program_case& c = GetParam();
    compositor own = start_weston(server.display);  // the suite's goes on for the next tests
    ASSERT_FALSE(own.socket.empty());
    std::string whole = windowed_transcript(c.name);
    output to;
    to.room = (int)(whole.find('\n', whole.find('\n') + 1) + 1) + 1;
    child ch = start(program_path(c.name), {}, input::pipe,
                     {"WAYLAND_DISPLAY=" + own.socket, "XDG_RUNTIME_DIR=" + own.runtime_dir,
                      asan_options("detect_leaks=0")},
                     to);
    ASSERT_TRUE(wait_until_blocked(ch, SYS_write, 1, run_timeout_ms));
    stop_weston(own);
    // The window thread's moment to take the loss while the search is held:
    // it parks once it has. (SDL does not always see the loss at once, so
    // this is a wait, not a check: what counts is the run below.)
    wait_until_other_thread_blocked(ch, SYS_clock_nanosleep, window_timeout_ms);
    EXPECT_TRUE(read_until(ch, whole, run_timeout_ms)) << ch.output;
    send(ch, "\n");
    EXPECT_EQ(exit_code(finish(ch, run_timeout_ms)), 0) << ch.errors;
    EXPECT_EQ(ch.output, whole);
    EXPECT_EQ(ch.errors, "");
}

INSTANTIATE_TEST_SUITE_P(Programs, Wayland, testing::ValuesIn(programs),
                         [](const testing::TestParamInfo<program_case>& info) {
                             return std::string(info.param.name);
                         });

// Closing the window ends the program at once, with every line printed so
// far whole, even while the program is blocked writing to a stalled standard
// output: with status 0 once the result block is printed, else with status 1
// and a word on standard error. Each phase is reached for certain: standard
// output stalls where the program must block, or the program's thread is
// held there.
enum class phase {
    search,          // standard output stalls after two lines
    stalled_result,  // it stalls as the result block is written
    result,          // the thread is held as the block's write returns
    pause,           // the thread is held in the pause's first pacing unit
    wait             // the program waits for Enter
};
struct close_case {
    const char* program;
    phase when;
    const char* name;
};
const close_case closes[] = {
    {"chauffeur", phase::search, "chauffeur_during_the_search"},
    {"chauffeur", phase::stalled_result, "chauffeur_in_a_stalled_result_block"},
    {"chauffeur", phase::result, "chauffeur_as_the_result_block_is_written"},
    {"chauffeur", phase::pause, "chauffeur_during_the_pause"},
    {"chauffeur", phase::wait, "chauffeur_during_the_wait_for_enter"},
    {"gridsweep", phase::search, "gridsweep_during_the_search"},
    {"gridsweep", phase::wait, "gridsweep_during_the_wait_for_enter"},
    {"planesweep", phase::search, "planesweep_during_the_search"},
    {"planesweep", phase::wait, "planesweep_during_the_wait_for_enter"},
};

void PrintTo(const close_case& c, std::ostream* os) { *os << c.name; }

class Closing : public on_private_display<close_case> {};

TEST_P(Closing, EndsTheProgramAtOnceWithWholeLines) {
    const close_case& c = GetParam();
#if !defined(__x86_64__) && !defined(__i386__) && !defined(__aarch64__)
    if (c.when == phase::pause) GTEST_SKIP() << "no breakpoint instruction known for this CPU";
#endif
    std::string whole = windowed_transcript(c.program);
    size_t first_two = whole.find('\n', whole.find('\n') + 1) + 1;
    size_t before_result = whole.find(result_head);
    bool stalled = c.when == phase::search || c.when == phase::stalled_result;
    size_t shown = c.when == phase::search           ? first_two
                   : c.when == phase::stalled_result ? before_result
                                                     : whole.size();
    output to;
    if (stalled) to.room = (int)shown + 1;
    child ch = start_program(c.program, to);
    if (stalled) {
        ASSERT_TRUE(wait_until_blocked(ch, SYS_write, 1, run_timeout_ms));
    } else if (c.when == phase::result || c.when == phase::pause) {
        ASSERT_TRUE(hold_after_write(ch, 1, result_head, run_timeout_ms));
        // The pause is the pacing unit's calls after the block.
        if (c.when == phase::pause) {
            bool held = hold_at_next_call(ch, program_path(c.program), "_Z5delaiv", run_timeout_ms);
            if (!held) kill(ch.pid, SIGKILL);
            ASSERT_TRUE(held) << "no breakpoint in the pause";
        }
    } else {
        ASSERT_TRUE(read_until(ch, whole, run_timeout_ms));
        ASSERT_TRUE(waiting_for_enter(ch));
    }
    unsigned long w = find_window(server.display, c.program, window_timeout_ms);
    ASSERT_NE(w, 0u);
    close_window(server.display, w);
    if (c.when == phase::result) {
        // The close waits for the block's write to end, as a state: only
        // the program's thread, let go, ends it.
        ASSERT_TRUE(wait_until_other_thread_blocked(ch, SYS_futex, window_timeout_ms));
        release_main_thread(ch);
    }
    // Standard input stays open and unanswered: only the close can end it.
    int status = finish(ch, run_timeout_ms, stalled);
    bool early = shown < whole.size();
    EXPECT_EQ(exit_code(status), early ? 1 : 0) << status;
    EXPECT_EQ(ch.errors,
              early ? std::string(c.program) + ": window closed before the search finished\n" : "");
    expect_whole_lines_of(ch.output, whole);
    EXPECT_EQ(ch.output, whole.substr(0, shown));
}

INSTANTIATE_TEST_SUITE_P(Programs, Closing, testing::ValuesIn(closes),
                         [](const testing::TestParamInfo<close_case>& info) {
                             return std::string(info.param.name);
                         });

// Faults of the display itself, each on a server of its own.
class Display : public testing::TestWithParam<program_case> {
   protected:
    // The program's wait for a display that does not answer, shortened from
    // 5 s to 1 s by its test hook.
    const std::string short_wait = "PURSUIT_TEST_START_LIMIT_MS=1000";
    void SetUp() override {
        own = start_xserver();
        if (own.display.empty()) GTEST_SKIP() << "Xvfb could not be started";
    }
    void TearDown() override {
        if (own.pid > 0) kill(own.pid, SIGCONT);
        stop_xserver(own, true);
    }
    // The whole run: every line, then status 0 after Enter.
    void expect_whole_run(child& ch, const std::string& whole) {
        EXPECT_TRUE(read_until(ch, whole, run_timeout_ms)) << ch.output;
        send(ch, "\n");
        EXPECT_EQ(exit_code(finish(ch, run_timeout_ms)), 0) << ch.errors;
        EXPECT_EQ(ch.output, whole);
    }
    xserver own;
};

// A display that goes away during the search costs the user nothing of the
// run: the search finishes and prints its whole transcript. Standard output
// stalls after two lines, so the search is still running when the server
// dies.
TEST_P(Display, LostDuringTheSearchCostsNothing) {
    const program_case& c = GetParam();
    std::string whole = windowed_transcript(c.name);
    output to;
    to.room = (int)(whole.find('\n', whole.find('\n') + 1) + 1) + 1;
    child ch = start(program_path(c.name), {}, input::pipe, {"DISPLAY=" + own.display}, to);
    ASSERT_TRUE(wait_until_blocked(ch, SYS_write, 1, run_timeout_ms));
    stop_xserver(own, true);
    expect_whole_run(ch, whole);
}

// Events that tell the window a false size (sent by another client, during
// the search: standard output stalls after two lines) leave no wrong pixel:
// the final picture is exact at the window's real size.
TEST_P(Display, ToldAFalseSizeKeepsThePictureExact) {
    const program_case& c = GetParam();
    std::string whole = windowed_transcript(c.name);
    output to;
    to.room = (int)(whole.find('\n', whole.find('\n') + 1) + 1) + 1;
    // Told 65535 x 65535, SDL asks for a surface of that size, which malloc
    // refuses; a sanitizer would end the process there instead.
    child ch = start(program_path(c.name), {}, input::pipe,
                     {"DISPLAY=" + own.display, asan_options("allocator_may_return_null=1"),
                      sanitizer_options("TSAN", "allocator_may_return_null=1")},
                     to);
    ASSERT_TRUE(wait_until_blocked(ch, SYS_write, 1, run_timeout_ms));
    unsigned long w = find_window(own.display, c.name, window_timeout_ms);
    ASSERT_NE(w, 0u);
    const int sizes[][2] = {{0, 0}, {1, 1}, {65535, 65535}, {0, 480}, {640, 0}};
    for (int twice = 0; twice < 2; twice++)
        for (const auto& size : sizes) forge_configure(own.display, w, size[0], size[1]);
    ASSERT_TRUE(read_until(ch, whole, run_timeout_ms));
    std::vector<uint32_t> expected = expected_picture(*c.prog);
    EXPECT_EQ(picture_difference(pixels_once_equal(own.display, w, expected, pixels_timeout_ms),
                                 expected),
              "");
    send(ch, "\n");
    EXPECT_EQ(exit_code(finish(ch, run_timeout_ms)), 0) << ch.errors;
}

// A display that accepts the connection but never answers (a stopped server)
// counts as none once the start-up deadline has passed: the error line, the
// whole run, and the end after Enter.
TEST_P(Display, ThatNeverAnswersCountsAsNone) {
    const program_case& c = GetParam();
    kill(own.pid, SIGSTOP);
    child ch = start(program_path(c.name), {}, input::pipe, {"DISPLAY=" + own.display, short_wait});
    expect_whole_run(ch, transcript(c.name));
}

// A display that answers only after the program has given up on it (a
// stopped server that resumes) never gets a window: the window thread, let
// go on, makes its window hidden and takes it down again, and then sleeps.
TEST_P(Display, ThatAnswersTooLateNeverShowsAWindow) {
    const program_case& c = GetParam();
    window_watch watch(own.display);
    kill(own.pid, SIGSTOP);
    child ch = start(program_path(c.name), {}, input::pipe, {"DISPLAY=" + own.display, short_wait});
    ASSERT_TRUE(read_until(ch, transcript(c.name), run_timeout_ms)) << ch.output;
    kill(own.pid, SIGCONT);
    EXPECT_TRUE(wait_until_other_thread_blocked(ch, SYS_clock_nanosleep, window_timeout_ms));
    int created, shown;
    watch.count(&created, &shown);
    EXPECT_GE(created, 1) << "the window thread never went on";
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(find_window(own.display, c.name, 0), 0u);
    send(ch, "\n");
    EXPECT_EQ(exit_code(finish(ch, run_timeout_ms)), 0) << ch.errors;
    EXPECT_EQ(ch.errors, std::string(c.name) +
                             ": the display did not answer within 1 s: running without a window\n");
}

// Faults of the display and of the window system's library, each made by
// the display fault hook, cost only the window: the whole run (the
// transcript without a window where none opened), status 0 after Enter, and
// on standard error exactly the reason, if any. The faults: a request the
// server refuses as the window closes (an event sent to a window that no
// longer exists); a fault in the library on the window thread as the window
// is created, or once the search is over; and, last since it leaves no
// server, a display killed while SDL creates the window.
TEST_P(Display, FaultsCostOnlyTheWindow) {
    const program_case& c = GetParam();
    const std::string name = c.name;
    const std::string why = "the window system's library failed (signal 11, Segmentation fault)";
    const struct {
        const char* fault;
        std::string hook;  // the hook's setting
        std::string whole, errors;
    } cases[] = {
        {"refusing a request at the close", "REFUSED_REQUEST_AT_CLOSE=1", windowed_transcript(name),
         ""},
        {"library fault as the window is made", "CRASH_WINDOW_AT=create", transcript(name),
         name + ": " + why + ": running without a window\n"},
        {"library fault once the search is over", "CRASH_WINDOW_AT=done", windowed_transcript(name),
         name + ": the window stopped: " + why + "\n"},
        // Last: it leaves no server for a case after it.
        {"killed while the window opens", "KILL_DISPLAY_BEFORE_WINDOW=" + std::to_string(own.pid),
         transcript(name), name + ": the display connection was lost: running without a window\n"},
    };
    for (const auto& f : cases) {
        child ch = start(program_path(name), {}, input::pipe,
                         {"DISPLAY=" + own.display, "LD_PRELOAD=" DISPLAY_FAULT_HOOK, f.hook,
                          asan_options("verify_asan_link_order=0")});
        EXPECT_TRUE(read_until(ch, f.whole, run_timeout_ms)) << f.fault;
        if (!f.errors.empty()) {
            EXPECT_TRUE(read_errors_until(ch, f.errors, run_timeout_ms))
                << f.fault << ": " << ch.errors;
        }
        send(ch, "\n");
        EXPECT_EQ(exit_code(finish(ch, run_timeout_ms)), 0) << f.fault << ": " << ch.errors;
        EXPECT_EQ(ch.output, f.whole) << f.fault;
        EXPECT_EQ(ch.errors, f.errors) << f.fault;
    }
}

// Servers that make the window system's libraries print lines of their own
// on standard error: the user sees only the program's one-line reason, if
// any, and the whole run.
struct server_case {
    const char* name;
    std::vector<std::string> server_args;
    bool window;  // whether the window opens; if not, the connection failed
    std::string authority = "/nonexistent";  // what XAUTHORITY names
};

// An X authority file that lets in only the holders of a cookie that no
// program here has.
std::string cookie_file() {
    std::string path = testing::TempDir() + "cookie-" + std::to_string(getpid());
    std::string entry;
    auto field = [&entry](const std::string& bytes) {
        entry += (char)(bytes.size() >> 8);
        entry += (char)(bytes.size() & 0xFF);
        entry += bytes;
    };
    entry += "\xFF\xFF";  // any address
    field("");
    field("");  // any display number
    field("MIT-MAGIC-COOKIE-1");
    field("0123456789abcdef");
    std::ofstream(path, std::ios::binary) << entry;
    return path;
}

const server_case servers[] = {
    {"without_the_randr_extension", {"-extension", "RANDR"}, true},
    {"refusing_our_authorization", {"-auth", cookie_file()}, false},
    // Xlib reads no cookie from a folder, nor from a file that never ends
    // (which the program does not let it read): a server that needs none is
    // reached all the same.
    {"reached_with_an_authority_naming_a_folder", {}, true, "/tmp"},
    // A folder is no endless file: refused, the reason names no XAUTHORITY.
    {"refusing_with_an_authority_naming_a_folder", {"-auth", cookie_file()}, false, "/tmp"},
    {"reached_with_an_authority_that_never_ends", {}, true, "/dev/zero"},
    {"refusing_with_an_authority_that_never_ends", {"-auth", cookie_file()}, false, "/dev/zero"},
};

void PrintTo(const server_case& c, std::ostream* os) { *os << c.name; }

class Server : public testing::TestWithParam<server_case> {};

TEST_P(Server, LeavesOnlyOurReasonOnStandardError) {
    const server_case& c = GetParam();
    xserver own = start_xserver(24, c.server_args);
    if (own.display.empty()) GTEST_SKIP() << "Xvfb could not be started";
    const char* name = programs[1].name;
    child ch = start(program_path(name), {}, input::pipe,
                     {"DISPLAY=" + own.display, "XAUTHORITY=" + c.authority});
    std::string whole = c.window ? windowed_transcript(name) : transcript(name);
    std::string endless =
        c.authority == "/dev/zero" ? " (XAUTHORITY names /dev/zero, which is not a file)" : "";
    EXPECT_TRUE(read_until(ch, whole, run_timeout_ms)) << ch.errors;
    send(ch, "\n");
    EXPECT_EQ(exit_code(finish(ch, run_timeout_ms)), 0);
    EXPECT_EQ(ch.output, whole);
    EXPECT_EQ(ch.errors, c.window ? ""
                                  : std::string(name) + ": could not connect to display " +
                                        own.display + endless + ": running without a window\n");
    stop_xserver(own);
}

INSTANTIATE_TEST_SUITE_P(Servers, Server, testing::ValuesIn(servers),
                         [](const testing::TestParamInfo<server_case>& info) {
                             return std::string(info.param.name);
                         });

// A display name that gives a screen after the first (":N.1") gets the
// window on that screen, the picture exact there, and none on screen 0.
TEST(Screens, TheWindowOpensOnTheScreenTheDisplayNames) {
    xserver own = start_xserver(24, {"-screen", "1", "1024x768x24"});
    if (own.display.empty()) GTEST_SKIP() << "Xvfb could not be started";
    const program_case& c = programs[1];
    std::string second = own.display + ".1";
    child ch = start(program_path(c.name), {}, input::pipe, {"DISPLAY=" + second});
    ASSERT_TRUE(read_until(ch, windowed_transcript(c.name), run_timeout_ms)) << ch.errors;
    unsigned long w = find_window(second, c.name, window_timeout_ms);
    ASSERT_NE(w, 0u) << "no window on screen 1";
    EXPECT_EQ(find_window(own.display + ".0", c.name, 100), 0u) << "a window on screen 0";
    std::vector<uint32_t> expected = expected_picture(*c.prog);
    EXPECT_EQ(
        picture_difference(pixels_once_equal(second, w, expected, pixels_timeout_ms), expected),
        "");
    send(ch, "\n");
    EXPECT_EQ(exit_code(finish(ch, run_timeout_ms)), 0) << ch.errors;
    EXPECT_EQ(ch.errors, "");
    stop_xserver(own);
}

// Every depth of screen shows the picture exactly, also where SDL knows no
// pixel format for it and the window puts X images of its own: ten bits a
// channel (30-bit colour monitors) and eight bits through a colour map. The
// picture also scales there as the window is resized.
class Depth : public testing::TestWithParam<int> {};

TEST_P(Depth, ShowsThePictureExactlyAndScaled) {
    xserver own = start_xserver(GetParam());
    if (own.display.empty()) GTEST_SKIP() << "Xvfb could not be started";
    const program_case& c = programs[1];
    child ch = start(program_path(c.name), {}, input::pipe, {"DISPLAY=" + own.display});
    ASSERT_TRUE(read_until(ch, windowed_transcript(c.name), run_timeout_ms)) << ch.errors;
    unsigned long w = find_window(own.display, c.name, window_timeout_ms);
    ASSERT_NE(w, 0u);
    std::vector<uint32_t> expected = expected_picture(*c.prog);
    EXPECT_EQ(picture_difference(pixels_once_equal(own.display, w, expected, pixels_timeout_ms),
                                 expected),
              "");
    if (GetParam() == 30) {
        // Each 8-bit channel widened to ten bits by repeating its top bits
        // (0xAA is 0x2AA), as the server widens 16-bit colours: the colour
        // map's top eight bits alone would not show the low two.
        auto ten = [](uint32_t v) { return (unsigned long)(v << 2 | v >> 6); };
        std::vector<unsigned long> values = window_pixel_values(own.display, w);
        ASSERT_EQ(values.size(), expected.size());
        size_t wrong = 0;
        for (size_t i = 0; i < values.size(); i++) {
            uint32_t rgb = expected[i];
            unsigned long want =
                ten(rgb >> 16 & 0xFF) << 20 | ten(rgb >> 8 & 0xFF) << 10 | ten(rgb & 0xFF);
            if (values[i] != want) wrong++;
        }
        EXPECT_EQ(wrong, 0u) << "pixel values not widened by repeating their bits";
    }
    std::vector<uint32_t> twice = scaled(expected, 2);
    resize_window(own.display, w, 2 * graph_width, 2 * graph_height);
    EXPECT_EQ(picture_difference(pixels_once_equal(own.display, w, twice, pixels_timeout_ms,
                                                   2 * graph_width, 2 * graph_height),
                                 twice, 2 * graph_width),
              "");
    send(ch, "\n");
    EXPECT_EQ(exit_code(finish(ch, run_timeout_ms)), 0) << ch.errors;
    EXPECT_EQ(ch.errors, "");
    stop_xserver(own);
}

INSTANTIATE_TEST_SUITE_P(Screens, Depth, testing::Values(8, 30),
                         [](const testing::TestParamInfo<int>& info) {
                             return "bits_" + std::to_string(info.param);
                         });

INSTANTIATE_TEST_SUITE_P(Programs, Display, testing::ValuesIn(programs),
                         [](const testing::TestParamInfo<program_case>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
