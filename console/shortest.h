// Floats written so that no digit is lost: the shortest decimal that reads
// back (as strtof reads it) to the same float, as C++'s to_chars finds it,
// the same with every C library.
#pragma once

#include <cstddef>

// Room for any float so written, with its terminating zero.
enum { shortest_capacity = 64 };

// Writes v into out (shortest_capacity bytes) and returns the length.
size_t format_shortest(char* out, float v);

// The same found the plain way, for a C++ library without to_chars for
// floats: the fewest significant digits that read back, then the notation
// that to_chars would choose.
size_t format_shortest_plainly(char* out, float v);
