// The memory picture: atomic words of eight one-byte pixels, so that the
// window thread may read them while the program's thread draws.
#include "graphics/picture/picture.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <new>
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

const std::size_t lit_limit = 4096;  // the most lit words a clear keeps track of

// The picture and what is kept of it: one value, the store.
struct picture_store {
    std::atomic<uint64_t> words[picture_words];  // written by the program's thread only
    std::atomic<bool> changed{true};             // written since the window last looked

    // The words lit since the last clear, so that a clear touches only those
    // (a search's picture lights a few hundred of its 38,400); past the
    // limit, a clear clears them all.
    std::vector<int> lit;
    bool lit_overflow = false;

    // The kept pictures: every pixel written, as its index times 16 plus its
    // colour, and where each picture's pixels begin.
    bool keeping = false;
    std::vector<uint32_t> kept_pixels;
    std::vector<std::size_t> kept_starts;

    // Each kept picture's facts, published whole when the picture is labelled
    // so that a window may read them while the search draws on; the points of
    // the picture being drawn wait on the program's thread until then.
    std::mutex facts_lock;
    std::vector<picture_facts> kept_facts;  // by picture; guarded by facts_lock
    std::vector<bool> kept_labelled;        // the same
    picture_facts pending;                  // the points of the picture being drawn
};
picture_store the_store;

bool inside(int x, int y) { return x >= 0 && x < graph_width && y >= 0 && y < graph_height; }

// What the store keeps costs only the replay and the views: where memory for
// it runs out, it keeps nothing more and lets go of what it kept, and the
// search draws on.
void give_up_keeping() {
    std::lock_guard<std::mutex> lock(the_store.facts_lock);
    the_store.keeping = false;
    std::vector<uint32_t>().swap(the_store.kept_pixels);
    std::vector<std::size_t>().swap(the_store.kept_starts);
    std::vector<picture_facts>().swap(the_store.kept_facts);
    std::vector<bool>().swap(the_store.kept_labelled);
    the_store.pending = picture_facts();
}

// Runs keep, which adds to what the store keeps; gives up keeping where it
// finds no memory.
template <class Keep>
void keep_or_give_up(Keep keep) {
    try {
        keep();
    } catch (const std::bad_alloc&) {
        give_up_keeping();
    }
}

}  // namespace

void cleardevice() {
    if (the_store.keeping)
        keep_or_give_up([] { the_store.kept_starts.push_back(the_store.kept_pixels.size()); });
    the_store.pending.xy.clear();
    the_store.pending.colors.clear();
    if (the_store.lit_overflow)
        for (auto& word : the_store.words) word.store(0, std::memory_order_relaxed);
    else
        for (int i : the_store.lit) the_store.words[i].store(0, std::memory_order_relaxed);
    the_store.lit.clear();
    the_store.lit_overflow = false;
    the_store.changed.store(true, std::memory_order_release);
}

void putpixel(int x, int y, int color) {
    if (!inside(x, y)) return;
    int i = y * graph_width + x;
    if (the_store.keeping)
        keep_or_give_up([i, color] {
            if (the_store.kept_starts.empty())
                the_store.kept_starts.push_back(0);  // drawn before any clear
            the_store.kept_pixels.push_back((uint32_t)i << 4 | (uint32_t)(color & 15));
        });
    auto& word = the_store.words[i / pixels_per_word];
    int shift = 8 * (i % pixels_per_word);
    uint64_t was = word.load(std::memory_order_relaxed);
    uint64_t w = (was & ~(uint64_t{0xFF} << shift)) | (uint64_t(color & 15) << shift);
    word.store(w, std::memory_order_relaxed);
    if (was == 0 && w != 0) {
        if (the_store.lit.size() >= lit_limit) {
            the_store.lit_overflow = true;
        } else {
            try {
                the_store.lit.push_back(i / pixels_per_word);
            } catch (const std::bad_alloc&) {
                the_store.lit_overflow = true;  // the next clear clears every word
            }
        }
    }
    the_store.changed.store(true, std::memory_order_release);
}

void trace_point(float x, float y, int color) {
    if (!the_store.keeping) return;
    keep_or_give_up([x, y, color] {
        the_store.pending.xy.push_back(x);
        the_store.pending.xy.push_back(y);
        the_store.pending.colors.push_back((unsigned char)(color & 15));
    });
}

namespace {

// The facts of the picture drawn since the last clear, published whole.
void publish_facts(const picture_label& label) {
    if (the_store.kept_starts.empty())
        the_store.kept_starts.push_back(0);  // drawn before any clear
    std::size_t k = the_store.kept_starts.size() - 1;
    std::lock_guard<std::mutex> lock(the_store.facts_lock);
    if (the_store.kept_facts.size() <= k) {
        the_store.kept_facts.resize(k + 1);
        the_store.kept_labelled.resize(k + 1);
    }
    picture_facts& f = the_store.kept_facts[k];
    f.line = label.line;
    f.iteration = label.iteration;
    f.dp = label.dp;
    f.sl1 = label.sl1;
    f.sl2 = label.sl2;
    f.xy.assign(the_store.pending.xy.begin(),
                the_store.pending.xy.end());  // at its size, without room to grow
    f.colors.assign(the_store.pending.colors.begin(), the_store.pending.colors.end());
    the_store.pending.xy.clear();
    the_store.pending.colors.clear();
    the_store.kept_labelled[k] = true;
}

}  // namespace

void label_picture(const picture_label& label) {
    if (the_store.keeping) keep_or_give_up([&label] { publish_facts(label); });
}

bool picture_kept_facts(int k, picture_facts* out) {
    std::lock_guard<std::mutex> lock(the_store.facts_lock);
    if (k < 0 || (std::size_t)k >= the_store.kept_facts.size() ||
        !the_store.kept_labelled[(std::size_t)k])
        return false;
    *out = the_store.kept_facts[(std::size_t)k];
    return true;
}

int picture_facts_count() {
    std::lock_guard<std::mutex> lock(the_store.facts_lock);
    return (int)the_store.kept_facts.size();
}

int getpixel(int x, int y) {
    if (!inside(x, y)) return 0;
    int i = y * graph_width + x;
    uint64_t w = the_store.words[i / pixels_per_word].load(std::memory_order_relaxed);
    return (int)(w >> (8 * (i % pixels_per_word))) & 15;
}

unsigned palette_rgb(int color) { return palette[color & 15]; }

bool picture_take_changed() { return the_store.changed.exchange(false, std::memory_order_acquire); }

void picture_row_rgb(int y, uint32_t* out) {
    for (int w = 0; w < words_per_row; w++) {
        uint64_t word = the_store.words[y * words_per_row + w].load(std::memory_order_relaxed);
        for (int b = 0; b < pixels_per_word; b++)
            out[w * pixels_per_word + b] = palette[(word >> (8 * b)) & 15];
    }
}

void picture_start_keeping() { the_store.keeping = true; }

void picture_stop_keeping() {
    the_store.keeping = false;
    the_store.kept_pixels.shrink_to_fit();
    the_store.kept_starts.shrink_to_fit();
}

int picture_kept_count() { return (int)the_store.kept_starts.size(); }

void picture_kept_rgb(int k, uint32_t* out) {
    for (int i = 0; i < graph_width * graph_height; i++) out[i] = palette[0];
    std::size_t end = k + 1 < (int)the_store.kept_starts.size() ? the_store.kept_starts[k + 1]
                                                                : the_store.kept_pixels.size();
    for (std::size_t i = the_store.kept_starts[k]; i < end; i++)
        out[the_store.kept_pixels[i] >> 4] = palette[the_store.kept_pixels[i] & 15];
}

const uint32_t* picture_kept_entries(std::size_t* count) {
    *count = the_store.kept_pixels.size();
    return the_store.kept_pixels.data();
}

std::size_t picture_kept_start(int k) { return the_store.kept_starts[(std::size_t)k]; }

long picture_kept_bytes() {
    std::lock_guard<std::mutex> lock(the_store.facts_lock);
    long bytes = (long)(the_store.kept_pixels.capacity() * sizeof(uint32_t) +
                        the_store.kept_starts.capacity() * sizeof(std::size_t));
    for (const picture_facts& f : the_store.kept_facts)
        bytes += (long)(sizeof f + f.line.capacity() + f.xy.capacity() * sizeof(float) +
                        f.colors.capacity());
    return bytes;
}
