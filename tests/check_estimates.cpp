// Checks the model's estimate of cos and sin against the C library on every
// float it takes (all 2^32 bit patterns, on every core), and its estimate of
// atan on a hundred million quotients of floats; prints the largest distance
// of each and whether it is within the accuracy the model counts on (status
// 0) or not (status 1). Run by tools/check-estimates.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "tests/support/estimate_gaps.h"

namespace {

// Runs part(i, parts) on every core and gathers the gaps.
template <class Part>
estimate_gap on_every_core(Part part) {
    int parts = (int)std::max(1u, std::thread::hardware_concurrency());
    std::vector<estimate_gap> gaps(parts);
    std::vector<std::thread> threads;
    for (int i = 0; i < parts; i++) threads.emplace_back([&, i] { gaps[i] = part(i, parts); });
    for (std::thread& t : threads) t.join();
    estimate_gap all;
    for (const estimate_gap& g : gaps) all.take(g);
    return all;
}

bool report(const char* what, const estimate_gap& gap) {
    bool holds = gap.largest <= estimate_accuracy;
    std::printf(
        "%s: %llu arguments, largest distance from the C library 2^%.2f (%a, at %a): %s 2^%d\n",
        what, (unsigned long long)gap.checked, std::log2(gap.largest), gap.largest, gap.at,
        holds ? "within" : "BEYOND", (int)std::log2(estimate_accuracy));
    return holds;
}

}  // namespace

int main() {
    estimate_gap sincos = on_every_core([](int i, int parts) {
        return sincos_gap((uint64_t)i, uint64_t(1) << 32, (uint64_t)parts);
    });
    estimate_gap atan = on_every_core(
        [](int i, int parts) { return atan_gap(100000000 / parts, 20261222 + (uint64_t)i); });
    bool sincos_holds = report("cos and sin, every float", sincos);
    bool atan_holds = report("atan, quotients of floats", atan);
    return sincos_holds && atan_holds ? 0 : 1;
}
