// Writes the pictures a program's search leaves in memory, for the web page's
// test to compare with what the page shows:
//   expected_pictures PROGRAM DIR N...
// writes DIR/PROGRAM-N.rgb for each N, the picture of the search stopped after
// N iterations (-1: the whole search), which is the one drawn at the head of
// iteration N + 1: 640 x 480 values 0xRRGGBB, row by row, little-endian. On
// standard output, "N dp" for each: the search's trial step then, with six
// decimals as the console prints it.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/console.h"
#include "graphics/graphics.h"
#include "graphics/picture/picture.h"
#include "programs/settings.h"

namespace {

const program* named(const std::string& name) {
    if (name == "chauffeur") return &chauffeur_program;
    if (name == "gridsweep") return &gridsweep_program;
    if (name == "planesweep") return &planesweep_program;
    return nullptr;
}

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
    const program* prog = argc > 3 ? named(argv[1]) : nullptr;
    if (!prog) {
        std::fprintf(stderr, "usage: expected_pictures PROGRAM DIR N...\n");
        return 2;
    }
    int console = dup(1);  // the searches' lines are not wanted here
    for (int i = 3; i < argc; i++) {
        int nmax = std::atoi(argv[i]);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        close(null);
        search ended = solve(prog->setup, built_in_scenario, prog->tmax, prog->dpmin,
                             nmax < 0 ? prog->nmax : nmax);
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
