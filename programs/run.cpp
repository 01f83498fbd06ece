// The run function: the program's search with its settings, the result block
// and the pause after it.
#include "console/console.h"
#include "programs/program.h"

namespace {

void print_result(const search& found) {
    const float* p = found.p;
    if (found.setup->has_pa2)
        print(
            "\nR\xC3\xA9sultat pour rho=%f:\nsl1=%f sl2=%f px1=%f py1=%f pa1=%f px2=%f py2=%f "
            "pa2=%f\n",
            rho, found.sl1, found.sl2, p[px1], p[py1], p[pa1], p[px2], p[py2], p[pa2]);
    else
        print("\nR\xC3\xA9sultat pour rho=%f:\nsl1=%f sl2=%f px1=%f py1=%f pa1=%f px2=%f py2=%f\n",
              rho, found.sl1, found.sl2, p[px1], p[py1], p[pa1], p[px2], p[py2]);
}

}  // namespace

std::atomic<bool> result_printing{false}, result_printed{false};

void chauffeur(const program& prog) {
    search found = solve(prog.setup, prog.tmax, prog.dpmin, prog.nmax);
    result_printing.store(true);
    print_result(found);
    result_printed.store(true);
    pause_for(prog.pause);
}
