// The three programs differ only in these settings.
#include "programs/settings.h"

// The coordinate pattern search: a step forward, else back, along each
// direction, with one pacing unit in every integration step so that the search
// can be watched.
const program chauffeur_program = {
    {pattern_moves, true, pacing::every_step}, 3.0f, 0.01f, 10, 30000};

// Each player's three costates moved over the lattice -dp, 0, +dp, at full speed.
const program gridsweep_program = {{lattice_moves, true, pacing::none}, 3.0f, 0.01f, 100, 1000};

// The lattice moves without the evader's heading costate (27 + 9 candidates),
// with a finer step limit and more iterations.
const program planesweep_program = {{lattice_moves, false, pacing::none}, 3.0f, 0.001f, 1000, 1000};
