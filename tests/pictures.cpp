// The programs, transcripts and pictures that the window tests compare with.
#include "tests/pictures.h"

#include <gtest/gtest.h>

#include "graphics/picture.h"
#include "tests/process.h"

// Runs a search in this process and reads its colours back from the shared picture in memory, and
// trims a windowless transcript, to give the window tests their expected values.
const program_case programs[3] = {{"chauffeur", &chauffeur_program},
                                  {"gridsweep", &gridsweep_program},
                                  {"planesweep", &planesweep_program}};

void PrintTo(const program_case& c, std::ostream* os) { *os << c.name; }

std::string windowed_transcript(const std::string& program) {
    const std::string no_window_line = "Erreur initgraph -2 0xFFFFFFFE\n";
    std::string t = transcript(program);
    // Only a match at the very start is cut; a transcript without it comes back unchanged.
    return t.compare(0, no_window_line.size(), no_window_line) == 0
               ? t.substr(no_window_line.size())
               : t;
}

std::vector<uint32_t> expected_picture(const program& prog, int nmax) {
    testing::internal::CaptureStdout();
    // A negative nmax selects the program's own limit; 0 is passed on as given.
    solve(prog.setup, prog.tmax, prog.dpmin, nmax < 0 ? prog.nmax : nmax);
    testing::internal::GetCapturedStdout();
    std::vector<uint32_t> pixels;
    // Rows go outermost, so pixel (x, y) lands at index y * graph_width + x.
    for (int y = 0; y < graph_height; y++)
        for (int x = 0; x < graph_width; x++) pixels.push_back(palette_rgb(getpixel(x, y)));
    return pixels;
}
