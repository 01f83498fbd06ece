// The ranks of an MPI run, where pursuit is built with MPI (Open MPI) and
// started by mpirun: how many there are and which one this process is.
// Anywhere else there is one rank, this one.
#pragma once

#if HAVE_MPI
// Joins the ranks when mpirun started this process; else does nothing.
void start_ranks(int* argc, char*** argv);
void end_ranks();
int rank_count();
int this_rank();
#else
inline void start_ranks(int*, char***) {}
inline void end_ranks() {}
inline int rank_count() { return 1; }
inline int this_rank() { return 0; }
#endif
