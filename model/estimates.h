// Fast estimates of cos, sin and atan for the integration step, each within
// estimate_error of what the C library returns, absolute. The step takes a
// chain's result from an estimate only where the result, rounded to float,
// is surely the one the C library's value would give (model/sure_rounding.h
// with the estimate's error added to the chain's bound); elsewhere it calls
// the C library. So the estimates change no digit, only the work.
//
// Why the bound holds. The estimates below are within 2^-45 of the exact
// value (argued beside each). Each value here (cos, sin, atan) is below 2 in
// size, where a unit in the last place of a double is at most 2^-52; the C
// libraries the tests run on are within a few units of the exact value, and
// the digits need one within 2^15 units (docs/numbers.md), 2^-37 here. The
// bound used, 2^-36, covers both, with room. A float rounding edge seldom
// lies that near a step's result, so the C library is rarely called. The
// sincos estimate is checked against the C library on every float argument
// it takes (tools/check-estimates, its result in docs/numbers.md, a sample
// in the tests), atan's on a dense set of quotients.
#pragma once

#include <cmath>

#include "model/double_pair.h"

// How far an estimate may lie from the C library's value, absolute: the
// reach every check of a chain allows for.
const double estimate_error = 0x1p-36;

// How close the estimates come to the C library's values, as the checks find
// them (tools/check-estimates, the tests): far inside estimate_error.
const double estimate_accuracy = 0x1p-45;

// The largest |x| whose cos and sin are estimated: the reduction below is
// exact up to there.
const double sincos_estimate_limit = 0x1p19;

// cos x and sin x for a float x within the limit, else false (the caller
// calls the C library). The reduction r = x - k pi/2, k the integer nearest
// x 2/pi, takes pi/2 in two parts: the first has 33 significant bits, so
// k times it is exact for |k| < 2^20, and x minus that product is exact too
// (k is 0 below pi/4; above, both are multiples of 2^-32 and their
// difference is below 2^21). The second part's product and the subtraction
// are rounded once each (2^-54 of |r| <= pi/4 + 2^-33, the second part
// itself 2^-88 off, times k < 2^19: r is within 2^-53 of x - k pi/2, which
// moves cos and sin by no more).
// Then polynomials in r^2 fitted to sin and cos on that interval at the
// Chebyshev nodes: sin r = r + r^3 P(r^2), P of degree 4, within 2^-46;
// cos r = 1 + r^2 Q(r^2), Q of degree 5, within 2^-52. Their Horner roundings
// are each at most 2^-53 of a partial sum below 1.6, 2^-49 in all.
inline bool estimate_sincos(float x, double* c, double* s) {
    double d = x;
    if (!(std::fabs(d) <= sincos_estimate_limit)) return false;  // a NaN too
    const double two_over_pi = 0x1.45f306dc9c883p-1;
    const double half_pi_high = 0x1.921fb544p0;        // 33 significant bits
    const double half_pi_low = 0x1.0b4611a626331p-34;  // pi/2 - half_pi_high
    const double round_to_integer = 0x1.8p52;          // adding it rounds to an integer
    double k = (d * two_over_pi + round_to_integer) - round_to_integer;
    double r = (d - k * half_pi_high) - k * half_pi_low;
    double r2 = r * r;
    // P and Q by Horner's rule side by side, P padded with a zero coefficient.
    static const double_pair coefficients[6] = {
        {0, 0x1.1c0648018ca80p-29},
        {-0x1.aa2857887fb74p-26, -0x1.27e0f5789d62fp-22},
        {0x1.71d9a9f41bfdep-19, 0x1.a019fc7b4b9edp-16},
        {-0x1.a019fd9b35eddp-13, -0x1.6c16c1691d8abp-10},
        {0x1.1111110fd3d43p-7, 0x1.5555555554137p-5},
        {-0x1.555555555516bp-3, -0x1.ffffffffffffap-2},
    };
    double_pair z = {r2, r2}, h = coefficients[0];
    for (int i = 1; i < 6; i++) h = h * z + coefficients[i];
    // cos r, sin r
    double_pair cos_sin_r = double_pair{r2, r * r2} * double_pair{h[1], h[0]} + double_pair{1, r};
    // The quadrant k mod 4 turns (cos r, sin r) by a multiple of pi/2: cos x
    // = a cos r + b sin r, sin x = a sin r - b cos r, with a and b 0 or +-1,
    // so both are exact.
    static const double_pair turn_a[4] = {{1, 1}, {0, 0}, {-1, -1}, {0, 0}};
    static const double_pair turn_b[4] = {{0, 0}, {-1, 1}, {0, 0}, {1, -1}};
    int quadrant = (int)((long long)k & 3);
    double_pair sin_cos_r = {cos_sin_r[1], cos_sin_r[0]};
    double_pair turned = turn_a[quadrant] * cos_sin_r + turn_b[quadrant] * sin_cos_r;
    *c = turned[0];
    *s = turned[1];
    return true;
}

// atan q for any double q (a NaN gives a NaN). For |q| > 1 it is pi/2 less
// atan(1/|q|) (1/|q| rounded once moves atan by at most 2^-54, pi/2 is
// 2^-54 off, the subtraction 2^-53). Then t = |q| or 1/|q| lies in [0, 1];
// with c = k/8 the nearest eighth, atan t = atan c + atan u, u = (t - c) /
// (1 + t c): t - c is exact (t is within 1/16 of c, so within a factor two
// of it, or c = 0), the product, the sum and the quotient are rounded once
// each (u within 2^-51 of |u| <= 1/16, so within 2^-55 absolute), atan c is
// a table value 2^-54 off, and the odd Taylor series to u^9 leaves out less
// than 2^-47 (|u|^11 / 11). Its Horner roundings and the final sums add 2^-51
// at most; in all, within 2^-46 of the exact value.
inline double estimate_atan(double q) {
    static const double atan_of_eighth[9] = {
        0,
        0x1.fd5ba9aac2f6ep-4,
        0x1.f5b75f92c80ddp-3,
        0x1.6f61941e4def1p-2,
        0x1.dac670561bb4fp-2,
        0x1.1e00babdefeb4p-1,
        0x1.4978fa3269ee1p-1,
        0x1.700a7c5784634p-1,
        0x1.921fb54442d18p-1,
    };
    const double half_pi = 0x1.921fb54442d18p0;
    double t = std::fabs(q);
    bool inverted = t > 1;
    if (inverted) t = 1 / t;
    if (!(t <= 1)) return q;  // a NaN
    int k = (int)(t * 8 + 0.5);
    double c = k * 0.125;
    double u = (t - c) / (1 + t * c);
    double u2 = u * u;
    double atan_u = u + u * u2 * (-1.0 / 3 + u2 * (1.0 / 5 + u2 * (-1.0 / 7 + u2 * (1.0 / 9))));
    double a = atan_of_eighth[k] + atan_u;
    if (inverted) a = half_pi - a;
    return q < 0 ? -a : a;
}
