// The window backend of a build without a window system: there is never a
// window, and the programs draw into the picture in memory only.

#include "graphics/window/window.h"

const int window_start_limit_ms = 0;
const bool window_has_thread = true;

bool window_can_open(const char** reason) {
    *reason = "built without a window system";
    return false;
}

void window_thread(const char*) { window_failed("built without a window system"); }
