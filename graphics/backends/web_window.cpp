// The window backend of the web build: the page that runs the program in a
// Web Worker is its window. The program draws into the picture in memory and
// keeps every picture; at each console line the worker (web/worker.js) hands
// the page the line and the entries kept since the last one, read through
// the functions below, with each picture's facts (its iteration, step and
// world points); before the first line, the palette and the picture's scale
// (model/drawing.h), which the page draws with. There is no window thread:
// the page shows, the program only draws. Run outside a page (under Node),
// there is no window.
#include <emscripten.h>

#include "graphics/picture/picture.h"
#include "graphics/window/window.h"
#include "model/drawing.h"

const int window_start_limit_ms = 0;
const bool window_has_thread = false;

bool window_can_open(const char** reason) {
    int in_a_worker = EM_ASM_INT({
        return typeof WorkerGlobalScope != 'undefined' && self instanceof WorkerGlobalScope ? 1 : 0;
    });
    if (in_a_worker) return true;
    *reason = "no page to show the picture (not run in a web page)";
    return false;
}

void window_thread(const char*) { window_opened(); }

namespace {
picture_facts read_facts;  // the facts web_picture_facts last read
}

// What the worker reads, after each console line.
extern "C" {
EMSCRIPTEN_KEEPALIVE int web_picture_count() { return picture_kept_count(); }
EMSCRIPTEN_KEEPALIVE unsigned web_picture_start(int k) { return (unsigned)picture_kept_start(k); }
EMSCRIPTEN_KEEPALIVE unsigned web_entry_count() {
    std::size_t n;
    picture_kept_entries(&n);
    return (unsigned)n;
}
EMSCRIPTEN_KEEPALIVE const uint32_t* web_entries() {
    std::size_t n;
    return picture_kept_entries(&n);
}
EMSCRIPTEN_KEEPALIVE unsigned web_palette(int color) { return palette_rgb(color); }
EMSCRIPTEN_KEEPALIVE double web_picture_scale() { return picture_scale; }
EMSCRIPTEN_KEEPALIVE double web_picture_origin() { return picture_origin; }
EMSCRIPTEN_KEEPALIVE double web_plot_half_side() { return plot_half_side; }
// Reads picture k's facts for the calls below; 0 when it has none yet.
EMSCRIPTEN_KEEPALIVE int web_picture_facts(int k) { return picture_kept_facts(k, &read_facts); }
EMSCRIPTEN_KEEPALIVE int web_facts_iteration() { return read_facts.iteration; }
EMSCRIPTEN_KEEPALIVE double web_facts_dp() { return read_facts.dp; }
EMSCRIPTEN_KEEPALIVE unsigned web_facts_point_count() { return (unsigned)read_facts.colors.size(); }
EMSCRIPTEN_KEEPALIVE const float* web_facts_xy() { return read_facts.xy.data(); }
EMSCRIPTEN_KEEPALIVE const unsigned char* web_facts_colors() { return read_facts.colors.data(); }
}
