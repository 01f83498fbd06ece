// planesweep: the lattice sweep without the evader's heading costate: 27
// pursuer and 9 evader candidates, a finer step limit and more iterations.
#include "programs/program.h"

int main() {
    const program planesweep_program = {{lattice_sweep, 5, pacing::none}, 3.0f, 0.001f, 1000, 1000};
    return program_main(planesweep_program);
}
