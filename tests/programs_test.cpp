// The three programs end to end as processes without a display: the whole
// console transcript byte for byte, whatever the input and the arguments.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/process.h"

namespace {

const int run_timeout_ms = 120000;  // generous: the sanitizer builds run slowly

struct input_case {
    const char* name;
    input in;
    std::string text;  // what is written to a piped standard input
    bool then_close;   // end the input after the text
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::string why = "";  // the reason standard error gives; empty: the display's
};

// Every way the final line can arrive, or not; each ends the wait.
const input_case inputs[] = {
    {"stdin_closed", input::closed, "", false, {}, {}},
    {"stdin_dev_null", input::dev_null, "", false, {}, {}},
    {"empty_input", input::pipe, "", true, {}, {}},
    {"a_line_of_999", input::pipe, std::string(999, 'x') + "\n", false, {}, {}},
    {"a_line_of_1000", input::pipe, std::string(1000, 'x') + "\n", false, {}, {}},
    {"a_line_of_2000", input::pipe, std::string(2000, 'x') + "\n", false, {}, {}},
    {"a_line_of_100000", input::pipe, std::string(100000, 'x') + "\n", false, {}, {}},
    {"nul_bytes", input::pipe, std::string("\0\0a\0\n", 5), false, {}, {}},
    {"invalid_utf8", input::pipe, "\xff\xfe\xc3(\x80\n", false, {}, {}},
    {"no_newline_before_the_end", input::pipe, "yes", true, {}, {}},
    {"arguments_given", input::pipe, "\n", false, {"--help", "-n", "5"}, {}},
    {"display_naming_no_server", input::pipe, "\n", false, {}, {"DISPLAY=:9731"}},
    {"display_naming_no_screen", input::pipe, "\n", false, {}, {"DISPLAY=:9731.7"}},
    {"display_that_names_nothing", input::pipe, "\n", false, {}, {"DISPLAY=garbage"}},
    // Xlib would read such an authority file for ever.
    {"x_authority_that_never_ends",
     input::pipe,
     "\n",
     false,
     {},
     {"DISPLAY=:9731", "XAUTHORITY=/dev/zero"},
     "could not connect to display :9731 (XAUTHORITY names /dev/zero, which is not a file)"},
    // libwayland would say why on standard error itself.
    {"wayland_display_without_its_folder",
     input::pipe,
     "\n",
     false,
     {},
     {"WAYLAND_DISPLAY=wayland-0", "-XDG_RUNTIME_DIR"},
     "could not connect to Wayland display wayland-0 (XDG_RUNTIME_DIR is not set)"},
    // SDL tries each of its drivers, Wayland's among them, and ends with one
    // that draws nowhere.
    {"sdl_driver_left_empty",
     input::pipe,
     "\n",
     false,
     {},
     {"SDL_VIDEODRIVER=", "-XDG_RUNTIME_DIR"},
     "no display (SDL's offscreen video driver shows no window)"},
    {"sdl_dummy_driver",
     input::pipe,
     "\n",
     false,
     {},
     {"SDL_VIDEODRIVER=dummy"},
     "no display (SDL's dummy video driver shows no window)"},
    {"sdl_offscreen_driver",
     input::pipe,
     "\n",
     false,
     {},
     {"SDL_VIDEODRIVER=offscreen"},
     "no display (SDL's offscreen video driver shows no window)"},
};

void PrintTo(const input_case& c, std::ostream* os) { *os << c.name; }

class Transcript : public testing::TestWithParam<std::tuple<const char*, input_case>> {};

TEST_P(Transcript, IsPrintedWholeAndTheProgramExitsZero) {
    std::string program = std::get<0>(GetParam());
    const input_case& c = std::get<1>(GetParam());
    child ch = start(program_path(program), c.args, c.in, c.env);
    ASSERT_GT(ch.pid, 0);
    if (c.in == input::pipe) send(ch, c.text);
    if (c.then_close) close_input(ch);
    int status = finish(ch, run_timeout_ms);
    EXPECT_EQ(exit_code(status), 0);
    EXPECT_EQ(ch.output, transcript(program));
    // Standard error says why there is no window, naming the display that
    // could not be reached; standard output stays as it was.
    std::string why = !c.why.empty()  ? c.why
                      : c.env.empty() ? "no display (DISPLAY is not set)"
                                      : "could not connect to display " + c.env[0].substr(8);
    EXPECT_EQ(ch.errors, program + ": " + why + ": running without a window\n");
    EXPECT_EQ(std::count(ch.errors.begin(), ch.errors.end(), '\n'), 1) << ch.errors;
}

INSTANTIATE_TEST_SUITE_P(Programs, Transcript,
                         testing::Combine(testing::Values("chauffeur", "gridsweep", "planesweep"),
                                          testing::ValuesIn(inputs)),
                         [](const testing::TestParamInfo<Transcript::ParamType>& info) {
                             return std::string(std::get<0>(info.param)) + "_" +
                                    std::get<1>(info.param).name;
                         });

// Reads a whole file.
std::string file_text(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream text;
    text << f.rdbuf();
    return text.str();
}

class Program : public testing::TestWithParam<const char*> {};

// Each line reaches a pipe whole, as it is printed: with room in the pipe for
// the first three lines and a few bytes more, the program blocks writing the
// fourth with exactly the first three in the pipe, mid-search. (A buffered
// writer would have filled the room, cutting a line.)
TEST_P(Program, ReachesAPipeLineByLine) {
    std::string program = GetParam();
    std::string whole = transcript(program);
    size_t three = 0;
    for (int line = 0; line < 3; line++) three = whole.find('\n', three) + 1;
    output to;
    to.room = (int)three + 10;
    child ch = start(program_path(program), {}, input::pipe, {}, to);
    ASSERT_TRUE(wait_until_blocked(ch, SYS_write, 1, run_timeout_ms));
    int queued = 0;
    ASSERT_EQ(ioctl(ch.out, FIONREAD, &queued), 0);
    EXPECT_EQ((size_t)queued - ch.filler, three) << "the bytes in the pipe as the program blocked";
    EXPECT_TRUE(read_until(ch, whole, run_timeout_ms));
    send(ch, "\n");
    EXPECT_EQ(exit_code(finish(ch, run_timeout_ms)), 0) << ch.errors;
    EXPECT_EQ(ch.output, whole);
}

// Standard output to a file: the same transcript, and status 0.
TEST_P(Program, WritesItsTranscriptToAFile) {
    std::string program = GetParam();
    std::string path =
        testing::TempDir() + program + "-" + std::to_string(getpid()) + "-transcript.txt";
    child ch = start(program_path(program), {}, input::dev_null, {}, {output::file, path, -1});
    EXPECT_EQ(exit_code(finish(ch, run_timeout_ms)), 0) << ch.errors;
    EXPECT_EQ(file_text(path), transcript(program));
    std::remove(path.c_str());
}

// A reader that leaves early (| head -n 1) ends the program as it ends any
// command-line tool: by SIGPIPE at its next line, without hanging.
TEST_P(Program, EndsWhenItsReaderLeaves) {
    std::string program = GetParam();
    child ch = start(program_path(program), {}, input::pipe);
    ASSERT_TRUE(read_until(ch, "\n", run_timeout_ms));
    close_output(ch);
    int status = finish(ch, run_timeout_ms);
    ASSERT_NE(status, -1) << "did not end";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << status;
}

// A transcript that cannot be written (a full disk, a standard output that
// was closed at the start) is a failure: the program runs to its end, says so
// on standard error and exits non-zero.
TEST_P(Program, ReportsOutputThatCouldNotBeWritten) {
    std::string program = GetParam();
    for (const output& to :
         {output{output::file, "/dev/full", -1}, output{output::closed, "", -1}}) {
        child ch = start(program_path(program), {}, input::pipe, {}, to);
        send(ch, "\n");
        int status = finish(ch, run_timeout_ms);
        EXPECT_EQ(exit_code(status), 1) << to.to;
        EXPECT_EQ(ch.errors,
                  program + ": no display (DISPLAY is not set): running without a window\n" +
                      program + ": the console output was lost: it could not be written\n");
    }
}

// A file-size limit that falls inside a line: the program does not die of
// it; the file ends after the last whole line, standard error says the
// output was lost, and the status is 1.
TEST_P(Program, KeepsWholeLinesAtAFileSizeLimit) {
    std::string program = GetParam();
    std::string whole = transcript(program);
    size_t limit = 0;  // 20 bytes into the seventh line
    for (int line = 0; line < 6; line++) limit = whole.find('\n', limit) + 1;
    limit += 20;
    ASSERT_EQ(whole.substr(limit - 20, 20).find('\n'), std::string::npos) << "inside a line";
    std::string path =
        testing::TempDir() + program + "-" + std::to_string(getpid()) + "-limited.txt";
    child ch =
        start("/usr/bin/prlimit", {"--fsize=" + std::to_string(limit), program_path(program)},
              input::dev_null, {}, {output::file, path, -1});
    int status = finish(ch, run_timeout_ms);
    EXPECT_EQ(exit_code(status), 1) << status;
    EXPECT_EQ(file_text(path), whole.substr(0, whole.rfind('\n', limit - 1) + 1))
        << "whole lines only";
    EXPECT_NE(ch.errors.find(program + ": the console output was lost"), std::string::npos)
        << ch.errors;
    std::remove(path.c_str());
}

// A standard input that is non-blocking and empty is not the end of input:
// the program waits for its line (blocked in poll), then ends on it.
TEST_P(Program, WaitsForALineOnANonBlockingInput) {
    std::string program = GetParam();
    child ch = start(program_path(program), {}, input::nonblocking_pipe);
    ASSERT_TRUE(read_until(ch, transcript(program), run_timeout_ms));
    EXPECT_TRUE(wait_until_blocked(ch, SYS_poll, -1, 10000)) << "it did not wait for the line";
    send(ch, "\n");
    EXPECT_EQ(exit_code(finish(ch, run_timeout_ms)), 0) << ch.errors;
    EXPECT_EQ(ch.output, transcript(program));
}

// The final read takes one line of at most 999 characters and nothing past
// it: what follows stays in the input for whoever reads it next (here cat,
// on the same open file).
TEST(FinalLine, LeavesWhatFollowsItUnread) {
    const struct {
        std::string input, left;
    } cases[] = {
        {"abc\nrest\n", "rest\n"},
        {std::string(998, 'x') + "\nrest", "rest"},
        {std::string(999, 'x') + "\nrest", "\nrest"},
        {std::string(2000, 'x') + "\nrest\n", std::string(1001, 'x') + "\nrest\n"},
        {"", ""},
    };
    std::string path = testing::TempDir() + "final-line-" + std::to_string(getpid()) + ".txt";
    for (const auto& c : cases) {
        std::ofstream(path, std::ios::binary) << c.input;
        child ch = start("/bin/sh",
                         {"-c", "exec 3<\"$1\"; \"$0\" <&3 >/dev/null 2>&1; cat <&3",
                          program_path("gridsweep"), path},
                         input::closed);
        EXPECT_EQ(exit_code(finish(ch, run_timeout_ms)), 0) << ch.errors;
        EXPECT_EQ(ch.output, c.left) << c.input.size() << " bytes of input";
    }
    std::remove(path.c_str());
}

// In a child that is about to become a program: its standard streams are in,
// out and err, SIGPIPE is at its default, and no display is named.
[[noreturn]] void exec_program(const std::string& program, int in, int out, int err) {
    signal(SIGPIPE, SIG_DFL);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    std::string path = program_path(program);
    execl(path.c_str(), path.c_str(), (char*)nullptr);
    _exit(127);
}

// Standard error that takes nothing (a full disk) or has lost its reader (a
// pipe whose reading end is closed): the message about the window is lost,
// and nothing else is. The whole transcript is written and the status is 0.
TEST_P(Program, LosesNothingWhenStandardErrorFails) {
    std::string program = GetParam();
    std::string out = testing::TempDir() + program + "-" + std::to_string(getpid()) + "-out.txt";
    int no_reader[2];
    ASSERT_EQ(pipe(no_reader), 0);
    close(no_reader[0]);
    int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    for (int err : {full, no_reader[1]}) {
        pid_t pid = fork();
        if (pid == 0)
            exec_program(program, open("/dev/null", O_RDONLY),
                         open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), err);
        int status = -1;
        waitpid(pid, &status, 0);
        const char* what = err == full ? "/dev/full" : "a pipe without a reader";
        EXPECT_EQ(exit_code(status), 0) << what << ": status " << status;
        EXPECT_EQ(file_text(out), transcript(program)) << what;
    }
    close(full);
    close(no_reader[1]);
    std::remove(out.c_str());
}

// The keeper of a background job on a pty: a session leader keeps its own
// group in the foreground, and the program runs in a group of its own, made
// by the job's first process. With orphaned, that process leaves (as the
// subshell of "(program </dev/tty &)" does): the keeper adopts the program and
// exits with its exit code (95 when it had not ended after 30 s). Otherwise
// the first process stays, a parent in another group of the session, as a
// shell is: the keeper exits 0 once the program, its transcript written, is
// stopped waiting for the foreground, and 96 if it is not within 30 s. 90 to 94:
// the job could not be made.
[[noreturn]] void keep_background_job(const std::string& program, const std::string& terminal,
                                      const std::string& out, bool orphaned) {
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    int hold[2], told[2];
    if (pipe(hold) != 0 || pipe(told) != 0) _exit(90);
    pid_t leader = fork();
    if (leader == 0) {
        close(hold[1]);
        setsid();
        int tty = open(terminal.c_str(), O_RDWR);
        if (tty < 0 || ioctl(tty, TIOCSCTTY, 0) != 0) _exit(91);
        if (fork() == 0) {
            setpgid(0, 0);
            pid_t pid = fork();
            if (pid == 0)
                exec_program(program, tty, open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600),
                             open("/dev/null", O_WRONLY));
            (void)!write(told[1], &pid, sizeof pid);
            if (orphaned) _exit(0);
            waitpid(pid, nullptr, 0);
            _exit(0);
        }
        char byte;
        (void)!read(hold[0], &byte, 1);  // until the keeper ends
        _exit(0);
    }
    close(hold[0]);
    pid_t pid = -1;
    if (read(told[0], &pid, sizeof pid) != sizeof pid || pid <= 0) _exit(92);
    if (!orphaned) {  // stopped by SIGTTIN, as any background job that reads its terminal
        bool waits = false;
        for (int tries = 0; tries < 3000 && !waits; tries++) {
            std::string stat = file_text("/proc/" + std::to_string(pid) + "/stat");
            size_t name_end = stat.rfind(')');
            waits = name_end != std::string::npos && stat.compare(name_end, 4, ") T ") == 0 &&
                    file_text(out) == transcript(program);
            usleep(10000);
        }
        kill(pid, SIGKILL);
        _exit(waits ? 0 : 96);
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int status = 0;
    // (-1 until the program is ours: its first process may not have left yet)
    while (waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            _exit(95);
        }
        usleep(10000);
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 94);
}

// A background job reads its terminal once in the foreground: it waits for
// that while a shell can bring it there. A job whose shell has left it (an
// orphaned process group) never gets there: its read is the end of input,
// and the program ends with its whole transcript.
TEST_P(Program, WaitsForTheForegroundUnlessOrphaned) {
    std::string program = GetParam();
    std::string out = testing::TempDir() + program + "-" + std::to_string(getpid()) + "-job.txt";
    for (bool orphaned : {true, false}) {
        int master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        std::string terminal = ptsname(master);
        pid_t keeper = fork();
        if (keeper == 0) keep_background_job(program, terminal, out, orphaned);
        int status = -1;
        waitpid(keeper, &status, 0);
        close(master);
        if (orphaned) {
            EXPECT_EQ(exit_code(status), 0) << "orphaned (95: still waiting after 30 s)";
            EXPECT_EQ(file_text(out), transcript(program));
        } else {
            EXPECT_EQ(exit_code(status), 0) << "with its shell (96: it did not wait)";
        }
    }
    std::remove(out.c_str());
}

// The digits do not rest on the last bits of the C library's cos, sin and
// atan: with every result moved by up to the tolerance (in units in the last
// place of a double; away from zero, toward it, and by a random count per
// call), each transcript is unchanged. The model calls the library only
// where its own estimates leave a result open, and those estimates allow for
// a library within the tolerance; moved 32,768 times as far (about 2^-22 at
// 1, far beyond that allowance), the transcripts change: the nudge, and the
// library's part in the results, are in effect.
const long libm_tolerance_ulps = 32768;

TEST_P(Program, KeepsItsDigitsWithTheCLibraryNudged) {
#ifndef NUDGED_LIBM
    GTEST_SKIP() << "no nudged C library in this build";
#else
    std::string program = GetParam();
    const std::string k = std::to_string(libm_tolerance_ulps);
    const struct {
        std::string nudge;
        bool same;
    } cases[] = {{"1", true},
                 {"-1", true},
                 {"256", true},
                 {"-256", true},
                 {k, true},
                 {"-" + k, true},
                 {"random:" + k, true},
                 {std::to_string(libm_tolerance_ulps * 32768), false}};
    for (const auto& c : cases) {
        child ch = start(program_path(program), {}, input::dev_null,
                         {std::string("LD_PRELOAD=") + NUDGED_LIBM, "NUDGED_LIBM=" + c.nudge});
        EXPECT_EQ(exit_code(finish(ch, run_timeout_ms)), 0) << c.nudge;
        EXPECT_EQ(ch.output == transcript(program), c.same) << "nudged by " << c.nudge;
    }
#endif
}

INSTANTIATE_TEST_SUITE_P(Programs, Program, testing::Values("chauffeur", "gridsweep", "planesweep"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

}  // namespace
