// A program's search at full speed (program.h): the one place that takes
// the pacing and the first pause out, for the run function without pauses,
// the sweep's points, pursuit check and the Python module.
#include <list>
#include <mutex>

#include "programs/program.h"

namespace {

// setup without its pacing, kept as long as the process lives: a search
// points to its setup after it has returned (its result block, its files),
// and a sweep's threads ask at once.
const search_setup& unpaced(const search_setup& setup) {
    if (setup.pace == pacing::none) return setup;
    static std::mutex m;
    static std::list<search_setup>& kept = *new std::list<search_setup>;
    std::lock_guard<std::mutex> lock(m);
    for (const search_setup& k : kept)
        if (k.moves == setup.moves && k.has_pa2 == setup.has_pa2) return k;
    kept.push_back({setup.moves, setup.has_pa2, pacing::none});
    return kept.back();
}

}  // namespace

search full_speed_search(const program& prog, search_options options) {
    options.paused = false;
    return solve(unpaced(prog.setup), prog.game, prog.tmax, prog.dpmin, prog.nmax, options,
                 prog.start.data(), prog.start_turned);
}
