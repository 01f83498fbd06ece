// The extended type that every update chain of the model is evaluated in: a
// 64-bit significand, rounded to nearest. Where long double is that format
// and every value stored to a float or a double is rounded there (x86-64, and
// 32-bit x86 with its float arithmetic on SSE) it is the hardware type, the
// x87 unit's. Everywhere else, or when the build asks for it (EXTENDED_SOFT),
// it is our own type with the same arithmetic: a CPU whose float arithmetic
// keeps excess precision in registers (FLT_EVAL_METHOD 2, such as a 68881
// unit) would leave values meant to be floats unrounded.
#pragma once

#include <cfloat>

#if defined(__i386__) && !defined(__SSE2_MATH__)
#error "32-bit x86 needs float and double on SSE: build with -msse2 -mfpmath=sse"
#endif

// Fast-math options let the compiler reassociate a chain, drop its rounding
// tests as always false (the two-sum error, Dekker's terms), assume no
// infinity or NaN, or replace a division by a reciprocal: each changes
// digits. Every one the compiler makes known is refused here.
#if defined(__FAST_MATH__) || __FINITE_MATH_ONLY__ || defined(__ASSOCIATIVE_MATH__) || \
    defined(__NO_SIGNED_ZEROS__) || defined(__RECIPROCAL_MATH__)
#error "the figures need exact floating point: build without -ffast-math, -Ofast or its parts"
#endif

#if LDBL_MANT_DIG == 64 && FLT_EVAL_METHOD == 0 && !EXTENDED_SOFT
using ext = long double;
constexpr bool ext_is_hardware = true;
#else
#include "model/soft_ext.h"
using ext = soft_ext;
constexpr bool ext_is_hardware = false;
#endif
