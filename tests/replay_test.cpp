// The replay of the kept pictures, without any window: the keys move through
// the pictures a run kept, Space plays and pauses, S saves the shown one, and
// the title says where the replay is. Five pictures are kept, each with one
// pixel of its own, so that the picture shown tells which it is.
#include "graphics/replay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "graphics/drawing.h"
#include "graphics/picture.h"
#include "platform/platform.h"

namespace {

const int kept = 5;

std::string title() {
    char t[400];
    replay_title(t, sizeof t, "gridsweep");
    return t;
}

// Picture k has its pixel at (k, 0), in colour 12. Returns the title from
// before any key, when the live picture, the final one, is shown.
std::string keep_pictures() {
    static std::string first_title;
    if (!first_title.empty()) return first_title;
    picture_start_keeping();
    for (int k = 0; k < kept; k++) {
        cleardevice();
        putpixel(k, 0, 12);
    }
    picture_stop_keeping();
    first_title = title();
    return first_title;
}

// Which kept picture the replay hands out now: -1 for the live (final) one,
// -2 when it hands out none (the one it handed last is still shown).
int handed_out() {
    if (!replay_shows_kept()) return -1;
    static std::vector<uint32_t> rgb(graph_width * graph_height);
    if (!replay_picture(rgb.data())) return -2;
    for (int k = 0; k < kept; k++)
        if (rgb[k] == palette_rgb(12)) return k;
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
        EXPECT_EQ(title(), std::string("gridsweep - ") + c.shown)
            << "key " << (int)c.k << " from key " << (int)c.from;
    }
    replay_key(window_key::first);
    replay_key(window_key::next);
    EXPECT_EQ(handed_out(), 1);  // the picture is the one the title names
}

TEST_F(Replay, TheTitleSaysWhichPictureIsShown) {
    EXPECT_EQ(title(), "gridsweep - 5 of 5");
    replay_key(window_key::first);
    EXPECT_EQ(title(), "gridsweep - 1 of 5");
    replay_key(window_key::next);
    EXPECT_EQ(title(), "gridsweep - 2 of 5");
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
    EXPECT_EQ(title(), "gridsweep - 5 of 5");

    replay_key(window_key::first);
    replay_key(window_key::next);
    replay_key(window_key::play);  // plays from the shown picture
    EXPECT_EQ(handed_out(), 1);
    replay_key(window_key::play);  // pauses there
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    EXPECT_EQ(handed_out(), -2);
    EXPECT_EQ(title(), "gridsweep - 2 of 5");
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
    std::string said = title(), head = "gridsweep - 2 of 5: ";
    if (std::remove(file.c_str()) == 0)
        EXPECT_EQ(said, head + "saved " + file);
    else
        EXPECT_EQ(said.rfind(head + "could not write " + file + " (", 0), 0u) << said;
    replay_key(window_key::next);
    EXPECT_EQ(title(), "gridsweep - 3 of 5");
    fs::current_path(back);
    fs::remove_all(folder);
}

// Before any key the final picture is the live one, and the title says the
// run is done and what the keys do.
TEST_F(Replay, TheFinalPictureSaysWhatTheKeysDo) {
    EXPECT_EQ(keep_pictures(), "gridsweep - done: Space replays, S saves, Enter closes");
}

}  // namespace
