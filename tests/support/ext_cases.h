// Operands that are hard for an extended-precision type, and a stream of
// random ones, as parts of our type so that every machine can build them:
// ties at the 64th bit and at the float and double roundings, carries out of
// the significand, cancellation, exact and inexact quotients, the extremes of
// the model's chains, signed zeros, infinities and NaN.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "model/soft_ext.h"

using parts = soft_ext::parts;

inline parts finite_parts(bool negative, int exponent, uint64_t significand) {
    return {soft_ext::finite, negative, exponent, significand};
}

inline std::vector<parts> ext_hard_cases() {
    const uint64_t one = uint64_t{1} << 63;
    std::vector<parts> v = {
        {soft_ext::zero, false, 0, 0},
        {soft_ext::zero, true, 0, 0},
        {soft_ext::infinite, false, 0, one},
        {soft_ext::infinite, true, 0, one},
        {soft_ext::not_a_number, false, 0, one | one >> 1},
        {soft_ext::not_a_number, true, 0, one | one >> 1},
        finite_parts(false, 0, one),                          // 1
        finite_parts(true, 0, one),                           // -1
        finite_parts(false, 0, one | 1),                      // 1 + one unit in the last place
        finite_parts(false, 0, ~uint64_t{0}),                 // 2 - one unit: carries
        finite_parts(false, -1, ~uint64_t{0}),                // 1 - half a unit
        finite_parts(false, 0, one | uint64_t{1} << 39),      // a tie at float's rounding
        finite_parts(false, 0, one | uint64_t{3} << 39),      // an odd tie at float's
        finite_parts(false, 0, one | uint64_t{1} << 10),      // a tie at double's rounding
        finite_parts(false, 0, one | uint64_t{1} << 10 | 1),  // just above it
        finite_parts(false, 0, one | uint64_t{3} << 10),      // an odd tie at double's
        finite_parts(false, 1, one | one >> 1),               // 3
        finite_parts(false, 4, one | one >> 1),               // 24
        finite_parts(false, 9, 0x9600000000000000),           // 600
        finite_parts(false, 24, 0x9607290000000000),          // 19664466
        finite_parts(true, 24, 0x8EEC3C0000000000),           // -18733176
        finite_parts(false, 127, ~uint64_t{0}),               // above float's largest
        finite_parts(false, -126, one),                       // float's smallest normal
        finite_parts(false, -149, one),                       // float's smallest subnormal
        finite_parts(false, -150, one),                       // half of it: a tie to 0
        finite_parts(false, -150, one | 1),                   // above the tie
        finite_parts(false, -1074, one),                      // double's smallest subnormal
        finite_parts(false, -1022, ~uint64_t{0}),             // rounds up to a normal
        finite_parts(false, 1023, ~uint64_t{0}),              // rounds up to infinity
        finite_parts(false, 2047, one),                       // a product of large doubles
        finite_parts(true, -2100, one | 12345),               // far below double's range
    };
    for (double d : {0.01, 0.05, -0.025, 3.1415926, 1.5707963, 1.0 / 3, 2.0 / 3, 0.03, -2.0})
        v.push_back(soft_ext(d).inspect());
    for (float f : {0.05f, 1.5707963f, 3.4e38f, -0.5f, 0.1f}) v.push_back(soft_ext(f).inspect());
    return v;
}

// A random finite operand pair of mixed magnitudes: significands with long
// runs of ones or zeros (carries, ties), exponents near each other
// (cancellation) or far apart. The generator is the same on every machine.
inline void random_pair(std::mt19937_64& random, parts* pair) {
    int base = (int)(random() % 2000) - 1000;
    for (int i = 0; i < 2; i++) {
        uint64_t sig = random() | uint64_t{1} << 63;
        uint64_t kind = random() % 4;
        if (kind == 0) sig |= (uint64_t{1} << (random() % 64)) - 1;     // low ones
        if (kind == 1) sig &= ~((uint64_t{1} << (random() % 64)) - 1);  // low zeros
        int spread = random() % 3 == 0 ? 200 : 3;
        int offset = (int)(random() % (uint64_t)(2 * spread + 1)) - spread;
        pair[i] = finite_parts(random() & 1, base + offset, sig);
    }
}
