// The replay of the kept pictures (replay.h): Home, Left, Right, End move
// through them; Space plays them from the shown one to the final, about ten a
// second, and pauses a playing replay; S saves the shown picture as a PNG.
#include "graphics/window/replay.h"

#include <chrono>
#include <cstdio>

#include "graphics/picture/picture.h"
#include "graphics/picture/png.h"
#include "graphics/window/state.h"
#include "platform/platform.h"

namespace {

const int replay_step_ms = 100;  // Space plays about ten pictures a second

replay_state& the_replay() { return the_window().replay; }

// The shown picture's number, 1 for the first, the count for the final.
int shown_number() {
    const replay_state& replay = the_replay();
    return replay.shown < 0 ? picture_kept_count() : replay.shown + 1;
}

// S: the shown picture, exactly its pixels, into PROGRAM-NNN.png in the
// current folder; what happened goes to the title.
void save_shown() {
    replay_state& replay = the_replay();
    uint32_t* rgb = the_window().saved;
    if (replay.shown < 0)
        for (int y = 0; y < graph_height; y++) picture_row_rgb(y, rgb + y * graph_width);
    else
        picture_kept_rgb(replay.shown, rgb);
    char file[200], why[120];
    std::snprintf(file, sizeof file, "%s-%03d.png", program_name(), shown_number());
    if (write_png(file, rgb, graph_width, graph_height, why, sizeof why))
        std::snprintf(replay.said, sizeof replay.said, "saved %s", file);
    else
        std::snprintf(replay.said, sizeof replay.said, "could not write %s (%s)", file, why);
}

// Space: pauses a playing replay; else plays from the shown picture, or from
// the first when the final one is shown.
void play_or_pause(int now, int count) {
    replay_state& replay = the_replay();
    if (replay.playing) {
        replay.playing = false;
        replay.shown = now;
        return;
    }
    replay.shown = now == count - 1 ? 0 : now;
    replay.playing = true;
    replay.next_step = std::chrono::steady_clock::now() + std::chrono::milliseconds(replay_step_ms);
}

}  // namespace

void replay_key(window_key k) {
    replay_state& replay = the_replay();
    int count = picture_kept_count();
    if (count == 0) return;
    replay.said[0] = 0;
    if (k == window_key::save) {
        save_shown();
        return;
    }
    int now = replay.shown < 0 ? count - 1 : replay.shown;
    if (k == window_key::play) {
        play_or_pause(now, count);
        return;
    }
    replay.playing = false;
    if (k == window_key::first) now = 0;
    if (k == window_key::previous && now > 0) now--;
    if (k == window_key::next && now < count - 1) now++;
    if (k == window_key::last) now = count - 1;
    replay.shown = now;
}

bool replay_shows_kept() {
    replay_state& replay = the_replay();
    if (replay.playing && std::chrono::steady_clock::now() >= replay.next_step) {
        replay.shown++;
        replay.next_step += std::chrono::milliseconds(replay_step_ms);
        replay.playing = replay.shown < picture_kept_count() - 1;
    }
    return replay.shown >= 0;
}

bool replay_picture(uint32_t* rgb) {
    replay_state& replay = the_replay();
    if (replay.shown == replay.drawn) return false;
    picture_kept_rgb(replay.shown, rgb);
    replay.drawn = replay.shown;
    return true;
}

int replay_shown() { return the_replay().shown; }

const char* replay_said() { return the_replay().said; }
