// What the window tests share: the three programs, their transcripts as a
// window run prints them, and the pictures their searches leave in memory.
#pragma once

#include <cstdint>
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
