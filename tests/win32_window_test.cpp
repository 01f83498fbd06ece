// The Windows programs under wine, as a Windows user runs them: without a
// display the whole transcripts; on a private X server a real Win32 window,
// titled with the program's name, 640 x 480, showing exactly the final
// trajectories, closed by Enter on standard input or by its close button.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "graphics/picture/picture.h"
#include "programs/settings.h"
#include "tests/support/pictures.h"
#include "tests/support/process.h"
#include "tests/support/window_scenarios.h"
#include "tests/support/xserver.h"

namespace {

const int run_timeout_ms = 180000;
const int window_timeout_ms = 60000;  // wine takes its time to start
const int pixels_timeout_ms = 10000;  // for the window to show a picture

// The C library's text mode ends Windows console lines with \r\n.
std::string windows_lines(const std::string& text) {
    std::string out;
    for (char ch : text) {
        if (ch == '\n') out += '\r';
        out += ch;
    }
    return out;
}
std::string without_cr(const std::string& output) {
    std::string text = output;
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// The wine prefix the tests share, made whole by the test fixture (run by
// hand, without it: one of this process's own, made here).
std::string own_prefix;
void remove_own_prefix() {
    if (own_prefix.empty()) return;
    std::string remove =
        "WINEPREFIX='" + own_prefix + "' wineserver -k 2>/dev/null; rm -rf '" + own_prefix + "'";
    if (std::system(remove.c_str()) != 0) {
        // a prefix left behind in /tmp costs nothing but room
    }
}

std::string wine_prefix() {
    static std::string prefix = [] {
        if (const char* shared = std::getenv("WINE_TEST_PREFIX")) return std::string(shared);
        char dir[] = "/tmp/wine-prefix-XXXXXX";
        own_prefix = mkdtemp(dir) ? dir : "";
        // Some 700 MB each: a process that made one takes it away as it ends.
        std::atexit(remove_own_prefix);
        std::string boot =
            "WINEPREFIX='" + own_prefix + "' WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= " +
            "wineboot -i >/dev/null 2>&1; WINEPREFIX='" + own_prefix + "' wineserver -w";
        if (std::system(boot.c_str()) != 0) {
            // the programs' own start makes up what is missing
        }
        return own_prefix;
    }();
    return prefix;
}

// Ends every wine process of the prefix: the desktop that wine starts keeps
// the display it was started on, so each test starts wine afresh.
void stop_wine() {
    std::string stop = "WINEPREFIX='" + wine_prefix() +
                       "' wineserver -k 2>/dev/null; WINEPREFIX='" + wine_prefix() +
                       "' wineserver -w 2>/dev/null";
    if (std::system(stop.c_str()) != 0) {
        // no server was running
    }
}

// What the program said on standard error, without wine's own lines.
std::string program_errors(const std::string& errors) {
    std::string out, line;
    for (char ch : without_cr(errors)) {
        line += ch;
        if (ch != '\n') continue;
        if (line.rfind("wine: ", 0) != 0) out += line;
        line.clear();
    }
    return out + line;
}

// The Windows program exe started under wine, in the shared prefix, with
// the entries of env as start() takes them.
child start_under_wine(const std::string& exe, const std::vector<std::string>& env,
                       const output& to = {}, const std::vector<std::string>& args = {}) {
    std::vector<std::string> all = {"WINEPREFIX=" + wine_prefix(), "WINEDEBUG=-all",
                                    "WINEDLLOVERRIDES=mscoree,mshtml="};
    all.insert(all.end(), env.begin(), env.end());
    std::vector<std::string> command = {exe};
    command.insert(command.end(), args.begin(), args.end());
    return start("/usr/bin/wine", command, input::pipe, all, to);
}

child start_windows_program(const std::string& name, const std::vector<std::string>& env,
                            const output& to = {}) {
    return start_under_wine(std::string(WINDOWS_PROGRAMS) + "/" + name + ".exe", env, to);
}

// Runs a Windows program under wine on a terminal of its own, without a
// display, with args and the entries of env ("NAME=value") in its
// environment; *shown gets what the terminal shows. Every 100 ms, and
// whenever the terminal shows more, act(*shown, terminal) may type on it.
// The terminal is a UTF-8 one, as a Windows console takes any text: wine
// must be told, since a machine may have no locale set at all. Returns the
// program's status, or -1 (then killed) if it did not end in time.
int run_on_a_terminal(const std::string& exe, const std::vector<std::string>& args,
                      const std::vector<std::string>& env,
                      const std::function<void(const std::string&, int)>& act, std::string* shown) {
    int terminal = -1;
    pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid == 0) {
        setenv("LANG", "C.UTF-8", 1);
        unsetenv("LC_ALL");
        setenv("WINEPREFIX", wine_prefix().c_str(), 1);
        setenv("WINEDEBUG", "-all", 1);
        setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
        unsetenv("DISPLAY");
        for (const std::string& e : env) putenv((char*)e.c_str());
        std::vector<const char*> argv = {"wine", exe.c_str()};
        for (const std::string& a : args) argv.push_back(a.c_str());
        argv.push_back(nullptr);
        execvp("wine", (char**)argv.data());
        _exit(127);
    }
    if (pid < 0) return -1;
    bool ended = false;
    int status = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(run_timeout_ms);
    // Until the program has ended and shown all (wine's own processes may
    // keep the terminal open after it).
    while (std::chrono::steady_clock::now() < end) {
        if (!ended) ended = waitpid(pid, &status, WNOHANG) == pid;
        pollfd p = {terminal, POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            char buf[4096];
            ssize_t n = read(terminal, buf, sizeof buf);
            if (n <= 0) break;  // nothing holds the terminal any more
            shown->append(buf, (size_t)n);
        } else if (ended) {
            break;
        }
        if (!ended) act(*shown, terminal);
    }
    close(terminal);
    if (ended) return status;
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

// The text that wine's console writes on a terminal, read as text: its
// cursor sequences left out, but for a move of N columns to the right, which
// it writes for N spaces; without carriage returns.
std::string console_text(const std::string& shown) {
    std::string text;
    for (size_t i = 0; i < shown.size(); i++) {
        if (shown[i] == '\x1B' && i + 1 < shown.size() && shown[i + 1] == '[') {
            size_t start = i += 2;
            while (i < shown.size() && !(shown[i] >= '@' && shown[i] <= '~')) i++;
            if (i < shown.size() && shown[i] == 'C')
                text.append((size_t)std::max(1, std::atoi(shown.substr(start).c_str())), ' ');
        } else if (shown[i] != '\r') {
            text += shown[i];
        }
    }
    return text;
}

// What a terminal shows of a whole run of the program started on it, without
// a display: Enter once the result block is there.
std::string on_a_terminal(const std::string& name) {
    // The program says when it waits for Enter; a key typed while the
    // console starts up may be dropped, so Enter is typed again until the
    // program has ended.
    auto next_enter = std::chrono::steady_clock::now();
    auto type_enter = [&](const std::string& shown, int terminal) {
        auto now = std::chrono::steady_clock::now();
        if (shown.find("press Enter to close") != std::string::npos && now >= next_enter &&
            write(terminal, "\r", 1) == 1)
            next_enter = now + std::chrono::seconds(2);
    };
    std::string shown;
    int status = run_on_a_terminal(std::string(WINDOWS_PROGRAMS) + "/" + name + ".exe", {}, {},
                                   type_enter, &shown);
    if (exit_code(status) != 0) shown += "\n[the program did not end with status 0 after Enter]";
    return shown;
}

class WindowsProgram : public testing::TestWithParam<program_case> {
   protected:
    static void SetUpTestSuite() { server = start_xserver(); }
    static void TearDownTestSuite() { stop_xserver(server); }
    void SetUp() override { stop_wine(); }
    void TearDown() override { stop_wine(); }
    static xserver server;
};
xserver WindowsProgram::server;

TEST_P(WindowsProgram, PrintsTheWholeTranscriptWithoutADisplay) {
    const program_case& c = GetParam();
    child ch = start_windows_program(c.name, {});
    send(ch, "\n");
    EXPECT_EQ(exit_code(finish(ch, run_timeout_ms)), 0) << ch.errors;
    EXPECT_EQ(without_cr(ch.output), transcript(c.name));
    EXPECT_EQ(program_errors(ch.errors),
              std::string(c.name) + ": no window could be created: running without a window\n");
}

// In a console (here wine's, on a terminal) the result block reads as it
// should: the console lines reach the console as text, not as bytes in its
// code page.
TEST_P(WindowsProgram, ShowsTheResultBlockInAConsole) {
    const program_case& c = GetParam();
    std::string shown = on_a_terminal(c.name);
    EXPECT_NE(shown.find("R\xC3\xA9sultat pour rho=0.000000:"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("R\xC3\x83\xC2\xA9sultat"), std::string::npos) << "bytes in a code page";
    EXPECT_EQ(shown.find("[the program did not end"), std::string::npos) << shown;
}

// The close button: status 1 and a word on standard error before the result
// block, status 0 after it, as on Linux; whole lines only. During the run,
// standard output stalls after two lines, so the search is still running
// when the close comes.
void close_and_check(const program_case& c, const xserver& server, bool after_the_result) {
    std::string whole = windows_lines(windowed_transcript(c.name));
    size_t first_two = whole.find('\n', whole.find('\n') + 1) + 1;
    output to;
    if (!after_the_result) to.room = (int)first_two + 1;
    child ch = start_windows_program(c.name, {"DISPLAY=" + server.display}, to);
    unsigned long w = find_window(server.display, c.name, window_timeout_ms);
    if (w == 0) finish(ch, 0);  // ends it, keeping what it said
    ASSERT_NE(w, 0u) << ch.output << ch.errors;
    if (after_the_result) {
        ASSERT_TRUE(read_until(ch, whole, run_timeout_ms));
    } else {
        ASSERT_TRUE(wait_until_blocked(ch, SYS_write, -1, run_timeout_ms));
    }
    close_window(server.display, w);
    int status = finish(ch, run_timeout_ms, !after_the_result);
    if (after_the_result) {
        EXPECT_EQ(exit_code(status), 0) << ch.errors;
        EXPECT_EQ(ch.output, whole);
    } else {
        EXPECT_EQ(exit_code(status), 1) << ch.errors;
        EXPECT_EQ(program_errors(ch.errors),
                  std::string(c.name) + ": window closed before the search finished\n");
        EXPECT_EQ(ch.output, whole.substr(0, first_two)) << "the lines written before the close";
    }
}

TEST_P(WindowsProgram, EndsWhenItsWindowIsClosedDuringTheRun) {
    if (server.display.empty()) GTEST_SKIP() << "Xvfb could not be started";
    close_and_check(GetParam(), server, false);
}

TEST_P(WindowsProgram, EndsWhenItsWindowIsClosedDuringTheWait) {
    if (server.display.empty()) GTEST_SKIP() << "Xvfb could not be started";
    close_and_check(GetParam(), server, true);
}

// A program renamed to a name outside any code page (Chinese, or Latin with
// an accent) says its name in UTF-8 on standard error, shows it in its
// title, and S saves its picture under it.
TEST(WindowsNames, OutsideTheCodePageAreTakenWhole) {
    xserver server = start_xserver();
    if (server.display.empty()) GTEST_SKIP() << "Xvfb could not be started";
    stop_wine();
    const program_case& c = programs[1];
    char folder[] = "/tmp/renamed-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    in_folder here(folder);
    // Each name with the extension it is given (Windows takes .EXE as .exe).
    const std::pair<std::string, std::string> names[] = {{"\xE7\xBD\x91\xE6\xA0\xBC", ".exe"},
                                                         {"grille-\xC3\xA9", ".exe"},
                                                         {"\xE7\xBD\x91\xE6\xA0\xBC", ".EXE"}};
    for (const auto& [name, extension] : names) {
        std::string exe = std::string(folder) + "/" + name + extension;
        {
            std::ifstream from(std::string(WINDOWS_PROGRAMS) + "/" + c.name + ".exe",
                               std::ios::binary);
            std::ofstream(exe, std::ios::binary) << from.rdbuf();
        }
        // Wine maps Unix file names through the locale: a UTF-8 one, as a
        // machine that holds such names has (a fresh one may have none).
        std::vector<std::string> env = {"LANG=C.UTF-8", "-LC_ALL"};
        child alone = start_under_wine(exe, env);
        send(alone, "\n");
        EXPECT_EQ(exit_code(finish(alone, run_timeout_ms)), 0) << alone.errors;
        EXPECT_EQ(program_errors(alone.errors),
                  name + ": no window could be created: running without a window\n");

        env.push_back("DISPLAY=" + server.display);
        child ch = start_under_wine(exe, env);
        ASSERT_TRUE(read_until(ch, windows_lines(windowed_transcript(c.name)), run_timeout_ms));
        unsigned long w = find_window(server.display, name, window_timeout_ms);
        ASSERT_NE(w, 0u) << "no window titled " << name;
        ASSERT_TRUE(done_title_becomes(server.display, w, name));
        press_key(server.display, w, XK_s);
        std::string file = saved_name(name, picture_count(c.prog));
        EXPECT_TRUE(done_title_becomes(server.display, w, name, "saved " + file));
        EXPECT_EQ(decoded_png(std::string(folder) + "/" + file), expected_picture(*c.prog));
        send(ch, "\n");
        EXPECT_EQ(exit_code(finish(ch, run_timeout_ms)), 0) << ch.errors;
        std::remove((std::string(folder) + "/" + file).c_str());
        std::remove(exe.c_str());
        stop_wine();
    }
    rmdir(folder);
    stop_xserver(server);
}

// pursuit.exe's files named outside the code page (an accented folder and
// file, a CJK one): written under those names, the plot in its folder.
TEST(WindowsNames, PursuitsFilesOutsideTheCodePageKeepTheirNames) {
    stop_wine();
    char folder[] = "/tmp/named-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    in_folder here(folder);
    const std::string accented = "R\xC3\xA9sultats \xC3\xA9t\xC3\xA9";  // Résultats été
    ASSERT_EQ(mkdir((std::string(folder) + "/" + accented).c_str(), 0755), 0);
    const std::string csv = "\xE7\xBD\x91\xE6\xA0\xBC.csv", svg = "carte \xC3\xBC.svg";
    std::vector<std::string> env = {"LANG=C.UTF-8", "-LC_ALL"};  // wine's names through UTF-8
    child ch = start_under_wine(std::string(WINDOWS_PROGRAMS) + "/pursuit.exe", env, {},
                                {"sweep", "gridsweep", "--vary", "rho=0:1:3", "--nmax", "2",
                                 "--out", csv, "--plot", accented + "\\" + svg});
    EXPECT_EQ(exit_code(finish(ch, run_timeout_ms)), 0) << ch.errors;
    std::string made_csv = std::string(folder) + "/" + csv;
    std::string made_svg = std::string(folder) + "/" + accented + "/" + svg;
    struct stat st;
    EXPECT_EQ(stat(made_csv.c_str(), &st), 0) << "no " << csv;
    EXPECT_EQ(stat(made_svg.c_str(), &st), 0) << "no " << svg;
    std::remove(made_csv.c_str());
    std::remove(made_svg.c_str());
    rmdir((std::string(folder) + "/" + accented).c_str());
    rmdir(folder);
    stop_wine();
}

// pursuit.exe started alone in its console, as a double click starts it
// (here wine's console on a terminal, which no shell shares): it says what it
// is and how to run it, and waits for Enter. Started from a shell (here with
// no console at all), the same mistake is the usage line and status 2 at once.
TEST(WindowsPursuit, StartedAloneInItsConsoleSaysWhatItIsAndWaits) {
    stop_wine();
    // A key typed while the console starts up may be dropped: Enter is typed
    // every two seconds once the program asks for it.
    bool typed = false;
    auto next_enter = std::chrono::steady_clock::now();
    auto type_enter = [&](const std::string& shown, int terminal) {
        auto now = std::chrono::steady_clock::now();
        if (now >= next_enter &&
            console_text(shown).find("pursuit: press Enter to close") != std::string::npos &&
            write(terminal, "\r", 1) == 1) {
            typed = true;
            next_enter = now + std::chrono::seconds(2);
        }
    };
    std::string shown;
    int status = run_on_a_terminal(std::string(WINDOWS_PROGRAMS) + "/pursuit.exe", {}, {},
                                   type_enter, &shown);
    EXPECT_TRUE(typed) << "it ended before Enter: " << shown;
    EXPECT_EQ(exit_code(status), 2) << shown;
    std::string text = console_text(shown);
    EXPECT_NE(text.find("usage: pursuit run PROGRAM"), std::string::npos) << text;
    EXPECT_NE(text.find("type pursuit help, or pursuit run gridsweep.\n"), std::string::npos)
        << text;

    child ch = start_under_wine(std::string(WINDOWS_PROGRAMS) + "/pursuit.exe", {});
    EXPECT_EQ(exit_code(finish(ch, run_timeout_ms)), 2);
    EXPECT_EQ(ch.output, "");
    EXPECT_EQ(program_errors(ch.errors),
              "pursuit: pursuit needs run, sweep, check, solve or help (pursuit --help)\n");
    stop_wine();
}

// A program started by a double click gets a console of its own, which
// Windows places where it places a new window: the picture (here on a screen
// with room below the console, as wine's console started alone gives it)
// opens beside it, not under it.
TEST(WindowsConsole, DoubleClickedProgramsPictureIsBesideItsConsole) {
    xserver server = start_xserver();
    if (server.display.empty()) GTEST_SKIP() << "Xvfb could not be started";
    stop_wine();
    std::vector<std::string> env = {
        "WINEPREFIX=" + wine_prefix(), "WINEDEBUG=-all",
        "WINEDLLOVERRIDES=mscoree,mshtml=", "DISPLAY=" + server.display};
    std::string exe = std::string(WINDOWS_PROGRAMS) + "/chauffeur.exe";
    child ch = start("/usr/bin/wineconsole", {exe}, input::pipe, env);
    // The console is titled with the program's Windows path (Z: is /).
    std::string console_title = "Z:" + exe;
    std::replace(console_title.begin(), console_title.end(), '/', '\\');
    unsigned long console = find_window(server.display, console_title, window_timeout_ms);
    unsigned long picture = find_window(server.display, "chauffeur", window_timeout_ms);
    ASSERT_NE(console, 0u) << "no console window " << console_title;
    ASSERT_NE(picture, 0u) << "no picture window";
    window_area c = window_on_screen(server.display, console);
    window_area p = window_on_screen(server.display, picture);
    bool apart = p.x >= c.x + c.width || p.y >= c.y + c.height || c.x >= p.x + p.width ||
                 c.y >= p.y + p.height;
    EXPECT_TRUE(apart) << "console " << c.width << "x" << c.height << "+" << c.x << "+" << c.y
                       << ", picture " << p.width << "x" << p.height << "+" << p.x << "+" << p.y;
    stop_wine();
    finish(ch, run_timeout_ms);
    stop_xserver(server);
}

// Ctrl-C typed on the console of a sweep once its .partial holds rows and its
// progress line is shown: status 130, the progress line ended, and one line
// that says how to go on, as on Linux. A test hook holds point 10 for good,
// so the sweep is still running when the Ctrl-C comes.
TEST(WindowsPursuit, InterruptedOnAConsoleSaysHowToGoOn) {
    stop_wine();
    char folder[] = "/tmp/interrupted-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string partial = std::string(folder) + "/s.csv.partial";
    auto rows = [&] {
        std::ifstream in(partial, std::ios::binary);
        return (int)std::count(std::istreambuf_iterator<char>(in), {}, '\n') - 1;
    };
    bool typed = false;
    auto type_ctrl_c = [&](const std::string& shown, int terminal) {
        if (!typed && rows() == 10 && shown.find("10 of 2000 points") != std::string::npos)
            typed = write(terminal, "\x03", 1) == 1;
    };
    std::string shown;
    int status;
    {
        in_folder here(folder);
        status = run_on_a_terminal(std::string(WINDOWS_PROGRAMS) + "/pursuit.exe",
                                   {"sweep", "gridsweep", "--vary", "px2=-3:3:2000", "--nmax", "3",
                                    "--jobs", "2", "--out", "s.csv"},
                                   {"PURSUIT_TEST_HOLD_POINT=10"}, type_ctrl_c, &shown);
    }
    EXPECT_TRUE(typed) << shown;
    EXPECT_EQ(exit_code(status), 130) << shown;
    EXPECT_EQ(rows(), 10) << "the rows before the held point, and no other";
    // The terminal echoes the Ctrl-C as ^C on the progress line, and the line
    // that follows begins a line of its own.
    std::string text = console_text(shown);
    const std::string said = "\npursuit: interrupted: --resume continues s.csv.partial\n";
    EXPECT_TRUE(text.size() >= said.size() && text.substr(text.size() - said.size()) == said)
        << text;
    std::remove(partial.c_str());
    rmdir(folder);
    stop_wine();
}

// The scenarios the Linux programs run too (window_scenarios.h), here with the
// Windows programs under wine.
unsigned long run_to_the_wait(child& ch, const program_case& c, const std::string& display) {
    ch = start_windows_program(c.name, {"DISPLAY=" + display});
    unsigned long w = read_until(ch, windows_lines(windowed_transcript(c.name)), run_timeout_ms)
                          ? find_window(display, c.name, window_timeout_ms)
                          : 0;
    if (w == 0) finish(ch, 0);
    return w;
}
const launcher under_wine = {run_to_the_wait, without_cr, run_timeout_ms};

class WindowsScenario : public testing::TestWithParam<scenario_case> {
   protected:
    static void SetUpTestSuite() { server = start_xserver(); }
    static void TearDownTestSuite() { stop_xserver(server); }
    void SetUp() override {
        if (server.display.empty()) GTEST_SKIP() << "Xvfb could not be started";
        stop_wine();
    }
    void TearDown() override { stop_wine(); }
    static xserver server;
};
xserver WindowsScenario::server;

TEST_P(WindowsScenario, Runs) {
    GetParam().scenario.run(under_wine, GetParam().program, server.display);
}

INSTANTIATE_TEST_SUITE_P(Programs, WindowsScenario, testing::ValuesIn(scenario_cases()),
                         [](const testing::TestParamInfo<scenario_case>& info) {
                             return scenario_case_name(info.param);
                         });

INSTANTIATE_TEST_SUITE_P(Programs, WindowsProgram, testing::ValuesIn(programs),
                         [](const testing::TestParamInfo<program_case>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
