// A shortcut for our own extended type, which costs tens of instructions an
// operation: an update chain is first computed in double, and its result is
// taken from there when it surely is what the extended chain gives.
//
// The argument. Both computations approximate the same exact value x of the
// chain: its operands and constants are the same floats and doubles. Each
// rounding of a double operation moves a value by at most 2^-53 of its size,
// each of an extended one by at most 2^-64, and an error in an intermediate
// reaches the result scaled by the factors that later multiply it. So for a
// chain of k operations whose intermediates, each scaled by the factors after
// it, are at most M in size, the double value v and the extended result r
// each lie within k * 2^-53 * M of x (to first order; the second-order terms
// are 2^-53 times smaller), and so within 2k * 2^-53 * M of each other. The
// bound used is k * 2^-50 * M, four times that. Where no float rounding edge
// (a midpoint between two floats) lies within the bound of v, every value
// within it, r among them, rounds to the float v rounds to: that is the
// result. Else the extended chain runs, as it does for a result that is not
// finite or rounds to zero, where it decides the NaN or the zero's sign;
// only a chain whose terms were all zero keeps its double zero.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// The error bound of a chain of `operations` operations whose scaled
// intermediates are at most `size`: four times the reach argued above.
inline double chain_bound(int operations, double size) { return operations * 0x1p-50 * size; }

// A chain's value computed in double, with its error bound.
struct estimate {
    double value, bound;
};

// x + a * b: two operations (or as many as the caller counts, for a constant
// b that is itself a product), its terms at most |x| + |a * b|.
inline estimate sum_of_product(float x, double a, double b, int operations = 2) {
    double step = a * b;
    return {x + step, chain_bound(operations, std::fabs(x) + std::fabs(step))};
}

// a - b: one operation.
inline estimate difference(float a, float b) {
    return {(double)a - b, chain_bound(1, std::fabs(a) + std::fabs(b))};
}

// x times a constant k of a few significant bits, rounded to float, as the
// extended chain of exact products by k's factors gives it: a float times
// such a k (at most 29 bits in all) is exact in double, and in the extended
// type, so both round the same value, a tie to even included.
inline bool scaled_surely(float x, double k, float* out) {
    double v = x * k;
    if (!std::isfinite(v)) return false;
    *out = (float)v;
    return true;
}

// Whether every value within bound of v rounds to the same float; if so,
// that float is *out. (Subnormal results are left to the extended chain.)
inline bool rounds_surely(double v, double bound, float* out) {
    float f = (float)v;
    if (f == 0 && v == 0 && bound == 0) {
        // Every term was zero: each operation was exact in both types, and
        // gave the zero of the same sign by the same rule.
        *out = f;
        return true;
    }
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    uint32_t exponent = bits & 0x7F800000;
    if (exponent == 0 || exponent == 0x7F800000) return false;  // zero, subnormal, inf, NaN
    // The midpoints next to f lie half an ulp of f away; below a power of two
    // (toward zero) only a quarter, which is taken on both sides there.
    float power;
    std::memcpy(&power, &exponent, sizeof power);
    double half_ulp = (double)power * 0x1p-24;
    if ((bits & 0x7FFFFF) == 0) half_ulp *= 0.5;
    // v - f is exact: f is v rounded, within half an ulp of it.
    if (!(std::fabs(v - f) < half_ulp - bound)) return false;
    *out = f;
    return true;
}

inline bool rounds_surely(estimate e, float* out) { return rounds_surely(e.value, e.bound, out); }

// a - b rounded to float, as (float)((ext)a - b) gives it. Where the double
// difference is exact (Knuth's two-sum finds its error, zero), it is the
// extended one too, which has more bits: both round the same value to float,
// a tie to even included (a difference of two floats is often exactly a
// float midpoint). Else as any chain.
inline bool difference_surely(float a, float b, float* out) {
    double x = a, y = -(double)b;
    double s = x + y;
    double x_part = s - y, y_part = s - x_part;
    double error = (x - x_part) + (y - y_part);
    if (error == 0 && std::isfinite(s)) {
        *out = (float)s;
        return true;
    }
    return rounds_surely(difference(a, b), out);
}

// -(a * b) rounded to the extended type and then to double, as the chain
// (double)(-(ext)a * b) does, for a float a and a double b. The exact product
// is p + e with p its nearest double (Dekker's product: b split into two
// halves of 26 and 27 bits, each times the 24-bit a exact). The extended
// rounding moves the product by at most 2^-64 of its size; only if that can
// reach the double midpoint on e's side of p does the second rounding leave
// p. So where |e| is below half the gap to that neighbour by more than
// 2^-62 |p|, the result is -p; else false.
// (reach: the extended rounding's reach relative to |p|, a parameter only so
// that a test can show that too small a one fails.)
inline bool negated_product_surely(float a, double b, double* out, double reach = 0x1p-62) {
    double p = (double)a * b;
    // Zero, NaN, or too large or small for the split and its error term.
    if (!(std::fabs(p) >= 1e-280 && std::fabs(p) <= 1e280 && std::fabs(b) <= 1e280)) return false;
    const double split = 134217729.0;  // 2^27 + 1
    double t = split * b;
    double b_high = t - (t - b), b_low = b - b_high;
    double e = ((double)a * b_high - p) + (double)a * b_low;
    if (e != 0) {
        uint64_t bits;
        std::memcpy(&bits, &p, sizeof bits);
        uint64_t neighbour_bits = (e > 0) == (p > 0) ? bits + 1 : bits - 1;
        double neighbour;
        std::memcpy(&neighbour, &neighbour_bits, sizeof neighbour);
        double half_gap = std::fabs(neighbour - p) * 0.5;
        if (!(std::fabs(e) < half_gap - std::fabs(p) * reach)) return false;
    }
    *out = -p;
    return true;
}
