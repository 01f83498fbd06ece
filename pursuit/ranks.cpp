// The ranks of an MPI run (ranks.h): joined only where mpirun started the
// process. Built only with MPI; without it ranks.h is all there is.
#include "pursuit/ranks.h"

#include <mpi.h>

#include <cstdlib>

namespace {

bool joined = false;

}  // namespace

void start_ranks(int* argc, char*** argv) {
    // Only where mpirun started the process: a plain start stays a plain
    // program, with no MPI at all.
    if (!std::getenv("OMPI_COMM_WORLD_SIZE") && !std::getenv("PMIX_RANK") &&
        !std::getenv("PMI_RANK"))
        return;
    int given;
    MPI_Init_thread(argc, argv, MPI_THREAD_FUNNELED, &given);  // only the first thread talks
    joined = true;
}

void end_ranks() {
    if (joined) MPI_Finalize();
    joined = false;
}

int rank_count() {
    int n = 1;
    if (joined) MPI_Comm_size(MPI_COMM_WORLD, &n);
    return n;
}

int this_rank() {
    int n = 0;
    if (joined) MPI_Comm_rank(MPI_COMM_WORLD, &n);
    return n;
}
