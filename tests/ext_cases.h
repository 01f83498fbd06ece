// Hard cases for an extended-precision type: ties at the 64th bit and at the
// float and double roundings, carries out of the significand, cancellation,
// exact and inexact quotients, the extremes of the model's chains, signed
// zeros, infinities and NaN.
#pragma once

#include <cmath>
#include <limits>
#include <vector>

inline std::vector<long double> ext_hard_cases() {
    const long double inf = std::numeric_limits<long double>::infinity();
    const long double nan_ = std::numeric_limits<long double>::quiet_NaN();
    const long double ulp64 = std::ldexp(1.0L, -63);  // one unit in the last place at 1
    std::vector<long double> v = {0.0L,
                                  -0.0L,
                                  1.0L,
                                  -1.0L,
                                  2.0L,
                                  3.0L,
                                  0.5L,
                                  5.0L,
                                  24.0L,
                                  600.0L,
                                  1.0L + ulp64,
                                  1.0L - ulp64 / 2,
                                  2.0L - ulp64,
                                  1.0L + 2 * ulp64,  // carries, ties
                                  1.0L + std::ldexp(1.0L, -24),
                                  1.0L + std::ldexp(1.0L, -53),  // float, double ties
                                  1.0L + std::ldexp(3.0L, -25),
                                  1.0L + std::ldexp(1.0L, -53) + ulp64,
                                  (long double)0.01,
                                  (long double)0.05f,
                                  (long double)-0.025,
                                  (long double)3.1415926,
                                  (long double)1.5707963f,
                                  1.0L / 3,
                                  2.0L / 3,
                                  10.0L / 3,
                                  19664466.0L,
                                  -18733176.0L,
                                  3.4e38L,
                                  -3.4e38L,
                                  1.17549435e-38L,
                                  1.4e-45L,
                                  4.9e-324L,
                                  2.2250738585072014e-308L,
                                  1.7976931348623157e308L,
                                  1e616L,
                                  1e-616L,
                                  inf,
                                  -inf,
                                  nan_,
                                  -nan_};
    return v;
}
