// Our extended type against the hardware's on x86 (long double is the x87
// format there), bit for bit: a table of hard cases and a large random
// comparison of every operation and conversion.
#include "model/soft_ext.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "tests/ext_cases.h"

#if LDBL_MANT_DIG == 64

namespace {

using parts = soft_ext::parts;

// The x87 value's parts, in the form our type gives them.
parts parts_of(long double v) {
    unsigned char b[10];
    std::memcpy(b, &v, sizeof b);
    uint64_t sig;
    std::memcpy(&sig, b, 8);
    int biased = (b[8] | (b[9] & 0x7F) << 8);
    bool negative = b[9] >> 7;
    if (biased == 0x7FFF)
        return {(sig << 1) ? soft_ext::not_a_number : soft_ext::infinite, negative, 0, sig};
    if (biased == 0 && sig == 0) return {soft_ext::zero, negative, 0, 0};
    if (biased == 0) {  // an x87 subnormal: normalise
        int shift = __builtin_clzll(sig);
        return {soft_ext::finite, negative, 1 - 16383 - shift, sig << shift};
    }
    return {soft_ext::finite, negative, biased - 16383, sig};
}

long double hardware(const parts& p) {
    if (p.k == soft_ext::zero) return p.negative ? -0.0L : 0.0L;
    unsigned char b[16] = {};
    int biased = p.k == soft_ext::finite ? p.exponent + 16383 : 0x7FFF;
    std::memcpy(b, &p.significand, 8);
    b[8] = (unsigned char)biased;
    b[9] = (unsigned char)((biased >> 8) | (p.negative ? 0x80 : 0));
    long double v;
    std::memcpy(&v, b, sizeof v);
    return v;
}

std::string show(const parts& p) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "kind %d sign %d exp %d sig %016llx", (int)p.k, p.negative,
                  p.k == soft_ext::finite ? p.exponent : 0, (unsigned long long)p.significand);
    return buf;
}

bool same(const parts& a, const parts& b) {
    if (a.k != b.k || a.negative != b.negative) return false;
    if (a.k == soft_ext::finite) return a.exponent == b.exponent && a.significand == b.significand;
    return a.k != soft_ext::not_a_number || a.significand == b.significand;
}

template <class T>
bool same_bits(T a, T b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Checks every operation and both conversions of a and b; returns the
// number of disagreements, reporting the first few.
int compare_all(const parts& pa, const parts& pb) {
    soft_ext a = soft_ext::from_parts(pa), b = soft_ext::from_parts(pb);
    long double x = hardware(pa), y = hardware(pb);
    struct {
        const char* op;
        soft_ext s;
        long double h;
    } results[] = {{"+", a + b, x + y},
                   {"-", a - b, x - y},
                   {"*", a * b, x * y},
                   {"/", a / b, x / y},
                   {"neg", -a, -x}};
    int wrong = 0;
    for (auto& r : results) {
        if (same(r.s.inspect(), parts_of(r.h))) continue;
        if (++wrong <= 3)
            ADD_FAILURE() << show(pa) << " " << r.op << " " << show(pb) << "\n ours "
                          << show(r.s.inspect()) << "\n x87  " << show(parts_of(r.h));
    }
    if (!same_bits((double)a, (double)x) || !same_bits((float)a, (float)x)) {
        if (++wrong <= 3) ADD_FAILURE() << "conversion of " << show(pa);
    }
    bool orders[][2] = {{a < b, x < y},   {a <= b, x <= y}, {a == b, x == y},
                        {a != b, x != y}, {a > b, x > y},   {a >= b, x >= y}};
    for (auto& o : orders)
        if (o[0] != o[1] && ++wrong <= 3)
            ADD_FAILURE() << "comparison of " << show(pa) << " and " << show(pb);
    return wrong;
}

TEST(SoftExt, AgreesWithTheHardwareOnTheHardCases) {
    std::vector<long double> values = ext_hard_cases();
    int wrong = 0;
    for (long double x : values)
        for (long double y : values) wrong += compare_all(parts_of(x), parts_of(y));
    EXPECT_EQ(wrong, 0) << values.size() * values.size() << " pairs";
}

TEST(SoftExt, ConvertsFromFloatDoubleAndIntExactly) {
    std::vector<long double> values = ext_hard_cases();
    for (long double v : values) {
        double d = (double)v;
        float f = (float)v;
        EXPECT_TRUE(same(soft_ext(d).inspect(), parts_of((long double)d))) << show(parts_of(v));
        EXPECT_TRUE(same(soft_ext(f).inspect(), parts_of((long double)f))) << show(parts_of(v));
    }
    for (int i : {0, 1, -1, 2, 5, 24, 600, INT_MAX, INT_MIN, INT_MIN + 1})
        EXPECT_TRUE(same(soft_ext(i).inspect(), parts_of((long double)i))) << i;
}

// Millions of operations on random operands of mixed magnitudes: significands
// with long runs of ones or zeros (carries, ties) and exponents near each
// other (cancellation) or far apart.
TEST(SoftExt, AgreesWithTheHardwareOnRandomOperands) {
    std::mt19937_64 random(20261221);
    int wrong = 0;
    const int pairs = 400000;
    for (int i = 0; i < pairs && wrong < 10; i++) {
        parts p[2];
        int base = (int)(random() % 2000) - 1000;
        for (parts& q : p) {
            uint64_t sig = random() | uint64_t{1} << 63;
            switch (random() % 4) {
                case 0:
                    sig |= (uint64_t{1} << (random() % 64)) - 1;
                    break;  // low ones
                case 1:
                    sig &= ~((uint64_t{1} << (random() % 64)) - 1);
                    break;  // low zeros
                default:
                    break;
            }
            int spread = random() % 3 == 0 ? 200 : 3;
            q = {soft_ext::finite, (bool)(random() & 1),
                 base + (int)(random() % (2 * spread + 1)) - spread, sig};
        }
        wrong += compare_all(p[0], p[1]);
    }
    EXPECT_EQ(wrong, 0) << pairs << " pairs, 5 operations, 2 conversions and 6 comparisons each";
}

}  // namespace

#endif
