// The window backend of a build without a window system: there is never a
// window, and the programs draw into the picture in memory only.
#include <cstdio>

#include "graphics/png.h"
#include "graphics/window.h"

const int window_start_limit_ms = 0;
const bool window_has_thread = true;

bool window_can_open(const char** reason) {
    *reason = "built without a window system";
    return false;
}

void window_thread(const char*) { window_failed("built without a window system"); }

// Without a window no key is ever pressed, so no picture is saved.
bool write_png(const char*, const uint32_t*, int, int, char* why, int why_size) {
    std::snprintf(why, (size_t)why_size, "built without a window system");
    return false;
}
