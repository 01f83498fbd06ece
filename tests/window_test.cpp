// The programs in a real window on a private X server: the window shows
// exactly the final trajectories, and closing it ends the program at once.
#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "graphics/picture.h"
#include "programs/settings.h"
#include "tests/process.h"
#include "tests/xserver.h"

namespace {

const int run_timeout_ms = 120000;
const int window_timeout_ms = 10000;
const std::string no_window_line = "Erreur initgraph -2 0xFFFFFFFE\n";

struct program_case {
    const char* name;
    const program* prog;
};
const program_case programs[] = {{"chauffeur", &chauffeur_program},
                                 {"gridsweep", &gridsweep_program},
                                 {"planesweep", &planesweep_program}};

void PrintTo(const program_case& c, std::ostream* os) { *os << c.name; }

// The transcript with a window: that of a run without one, less its error line.
std::string windowed_transcript(const std::string& program) {
    std::string t = transcript(program);
    return t.compare(0, no_window_line.size(), no_window_line) == 0
               ? t.substr(no_window_line.size())
               : t;
}

// The final picture, as the layer's picture in memory holds it after the same
// search run in this process.
std::vector<uint32_t> expected_picture(const program& prog) {
    testing::internal::CaptureStdout();
    solve(prog.setup, prog.tmax, prog.dpmin, prog.nmax);
    testing::internal::GetCapturedStdout();
    std::vector<uint32_t> pixels;
    for (int y = 0; y < graph_height; y++)
        for (int x = 0; x < graph_width; x++) pixels.push_back(palette_rgb(getpixel(x, y)));
    return pixels;
}

long now_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000L + t.tv_nsec / 1000000;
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
    static child start_program(const std::string& name) {
        return start(program_path(name), {}, input::pipe, {"DISPLAY=" + server.display});
    }
    static xserver server;
};
template <class Case>
xserver on_private_display<Case>::server;

class Window : public on_private_display<program_case> {};

TEST_P(Window, ShowsExactlyTheFinalTrajectories) {
    const program_case& c = GetParam();
    std::vector<uint32_t> expected = expected_picture(*c.prog);
    int lit = 0, pursuer = 0, evader = 0;
    for (uint32_t p : expected) {
        lit += p != 0;
        pursuer += p == 0xFF8080;
        evader += p == 0x808080;
    }
    ASSERT_GT(pursuer, 0);
    ASSERT_GT(evader, 0);
    ASSERT_EQ(lit, pursuer + evader);

    child ch = start_program(c.name);
    ASSERT_TRUE(read_until(ch, windowed_transcript(c.name), run_timeout_ms)) << ch.output;
    unsigned long w = find_window(server.display, c.name, window_timeout_ms);
    ASSERT_NE(w, 0u) << "no window titled " << c.name;

    // The picture reaches the window within a few frames.
    std::vector<uint32_t> seen;
    for (int tries = 0; tries < 100 && seen != expected; tries++) {
        seen = window_pixels(server.display, w);
        if (seen != expected) usleep(20000);
    }
    ASSERT_EQ(seen.size(), expected.size());
    int wrong = 0;
    for (size_t i = 0; i < seen.size(); i++) wrong += seen[i] != expected[i];
    EXPECT_EQ(wrong, 0) << "pixels that differ from the final trajectories";

    send(ch, "\n");
    EXPECT_EQ(exit_code(finish(ch, run_timeout_ms)), 0) << ch.errors;
    EXPECT_EQ(ch.output, windowed_transcript(c.name));
}

// A display that goes away during the search costs the user nothing of the
// run: the search finishes and prints its whole transcript.
TEST_P(Window, OutlivesItsDisplay) {
    const program_case& c = GetParam();
    xserver own = start_xserver();
    ASSERT_FALSE(own.display.empty());
    child ch = start(program_path(c.name), {}, input::pipe, {"DISPLAY=" + own.display});
    ASSERT_TRUE(read_until(ch, "\nsl1=", run_timeout_ms));  // the first progress line
    stop_xserver(own, true);
    EXPECT_TRUE(read_until(ch, windowed_transcript(c.name), run_timeout_ms)) << ch.output;
    send(ch, "\n");
    EXPECT_EQ(exit_code(finish(ch, run_timeout_ms)), 0) << ch.errors;
    EXPECT_EQ(ch.output, windowed_transcript(c.name));
}

// Closing the window ends the program at once, with status 0 and every line
// printed so far complete.
enum class phase { search, pause, wait };
struct close_case {
    const char* program;
    phase when;
    const char* name;
};
const close_case closes[] = {
    {"chauffeur", phase::search, "chauffeur_during_the_search"},
    {"chauffeur", phase::pause, "chauffeur_during_the_pause"},
    {"chauffeur", phase::wait, "chauffeur_during_the_wait_for_enter"},
    {"gridsweep", phase::search, "gridsweep_during_the_search"},
    {"gridsweep", phase::wait, "gridsweep_during_the_wait_for_enter"},
    {"planesweep", phase::search, "planesweep_during_the_search"},
    {"planesweep", phase::wait, "planesweep_during_the_wait_for_enter"},
};

void PrintTo(const close_case& c, std::ostream* os) { *os << c.name; }

class Closing : public on_private_display<close_case> {};

TEST_P(Closing, EndsTheProgramAtOnce) {
    const close_case& c = GetParam();
    child ch = start_program(c.program);
    std::string whole = windowed_transcript(c.program);
    std::string result_head = "\nR\xC3\xA9sultat";
    if (c.when == phase::search) {
        ASSERT_TRUE(read_until(ch, "\nsl1=", run_timeout_ms));  // the first progress line
    } else {
        ASSERT_TRUE(read_until(ch, whole, run_timeout_ms));
        if (c.when == phase::wait) usleep(1500000);  // well past every program's pause
    }
    unsigned long w = find_window(server.display, c.program, window_timeout_ms);
    ASSERT_NE(w, 0u);
    long asked = now_ms();
    close_window(server.display, w);
    int status = finish(ch, run_timeout_ms);
    EXPECT_LT(now_ms() - asked, 1000) << "ms from the close to the end of the program";
    EXPECT_EQ(exit_code(status), 0);
    EXPECT_EQ(whole.compare(0, ch.output.size(), ch.output), 0) << "not a prefix of the run";
    ASSERT_FALSE(ch.output.empty());
    EXPECT_EQ(ch.output.back(), '\n');
    if (c.when == phase::search) {
        EXPECT_EQ(ch.output.find(result_head), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, Window, testing::ValuesIn(programs),
                         [](const testing::TestParamInfo<program_case>& info) {
                             return std::string(info.param.name);
                         });
INSTANTIATE_TEST_SUITE_P(Programs, Closing, testing::ValuesIn(closes),
                         [](const testing::TestParamInfo<close_case>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
