// The replay of the kept pictures and the window's frames, without any
// window: the keys move through the pictures a run kept, Space plays and
// pauses, S saves the shown one, the title says where the replay is with the
// shown picture's figures, and the views switch on and off. Five pictures are
// kept, each with one pixel of its own, so that the picture shown tells which
// it is, and each labelled as a search labels its pictures.
#include "graphics/window/replay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "graphics/picture/picture.h"
#include "graphics/window/frame.h"
#include "model/drawing.h"
#include "platform/platform.h"

namespace {

const int kept = 5;

// What the window shows, as the frames last set it.
std::vector<uint32_t> shown(graph_width* graph_height);
std::string last_title;

// One frame: what changed (frame_picture, frame_title).
int frame() {
    char t[window_title_capacity];
    int what = window_frame(shown.data(), t, sizeof t);
    if (what & frame_title) last_title = t;
    return what;
}

std::string title() {
    frame();
    return last_title;
}

// Where the title says the replay is: "3 of 5" from "NAME - 3 of 5, ...".
std::string place() {
    std::string t = title(), head = std::string(program_name()) + " - ";
    if (t.rfind(head, 0) != 0) return "not ours: " + t;
    return t.substr(head.size(), t.find(',') - head.size());
}

// Picture k's console line and step, as a search labels it.
std::string line_of(int k) {
    return "sl1=" + std::to_string(10 + k) + ".500000 sl2=-" + std::to_string(k) +
           ".250000  px1=0.000000";
}
float dp_of(int k) { return 0.5f * (float)(1 << k); }

// Picture k has its pixel at (k, 0), in colour 12, and a path along y = k
// from x = 0 to 2 (the final picture's to x = 30, beyond the picture's right
// edge at 11.6); the first is the start point, the last the final picture. Returns
// the title from before any key, when the live picture, the final one, is
// shown.
std::string keep_pictures() {
    static std::string first_title;
    if (!first_title.empty()) return first_title;
    picture_start_keeping();
    for (int k = 0; k < kept; k++) {
        cleardevice();
        putpixel(k, 0, 12);
        int last_x = k == kept - 1 ? 30 : 2;
        for (int i = 0; i <= last_x; i++) trace_point((float)i, (float)k, 12);
        std::string line = line_of(k);
        label_picture(
            {line.c_str(), k == kept - 1 ? -1 : k, dp_of(k), 10.5f + (float)k, -0.25f - (float)k});
    }
    picture_stop_keeping();
    frames_show_run_over(nullptr);
    first_title = title();
    return first_title;
}

// Which kept picture the replay hands out now: -1 for the live (final) one,
// -2 when it hands out none (the one it handed last is still shown).
int handed_out() {
    if (replay_shown() < 0) return -1;
    if (!(frame() & frame_picture)) return -2;
    for (int k = 0; k < kept; k++)
        if (shown[k] == palette_rgb(12)) return k;
    return -3;
}

class Replay : public testing::Test {
   protected:
    void SetUp() override {
        keep_pictures();
        replay_key(window_key::last);  // each test starts on the final picture
        handed_out();
    }
};

// Each key from a given picture, and the picture it leads to: the ends hold.
TEST_F(Replay, KeysMoveThroughThePicturesAndStopAtTheEnds) {
    const struct {
        window_key from;  // brings the replay to the first or the final picture
        window_key k;
        const char* shown;
    } cases[] = {
        {window_key::last, window_key::previous, "4 of 5"},
        {window_key::last, window_key::next, "5 of 5"},
        {window_key::first, window_key::previous, "1 of 5"},
        {window_key::first, window_key::next, "2 of 5"},
        {window_key::last, window_key::first, "1 of 5"},
        {window_key::first, window_key::last, "5 of 5"},
    };
    for (const auto& c : cases) {
        replay_key(c.from);
        replay_key(c.k);
        EXPECT_EQ(place(), c.shown) << "key " << (int)c.k << " from key " << (int)c.from;
    }
    replay_key(window_key::first);
    replay_key(window_key::next);
    EXPECT_EQ(handed_out(), 1);  // the picture is the one the title names
}

// The title names the shown picture, what it is and its figures: the step
// and the costs as its console line prints them.
TEST_F(Replay, TheTitleSaysWhichPictureIsShownWithItsFigures) {
    const std::string name = program_name();
    const char* what[kept] = {"the start point", "iteration 1", "iteration 2", "iteration 3",
                              "the final picture"};
    replay_key(window_key::first);
    for (int k = 0; k < kept; k++) {
        char dp[32];
        std::snprintf(dp, sizeof dp, "%f", (double)dp_of(k));
        EXPECT_EQ(title(), name + " - " + std::to_string(k + 1) + " of 5, " + what[k] +
                               ": dp=" + dp + " sl1=" + std::to_string(10 + k) + ".500000 sl2=-" +
                               std::to_string(k) + ".250000");
        replay_key(window_key::next);
    }
}

TEST_F(Replay, HandsOutAPictureOnlyWhenTheShownOneChanges) {
    replay_key(window_key::first);
    EXPECT_EQ(handed_out(), 0);
    EXPECT_EQ(handed_out(), -2);  // nothing new to draw
    replay_key(window_key::previous);
    EXPECT_EQ(handed_out(), -2);  // still the first
}

// Space on the final picture plays from the first, a picture each step;
// Space again pauses where it is; playing stops at the final picture.
TEST_F(Replay, SpacePlaysFromTheFirstAndPausesWhereItIs) {
    replay_key(window_key::play);
    EXPECT_EQ(handed_out(), 0);
    for (int k = 1; k < kept; k++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(120));  // past the 100 ms step
        EXPECT_EQ(handed_out(), k);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    EXPECT_EQ(handed_out(), -2);  // stopped on the final picture
    EXPECT_EQ(place(), "5 of 5");

    replay_key(window_key::first);
    replay_key(window_key::next);
    replay_key(window_key::play);  // plays from the shown picture
    EXPECT_EQ(handed_out(), 1);
    replay_key(window_key::play);  // pauses there
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    EXPECT_EQ(handed_out(), -2);
    EXPECT_EQ(place(), "2 of 5");
}

// S names the file after the shown picture (and the program) and says in the
// title what it did, saved or why not; the next key clears that.
TEST_F(Replay, SaveNamesTheFileAfterTheShownPicture) {
    namespace fs = std::filesystem;
    fs::path folder =
        fs::temp_directory_path() / ("replay-" + std::to_string(std::random_device()()));
    ASSERT_TRUE(fs::create_directory(folder));
    fs::path back = fs::current_path();
    fs::current_path(folder);
    replay_key(window_key::first);
    replay_key(window_key::next);
    replay_key(window_key::save);
    std::string file = std::string(program_name()) + "-002.png";
    std::string said = title();
    said = said.substr(said.find(" - ", said.find(" of ")) + 3);
    if (std::remove(file.c_str()) == 0)
        EXPECT_EQ(said, "saved " + file);
    else
        EXPECT_EQ(said.rfind("could not write " + file + " (", 0), 0u) << said;
    replay_key(window_key::next);
    EXPECT_EQ(place(), "3 of 5");
    EXPECT_EQ(title().find("saved"), std::string::npos) << "the next key clears what S said";
    fs::current_path(back);
    fs::remove_all(folder);
}

// Before any key the final picture is the live one, and the title says the
// run is done, the final picture's figures and the key that shows the keys.
TEST_F(Replay, TheFinalPictureSaysWhichKeyShowsTheKeys) {
    EXPECT_EQ(keep_pictures(), std::string(program_name()) +
                                   " - done: dp=8.000000 sl1=14.500000 sl2=-4.250000 - H: keys");
}

// O, W and H each change what the window shows, and the same key again gives
// back the exact picture, pixel for pixel.
TEST_F(Replay, EachViewSwitchesOnAndBackToTheExactPicture) {
    replay_key(window_key::first);
    replay_key(window_key::next);
    frame();
    std::vector<uint32_t> exact(graph_width * graph_height);
    picture_kept_rgb(1, exact.data());
    ASSERT_EQ(shown, exact);
    for (window_key view : {window_key::overlay, window_key::world, window_key::help}) {
        window_key_pressed(view);
        EXPECT_TRUE(frame() & frame_picture) << "view " << (int)view;
        EXPECT_NE(shown, exact) << "view " << (int)view;
        window_key_pressed(view);
        EXPECT_TRUE(frame() & frame_picture) << "view " << (int)view;
        EXPECT_EQ(shown, exact) << "view " << (int)view << " switched off";
    }
    window_key_pressed(window_key::overlay);  // two views at once, off in the other order
    window_key_pressed(window_key::world);
    frame();
    window_key_pressed(window_key::overlay);
    window_key_pressed(window_key::world);
    frame();
    EXPECT_EQ(shown, exact);
}

// The overlay marks a path's end where the path ends: a square of 9 pixels
// centred on its last point's pixel when that lies in the picture; where the path leaves the
// picture, no square at the edge where it leaves, but an arrowhead toward its
// end.
TEST_F(Replay, TheOverlayMarksThePathsEndWhereItEnds) {
    const uint32_t pursuer = palette_rgb(12);
    window_key_pressed(window_key::overlay);
    replay_key(window_key::first);
    replay_key(window_key::next);  // picture 2: its path ends at (2, 1), pixel (400, 325)
    frame();
    for (int x = 396; x <= 404; x++) {
        EXPECT_EQ(shown[321 * graph_width + x], pursuer) << "the end's square, top, at x " << x;
        EXPECT_EQ(shown[329 * graph_width + x], pursuer) << "the end's square, bottom, at x " << x;
    }
    for (int y = 321; y <= 329; y++) {
        EXPECT_EQ(shown[y * graph_width + 396], pursuer) << "the end's square, left, at y " << y;
        EXPECT_EQ(shown[y * graph_width + 404], pursuer) << "the end's square, right, at y " << y;
    }
    replay_key(window_key::last);  // its path leaves the picture at pixel (639, 250)
    frame();
    int lit_near_edge = 0, lit_square = 0;
    for (int y = 240; y <= 260; y++)
        for (int x = 620; x < graph_width; x++) {
            bool lit = shown[y * graph_width + x] == pursuer;
            lit_near_edge += lit && x >= 622;
            lit_square += lit && (y == 246 || y == 254) && x >= 630;  // a square at x 639
        }
    EXPECT_GT(lit_near_edge, 12) << "an arrowhead toward the end beyond";
    EXPECT_EQ(lit_square, 0) << "no end mark where the path leaves";
    window_key_pressed(window_key::overlay);
    frame();
}

}  // namespace
