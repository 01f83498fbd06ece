// The memory picture: atomic words of eight one-byte pixels, so that the
// window thread may read them while the program's thread draws.
#include "graphics/picture/picture.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <vector>

#include "model/drawing.h"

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

// The words lit since the last clear, so that a clear touches only those (a
// search's picture lights a few hundred of its 38,400); past the limit, a
// clear clears them all.
const std::size_t lit_limit = 4096;
std::vector<int> lit;
bool lit_overflow = false;

// The kept pictures: every pixel written, as its index times 16 plus its
// colour, and where each picture's pixels begin.
bool keeping = false;
std::vector<uint32_t> kept_pixels;
std::vector<std::size_t> kept_starts;

// Each kept picture's facts, published whole when the picture is labelled so
// that a window may read them while the search draws on; the points of the
// picture being drawn wait on the program's thread until then.
std::mutex facts_lock;
std::vector<picture_facts> kept_facts;  // by picture; guarded by facts_lock
std::vector<bool> kept_labelled;        // the same
picture_facts pending;                  // the points of the picture being drawn

bool inside(int x, int y) { return x >= 0 && x < graph_width && y >= 0 && y < graph_height; }

}  // namespace

void cleardevice() {
    if (keeping) kept_starts.push_back(kept_pixels.size());
    pending.xy.clear();
    pending.colors.clear();
    if (lit_overflow)
        for (auto& word : picture) word.store(0, std::memory_order_relaxed);
    else
        for (int i : lit) picture[i].store(0, std::memory_order_relaxed);
    lit.clear();
    lit_overflow = false;
    changed.store(true, std::memory_order_release);
}

void putpixel(int x, int y, int color) {
    if (!inside(x, y)) return;
    int i = y * graph_width + x;
    if (keeping) {
        if (kept_starts.empty()) kept_starts.push_back(0);  // drawn before any clear
        kept_pixels.push_back((uint32_t)i << 4 | (uint32_t)(color & 15));
    }
    auto& word = picture[i / pixels_per_word];
    int shift = 8 * (i % pixels_per_word);
    uint64_t was = word.load(std::memory_order_relaxed);
    uint64_t w = (was & ~(uint64_t{0xFF} << shift)) | (uint64_t(color & 15) << shift);
    word.store(w, std::memory_order_relaxed);
    if (was == 0 && w != 0) {
        if (lit.size() < lit_limit)
            lit.push_back(i / pixels_per_word);
        else
            lit_overflow = true;
    }
    changed.store(true, std::memory_order_release);
}

void trace_point(float x, float y, int color) {
    if (!keeping) return;
    pending.xy.push_back(x);
    pending.xy.push_back(y);
    pending.colors.push_back((unsigned char)(color & 15));
}

void label_picture(const picture_label& label) {
    if (!keeping) return;
    if (kept_starts.empty()) kept_starts.push_back(0);  // drawn before any clear
    std::size_t k = kept_starts.size() - 1;
    std::lock_guard<std::mutex> lock(facts_lock);
    if (kept_facts.size() <= k) {
        kept_facts.resize(k + 1);
        kept_labelled.resize(k + 1);
    }
    picture_facts& f = kept_facts[k];
    f.line = label.line;
    f.iteration = label.iteration;
    f.dp = label.dp;
    f.sl1 = label.sl1;
    f.sl2 = label.sl2;
    f.xy.assign(pending.xy.begin(), pending.xy.end());  // at its size, without room to grow
    f.colors.assign(pending.colors.begin(), pending.colors.end());
    pending.xy.clear();
    pending.colors.clear();
    kept_labelled[k] = true;
}

bool picture_kept_facts(int k, picture_facts* out) {
    std::lock_guard<std::mutex> lock(facts_lock);
    if (k < 0 || (std::size_t)k >= kept_facts.size() || !kept_labelled[(std::size_t)k])
        return false;
    *out = kept_facts[(std::size_t)k];
    return true;
}

int picture_facts_count() {
    std::lock_guard<std::mutex> lock(facts_lock);
    return (int)kept_facts.size();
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

void picture_start_keeping() { keeping = true; }

void picture_stop_keeping() {
    keeping = false;
    kept_pixels.shrink_to_fit();
    kept_starts.shrink_to_fit();
}

int picture_kept_count() { return (int)kept_starts.size(); }

void picture_kept_rgb(int k, uint32_t* out) {
    for (int i = 0; i < graph_width * graph_height; i++) out[i] = palette[0];
    std::size_t end = k + 1 < (int)kept_starts.size() ? kept_starts[k + 1] : kept_pixels.size();
    for (std::size_t i = kept_starts[k]; i < end; i++)
        out[kept_pixels[i] >> 4] = palette[kept_pixels[i] & 15];
}

const uint32_t* picture_kept_entries(std::size_t* count) {
    *count = kept_pixels.size();
    return kept_pixels.data();
}

std::size_t picture_kept_start(int k) { return kept_starts[(std::size_t)k]; }

long picture_kept_bytes() {
    std::lock_guard<std::mutex> lock(facts_lock);
    long bytes = (long)(kept_pixels.capacity() * sizeof(uint32_t) +
                        kept_starts.capacity() * sizeof(std::size_t));
    for (const picture_facts& f : kept_facts)
        bytes += (long)(sizeof f + f.line.capacity() + f.xy.capacity() * sizeof(float) +
                        f.colors.capacity());
    return bytes;
}
