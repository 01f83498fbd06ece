// The memory picture: atomic words of eight one-byte pixels, so that the
// window thread may read them while the program's thread draws.
#include "graphics/picture.h"

#include <atomic>

#include "graphics/graphics.h"

namespace {

const int pixels_per_word = 8;
const int words_per_row = graph_width / pixels_per_word;
const int picture_words = graph_height * words_per_row;

// The standard 16-colour palette, with our two players' colours: 8 is mid
// grey, 12 a pale red.
const unsigned palette[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                              0xAA5500, 0xAAAAAA, 0x808080, 0x5555FF, 0x55FF55, 0x55FFFF,
                              0xFF8080, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

std::atomic<uint64_t> picture[picture_words];  // written by the program's thread only
std::atomic<bool> changed{true};               // written since the window last looked

bool inside(int x, int y) { return x >= 0 && x < graph_width && y >= 0 && y < graph_height; }

}  // namespace

void cleardevice() {
    for (auto& word : picture) word.store(0, std::memory_order_relaxed);
    changed.store(true, std::memory_order_release);
}

void putpixel(int x, int y, int color) {
    if (!inside(x, y)) return;
    int i = y * graph_width + x;
    auto& word = picture[i / pixels_per_word];
    int shift = 8 * (i % pixels_per_word);
    uint64_t w = word.load(std::memory_order_relaxed);
    w = (w & ~(uint64_t{0xFF} << shift)) | (uint64_t(color & 15) << shift);
    word.store(w, std::memory_order_relaxed);
    changed.store(true, std::memory_order_release);
}

int getpixel(int x, int y) {
    if (!inside(x, y)) return 0;
    int i = y * graph_width + x;
    uint64_t w = picture[i / pixels_per_word].load(std::memory_order_relaxed);
    return (int)(w >> (8 * (i % pixels_per_word))) & 15;
}

unsigned palette_rgb(int color) { return palette[color & 15]; }

bool picture_take_changed() { return changed.exchange(false, std::memory_order_acquire); }

void picture_row_rgb(int y, uint32_t* out) {
    for (int w = 0; w < words_per_row; w++) {
        uint64_t word = picture[y * words_per_row + w].load(std::memory_order_relaxed);
        for (int b = 0; b < pixels_per_word; b++)
            out[w * pixels_per_word + b] = palette[(word >> (8 * b)) & 15];
    }
}
