// Frames and keys (frame.h). Until the run is over the window shows the live
// picture as it is drawn; then the replay decides (the store of kept pictures
// is the program's until then). The views (views.h) are drawn over a copy of
// the exact picture, which stays as it is; the title names the shown picture
// with its figures, and once the run is over the keys.
#include "graphics/window/frame.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "graphics/picture/picture.h"
#include "graphics/window/replay.h"
#include "graphics/window/state.h"
#include "graphics/window/views.h"
#include "graphics/window/window.h"
#include "platform/platform.h"

namespace {

// Short, so that the title fits a 640-pixel title bar: H shows every key.
const char keys_hint[] = "H: keys";

// The picture shown: during the run the one the search last finished (whose
// pixels may already be those of the next being drawn), then the replay's.
int shown_picture(bool done) {
    if (!done) return picture_facts_count() - 1;
    int k = replay_shown();
    return k >= 0 ? k : picture_kept_count() - 1;
}

// The title: the program, where the run or the replay is, and the shown
// picture's figures.
void compose_title(char* out, int size, bool done, int k, const picture_facts* facts) {
    char what[40] = "", figures[picture_figures_capacity] = "";
    if (facts) {
        picture_what(*facts, what, sizeof what);
        picture_figures(*facts, figures, sizeof figures);
    }
    const char* name = program_name();
    const char* said = replay_said();
    if (!facts)
        std::snprintf(out, (size_t)size, "%s", name);
    else if (!done)
        std::snprintf(out, (size_t)size, "%s - %s: %s", name, what, figures);
    else if (replay_shown() < 0)
        std::snprintf(out, (size_t)size, "%s - done: %s - %s", name, figures,
                      said[0] ? said : keys_hint);
    else
        std::snprintf(out, (size_t)size, "%s - %d of %d, %s: %s%s%s", name, k + 1,
                      picture_kept_count(), what, figures, said[0] ? " - " : "", said);
}

bool switch_view(window_key k) {
    window_state& w = the_window();
    bool* which = k == window_key::overlay ? &w.views.overlay
                  : k == window_key::world ? &w.views.world
                  : k == window_key::help  ? &w.views.help
                                           : nullptr;
    if (!which) return false;
    *which = !*which;
    w.views_changed = true;
    return true;
}

}  // namespace

void frames_show_run_over(void (*enter)()) {
    window_state& w = the_window();
    w.on_enter = enter;
    w.finished.store(true, std::memory_order_release);
}

void window_key_pressed(window_key k) {
    window_state& w = the_window();
    if (switch_view(k)) return;
    if (!w.finished.load(std::memory_order_acquire)) return;  // the search is still drawing
    if (k == window_key::enter) {
        if (w.on_enter) w.on_enter();
        return;
    }
    replay_key(k);
}

int window_frame(uint32_t* rgb, char* title, int title_size) {
    window_state& w = the_window();
    int what = 0;
    bool done = w.finished.load(std::memory_order_acquire);
    bool exact_changed = false;
    if (done && replay_shows_kept()) {
        exact_changed = replay_picture(w.exact);
    } else if (picture_take_changed()) {
        for (int y = 0; y < graph_height; y++) picture_row_rgb(y, w.exact + y * graph_width);
        exact_changed = true;
    }
    int k = shown_picture(done);
    picture_facts facts;
    bool has_facts = picture_kept_facts(k, &facts);
    if (exact_changed || w.views_changed || (w.views.any() && k != w.facts_shown)) {
        std::memcpy(rgb, w.exact, sizeof w.exact);
        if (w.views.any()) {
            char named[40] = "";
            if (has_facts) picture_what(facts, named, sizeof named);
            draw_views(rgb, w.views, has_facts ? &facts : nullptr, named);
        }
        w.facts_shown = k;
        w.views_changed = false;
        what |= frame_picture;
    }
    char wanted[sizeof w.title_shown];
    compose_title(wanted, sizeof wanted, done, k, has_facts ? &facts : nullptr);
    if (std::strcmp(wanted, w.title_shown) != 0) {
        std::snprintf(w.title_shown, sizeof w.title_shown, "%s", wanted);
        std::snprintf(title, (size_t)title_size, "%s", wanted);
        what |= frame_title;
    }
    return what;
}
