// Records cleardevice and putpixel instead of drawing.
#include "tests/recording_graphics.h"

#include "graphics/graphics.h"

drawing_record recorded;

void start_recording() { recorded = drawing_record(); }

int drawing_record::count(int color) const {
    int n = 0;
    for (const drawn_pixel& p : pixels) n += p.color == color;
    return n;
}

void cleardevice() { recorded.clears++; }
void putpixel(int x, int y, int color) { recorded.pixels.push_back({x, y, color}); }
