// gridsweep: every player's three costates swept over the lattice -dp, 0, +dp
// (27 candidates each), at full speed.
#include "programs/program.h"

int main() {
    const program gridsweep_program = {{lattice_sweep, 6, pacing::none}, 3.0f, 0.01f, 100, 1000};
    return program_main(gridsweep_program);
}
