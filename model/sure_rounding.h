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

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "model/double_pair.h"

// Whether each double operation rounds its result to double, as the argument
// above and every estimate (model/estimates.h) take it. A CPU that keeps
// doubles in wider registers (FLT_EVAL_METHOD 2, such as a 68881 unit) rounds
// them only where the compiler spills them: there the splitting tricks and
// the bounds do not hold, and the model takes the C library's values and the
// extended chains always.
constexpr bool doubles_round_to_double = FLT_EVAL_METHOD == 0 || FLT_EVAL_METHOD == 1;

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

// x times a constant k, rounded to float, as the extended chain of exact
// products by k's factors gives it: k is a float times powers of two, so a
// float times k (at most 48 significant bits) is exact in double, and in the
// extended type, so both round the same value, a tie to even included.
inline bool scaled_surely(float x, double k, float* out) {
    double v = x * k;
    if (!std::isfinite(v)) return false;
    *out = (float)v;
    return true;
}

// Whether every value within bound of v rounds to the same float; if so,
// that float is *out. Rounding is monotone, so that is whether both ends of
// the interval round to the same bits. The ends are computed in double with
// the bound widened by 2^-52 |v|, more than the half unit by which their
// roundings may move them inward. Results that are not finite or not normal
// (zero or subnormal) are left to the extended chain, which decides their
// signs and NaNs.
inline bool rounds_surely(double v, double bound, float* out) {
    double reach = bound + std::fabs(v) * 0x1p-52;
    float low = (float)(v - reach), high = (float)(v + reach);
    uint32_t low_bits, high_bits;
    std::memcpy(&low_bits, &low, sizeof low_bits);
    std::memcpy(&high_bits, &high, sizeof high_bits);
    uint32_t exponent = low_bits & 0x7F800000;
    if (low_bits == high_bits && exponent != 0 && exponent != 0x7F800000) {
        *out = low;
        return true;
    }
    // Every term was zero: each operation was exact in both types, and gave
    // the zero of the same sign by the same rule.
    if (v == 0 && bound == 0) {
        *out = (float)v;
        return true;
    }
    return false;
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

// x + a * b for the two positions xy[0] and xy[1] with their own a (the
// cos and sin of a course) and a common b (the stride), a within a_error of
// the chain's own: whether both surely round as the extended chain does,
// and if so, the two floats in *out. The double estimate v of each lies
// within 2^-53 (|a b| + |v|) of the exact value with the estimate's a, the
// extended chain within 2^-63 of the same with its own a, and the two a
// move the value by at most |b| a_error; with |a| <= 1 + a_error and the
// half unit by which the interval's ends may round inward, all of that is
// below |x| 2^-50 + |b| (a_error + 2^-49), the reach taken. Its second
// term, stride_reach, is the same at every step of a game: the caller finds
// it once.
inline double stride_reach(double b, double a_error) { return std::fabs(b) * (a_error + 0x1p-49); }

inline bool moved_pair_surely(const float* xy, double_pair a, double b, double b_reach,
                              float* out) {
    float_pair x_float;
    std::memcpy(&x_float, xy, sizeof x_float);
    double_pair x = __builtin_convertvector(x_float, double_pair);
    double_pair v = x + a * b;
    const bits_pair magnitude_mask = {0x7FFFFFFFFFFFFFFF, 0x7FFFFFFFFFFFFFFF};
    double_pair size = (double_pair)((bits_pair)x & magnitude_mask);
    double_pair reach = size * 0x1p-50 + b_reach;
    float_pair low = __builtin_convertvector(v - reach, float_pair);
    float_pair high = __builtin_convertvector(v + reach, float_pair);
    uint64_t low_bits, high_bits;
    std::memcpy(&low_bits, &low, sizeof low_bits);
    std::memcpy(&high_bits, &high, sizeof high_bits);
    // Both floats normal: each magnitude (a half of m) at least the smallest
    // normal's and below infinity's, found for both halves at once (a borrow
    // from the low half into the high one only happens when the low half
    // already fails).
    uint64_t m = low_bits & 0x7FFFFFFF7FFFFFFF;
    uint64_t outside = ((m - 0x0080000000800000) | (m + 0x0080000000800000)) & 0x8000000080000000;
    if (low_bits != high_bits || outside != 0) return false;
    std::memcpy(out, &low, sizeof low);
    return true;
}
