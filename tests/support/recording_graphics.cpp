// Records cleardevice and putpixel (and counts the traced points) instead of drawing: linked into
// the unit tests in place of the picture, it stands behind the model's drawing calls.
#include "tests/support/recording_graphics.h"

#include "model/drawing.h"

drawing_record recorded;

void start_recording() { recorded = drawing_record(); }

int drawing_record::count(int color) const {
    int n = 0;
    for (const drawn_pixel& p : pixels) n += p.color == color;
    return n;
}

namespace {

const uint64_t digest_start = 1469598103934665603u;

void fold(uint64_t& digest, uint64_t v) { digest = (digest ^ v) * 1099511628211u; }

void mix(uint64_t v) {
    fold(recorded.digest, v);
    if (recorded.pictures.empty())
        recorded.pictures.push_back(digest_start);  // drawn before a clear
    fold(recorded.pictures.back(), v);
}

}  // namespace

void cleardevice() {
    recorded.clears++;
    recorded.pictures.push_back(digest_start);
    mix(0xC1EA4);
}
void putpixel(int x, int y, int color) {
    recorded.pixels.push_back({x, y, color});
    mix((uint64_t)x << 32 | (uint64_t)y << 8 | (uint64_t)color);
}
void trace_point(float, float, int) { recorded.traced++; }
void label_picture(const picture_label&) {}
