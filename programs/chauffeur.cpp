// chauffeur: the coordinate pattern search, a step forward or back along each
// direction, with one pacing unit in every integration step so that the
// search can be watched.
#include "programs/program.h"

int main() {
    const program chauffeur_program = {
        {pattern_moves, 6, pacing::every_step}, 3.0f, 0.01f, 10, 30000};
    return program_main(chauffeur_program);
}
