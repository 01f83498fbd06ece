// The built-in settings of the three programs, named once for the programs and
// their tests.
#pragma once

#include "programs/program.h"

extern const program chauffeur_program;
extern const program gridsweep_program;
extern const program planesweep_program;
