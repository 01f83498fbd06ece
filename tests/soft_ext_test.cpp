// Our extended type, bit for bit: against the x87 unit where there is one,
// against MPFR at 64 bits where it is installed, and everywhere against a
// digest of the results that the x87 unit gives on a fixed stream of
// operands, so that a machine without either checks the type too.
#include "model/soft_ext.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstring>
#include <functional>
#include <string>

#include "tests/support/ext_cases.h"
#include "tests/support/fixture_writer.h"
#include "tests/support/soft_ext_digests.h"
#include "tests/support/x87.h"

#if HAVE_MPFR
#include <mpfr.h>
#endif

namespace {

const int random_pairs = 300000;

// What one operation gives, reduced to what must agree: NaN's payload
// aside, every part of the value.
struct result {
    soft_ext::kind k;
    bool negative;
    int exponent;
    uint64_t significand;
    bool operator==(const result& o) const {
        return k == o.k && negative == o.negative && exponent == o.exponent &&
               significand == o.significand;
    }
};

result reduce(const parts& p, bool nan_sign = true) {
    if (p.k == soft_ext::finite) return {p.k, p.negative, p.exponent, p.significand};
    if (p.k == soft_ext::not_a_number) return {p.k, nan_sign && p.negative, 0, 0};
    return {p.k, p.negative, 0, 0};
}

std::string show(const result& r) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "kind %d sign %d exp %d sig %016llx", (int)r.k, r.negative,
                  r.exponent, (unsigned long long)r.significand);
    return buf;
}

// The operations checked, in this order, with the conversions to double and
// float (as bits) and the comparisons.
const char* const operation_names[] = {"+", "-", "*", "/", "neg"};
enum { operations = 5 };

struct outcome {
    result op[operations];
    uint64_t as_double;
    uint32_t as_float;
    bool orders[6];
};

[[maybe_unused]] bool operator==(const outcome& a, const outcome& b) {
    for (int i = 0; i < operations; i++)
        if (!(a.op[i] == b.op[i])) return false;
    return a.as_double == b.as_double && a.as_float == b.as_float &&
           std::memcmp(a.orders, b.orders, sizeof a.orders) == 0;
}

// The bits of a double or a float, in an integer of its own size, so that
// they read the same on a big-endian CPU.
uint64_t bits(double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}
uint32_t bits(float v) {
    uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

outcome ours(const parts& pa, const parts& pb) {
    soft_ext a = soft_ext::from_parts(pa), b = soft_ext::from_parts(pb);
    soft_ext r[operations] = {a + b, a - b, a * b, a / b, -a};
    outcome o;
    for (int i = 0; i < operations; i++) o.op[i] = reduce(r[i].inspect());
    o.as_double = bits((double)a);
    o.as_float = bits((float)a);
    bool orders[6] = {a<b, a <= b, a == b, a != b, a> b, a >= b};
    std::memcpy(o.orders, orders, sizeof orders);
    return o;
}

[[maybe_unused]] std::string describe(const parts& a, const parts& b, const outcome& mine,
                                      const outcome& theirs) {
    std::string s = show(reduce(a)) + "  with  " + show(reduce(b));
    for (int i = 0; i < operations; i++)
        if (!(mine.op[i] == theirs.op[i]))
            s += std::string("\n ") + operation_names[i] + " ours " + show(mine.op[i]) +
                 "\n   theirs " + show(theirs.op[i]);
    if (mine.as_double != theirs.as_double || mine.as_float != theirs.as_float)
        s += "\n a conversion differs";
    if (std::memcmp(mine.orders, theirs.orders, sizeof mine.orders) != 0)
        s += "\n an order differs";
    return s;
}

// Runs check on every pair of hard cases and on the random pairs; returns the
// number of pairs on which it failed, reporting the first few.
int over_all_pairs(const std::function<bool(const parts&, const parts&, std::string*)>& check) {
    int wrong = 0;
    std::string why;
    auto one = [&](const parts& a, const parts& b) {
        if (!check(a, b, &why) && ++wrong <= 3) ADD_FAILURE() << why;
    };
    std::vector<parts> hard = ext_hard_cases();
    for (const parts& a : hard)
        for (const parts& b : hard) one(a, b);
    std::mt19937_64 random(20261221);
    parts pair[2];
    for (int i = 0; i < random_pairs; i++) {
        random_pair(random, pair);
        one(pair[0], pair[1]);
    }
    return wrong;
}

// A digest of our outcomes on every pair, the same on every machine where the
// type is right: recorded from the x87 unit, which gives the same. Each
// block of digest_block pairs has a digest of its own too, so that a
// difference can be placed.
struct digests {
    uint64_t whole = 1469598103934665603u;
    std::vector<uint64_t> blocks;
};
digests digest_of(const std::function<outcome(const parts&, const parts&)>& run) {
    digests d;
    long pair = 0;
    auto fold = [&d](uint64_t v) {
        for (int i = 0; i < 8; i++) {
            d.whole = (d.whole ^ ((v >> (8 * i)) & 0xFF)) * 1099511628211u;
            d.blocks.back() = (d.blocks.back() ^ ((v >> (8 * i)) & 0xFF)) * 1099511628211u;
        }
    };
    over_all_pairs([&](const parts& a, const parts& b, std::string*) {
        if (pair++ % digest_block == 0) d.blocks.push_back(1469598103934665603u);
        outcome o = run(a, b);
        for (const result& r : o.op) {
            fold(r.k | (uint64_t)r.negative << 8);
            fold((uint64_t)(int64_t)r.exponent);
            fold(r.significand);
        }
        fold(o.as_double);
        fold(o.as_float);
        for (bool b : o.orders) fold(b);
        return true;
    });
    return d;
}

// Checks digests against the recorded ones, naming the first block of pairs
// that differs.
void expect_recorded(const digests& d) {
    EXPECT_EQ(d.whole, recorded_digest);
    std::size_t cases = ext_hard_cases().size(), hard = cases * cases;
    ASSERT_EQ(d.blocks.size(), recorded_block_count);
    for (std::size_t k = 0; k < d.blocks.size(); k++) {
        if (d.blocks[k] == recorded_blocks[k]) continue;
        std::size_t from = k * digest_block, to = from + digest_block - 1;
        std::string where = from < hard
                                ? "pairs of hard cases from " + std::to_string(from / cases) +
                                      " x " + std::to_string(from % cases)
                                : "random pairs " + std::to_string(from - hard) + " to " +
                                      std::to_string(to - hard) + " of the stream";
        ADD_FAILURE() << "the first outcomes that differ lie in pairs " << from << " to " << to
                      << " (" << where << ")";
        return;
    }
}

TEST(SoftExt, GivesTheRecordedResults) { expect_recorded(digest_of(ours)); }

TEST(SoftExt, ConvertsFromIntExactly) {
    for (int i : {1, -1, 2, 5, 24, 600, INT_MAX, INT_MIN, INT_MIN + 1}) {
        parts p = soft_ext(i).inspect();
        double back = (double)soft_ext(i);
        EXPECT_EQ(back, (double)i) << i;
        EXPECT_EQ(p.significand >> 63, 1u) << i;
    }
    EXPECT_EQ(soft_ext(0).inspect().k, soft_ext::zero);
}

#if HAVE_X87
outcome x87(const parts& pa, const parts& pb) {
    long double a = hardware(pa), b = hardware(pb);
    long double r[operations] = {a + b, a - b, a * b, a / b, -a};
    outcome o;
    for (int i = 0; i < operations; i++) o.op[i] = reduce(parts_of(r[i]));
    o.as_double = bits((double)a);
    o.as_float = bits((float)a);
    bool orders[6] = {a<b, a <= b, a == b, a != b, a> b, a >= b};
    std::memcpy(o.orders, orders, sizeof orders);
    return o;
}

TEST(SoftExt, AgreesWithTheX87Unit) {
    int wrong = over_all_pairs([](const parts& a, const parts& b, std::string* why) {
        outcome mine = ours(a, b), theirs = x87(a, b);
        // Of two NaN operands, the x87 unit gives the one that the compiler's
        // choice of instruction puts first: only NaN itself is checked there.
        if (a.k == soft_ext::not_a_number && b.k == soft_ext::not_a_number)
            for (int i = 0; i < 4; i++)
                mine.op[i] = theirs.op[i] =
                    reduce(parts{soft_ext::not_a_number, false, 0, 0}, false);
        if (mine == theirs) return true;
        *why = describe(a, b, mine, theirs);
        return false;
    });
    EXPECT_EQ(wrong, 0);
    expect_recorded(digest_of(x87));
}

// Writes tests/support/soft_ext_digests.cpp again from the x87 unit's outcomes, to
// the file PURSUIT_FIXTURE names (docs/testing.md); the digest of all pairs
// goes into soft_ext_digests.h by hand, as this prints it.
TEST(SoftExt, WritesItsFixtureWhenAsked) {
    if (fixture_path().empty()) GTEST_SKIP() << "PURSUIT_FIXTURE names the file to write";
    digests d = digest_of(x87);
    std::string text =
        "// The digest of our extended type's outcomes on each block of pairs in the\n"
        "// stream, recorded from the x87 unit (see soft_ext_digests.h).\n"
        "#include \"tests/support/soft_ext_digests.h\"\n\n" +
        digest_array("recorded_blocks", d.blocks) +
        "const std::size_t recorded_block_count = sizeof recorded_blocks / sizeof "
        "*recorded_blocks;\n";
    EXPECT_TRUE(write_fixture(text)) << fixture_path();
    std::printf("recorded_digest = %lluu\n", (unsigned long long)d.whole);
}
#endif

#if HAVE_MPFR
// MPFR at 64 bits with an exponent range wider than any operand's: an
// arithmetic independent of the machine. It has no NaN sign, so NaN is
// compared as NaN only.
struct mpfr_number {
    mpfr_t v;
    mpfr_number() { mpfr_init2(v, 64); }
    ~mpfr_number() { mpfr_clear(v); }
};

void set(mpfr_number& n, const parts& p) {
    int sign = p.negative ? -1 : 1;
    if (p.k == soft_ext::zero) mpfr_set_zero(n.v, sign);
    if (p.k == soft_ext::infinite) mpfr_set_inf(n.v, sign);
    if (p.k == soft_ext::not_a_number) mpfr_set_nan(n.v);
    if (p.k == soft_ext::finite) {
        mpfr_set_ui_2exp(n.v, p.significand, p.exponent - 63, MPFR_RNDN);
        if (p.negative) mpfr_neg(n.v, n.v, MPFR_RNDN);
    }
}

result get(const mpfr_number& n) {
    if (mpfr_nan_p(n.v)) return {soft_ext::not_a_number, false, 0, 0};
    bool negative = mpfr_signbit(n.v);
    if (mpfr_inf_p(n.v)) return {soft_ext::infinite, negative, 0, 0};
    if (mpfr_zero_p(n.v)) return {soft_ext::zero, negative, 0, 0};
    mpz_t z;
    mpz_init(z);
    mpfr_exp_t e = mpfr_get_z_2exp(z, n.v);  // |v| = z * 2^e, z of 64 bits
    mpz_abs(z, z);
    result r = {soft_ext::finite, negative, (int)(e + 63), (uint64_t)mpz_get_ui(z)};
    mpz_clear(z);
    return r;
}

outcome mpfr(const parts& pa, const parts& pb) {
    mpfr_number a, b, r;
    set(a, pa);
    set(b, pb);
    outcome o;
    mpfr_add(r.v, a.v, b.v, MPFR_RNDN), o.op[0] = get(r);
    mpfr_sub(r.v, a.v, b.v, MPFR_RNDN), o.op[1] = get(r);
    mpfr_mul(r.v, a.v, b.v, MPFR_RNDN), o.op[2] = get(r);
    mpfr_div(r.v, a.v, b.v, MPFR_RNDN), o.op[3] = get(r);
    mpfr_neg(r.v, a.v, MPFR_RNDN), o.op[4] = get(r);
    // Conversions and orders as ours: MPFR's own conversions skip NaN's sign.
    outcome mine = ours(pa, pb);
    o.as_double = mpfr_nan_p(a.v) ? mine.as_double : bits(mpfr_get_d(a.v, MPFR_RNDN));
    o.as_float = mpfr_nan_p(a.v) ? mine.as_float : (uint32_t)bits(mpfr_get_flt(a.v, MPFR_RNDN));
    bool orders[6] = {mpfr_less_p(a.v, b.v) != 0,    mpfr_lessequal_p(a.v, b.v) != 0,
                      mpfr_equal_p(a.v, b.v) != 0,   !mpfr_equal_p(a.v, b.v),
                      mpfr_greater_p(a.v, b.v) != 0, mpfr_greaterequal_p(a.v, b.v) != 0};
    std::memcpy(o.orders, orders, sizeof orders);
    return o;
}

TEST(SoftExt, AgreesWithMpfrAt64Bits) {
    mpfr_set_emin(mpfr_get_emin_min());
    mpfr_set_emax(mpfr_get_emax_max());
    int wrong = over_all_pairs([](const parts& a, const parts& b, std::string* why) {
        outcome mine = ours(a, b), theirs = mpfr(a, b);
        for (result& r : mine.op)
            if (r.k == soft_ext::not_a_number) r.negative = false;
        if (mine == theirs) return true;
        *why = describe(a, b, mine, theirs);
        return false;
    });
    EXPECT_EQ(wrong, 0);
}
#endif

}  // namespace
