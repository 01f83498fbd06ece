// How far the model's estimates of cos, sin and atan (model/estimates.h) lie
// from the C library's values: over float arguments by their bits, for
// tools/check-estimates (every float) and the tests (a sample), and over
// quotients of floats for atan.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include "model/estimates.h"

// The largest distance found, where, and over how many arguments.
struct estimate_gap {
    double largest = 0;
    double at = 0;
    uint64_t checked = 0;

    // One more argument, at its distance.
    void take(double distance, double argument) {
        checked++;
        keep_larger(distance, argument);
    }
    // The arguments another part checked.
    void take(const estimate_gap& other) {
        checked += other.checked;
        keep_larger(other.largest, other.at);
    }
    void keep_larger(double distance, double argument) {
        if (!(distance <= largest)) largest = distance, at = argument;  // a NaN is the largest
    }
};

// cos and sin of the floats whose bits are first, first + stride, ... below
// end, for those the estimate takes.
inline estimate_gap sincos_gap(uint64_t first, uint64_t end, uint64_t stride) {
    estimate_gap gap;
    for (uint64_t b = first; b < end; b += stride) {
        uint32_t bits = (uint32_t)b;
        float x;
        std::memcpy(&x, &bits, sizeof x);
        double c, s;
        if (!estimate_sincos(x, &c, &s)) continue;
        gap.take(std::fmax(std::fabs(c - std::cos((double)x)), std::fabs(s - std::sin((double)x))),
                 x);
    }
    return gap;
}

// atan of count quotients of two random floats of every size and sign (the
// evader's course takes py2 / px2), of count doubles spread over [-4, 4],
// and of the quotients next to the estimate's breakpoints k / 8 and 1.
inline estimate_gap atan_gap(int count, uint64_t seed) {
    estimate_gap gap;
    std::mt19937_64 random_bits(seed);
    auto check = [&gap](double q) { gap.take(std::fabs(estimate_atan(q) - std::atan(q)), q); };
    for (int i = 0; i < count; i++) {
        uint32_t a = (uint32_t)random_bits(), b = (uint32_t)random_bits();
        float y, x;
        std::memcpy(&y, &a, sizeof y);
        std::memcpy(&x, &b, sizeof x);
        if (std::isfinite(x) && std::isfinite(y) && x != 0) check((double)y / x);
        check(std::ldexp((double)(random_bits() >> 11), -53) * 8 - 4);
    }
    for (int k = 0; k <= 8; k++)
        for (double q = k / 8.0, step = 0x1p-50, i = 0; i < 40; i++, step *= 2)
            for (double sign : {1.0, -1.0}) {
                check(sign * (q + step));
                check(sign * (q - step));
                if (q > 0) check(sign / (q + step));
            }
    return gap;
}
