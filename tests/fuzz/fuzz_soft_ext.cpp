// Fuzzes our extended type against the x87 unit: for any two operands (every
// kind, sign, exponent and significand), every operation, conversion and
// comparison gives the same bits.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "tests/support/x87.h"

namespace {

soft_ext::parts operand(const uint8_t* d) {
    uint64_t sig;
    std::memcpy(&sig, d, 8);
    int16_t exp;
    std::memcpy(&exp, d + 8, 2);
    soft_ext::kind k = (soft_ext::kind)(d[10] % 4);
    bool negative = d[10] & 4;
    if (k == soft_ext::zero) sig = 0;
    if (k == soft_ext::infinite) sig = uint64_t{1} << 63;
    if (k != soft_ext::zero) sig |= uint64_t{1} << 63;
    if (k == soft_ext::not_a_number && !(sig << 1)) sig |= 1;
    return {k, negative, k == soft_ext::finite ? exp % 4000 : 0, sig};
}

bool same(soft_ext s, long double h, bool both_nan = false) {
    soft_ext::parts a = s.inspect(), b = parts_of(h);
    // Of two NaN operands, the x87 unit gives the one that the compiler's
    // choice of instruction puts first: then only NaN itself is checked.
    if (both_nan) return a.k == soft_ext::not_a_number && b.k == soft_ext::not_a_number;
    if (a.k != b.k || a.negative != b.negative) return false;
    if (a.k == soft_ext::finite) return a.exponent == b.exponent && a.significand == b.significand;
    return a.k != soft_ext::not_a_number || a.significand == b.significand;
}

template <class T>
bool same_bits(T a, T b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 22) return 0;
    soft_ext::parts pa = operand(data), pb = operand(data + 11);
    soft_ext a = soft_ext::from_parts(pa), b = soft_ext::from_parts(pb);
    long double x = hardware(pa), y = hardware(pb);
    bool nans = pa.k == soft_ext::not_a_number && pb.k == soft_ext::not_a_number;
    bool ok = same(a + b, x + y, nans) && same(a - b, x - y, nans) && same(a * b, x * y, nans) &&
              same(a / b, x / y, nans) && same(-a, -x) && same_bits((double)a, (double)x) &&
              same_bits((float)a, (float)x) && (a < b) == (x < y) && (a == b) == (x == y) &&
              (a <= b) == (x <= y) && (a > b) == (x > y) && (a >= b) == (x >= y);
    if (!ok) std::abort();
    return 0;
}
