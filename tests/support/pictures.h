// What the window tests share: the three programs, their transcripts as a
// window run prints them, and the pictures their searches leave in memory.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "programs/settings.h"

struct program_case {
    const char* name;
    const program* prog;
};
extern const program_case programs[3];
void PrintTo(const program_case& c, std::ostream* os);

// The transcript with a window: that of a run without one, less its error line.
std::string windowed_transcript(const std::string& program);

// The final picture, as the layer's picture in memory holds it after the same
// search run in this process; with nmax, that of a search stopped after nmax
// iterations, which is the picture drawn at the head of iteration nmax + 1.
std::vector<uint32_t> expected_picture(const program& prog, int nmax = -1);

// The trial step of the same search stopped after nmax iterations (-1: the
// whole search), which is the step at the head of iteration nmax + 1.
float expected_dp(const program& prog, int nmax = -1);

// A picture as a window factor times its size shows it: each pixel a block
// of factor by factor.
std::vector<uint32_t> scaled(const std::vector<uint32_t>& picture, int factor);

// How seen differs from expected, pictures width pixels wide: "" when equal,
// else how many pixels differ and the first of them, where and what.
std::string picture_difference(const std::vector<uint32_t>& seen,
                               const std::vector<uint32_t>& expected, int width = 640);

// The pictures a program's window keeps: the start point, the head of every
// iteration, the final one.
int picture_count(const program* prog);

// The file S saves the program's picture of that number into: PROGRAM-NNN.png.
std::string saved_name(const std::string& program, int number);

// What the title says of the keys once the run is over, before any key.
extern const std::string done_hint;

// Whether the window's title becomes one that wanted takes within 30 s.
bool title_becomes_one(const std::string& display, unsigned long w,
                       const std::function<bool(const std::string&)>& wanted);

// Whether the window's title becomes title, or one that starts with it with
// prefix, within 30 s.
bool title_becomes(const std::string& display, unsigned long w, const std::string& title,
                   bool prefix = false);

// Whether title starts with head and ends with " - " and tail (with prefix,
// has " - " and tail after head): "NAME - 3 of 12, ...: FIGURES - saved F".
bool title_ends(const std::string& title, const std::string& head, const std::string& tail,
                bool prefix = false);

// Whether the title becomes that of a finished run on its final picture
// ("NAME - done: dp=... - SAID"), said the keys or what S
// did (with prefix, what starts so), within 30 s.
bool done_title_becomes(const std::string& display, unsigned long w, const std::string& name,
                        const std::string& said = done_hint, bool prefix = false);

// The number of the picture a replay's title names ("gridsweep - 3 of 102"),
// or 0 when it names none.
int shown_number(const std::string& title);

// Waits until the title's picture number satisfies wanted; returns it, or 0
// after 30 s.
int number_becomes(const std::string& display, unsigned long w,
                   const std::function<bool(int)>& wanted);

// The title's picture number once it has stayed the same for half a second
// (five steps of a playing replay), or the last one seen after 30 s.
int settled_number(const std::string& display, unsigned long w);

// The test process, and so the programs it starts, in another folder for a
// while.
struct in_folder {
    char before[4096];
    explicit in_folder(const char* dir);
    ~in_folder();
};

// The pixels of a PNG file as 0xRRGGBB values; empty when it cannot be read
// or is not 640 x 480.
std::vector<uint32_t> decoded_png(const std::string& file);
