// Our own "%f": six decimals of the exact value, halves away from zero.
#pragma once

#include <cstddef>

// Room for any double so printed, with its terminating zero.
enum { fixed_capacity = 330 };

// Writes v with six decimals into out (fixed_capacity bytes) and returns the
// length. The exact binary value is rounded once, an exact half away from
// zero; infinities and NaN print as "inf", "-inf", "nan", "-nan".
size_t format_fixed(char* out, double v);
