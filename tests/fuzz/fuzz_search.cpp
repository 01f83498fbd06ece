// Fuzzes traj and one search iteration over arbitrary float costates: nothing
// traps or crashes, and after the iteration the current costs are still those
// that traj gives for the current costates.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "programs/settings.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();  // the progress lines
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    float p[max_costates];
    if (size < sizeof p + 2) return 0;
    std::memcpy(p, data, sizeof p);
    const program* programs[] = {&chauffeur_program, &gridsweep_program, &planesweep_program};
    program prog = *programs[data[sizeof p] % 3];
    prog.setup.pace = pacing::none;  // the pacing is a wait, nothing to find there
    float tmax = (float)(data[sizeof p + 1] % 32) / 10.0f;  // up to 3.1, 311 steps

    float sl1, sl2;
    traj(&sl1, &sl2, 1, tmax, p[px1], p[py1], p[pa1], p[px2], p[py2], p[pa2]);
    traj(&sl1, &sl2, -1, tmax, p[px1], p[py1], p[pa1], p[px2], p[py2]);

    search state = start_search(prog.setup, built_in_scenario, tmax, {}, p);
    iterate(state);
    float c1, c2;
    const float* q = state.p;
    traj(&c1, &c2, 0, tmax, q[px1], q[py1], q[pa1], q[px2], q[py2], q[pa2]);
    if (std::memcmp(&c1, &state.sl1, sizeof c1) != 0 ||
        std::memcmp(&c2, &state.sl2, sizeof c2) != 0)
        std::abort();
    return 0;
}
