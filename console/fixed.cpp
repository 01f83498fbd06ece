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
// enough for the largest double times 10^6. Only the limbs below used can be
// other than zero, and each step works on those alone: a console number takes
// two or three.
struct big {
    enum { limbs = 35 };
    uint32_t limb[limbs] = {};
    int used = 0;

    void trim() {
        while (used > 0 && limb[used - 1] == 0) used--;
    }
    void multiply_add(uint32_t factor, uint32_t add) {
        uint64_t carry = add;
        for (int i = 0; i < used; i++) {
            uint64_t x = (uint64_t)limb[i] * factor + carry;
            limb[i] = (uint32_t)x;
            carry = x >> 32;
        }
        if (carry) limb[used++] = (uint32_t)carry;
    }
    bool bit(int i) const { return i >= 0 && i < 32 * used && (limb[i / 32] >> (i % 32)) & 1; }
    // Shifts left by n bits, or right by -n bits when n is negative.
    void shift(int n) {
        big out;
        int w = (n < 0 ? -n : n) / 32, b = (n < 0 ? -n : n) % 32;
        out.used =
            n < 0 ? (used > w ? used - w : 0) : (used + w + 1 < limbs ? used + w + 1 : limbs);
        for (int i = 0; i < out.used; i++) {
            int from = n < 0 ? i + w : i - w;
            if (from < 0) continue;
            uint64_t v = from >= used ? 0 : n < 0 ? limb[from] >> b : (uint64_t)limb[from] << b;
            int next = n < 0 ? from + 1 : from - 1;  // the limb whose bits move in beside
            if (b && next >= 0 && next < used)
                v |= n < 0 ? (uint64_t)limb[next] << (32 - b) : limb[next] >> (32 - b);
            out.limb[i] = (uint32_t)v;
        }
        out.trim();
        *this = out;
    }
    bool fits_64_bits() const { return used <= 2; }
    uint64_t low_64_bits() const { return (uint64_t)limb[1] << 32 | limb[0]; }
    // Divides by d in place and returns the remainder.
    uint32_t divide(uint32_t d) {
        uint64_t rest = 0;
        for (int i = used - 1; i >= 0; i--) {
            uint64_t x = (rest << 32) | limb[i];
            limb[i] = (uint32_t)(x / d);
            rest = x % d;
        }
        trim();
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
    n.used = 2;
    n.trim();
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
