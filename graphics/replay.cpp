// The replay of the kept pictures (replay.h): Home, Left, Right, End move
// through them; Space plays them from the shown one to the final, about ten a
// second.
#include "graphics/replay.h"

#include <chrono>
#include <cstdio>

#include "graphics/picture.h"

namespace {

const int replay_step_ms = 100;  // Space plays about ten pictures a second

struct replay_state {
    int shown = -1;  // the kept picture shown; -1, the live picture
    int drawn = -2;  // the kept picture last handed to the window
    bool playing = false;
    std::chrono::steady_clock::time_point next_step;
};
replay_state replay;

}  // namespace

void replay_key(window_key k) {
    int count = picture_kept_count();
    if (count == 0) return;
    int now = replay.shown < 0 ? count - 1 : replay.shown;
    replay.playing = false;
    if (k == window_key::first) now = 0;
    if (k == window_key::previous && now > 0) now--;
    if (k == window_key::next && now < count - 1) now++;
    if (k == window_key::last) now = count - 1;
    if (k == window_key::play && now < count - 1) {
        replay.playing = true;
        replay.next_step =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(replay_step_ms);
    }
    replay.shown = now;
}

bool replay_shows_kept() {
    if (replay.playing && std::chrono::steady_clock::now() >= replay.next_step) {
        replay.shown++;
        replay.next_step += std::chrono::milliseconds(replay_step_ms);
        replay.playing = replay.shown < picture_kept_count() - 1;
    }
    return replay.shown >= 0;
}

bool replay_picture(uint32_t* rgb) {
    if (replay.shown == replay.drawn) return false;
    picture_kept_rgb(replay.shown, rgb);
    replay.drawn = replay.shown;
    return true;
}

void replay_title(char* out, int size, const char* name) {
    if (replay.shown < 0)
        std::snprintf(out, (size_t)size, "%s - done: Enter to close", name);
    else
        std::snprintf(out, (size_t)size, "%s - %d of %d", name, replay.shown + 1,
                      picture_kept_count());
}
