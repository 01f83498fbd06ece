// planesweep: the 27 + 9 lattice sweep, without the evader's heading costate.
#include "programs/settings.h"

int main() { return program_main(planesweep_program); }
