// The window scenarios (window_scenarios.h): the final picture, the picture
// scaled with the window, the replay's keys and Space, S saving a picture and
// saying why it could not, the views and the title's figures.
#include "tests/support/window_scenarios.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "graphics/picture/picture.h"
#include "tests/support/xserver.h"

namespace {

const int pixels_timeout_ms = 10000;  // for the window to show a picture

// Enter on standard input ends the program with status 0 and the whole
// transcript.
void enter_ends_it(const launcher& how, child& ch, const program_case& c) {
    send(ch, "\n");
    EXPECT_EQ(exit_code(finish(ch, how.run_timeout_ms)), 0) << ch.errors;
    EXPECT_EQ(how.as_on_linux(ch.output), windowed_transcript(c.name));
}

void shows_the_final_picture(const launcher& how, const program_case& c, const std::string& d) {
    std::vector<uint32_t> expected = expected_picture(*c.prog);
    int lit = 0, pursuer = 0, evader = 0;
    for (uint32_t p : expected) {
        lit += p != 0;
        pursuer += p == palette_rgb(12);
        evader += p == palette_rgb(8);
    }
    ASSERT_GT(pursuer, 0);
    ASSERT_GT(evader, 0);
    ASSERT_EQ(lit, pursuer + evader);
    child ch;
    unsigned long w = how.run_to_the_wait(ch, c, d);
    ASSERT_NE(w, 0u) << "no window titled " << c.name << "\n" << ch.output << ch.errors;
    std::vector<uint32_t> seen = pixels_once_equal(d, w, expected, pixels_timeout_ms);
    EXPECT_EQ(picture_difference(seen, expected), "") << "against the final trajectories";
    enter_ends_it(how, ch, c);
}

// The picture scaled factor times and centred in a window width by height,
// black around it.
std::vector<uint32_t> letterboxed(const std::vector<uint32_t>& picture, int factor, int width,
                                  int height) {
    std::vector<uint32_t> big = scaled(picture, factor), shown((size_t)width * height, 0);
    int left = (width - factor * graph_width) / 2, top = (height - factor * graph_height) / 2;
    for (int y = 0; y < factor * graph_height; y++)
        for (int x = 0; x < factor * graph_width; x++)
            shown[(size_t)(top + y) * width + left + x] = big[(size_t)y * factor * graph_width + x];
    return shown;
}

// Resized, the window shows the picture as large as fits with its
// proportions, each pixel a sharp block, black beside it: twice its size,
// then a window wider than the picture (bars left and right), then a taller
// one (bars above and below).
void scales_the_picture_when_resized(const launcher& how, const program_case& c,
                                     const std::string& d) {
    std::vector<uint32_t> expected = expected_picture(*c.prog);
    child ch;
    unsigned long w = how.run_to_the_wait(ch, c, d);
    ASSERT_NE(w, 0u) << ch.output << ch.errors;
    const struct {
        int width, height;
    } sizes[] = {{2 * graph_width, 2 * graph_height}, {1600, 960}, {1280, 1440}};
    for (const auto& size : sizes) {
        std::vector<uint32_t> shown = letterboxed(expected, 2, size.width, size.height);
        resize_window(d, w, size.width, size.height);
        std::vector<uint32_t> seen =
            pixels_once_equal(d, w, shown, pixels_timeout_ms, size.width, size.height);
        EXPECT_EQ(picture_difference(seen, shown, size.width), "")
            << "scaled twice in " << size.width << " x " << size.height;
    }
    enter_ends_it(how, ch, c);
}

// Home, Right and End show the start point, the head of iteration 2 and the
// final picture, pixel for pixel, and the title says which of how many;
// Enter in the window ends the program.
void replays_the_pictures_with_the_keys(const launcher& how, const program_case& c,
                                        const std::string& d) {
    std::string name = c.name, of = " of " + std::to_string(picture_count(c.prog));
    std::vector<uint32_t> start = expected_picture(*c.prog, 0);
    std::vector<uint32_t> second_head = expected_picture(*c.prog, 1);
    std::vector<uint32_t> last = expected_picture(*c.prog);
    ASSERT_NE(start, second_head);
    child ch;
    unsigned long w = how.run_to_the_wait(ch, c, d);
    ASSERT_NE(w, 0u) << ch.output << ch.errors;
    EXPECT_TRUE(done_title_becomes(d, w, name));

    press_key(d, w, XK_Home);
    EXPECT_TRUE(title_becomes(d, w, name + " - 1" + of + ",", true));
    EXPECT_TRUE(pixels_once_equal(d, w, start, pixels_timeout_ms) == start) << "the start point";
    press_key(d, w, XK_Right);
    press_key(d, w, XK_Right);
    EXPECT_TRUE(title_becomes(d, w, name + " - 3" + of + ",", true));
    EXPECT_TRUE(pixels_once_equal(d, w, second_head, pixels_timeout_ms) == second_head)
        << "the head of iteration 2";
    press_key(d, w, XK_End);
    EXPECT_TRUE(
        title_becomes(d, w, name + " - " + std::to_string(picture_count(c.prog)) + of + ",", true));
    EXPECT_TRUE(pixels_once_equal(d, w, last, pixels_timeout_ms) == last) << "the final picture";

    // Space plays from the shown picture on and stops at the final one.
    press_key(d, w, XK_Left);
    press_key(d, w, XK_space);
    EXPECT_TRUE(
        title_becomes(d, w, name + " - " + std::to_string(picture_count(c.prog)) + of + ",", true));
    EXPECT_TRUE(pixels_once_equal(d, w, last, pixels_timeout_ms) == last);

    press_key(d, w, XK_Return);  // standard input still open
    EXPECT_EQ(exit_code(finish(ch, how.run_timeout_ms)), 0) << ch.errors;
    EXPECT_EQ(how.as_on_linux(ch.output), windowed_transcript(c.name));
}

// Space plays, Space again pauses (the picture number stops moving, and the
// picture is the one its number names), and Space on the final picture plays
// from the first.
void space_plays_and_pauses(const launcher& how, const program_case& c, const std::string& d) {
    int count = picture_count(c.prog);
    child ch;
    unsigned long w = how.run_to_the_wait(ch, c, d);
    ASSERT_NE(w, 0u) << ch.output << ch.errors;
    ASSERT_TRUE(done_title_becomes(d, w, std::string(c.name)));  // keys count

    press_key(d, w, XK_Home);
    ASSERT_EQ(number_becomes(d, w, [](int n) { return n == 1; }), 1);
    press_key(d, w, XK_space);
    ASSERT_GE(number_becomes(d, w, [](int n) { return n >= 3; }), 3);
    press_key(d, w, XK_space);
    int paused = settled_number(d, w);
    ASSERT_LT(paused, count) << "it played on to the final picture: no pause";
    std::vector<uint32_t> named = expected_picture(*c.prog, paused - 2);
    EXPECT_TRUE(pixels_once_equal(d, w, named, pixels_timeout_ms) == named) << "picture " << paused;

    press_key(d, w, XK_End);
    ASSERT_EQ(number_becomes(d, w, [count](int n) { return n == count; }), count);
    press_key(d, w, XK_space);
    int restarted = number_becomes(d, w, [count](int n) { return n < count; });
    EXPECT_TRUE(restarted >= 1 && restarted <= 5)
        << "Space on the final picture plays from the first, not from " << restarted;
    EXPECT_GT(number_becomes(d, w, [restarted](int n) { return n > restarted; }), restarted)
        << "and plays on";
    enter_ends_it(how, ch, c);
}

// S saves the shown picture into the current folder as PROGRAM-NNN.png, its
// pixels exactly the picture's, and the title says so.
void saves_the_shown_picture(const launcher& how, const program_case& c, const std::string& d) {
    std::string name = c.name;
    int count = picture_count(c.prog);
    char folder[] = "/tmp/saved-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    in_folder here(folder);
    child ch;
    unsigned long w = how.run_to_the_wait(ch, c, d);
    ASSERT_NE(w, 0u) << ch.output << ch.errors;
    std::string last = saved_name(c.name, count), third = saved_name(c.name, 3);

    // The final picture, right after the result block.
    ASSERT_TRUE(done_title_becomes(d, w, name));
    press_key(d, w, XK_s);
    EXPECT_TRUE(done_title_becomes(d, w, name, "saved " + last));
    EXPECT_EQ(decoded_png(std::string(folder) + "/" + last), expected_picture(*c.prog));

    // Picture 3, the head of iteration 2.
    press_key(d, w, XK_Home);
    press_key(d, w, XK_Right);
    press_key(d, w, XK_Right);
    std::string at_three = name + " - 3 of " + std::to_string(count);
    ASSERT_TRUE(title_becomes(d, w, at_three + ",", true));
    press_key(d, w, XK_s);
    EXPECT_TRUE(title_becomes_one(d, w, [&](const std::string& t) {
        return title_ends(t, at_three + ",", "saved " + third);
    }));
    EXPECT_EQ(decoded_png(std::string(folder) + "/" + third), expected_picture(*c.prog, 1));

    enter_ends_it(how, ch, c);
    std::remove((std::string(folder) + "/" + last).c_str());
    std::remove((std::string(folder) + "/" + third).c_str());
    rmdir(folder);
}

// S in a folder that takes no file: the title says why, the window still
// answers and the run goes on.
void says_why_a_picture_could_not_be_saved(const launcher& how, const program_case& c,
                                           const std::string& d) {
    std::string name = c.name;
    in_folder here("/proc");  // takes no new file, not even from root
    child ch;
    unsigned long w = how.run_to_the_wait(ch, c, d);
    ASSERT_NE(w, 0u) << ch.output << ch.errors;
    ASSERT_TRUE(done_title_becomes(d, w, name));
    press_key(d, w, XK_s);
    std::string file = saved_name(c.name, picture_count(c.prog));
    EXPECT_TRUE(done_title_becomes(d, w, name, "could not write " + file + " (", true))
        << window_title(d, w);
    press_key(d, w, XK_Home);
    EXPECT_TRUE(
        title_becomes(d, w, name + " - 1 of " + std::to_string(picture_count(c.prog)) + ",", true));
    enter_ends_it(how, ch, c);
}

// Once the window's pixels differ from picture; false after 10 s.
bool pixels_once_differ(const std::string& d, unsigned long w,
                        const std::vector<uint32_t>& picture) {
    for (int tries = 0; tries < pixels_timeout_ms / 20; tries++) {
        std::vector<uint32_t> seen = window_pixels(d, w);
        if (!seen.empty() && seen != picture) return true;
        usleep(20000);
    }
    return false;
}

// The text of field name ("sl1=") in line, up to the next space.
std::string field(const std::string& line, const std::string& name) {
    size_t at = line.find(name);
    if (at == std::string::npos) return "?";
    at += name.size();
    return line.substr(at, line.find_first_of(" \n", at) - at);
}

// The title of the replay on picture number of count: what the picture is,
// its step as the same search in this process has it, and its costs as the
// transcript's line for it prints them (picture N is printed with line N, the
// final one with the line of the end that gives the costs).
std::string replay_title(const program_case& c, int number) {
    int count = picture_count(c.prog);
    std::vector<std::string> lines;
    std::string t = windowed_transcript(c.name);
    for (size_t at = 0, end; (end = t.find('\n', at)) != std::string::npos && end > at;
         at = end + 1)
        lines.push_back(t.substr(at, end - at));
    std::string line = number < count ? lines[(size_t)number - 1] : lines.back();
    std::string what = number == 1       ? "the start point"
                       : number == count ? "the final picture"
                                         : "iteration " + std::to_string(number - 1);
    char dp[64];
    std::snprintf(dp, sizeof dp, "%f",
                  (double)expected_dp(*c.prog, number == count ? -1 : std::max(number - 2, 0)));
    return std::string(c.name) + " - " + std::to_string(number) + " of " + std::to_string(count) +
           ", " + what + ": dp=" + dp + " sl1=" + field(line, "sl1=") +
           " sl2=" + field(line, "sl2=");
}

// O, W and H each change what the window shows and the same key again gives
// back the exact picture; the title gives the shown picture's step and its
// costs as its console line prints them.
void views_switch_back_and_the_title_gives_the_figures(const launcher& how, const program_case& c,
                                                       const std::string& d) {
    std::vector<uint32_t> last = expected_picture(*c.prog);
    child ch;
    unsigned long w = how.run_to_the_wait(ch, c, d);
    ASSERT_NE(w, 0u) << ch.output << ch.errors;
    ASSERT_TRUE(done_title_becomes(d, w, c.name));
    ASSERT_TRUE(pixels_once_equal(d, w, last, pixels_timeout_ms) == last);
    const struct {
        unsigned long key;
        const char* view;
    } views[] = {{XK_o, "the overlay"}, {XK_w, "the whole world"}, {XK_h, "the help"}};
    for (const auto& v : views) {
        press_key(d, w, v.key);
        EXPECT_TRUE(pixels_once_differ(d, w, last)) << v.view << " changes nothing";
        press_key(d, w, v.key);
        EXPECT_TRUE(pixels_once_equal(d, w, last, pixels_timeout_ms) == last)
            << v.view << " switched off leaves the picture changed";
    }

    int count = picture_count(c.prog);
    press_key(d, w, XK_Home);
    EXPECT_TRUE(title_becomes(d, w, replay_title(c, 1))) << window_title(d, w);
    press_key(d, w, XK_Right);
    press_key(d, w, XK_Right);
    EXPECT_TRUE(title_becomes(d, w, replay_title(c, 3))) << window_title(d, w);
    press_key(d, w, XK_End);
    EXPECT_TRUE(title_becomes(d, w, replay_title(c, count))) << window_title(d, w);
    press_key(d, w, XK_Left);
    EXPECT_TRUE(title_becomes(d, w, replay_title(c, count - 1))) << window_title(d, w);
    enter_ends_it(how, ch, c);
}

}  // namespace

const std::vector<window_scenario> window_scenarios = {
    {"ShowsExactlyTheFinalTrajectories", shows_the_final_picture},
    {"ScalesThePictureWhenResized", scales_the_picture_when_resized},
    {"ReplaysThePicturesDrawnWithTheKeys", replays_the_pictures_with_the_keys},
    {"SpacePlaysPausesAndPlaysAgainFromTheFirst", space_plays_and_pauses},
    {"SavesTheShownPictureWithS", saves_the_shown_picture},
    {"SaysWhyAPictureCouldNotBeSavedAndGoesOn", says_why_a_picture_could_not_be_saved},
    {"ViewsSwitchBackAndTheTitleGivesTheFigures",
     views_switch_back_and_the_title_gives_the_figures},
};

std::vector<scenario_case> scenario_cases() {
    std::vector<scenario_case> all;
    for (const window_scenario& s : window_scenarios)
        for (const program_case& p : programs) all.push_back({p, s});
    return all;
}

std::string scenario_case_name(const scenario_case& c) {
    return std::string(c.scenario.name) + "_" + c.program.name;
}

void PrintTo(const scenario_case& c, std::ostream* os) { *os << scenario_case_name(c); }
