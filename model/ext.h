// The extended type that every update chain of the model is evaluated in: a
// 64-bit significand, rounded to nearest. Where long double is that format
// (x86, by the x87 unit) it is the hardware type; elsewhere, or when the
// build asks for it (EXTENDED_SOFT), our own type with the same arithmetic.
#pragma once

#include <cfloat>

#if LDBL_MANT_DIG == 64 && !EXTENDED_SOFT
using ext = long double;
#else
#include "model/soft_ext.h"
using ext = soft_ext;
#endif
