// planesweep: the 27 + 9 lattice moves, without the evader's heading costate.
#include "programs/settings.h"

int main() { return program_main(planesweep_program); }
