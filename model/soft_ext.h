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

class soft_ext {
   public:
    soft_ext() = default;
    soft_ext(float f) { *this = from_binary(bits_of(f), 23, 8); }
    soft_ext(double d) { *this = from_binary(bits_of(d), 52, 11); }
    soft_ext(int i);
    explicit operator double() const;
    explicit operator float() const;

    friend soft_ext operator+(soft_ext a, soft_ext b) { return add(a, b, false); }
    friend soft_ext operator-(soft_ext a, soft_ext b) { return add(a, b, true); }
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
    // The NaN that an operation with a NaN operand gives: the one with the
    // larger significand, and of two alike the positive one, as the x87 unit.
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
    static soft_ext round(bool negative, int exp, uint64_t hi, bool guard, bool sticky) {
        if (guard && (sticky || (hi & 1))) {
            if (++hi == 0) {
                hi = top;
                exp++;
            }
        }
        soft_ext r;
        r.k = finite;
        r.negative = negative;
        r.exp = exp;
        r.sig = hi;
        return r;
    }
    static soft_ext add(soft_ext a, soft_ext b, bool subtract);
    static order compare(soft_ext a, soft_ext b);
};
