// Our own extended-precision number, for machines whose long double is not
// the 64-bit-significand extended format: the same arithmetic, bit for bit,
// in 64-bit integers. Every operation (+, -, *, /) is rounded once to 64
// significant bits, to nearest, ties to even; conversions from float, double
// and int are exact, to double and float rounded to nearest even. Infinities,
// signed zeros and NaN behave as on the hardware format: an invalid operation
// gives the negative quiet NaN, a NaN operand passes through quieted. The
// exponent is a plain int, wider than the hardware's, which no value of a run
// comes near; results below double's or float's range are rounded into their
// subnormals on conversion, as the hardware does.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

// The common case (finite operands, results in range) is forced inline and the
// special values are kept out of line, so that an update chain compiles to
// straight integer code.
#if defined(__GNUC__)
#define SOFT_EXT_HOT inline __attribute__((always_inline))
#define SOFT_EXT_COLD __attribute__((noinline))
#else
#define SOFT_EXT_HOT inline
#define SOFT_EXT_COLD
#endif

class soft_ext {
   public:
    soft_ext() = default;
    soft_ext(float f) { *this = from_binary(bits_of(f), 23, 8); }
    soft_ext(double d) { *this = from_binary(bits_of(d), 52, 11); }
    soft_ext(int i);
    explicit operator double() const;
    explicit operator float() const;

    friend SOFT_EXT_HOT soft_ext operator+(soft_ext a, soft_ext b) { return add(a, b, false); }
    friend SOFT_EXT_HOT soft_ext operator-(soft_ext a, soft_ext b) { return add(a, b, true); }
    friend soft_ext operator*(soft_ext a, soft_ext b);
    friend soft_ext operator/(soft_ext a, soft_ext b);
    soft_ext operator-() const {
        soft_ext r = *this;
        r.negative = !r.negative;
        return r;
    }
    friend bool operator<(soft_ext a, soft_ext b) { return compare(a, b) == less; }
    friend bool operator>(soft_ext a, soft_ext b) { return compare(b, a) == less; }
    friend bool operator<=(soft_ext a, soft_ext b) { return compare(a, b) <= equal; }
    friend bool operator>=(soft_ext a, soft_ext b) { return compare(b, a) <= equal; }
    friend bool operator==(soft_ext a, soft_ext b) { return compare(a, b) == equal; }
    friend bool operator!=(soft_ext a, soft_ext b) { return compare(a, b) != equal; }

    // The value's parts, for the tests that check it against other arithmetic:
    // finite values are significand * 2^(exponent - 63) with bit 63 set.
    enum kind : uint8_t { zero, finite, infinite, not_a_number };
    struct parts {
        kind k;
        bool negative;
        int exponent;
        uint64_t significand;
    };
    parts inspect() const { return {k, negative, exp, sig}; }
    static soft_ext from_parts(parts p) {
        soft_ext r;
        r.k = p.k, r.negative = p.negative, r.exp = p.exponent, r.sig = p.significand;
        return r;
    }

   private:
    enum order { less, equal, greater, unordered };

    // finite: |value| = sig * 2^(exp - 63), with bit 63 of sig set. NaN keeps
    // its payload in sig, bit 63 set, bit 62 the quiet bit, as the hardware.
    uint64_t sig = 0;
    int exp = 0;
    bool negative = false;
    kind k = zero;

    static const uint64_t top = uint64_t{1} << 63;

    template <class T>
    static uint64_t bits_of(T v) {
        typename std::conditional<sizeof(T) == 4, uint32_t, uint64_t>::type b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    }
    static soft_ext from_binary(uint64_t bits, int fraction_bits, int exponent_bits);
    template <class T, class Bits>
    T to_binary(int fraction_bits, int exponent_bits) const;
    template <class T, class Bits>
    T to_binary_rest(int fraction_bits, int exponent_bits) const;

    static soft_ext default_nan() {
        soft_ext r;
        r.k = not_a_number;
        r.negative = true;
        r.sig = top | top >> 1;
        return r;
    }
    static soft_ext quieted(soft_ext a) {
        a.sig |= top >> 1;
        return a;
    }
    // The NaN that an operation with a NaN operand gives, quieted. Of two NaN
    // operands the x87 unit gives the one that the compiler's instruction puts
    // first, so no rule can follow it there; ours takes the one with the
    // larger significand, and of two alike the positive one.
    static soft_ext propagate(soft_ext a, soft_ext b) {
        if (a.k != not_a_number) return quieted(b);
        if (b.k != not_a_number) return quieted(a);
        uint64_t sa = a.sig | top >> 1, sb = b.sig | top >> 1;
        return quieted(sb > sa || (sb == sa && a.negative) ? b : a);
    }
    static soft_ext special(kind k, bool negative) {
        soft_ext r;
        r.k = k;
        r.negative = negative;
        r.sig = k == infinite ? top : 0;
        return r;
    }
    // Rounds hi (bit 63 set) with the bits below it, a guard bit and whether
    // anything below the guard is non-zero, to nearest, ties to even.
    SOFT_EXT_HOT static soft_ext round(bool negative, int exp, uint64_t hi, bool guard,
                                       bool sticky) {
        hi += guard & (sticky | (hi & 1));
        if (__builtin_expect(hi == 0, 0)) {  // carried out of the significand
            hi = top;
            exp++;
        }
        soft_ext r;
        r.k = finite;
        r.negative = negative;
        r.exp = exp;
        r.sig = hi;
        return r;
    }
    static soft_ext add(soft_ext a, soft_ext b, bool subtract);
    static soft_ext add_finite(soft_ext a, soft_ext b);
    static soft_ext add_special(soft_ext a, soft_ext b, bool subtract);
    static soft_ext multiply_special(soft_ext a, soft_ext b);
    static order compare(soft_ext a, soft_ext b);
};

// The operations. A finite value is a 64-bit significand with its leading bit
// set and an exponent; each operation finds its exact result in 128 bits (or
// with a remainder that says whether anything is left), then rounds once.

// The compiler's 128-bit integers where it has them; SOFT_EXT_PORTABLE takes
// the portable arithmetic instead, so that it is tested on such machines too.
#if __SIZEOF_INT128__ && !SOFT_EXT_PORTABLE
#define SOFT_EXT_WIDE 1
#endif

namespace soft_ext_detail {

// The 128-bit product of two 64-bit numbers: the compiler's 128-bit integers
// where it has them, else four 32-bit products.
inline void multiply(uint64_t a, uint64_t b, uint64_t* hi, uint64_t* lo) {
#if SOFT_EXT_WIDE
    unsigned __int128 p = (unsigned __int128)a * b;
    *hi = (uint64_t)(p >> 64);
    *lo = (uint64_t)p;
#else
    uint64_t a0 = (uint32_t)a, a1 = a >> 32, b0 = (uint32_t)b, b1 = b >> 32;
    uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    uint64_t mid = (p00 >> 32) + (uint32_t)p01 + (uint32_t)p10;
    *lo = (mid << 32) | (uint32_t)p00;
    *hi = p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32);
#endif
}

inline int leading_zeros(uint64_t v) { return __builtin_clzll(v); }

// The quotient of two significands (bit 63 set in both, n below d) times
// 2^64, and whether the remainder is at least half of d (guard) and not zero
// (rest).
inline uint64_t divide(uint64_t n, uint64_t d, bool* guard, bool* rest) {
#if SOFT_EXT_WIDE
    unsigned __int128 wide = (unsigned __int128)n << 64;
    uint64_t q = (uint64_t)(wide / d), r = (uint64_t)(wide % d);
#else
    // Long division, one quotient bit at a time; the remainder's 65th bit
    // is kept in carry.
    uint64_t q = 0, r = n;
    for (int i = 0; i < 64; i++) {
        bool carry = r >> 63;
        r <<= 1;
        q <<= 1;
        if (carry || r >= d) {
            r -= d;
            q |= 1;
        }
    }
#endif
    *guard = r >= d - r;  // 2r >= d without overflow
    *rest = *guard ? r != d - r : r != 0;
    return q;
}

}  // namespace soft_ext_detail

inline soft_ext::soft_ext(int i) {
    if (i == 0) return;
    uint64_t magnitude = i < 0 ? 0 - (uint64_t)(int64_t)i : (uint64_t)i;
    int shift = soft_ext_detail::leading_zeros(magnitude);
    k = finite;
    negative = i < 0;
    sig = magnitude << shift;
    exp = 63 - shift;
}

SOFT_EXT_HOT soft_ext soft_ext::from_binary(uint64_t bits, int fraction_bits, int exponent_bits) {
    int bias = (1 << (exponent_bits - 1)) - 1;
    uint64_t fraction = bits & ((uint64_t{1} << fraction_bits) - 1);
    int biased = (int)((bits >> fraction_bits) & ((1u << exponent_bits) - 1));
    soft_ext r;
    r.negative = (bits >> (fraction_bits + exponent_bits)) & 1;
    if (__builtin_expect(biased != 0 && biased != (1 << exponent_bits) - 1, 1)) {  // normal
        r.k = finite;
        r.sig = top | fraction << (63 - fraction_bits);
        r.exp = biased - bias;
        return r;
    }
    if (biased == (1 << exponent_bits) - 1) {
        r.k = fraction ? not_a_number : infinite;
        r.sig = top | fraction << (63 - fraction_bits);
        if (r.k == not_a_number) r = quieted(r);  // as the hardware loads a signalling NaN
        return r;
    }
    if (biased == 0 && fraction == 0) return r;  // a signed zero
    r.k = finite;                                // subnormal: normalise
    int shift = soft_ext_detail::leading_zeros(fraction);
    r.sig = fraction << shift;
    r.exp = 1 - bias - fraction_bits + (63 - shift);
    return r;
}

template <class T, class Bits>
SOFT_EXT_HOT T soft_ext::to_binary(int fraction_bits, int exponent_bits) const {
    int bias = (1 << (exponent_bits - 1)) - 1;
    Bits sign = (Bits)negative << (fraction_bits + exponent_bits);
    if (__builtin_expect(k == finite && exp > -bias && exp < bias, 1)) {
        // A normal result: round sig at its last kept bit. A carry out of the
        // fraction moves into the exponent field, as it should.
        int drop = 63 - fraction_bits;
        uint64_t m = sig >> drop;
        bool guard = (sig >> (drop - 1)) & 1;
        bool sticky = (sig & ((uint64_t{1} << (drop - 1)) - 1)) != 0;
        m += guard && (sticky || (m & 1));
        Bits out = sign + ((Bits)(exp + bias - 1) << fraction_bits) + (Bits)m;
        T v;
        std::memcpy(&v, &out, sizeof v);
        return v;
    }
    return to_binary_rest<T, Bits>(fraction_bits, exponent_bits);
}

template <class T, class Bits>
inline SOFT_EXT_COLD T soft_ext::to_binary_rest(int fraction_bits, int exponent_bits) const {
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

SOFT_EXT_HOT soft_ext::operator double() const { return to_binary<double, uint64_t>(52, 11); }
SOFT_EXT_HOT soft_ext::operator float() const { return to_binary<float, uint32_t>(23, 8); }

SOFT_EXT_HOT soft_ext soft_ext::add(soft_ext a, soft_ext b, bool subtract) {
    if (__builtin_expect(a.k != finite || b.k != finite, 0)) return add_special(a, b, subtract);
    b.negative = b.negative != subtract;
    return add_finite(a, b);
}

inline SOFT_EXT_COLD soft_ext soft_ext::add_special(soft_ext a, soft_ext b, bool subtract) {
    if (a.k == not_a_number || b.k == not_a_number) return propagate(a, b);
    if (subtract) b.negative = !b.negative;
    if (a.k == infinite) return b.k == infinite && a.negative != b.negative ? default_nan() : a;
    if (b.k == infinite) return b;
    if (a.k == zero) return b.k == zero ? special(zero, a.negative && b.negative) : b;
    return a;  // b is zero
}

SOFT_EXT_HOT soft_ext soft_ext::add_finite(soft_ext a, soft_ext b) {
    // The larger magnitude first, swapped field by field without a branch.
    bool swap = (a.exp < b.exp) | ((a.exp == b.exp) & (a.sig < b.sig));
    uint64_t sa = a.sig, sb = b.sig;
    int ea = a.exp, eb = b.exp;
    bool na = a.negative, nb = b.negative;
    a.sig = swap ? sb : sa, b.sig = swap ? sa : sb;
    a.exp = swap ? eb : ea, b.exp = swap ? ea : eb;
    a.negative = swap ? nb : na, b.negative = swap ? na : nb;
    // |a| >= |b|. In 128 bits, a's significand in the high word and b's
    // shifted right by the exponent difference; bits shifted out of the low
    // word are kept as one sticky bit at its bottom.
    int d = a.exp - b.exp;
    uint64_t bh, bl;
    bool lost = false;
    if (__builtin_expect(d < 64, 1)) {
        bh = b.sig >> d, bl = (b.sig << (63 - d)) << 1;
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
        int shift =
            hi ? soft_ext_detail::leading_zeros(hi) : 64 + soft_ext_detail::leading_zeros(lo);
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

inline SOFT_EXT_COLD soft_ext soft_ext::multiply_special(soft_ext a, soft_ext b) {
    bool negative = a.negative != b.negative;
    if (a.k == not_a_number || b.k == not_a_number) return propagate(a, b);
    if (a.k == infinite || b.k == infinite) {
        if (a.k == zero || b.k == zero) return default_nan();
        return special(infinite, negative);
    }
    return special(zero, negative);
}

SOFT_EXT_HOT soft_ext operator*(soft_ext a, soft_ext b) {
    if (__builtin_expect(a.k != soft_ext::finite || b.k != soft_ext::finite, 0))
        return soft_ext::multiply_special(a, b);
    bool negative = a.negative != b.negative;
    uint64_t hi, lo;
    soft_ext_detail::multiply(a.sig, b.sig, &hi, &lo);
    // The product is in [2^126, 2^128): below 2^127, one bit left.
    int below = !(hi >> 63);
    hi = (hi << below) | ((lo >> 63) & below);
    lo <<= below;
    int exp = a.exp + b.exp + 1 - below;
    return soft_ext::round(negative, exp, hi, lo >> 63, (lo << 1) != 0);
}

inline soft_ext operator/(soft_ext a, soft_ext b) {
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
    // The quotient of the significands, its leading one at bit 64 or 63.
    bool guard, rest;
    if (a.sig >= b.sig) {  // a.sig / b.sig in [1, 2): its 65th bit comes from a.sig - b.sig
        uint64_t q = soft_ext_detail::divide(a.sig - b.sig, b.sig, &guard, &rest);
        bool sticky = guard || rest;
        return soft_ext::round(negative, exp, soft_ext::top | q >> 1, q & 1, sticky);
    }
    uint64_t q = soft_ext_detail::divide(a.sig, b.sig, &guard, &rest);
    return soft_ext::round(negative, exp - 1, q, guard, rest);
}

inline soft_ext::order soft_ext::compare(soft_ext a, soft_ext b) {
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
