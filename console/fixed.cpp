// Six-decimal printing from the exact binary value. A double is m * 2^e with
// an integer m below 2^53, so |v| * 10^6 is m * 10^6 shifted by e: for e >= 0
// an integer, for e < 0 an integer part and a remainder whose top bit says
// whether the dropped part is at least a half. The rounded integer N is then
// printed as N / 10^6, a point and N % 10^6 in six digits.
#include "console/fixed.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// An unsigned integer of up to 1,120 bits, least significant 32-bit limb first:
// enough for the largest double times 10^6.
struct big {
    enum { limbs = 35 };
    uint32_t limb[limbs] = {};

    void multiply_add(uint32_t factor, uint32_t add) {
        uint64_t carry = add;
        for (uint32_t& l : limb) {
            uint64_t x = (uint64_t)l * factor + carry;
            l = (uint32_t)x;
            carry = x >> 32;
        }
    }
    bool bit(int i) const { return i >= 0 && i < 32 * limbs && (limb[i / 32] >> (i % 32)) & 1; }
    // Shifts left by n bits, or right by -n bits when n is negative.
    void shift(int n) {
        big out;
        int w = (n < 0 ? -n : n) / 32, b = (n < 0 ? -n : n) % 32;
        for (int i = 0; i < limbs; i++) {
            int from = n < 0 ? i + w : i - w;
            if (from < 0 || from >= limbs) continue;
            uint64_t v = n < 0 ? limb[from] >> b : (uint64_t)limb[from] << b;
            int next = n < 0 ? from + 1 : from - 1;  // the limb whose bits move in beside
            if (b && next >= 0 && next < limbs)
                v |= n < 0 ? (uint64_t)limb[next] << (32 - b) : limb[next] >> (32 - b);
            out.limb[i] = (uint32_t)v;
        }
        *this = out;
    }
    bool fits_64_bits() const {
        for (int i = 2; i < limbs; i++)
            if (limb[i]) return false;
        return true;
    }
    uint64_t low_64_bits() const { return (uint64_t)limb[1] << 32 | limb[0]; }
    // Divides by d in place and returns the remainder.
    uint32_t divide(uint32_t d) {
        uint64_t rest = 0;
        for (int i = limbs - 1; i >= 0; i--) {
            uint64_t x = (rest << 32) | limb[i];
            limb[i] = (uint32_t)(x / d);
            rest = x % d;
        }
        return (uint32_t)rest;
    }
};

const int decimals = 6;

}  // namespace

size_t format_fixed(char* out, double v) {
    const char* special = nullptr;
    if (std::isnan(v)) special = std::signbit(v) ? "-nan" : "nan";
    if (std::isinf(v)) special = v < 0 ? "-inf" : "inf";
    if (special) {
        std::strcpy(out, special);
        return std::strlen(out);
    }

    // |v| = m * 2^e exactly.
    int e;
    double fraction = std::frexp(std::fabs(v), &e);   // in [0.5, 1), exact
    uint64_t m = (uint64_t)std::ldexp(fraction, 53);  // exact: 53 bits
    e -= 53;

    big n;
    n.limb[0] = (uint32_t)m;
    n.limb[1] = (uint32_t)(m >> 32);
    for (int i = 0; i < decimals; i++) n.multiply_add(10, 0);
    bool round_up = false;
    if (e < 0) {
        round_up = n.bit(-e - 1);  // the dropped part is at least a half
        n.shift(e);
    } else {
        n.shift(e);
    }
    if (round_up) n.multiply_add(1, 1);

    // Digits, least significant first, at least one before the point; in
    // plain 64-bit arithmetic once the number fits.
    char digits[fixed_capacity];
    int count = 0;
    while (!n.fits_64_bits()) digits[count++] = (char)('0' + n.divide(10));
    uint64_t rest = n.low_64_bits();
    do {
        digits[count++] = (char)('0' + rest % 10);
        rest /= 10;
    } while (rest || count <= decimals);

    size_t len = 0;
    if (std::signbit(v)) out[len++] = '-';
    for (int i = count - 1; i >= 0; i--) {
        out[len++] = digits[i];
        if (i == decimals) out[len++] = '.';
    }
    out[len] = 0;
    return len;
}
