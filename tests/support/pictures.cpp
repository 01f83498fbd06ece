// The programs, transcripts and pictures that the window tests compare with.
#include "tests/support/pictures.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "graphics/picture/picture.h"
#include "tests/support/process.h"
#include "tests/support/xserver.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include "stb_image.h"

// Supplies both sides of the window tests' comparisons: what a run should show, and what its
// window or saved file does show. Expected pixels and steps come from running solve in the test
// process with its output captured, then reading the picture in memory or the returned search. The
// observed side polls window titles until a condition holds or the tries run out, and decodes
// saved PNG files. Both sides hold pixels as row-by-row 0xRRGGBB values, so picture_difference can
// compare them directly.
const program_case programs[3] = {{"chauffeur", &chauffeur_program},
                                  {"gridsweep", &gridsweep_program},
                                  {"planesweep", &planesweep_program}};

void PrintTo(const program_case& c, std::ostream* os) { *os << c.name; }

// The error line is dropped only where it opens the transcript; a transcript that starts otherwise
// comes back whole.
std::string windowed_transcript(const std::string& program) {
    const std::string no_window_line = "Erreur initgraph -2 0xFFFFFFFE\n";
    std::string t = transcript(program);
    return t.compare(0, no_window_line.size(), no_window_line) == 0
               ? t.substr(no_window_line.size())
               : t;
}

std::vector<uint32_t> expected_picture(const program& prog, int nmax) {
    testing::internal::CaptureStdout();
    solve(prog.setup, built_in_scenario, prog.tmax, prog.dpmin, nmax < 0 ? prog.nmax : nmax);
    // The captured text is discarded; this call also ends the capture, which must happen before
    // another can begin.
    testing::internal::GetCapturedStdout();
    std::vector<uint32_t> pixels;
    for (int y = 0; y < graph_height; y++)
        for (int x = 0; x < graph_width; x++) pixels.push_back(palette_rgb(getpixel(x, y)));
    return pixels;
}

float expected_dp(const program& prog, int nmax) {
    testing::internal::CaptureStdout();
    search ended =
        solve(prog.setup, built_in_scenario, prog.tmax, prog.dpmin, nmax < 0 ? prog.nmax : nmax);
    testing::internal::GetCapturedStdout();
    return ended.dp;
}

// Integer division maps each output pixel back to its source: with factor 2, output columns 0 and
// 1 both read column 0, and output rows 2 and 3 both read row 1.
std::vector<uint32_t> scaled(const std::vector<uint32_t>& picture, int factor) {
    std::vector<uint32_t> out;
    for (int y = 0; y < graph_height * factor; y++)
        for (int x = 0; x < graph_width * factor; x++)
            out.push_back(picture[(size_t)(y / factor) * graph_width + x / factor]);
    return out;
}

// Programs are told apart by address, so a copy of chauffeur_program or gridsweep_program would
// get 375.
int picture_count(const program* prog) {
    return prog == &chauffeur_program ? 12 : prog == &gridsweep_program ? 102 : 375;
}

std::string saved_name(const std::string& program, int number) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", number);
    return program + "-" + digits + ".png";
}

const std::string done_hint = "H: keys";

bool title_becomes_one(const std::string& display, unsigned long w,
                       const std::function<bool(const std::string&)>& wanted) {
    // 3000 tries 10 ms apart make the 30 s, to which the time spent reading titles adds.
    for (int tries = 0; tries < 3000; tries++) {
        if (wanted(window_title(display, w))) return true;
        usleep(10000);
    }
    return false;
}

bool title_becomes(const std::string& display, unsigned long w, const std::string& title,
                   bool prefix) {
    return title_becomes_one(display, w, [&](const std::string& now) {
        return prefix ? now.rfind(title, 0) == 0 : now == title;
    });
}

bool title_ends(const std::string& title, const std::string& head, const std::string& tail,
                bool prefix) {
    if (title.rfind(head, 0) != 0) return false;
    // The search starts past head, so a " - " inside head cannot match; the 3 below is the length
    // of that separator.
    size_t at = title.find(" - " + tail, head.size());
    return at != std::string::npos && (prefix || at + 3 + tail.size() == title.size());
}

bool done_title_becomes(const std::string& display, unsigned long w, const std::string& name,
                        const std::string& said, bool prefix) {
    return title_becomes_one(display, w, [&](const std::string& now) {
        return title_ends(now, name + " - done: dp=", said, prefix);
    });
}

int shown_number(const std::string& title) {
    size_t dash = title.find(" - "), of = title.find(" of ");
    if (dash == std::string::npos || of == std::string::npos) return 0;
    // In "gridsweep - 3 of 102" the dash is found at 9, so atoi starts at 12 and stops at the
    // space after 3.
    return std::atoi(title.c_str() + dash + 3);
}

int number_becomes(const std::string& display, unsigned long w,
                   const std::function<bool(int)>& wanted) {
    for (int tries = 0; tries < 3000; tries++) {
        int n = shown_number(window_title(display, w));
        // A title without a number gives 0, which is never passed to wanted, so a returned 0 can
        // only mean time ran out.
        if (n > 0 && wanted(n)) return n;
        usleep(10000);
    }
    return 0;
}

int settled_number(const std::string& display, unsigned long w) {
    int last = shown_number(window_title(display, w)), same = 0;
    // Ten equal readings in a row, 50 ms apart, make the half second; a change sets the count back
    // to 0.
    for (int tries = 0; tries < 600 && same < 10; tries++) {
        usleep(50000);
        int now = shown_number(window_title(display, w));
        same = now == last ? same + 1 : 0;
        last = now;
    }
    return last;
}

in_folder::in_folder(const char* dir) {
    // An empty before marks a failed move, and tells the destructor that there is no folder to
    // return to.
    if (!getcwd(before, sizeof before) || chdir(dir) != 0) before[0] = 0;
}
in_folder::~in_folder() {
    if (before[0] && chdir(before) != 0) ADD_FAILURE() << "could not return to " << before;
}

std::vector<uint32_t> decoded_png(const std::string& file) {
    int w = 0, h = 0, channels = 0;
    // The final 3 asks for RGB whatever the file holds, so the pixels are three bytes apart even
    // when channels reports 4.
    unsigned char* data = stbi_load(file.c_str(), &w, &h, &channels, 3);
    std::vector<uint32_t> rgb;
    if (!data) return rgb;
    if (w == graph_width && h == graph_height)
        for (int i = 0; i < w * h; i++)
            rgb.push_back((uint32_t)data[3 * i] << 16 | data[3 * i + 1] << 8 | data[3 * i + 2]);
    stbi_image_free(data);
    return rgb;
}

std::string picture_difference(const std::vector<uint32_t>& seen,
                               const std::vector<uint32_t>& expected, int width) {
    // Equal sizes are required first, since the loop below indexes both pictures by the same i.
    if (seen.size() != expected.size())
        return std::to_string(seen.size()) + " pixels seen, not " + std::to_string(expected.size());
    int wrong = 0;
    size_t first = 0;
    // The count rises only at a differing pixel, and first is set while it is still 0. With width
    // 640, a first of 1283 is reported as (3, 2).
    for (size_t i = 0; i < seen.size(); i++)
        if (seen[i] != expected[i] && wrong++ == 0) first = i;
    if (wrong == 0) return "";
    char what[200];
    std::snprintf(what, sizeof what, "%d pixels differ, the first at (%d, %d): %06X for %06X",
                  wrong, (int)(first % (size_t)width), (int)(first / (size_t)width), seen[first],
                  expected[first]);
    return what;
}
