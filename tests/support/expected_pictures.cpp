// Writes the pictures a program's search leaves in memory, for the web page's
// test to compare with what the page shows:
//   expected_pictures PROGRAM DIR N... [-- SETTINGS]
// writes DIR/PROGRAM-N.rgb for each N, the picture of the search stopped after
// N iterations (-1: the whole search), which is the one drawn at the head of
// iteration N + 1: 640 x 480 values 0xRRGGBB, row by row, little-endian. On
// standard output, "N dp" for each: the search's trial step then, with six
// decimals as the console prints it. SETTINGS are pursuit run's (--rho R ...):
// the search is the one `pursuit run PROGRAM SETTINGS` makes.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/console.h"
#include "graphics/graphics.h"
#include "graphics/picture/picture.h"
#include "pursuit/command_line.h"

namespace {

bool write_picture(const std::string& file) {
    std::vector<unsigned char> bytes;
    for (int y = 0; y < graph_height; y++)
        for (int x = 0; x < graph_width; x++) {
            unsigned rgb = palette_rgb(getpixel(x, y));
            for (int b = 0; b < 4; b++) bytes.push_back((unsigned char)(rgb >> (8 * b)));
        }
    FILE* f = std::fopen(file.c_str(), "wb");
    bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return f && std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    int last = 3;  // after the last N
    while (last < argc && std::string(argv[last]) != "--") last++;
    std::vector<std::string> request;  // the program and its settings, as pursuit run reads them
    if (argc > 1) request.push_back(argv[1]);
    for (int i = last + 1; i < argc; i++) request.push_back(argv[i]);
    program prog;
    try {
        if (last < 4) throw usage_error("no N");
        prog = read_run_request(request).prog;
    } catch (const usage_error& e) {
        std::fprintf(
            stderr,
            "expected_pictures: %s\nusage: expected_pictures PROGRAM DIR N... [-- SETTINGS]\n",
            e.what());
        return 2;
    }
    int console = dup(1);  // the searches' lines are not wanted here
    for (int i = 3; i < last; i++) {
        int nmax = std::atoi(argv[i]);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        close(null);
        search ended = solve(prog.setup, prog.game, prog.tmax, prog.dpmin,
                             nmax < 0 ? prog.nmax : nmax, search_options{}, prog.start.data());
        dup2(console, 1);
        print("%s %f\n", argv[i], ended.dp);
        std::string file = std::string(argv[2]) + "/" + argv[1] + "-" + argv[i] + ".rgb";
        if (!write_picture(file)) {
            std::fprintf(stderr, "expected_pictures: could not write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}
