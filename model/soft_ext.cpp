// The operations of our extended-precision number. A finite value is a
// 64-bit significand with its leading bit set and an exponent; each operation
// computes its exact result in 128 bits (or with a remainder that says
// whether anything is left), then rounds once.
#include "model/soft_ext.h"

namespace {

// The 128-bit product of two 64-bit numbers, from four 32-bit products.
void multiply(uint64_t a, uint64_t b, uint64_t* hi, uint64_t* lo) {
    uint64_t a0 = (uint32_t)a, a1 = a >> 32, b0 = (uint32_t)b, b1 = b >> 32;
    uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    uint64_t mid = (p00 >> 32) + (uint32_t)p01 + (uint32_t)p10;
    *lo = (mid << 32) | (uint32_t)p00;
    *hi = p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32);
}

int leading_zeros(uint64_t v) { return __builtin_clzll(v); }

}  // namespace

soft_ext::soft_ext(int i) {
    if (i == 0) return;
    uint64_t magnitude = i < 0 ? 0 - (uint64_t)(int64_t)i : (uint64_t)i;
    int shift = leading_zeros(magnitude);
    k = finite;
    negative = i < 0;
    sig = magnitude << shift;
    exp = 63 - shift;
}

soft_ext soft_ext::from_binary(uint64_t bits, int fraction_bits, int exponent_bits) {
    int bias = (1 << (exponent_bits - 1)) - 1;
    uint64_t fraction = bits & ((uint64_t{1} << fraction_bits) - 1);
    int biased = (int)((bits >> fraction_bits) & ((1u << exponent_bits) - 1));
    soft_ext r;
    r.negative = (bits >> (fraction_bits + exponent_bits)) & 1;
    if (biased == (1 << exponent_bits) - 1) {
        r.k = fraction ? not_a_number : infinite;
        r.sig = top | fraction << (63 - fraction_bits);
        if (r.k == not_a_number) r = quieted(r);  // as the hardware loads a signalling NaN
        return r;
    }
    if (biased == 0 && fraction == 0) return r;  // a signed zero
    r.k = finite;
    if (biased == 0) {  // subnormal: normalise
        int shift = leading_zeros(fraction);
        r.sig = fraction << shift;
        r.exp = 1 - bias - fraction_bits + (63 - shift);
    } else {
        r.sig = top | fraction << (63 - fraction_bits);
        r.exp = biased - bias;
    }
    return r;
}

template <class T, class Bits>
T soft_ext::to_binary(int fraction_bits, int exponent_bits) const {
    int bias = (1 << (exponent_bits - 1)) - 1;
    Bits sign = (Bits)negative << (fraction_bits + exponent_bits);
    Bits all_ones = (Bits)((1u << exponent_bits) - 1) << fraction_bits;
    Bits out = sign;
    if (k == not_a_number) {
        out |= all_ones | (Bits)((sig & ~top) >> (63 - fraction_bits)) |
               (Bits)1 << (fraction_bits - 1);
    } else if (k == infinite) {
        out |= all_ones;
    } else if (k == finite) {
        // The value as an integer m times 2^q, q the exponent of the last kept
        // bit: fraction_bits below the leading one, or the subnormals' fixed q.
        int min_q = 1 - bias - fraction_bits;
        int q = exp - fraction_bits < min_q ? min_q : exp - fraction_bits;
        int drop = 63 - (exp - q);  // bits of sig below the last kept one
        uint64_t m;
        bool guard, sticky;
        if (drop >= 65) {
            m = 0, guard = false, sticky = true;
        } else if (drop == 64) {
            m = 0, guard = true, sticky = (sig & ~top) != 0;
        } else {
            m = sig >> drop;
            guard = drop > 0 && (sig >> (drop - 1)) & 1;
            sticky = drop > 1 && (sig & ((uint64_t{1} << (drop - 1)) - 1)) != 0;
        }
        if (guard && (sticky || (m & 1))) m++;
        uint64_t implicit = uint64_t{1} << fraction_bits;
        if (m >= implicit << 1) {  // rounding carried into a new leading bit
            m >>= 1;
            q++;
        }
        int biased = m >= implicit ? q + fraction_bits + bias : 0;
        if (biased >= (1 << exponent_bits) - 1)
            out |= all_ones;  // too large: infinity
        else
            out |= (Bits)biased << fraction_bits | (Bits)(m & (implicit - 1));
    }
    T v;
    std::memcpy(&v, &out, sizeof v);
    return v;
}

soft_ext::operator double() const { return to_binary<double, uint64_t>(52, 11); }
soft_ext::operator float() const { return to_binary<float, uint32_t>(23, 8); }

soft_ext soft_ext::add(soft_ext a, soft_ext b, bool subtract) {
    if (a.k == not_a_number || b.k == not_a_number) return propagate(a, b);
    if (subtract) b.negative = !b.negative;
    if (a.k == infinite) return b.k == infinite && a.negative != b.negative ? default_nan() : a;
    if (b.k == infinite) return b;
    if (a.k == zero) return b.k == zero ? special(zero, a.negative && b.negative) : b;
    if (b.k == zero) return a;

    if (a.exp < b.exp || (a.exp == b.exp && a.sig < b.sig)) {
        soft_ext t = a;
        a = b;
        b = t;
    }
    // |a| >= |b|. In 128 bits, a's significand in the high word and b's
    // shifted right by the exponent difference; bits shifted out of the low
    // word are kept as one sticky bit at its bottom.
    int d = a.exp - b.exp;
    uint64_t bh, bl;
    bool lost;
    if (d == 0) {
        bh = b.sig, bl = 0, lost = false;
    } else if (d < 64) {
        bh = b.sig >> d, bl = b.sig << (64 - d), lost = false;
    } else if (d < 128) {
        bh = 0, bl = d == 64 ? b.sig : b.sig >> (d - 64);
        lost = d > 64 && (b.sig << (128 - d)) != 0;
    } else {
        bh = 0, bl = 0, lost = true;
    }
    bl |= lost;
    uint64_t hi, lo;
    int exp = a.exp;
    if (a.negative == b.negative) {
        lo = bl;
        hi = a.sig + bh;
        if (hi < a.sig) {  // carried out of the high word: shift right once
            bool out = lo & 1;
            lo = (lo >> 1) | (hi << 63) | out;
            hi = (hi >> 1) | top;
            exp++;
        }
    } else {
        lo = 0 - bl;
        hi = a.sig - bh - (bl != 0);
        if (hi == 0 && lo == 0) return special(zero, false);  // exact cancellation is +0
        int shift = hi ? leading_zeros(hi) : 64 + leading_zeros(lo);
        if (shift >= 64) {
            hi = lo << (shift - 64);
            lo = 0;
        } else if (shift > 0) {
            hi = (hi << shift) | (lo >> (64 - shift));
            lo <<= shift;
        }
        exp -= shift;
    }
    return round(a.negative, exp, hi, lo >> 63, (lo << 1) != 0);
}

soft_ext operator*(soft_ext a, soft_ext b) {
    bool negative = a.negative != b.negative;
    if (a.k == soft_ext::not_a_number || b.k == soft_ext::not_a_number)
        return soft_ext::propagate(a, b);
    if (a.k == soft_ext::infinite || b.k == soft_ext::infinite) {
        if (a.k == soft_ext::zero || b.k == soft_ext::zero) return soft_ext::default_nan();
        return soft_ext::special(soft_ext::infinite, negative);
    }
    if (a.k == soft_ext::zero || b.k == soft_ext::zero)
        return soft_ext::special(soft_ext::zero, negative);
    uint64_t hi, lo;
    multiply(a.sig, b.sig, &hi, &lo);
    int exp = a.exp + b.exp + 1;
    if (!(hi & soft_ext::top)) {  // the product is below 2^127: one bit left
        hi = (hi << 1) | (lo >> 63);
        lo <<= 1;
        exp--;
    }
    return soft_ext::round(negative, exp, hi, lo >> 63, (lo << 1) != 0);
}

soft_ext operator/(soft_ext a, soft_ext b) {
    bool negative = a.negative != b.negative;
    if (a.k == soft_ext::not_a_number || b.k == soft_ext::not_a_number)
        return soft_ext::propagate(a, b);
    if (a.k == b.k && (a.k == soft_ext::infinite || a.k == soft_ext::zero))
        return soft_ext::default_nan();
    if (a.k == soft_ext::infinite || b.k == soft_ext::zero)
        return soft_ext::special(soft_ext::infinite, negative);
    if (a.k == soft_ext::zero || b.k == soft_ext::infinite)
        return soft_ext::special(soft_ext::zero, negative);
    int exp = a.exp - b.exp;
    if (b.sig == soft_ext::top) {  // a power of two: exact
        soft_ext r = a;
        r.negative = negative;
        r.exp = exp;
        return r;
    }
    // Long division, one quotient bit at a time: 66 bits, the leading one at
    // bit 65 (a's significand is doubled first when it is below b's). The
    // remainder r stays below twice b.sig, with its 65th bit in carry.
    uint64_t q = 0, q_top = 0, r = a.sig;  // q_top: the quotient bits above q's 64
    bool carry = false;
    if (a.sig < b.sig) {
        carry = r >> 63;
        r <<= 1;
        exp--;
    }
    for (int i = 0; i < 66; i++) {
        q_top = (q_top << 1) | (q >> 63);
        q <<= 1;
        if (carry || r >= b.sig) {
            r -= b.sig;
            q |= 1;
        }
        carry = r >> 63;
        r <<= 1;
    }
    uint64_t hi = (q_top << 62) | (q >> 2);
    bool guard = (q >> 1) & 1;
    bool sticky = (q & 1) || r != 0 || carry;
    return soft_ext::round(negative, exp, hi, guard, sticky);
}

soft_ext::order soft_ext::compare(soft_ext a, soft_ext b) {
    if (a.k == not_a_number || b.k == not_a_number) return unordered;
    if (a.k == zero && b.k == zero) return equal;
    auto magnitude_order = [](soft_ext x, soft_ext y) {  // |x| against |y|
        int rx = x.k == zero     ? 0
                 : x.k == finite ? 1
                                 : 2,
            ry = y.k == zero     ? 0
                 : y.k == finite ? 1
                                 : 2;
        if (rx != ry) return rx < ry ? less : greater;
        if (rx != 1) return equal;
        if (x.exp != y.exp) return x.exp < y.exp ? less : greater;
        return x.sig == y.sig ? equal : x.sig < y.sig ? less : greater;
    };
    bool an = a.negative && a.k != zero, bn = b.negative && b.k != zero;
    if (an != bn) return an ? less : greater;
    order m = magnitude_order(a, b);
    if (!an || m == equal) return m;
    return m == less ? greater : less;
}
