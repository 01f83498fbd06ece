// A stand-in for the pacing unit that takes no time and records each call,
// with the number of console bytes written before it, so that a test can tell
// where in the run every pause happened.
#pragma once

#include <vector>

// For each delai call since the last start_counting_delai, the bytes of
// standard output written before it.
extern std::vector<long> delai_calls;
void start_counting_delai();
