// Frames and keys (frame.h). Until the run is over the window shows the live
// picture as it is drawn; then the replay decides (the store of kept pictures
// is the program's until then).
#include "graphics/frame.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "graphics/picture.h"
#include "graphics/replay.h"
#include "graphics/window.h"
#include "platform/platform.h"

namespace {

// The end of the run: the program has stopped drawing and waits for Enter.
std::atomic<bool> finished{false};
void (*on_enter)() = nullptr;  // what Enter in the window does, once the run is over

char title_shown[200] = "";  // the window's title, on the window thread

}  // namespace

void frames_show_run_over(void (*enter)()) {
    on_enter = enter;
    finished.store(true, std::memory_order_release);
}

void window_key_pressed(window_key k) {
    if (!finished.load(std::memory_order_acquire)) return;  // the search is still drawing
    if (k == window_key::enter) {
        if (on_enter) on_enter();
        return;
    }
    replay_key(k);
}

int window_frame(uint32_t* rgb, char* title, int title_size) {
    int what = 0;
    bool done = finished.load(std::memory_order_acquire);
    if (done && replay_shows_kept()) {
        if (replay_picture(rgb)) what |= frame_picture;
    } else if (picture_take_changed()) {
        for (int y = 0; y < graph_height; y++) picture_row_rgb(y, rgb + y * graph_width);
        what |= frame_picture;
    }
    char wanted[sizeof title_shown];
    if (done)
        replay_title(wanted, sizeof wanted, program_name());
    else
        std::snprintf(wanted, sizeof wanted, "%s", program_name());
    if (std::strcmp(wanted, title_shown) != 0) {
        std::snprintf(title_shown, sizeof title_shown, "%s", wanted);
        std::snprintf(title, (size_t)title_size, "%s", wanted);
        what |= frame_title;
    }
    return what;
}
