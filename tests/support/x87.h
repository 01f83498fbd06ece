// Our extended type's parts as an x87 long double and back, for the checks
// against the x87 unit (where long double is that format).
#pragma once

#include <cfloat>
#include <cstring>

#include "model/soft_ext.h"

// The x87 unit's long double: 64 bits of significand, little-endian, with the
// sign and biased exponent in its ninth and tenth bytes. (The 68881's has the
// same significand but another layout and another rule for its least
// exponent: not this.)
#if LDBL_MANT_DIG == 64 && (defined(__i386__) || defined(__x86_64__))
#define HAVE_X87 1
#else
#define HAVE_X87 0
#endif

#if HAVE_X87
// The x87 value of our parts, and back.
inline long double hardware(const soft_ext::parts& p) {
    if (p.k == soft_ext::zero) return p.negative ? -0.0L : 0.0L;
    unsigned char b[16] = {};
    int biased = p.k == soft_ext::finite ? p.exponent + 16383 : 0x7FFF;
    if (p.k == soft_ext::finite && biased <= 0) {  // an x87 subnormal
        uint64_t sig = p.significand >> (1 - biased);
        std::memcpy(b, &sig, 8);
        biased = 0;
    } else {
        std::memcpy(b, &p.significand, 8);
    }
    b[8] = (unsigned char)biased;
    b[9] = (unsigned char)((biased >> 8) | (p.negative ? 0x80 : 0));
    long double v;
    std::memcpy(&v, b, sizeof v);
    return v;
}

inline soft_ext::parts parts_of(long double v) {
    unsigned char b[10];
    std::memcpy(b, &v, sizeof b);
    uint64_t sig;
    std::memcpy(&sig, b, 8);
    int biased = b[8] | (b[9] & 0x7F) << 8;
    bool negative = b[9] >> 7;
    if (biased == 0x7FFF)
        return {(sig << 1) ? soft_ext::not_a_number : soft_ext::infinite, negative, 0, sig};
    if (sig == 0) return {soft_ext::zero, negative, 0, 0};
    if (biased == 0) {
        int shift = __builtin_clzll(sig);
        return {soft_ext::finite, negative, -16382 - shift, sig << shift};
    }
    return {soft_ext::finite, negative, biased - 16383, sig};
}

#endif
