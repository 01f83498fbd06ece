// gridsweep: the 27 + 27 lattice moves at full speed.
#include "programs/settings.h"

int main() { return program_main(gridsweep_program); }
