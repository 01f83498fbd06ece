// Records cleardevice and putpixel instead of drawing: linked into the unit
// tests in place of the picture, it stands behind the model's drawing calls.
#include "tests/recording_graphics.h"

#include "graphics/drawing.h"

drawing_record recorded;

void start_recording() { recorded = drawing_record(); }

int drawing_record::count(int color) const {
    int n = 0;
    for (const drawn_pixel& p : pixels) n += p.color == color;
    return n;
}

namespace {
void mix(uint64_t v) { recorded.digest = (recorded.digest ^ v) * 1099511628211u; }
}  // namespace

void cleardevice() {
    recorded.clears++;
    mix(0xC1EA4);
}
void putpixel(int x, int y, int color) {
    recorded.pixels.push_back({x, y, color});
    mix((uint64_t)x << 32 | (uint64_t)y << 8 | (uint64_t)color);
}
