// Our number printing and the console formatter: six decimals of the exact
// value, halves away from zero, whatever the C library.
#include "console/console.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "console/fixed.h"
#include "console/shortest.h"

namespace {

std::string fixed(double v) {
    char out[fixed_capacity];
    size_t n = format_fixed(out, v);
    EXPECT_EQ(n, std::strlen(out));
    return out;
}

TEST(Fixed, PrintsSixDecimalsOfTheExactValue) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan_ = std::numeric_limits<double>::quiet_NaN();
    struct {
        double v;
        const char* printed;
    } cases[] = {
        // Exact halves (odd multiples of 1/128) go away from zero.
        {-4.7890625, "-4.789063"},
        {4.7890625, "4.789063"},
        {0.0078125, "0.007813"},
        {-0.0078125, "-0.007813"},
        {0.9921875, "0.992188"},
        {2.5e-7 * 4, "0.000001"},  // 1e-6, not a half
        // Not halves, though written so: the float nearest 0.0000005 lies
        // below the half, and rounds down.
        {(float)0.0000005, "0.000000"},
        {-9.9999995, "-9.999999"},
        // Carries through nines.
        {(float)0.9999995, "1.000000"},
        {-9.999999500000001, "-10.000000"},
        {999999.99999951, "1000000.000000"},
        // A carry from one 32-bit word of the scaled value into the next:
        // 4294967295.51 rounds to 2^32.
        {4294.96729551, "4294.967296"},
        {-4294.96729551, "-4294.967296"},
        // Zeros, integers, large and small values.
        {0.0, "0.000000"},
        {-0.0, "-0.000000"},
        {-1e-9, "-0.000000"},
        {19664466, "19664466.000000"},
        {-18733176, "-18733176.000000"},
        {226.138290405273, "226.138290"},
        {0.0009765625, "0.000977"},
        {std::numeric_limits<float>::max(), "340282346638528859811704183484516925440.000000"},
        {std::numeric_limits<float>::denorm_min(), "0.000000"},
        {-std::numeric_limits<float>::denorm_min(), "-0.000000"},
        {inf, "inf"},
        {-inf, "-inf"},
        {nan_, "nan"},
        {-nan_, "-nan"},
    };
    for (auto& c : cases) EXPECT_EQ(fixed(c.v), c.printed) << c.printed;
    EXPECT_EQ(fixed(std::numeric_limits<double>::max()).size(), 309u + 7u);
}

// glibc prints exact digits and differs from us only on exact halves, which
// it rounds to even: on everything else the two agree. An exact half goes
// away from zero, as glibc rounds the next double beyond it.
TEST(Fixed, AgreesWithTheCLibraryOffTheHalvesAndRoundsHalvesAway) {
    std::mt19937_64 random(7);
    int compared = 0, halves = 0;
    for (int i = 0; i < 200000; i++) {
        uint32_t bits = (uint32_t)random();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        if (random() % 2) f = std::ldexp((float)(random() % 100000) / 128, -(int)(random() % 20));
        if (std::isnan(f)) continue;
        char glibc[512], digits[512];
        std::snprintf(glibc, sizeof glibc, "%f", (double)f);
        std::snprintf(digits, sizeof digits, "%.200f", (double)f);
        std::string tail = std::strchr(digits, '.') + 7;  // the digits past the sixth
        bool half = tail[0] == '5' && tail.find_first_not_of('0', 1) == std::string::npos;
        if (half) {
            double beyond = std::nextafter((double)f, f < 0 ? -HUGE_VAL : HUGE_VAL);
            std::snprintf(glibc, sizeof glibc, "%f", beyond);
            halves++;
        }
        ASSERT_EQ(fixed(f), glibc) << digits;
        compared++;
    }
    EXPECT_GT(compared, 100000);
    EXPECT_GT(halves, 1000);
}

TEST(Console, FormatsTheProgramsLines) {
    char line[256];
    format_line(line, sizeof line, "Erreur initgraph %d 0x%X\n", -2, (unsigned)-2);
    EXPECT_STREQ(line, "Erreur initgraph -2 0xFFFFFFFE\n");
    format_line(line, sizeof line, "rho=%f s=%d dp=%f %s 100%%", 0.0f, 373, 0.0009765625f, "ok");
    EXPECT_STREQ(line, "rho=0.000000 s=373 dp=0.000977 ok 100%");
    // A line longer than the buffer is cut, never overrun.
    char small[8];
    EXPECT_EQ(format_line(small, sizeof small, "sl1=%f", 226.138290f), 7u);
    EXPECT_STREQ(small, "sl1=226");
}

}  // namespace

// The shortest decimal of a float reads back to it, and the plain way of
// finding it (for C++ libraries without to_chars for floats) gives the very
// bytes to_chars gives, on floats of every size, powers of two (where the
// gap below is half the gap above) and the edges of the range.
TEST(Shortest, ReadsBackAndIsTheSameFoundEitherWay) {
    const float specials[] = {0.0f,        -0.0f,         1.0f,           0.1f,     -2.5f,
                              1e7f,        1e8f,          123456.7f,      3e-5f,    1e-45f,
                              -1e-40f,     3.4028235e38f, 1.1754944e-38f, INFINITY, -INFINITY,
                              16777216.0f, 0.3f};
    std::vector<float> all(std::begin(specials), std::end(specials));
    for (int e = -149; e <= 127; e++) all.push_back(std::ldexp(1.0f, e));
    std::mt19937 random(4);
    for (int i = 0; i < 200000; i++) {
        uint32_t bits = random();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        if (!std::isnan(f)) all.push_back(f);
    }
    for (float f : all) {
        char fast[shortest_capacity], plain[shortest_capacity];
        format_shortest(fast, f);
        format_shortest_plainly(plain, f);
        ASSERT_STREQ(plain, fast) << std::hexfloat << f;
        if (std::isfinite(f)) {
            float back = std::strtof(fast, nullptr);
            ASSERT_EQ(std::memcmp(&back, &f, sizeof f), 0) << fast;
        }
    }
    char nan[shortest_capacity];
    format_shortest_plainly(nan, NAN);
    EXPECT_STREQ(nan, "nan");
}
