// The shortest decimal of a float (shortest.h). With libstdc++, to_chars
// finds it. A C++ library without to_chars for floats (the web build's)
// takes the same decimal the plain way: the fewest significant digits whose
// nearest decimal (or, next to a power of two, its neighbour) reads back to
// the float, then fixed or scientific notation, whichever is shorter, fixed
// on a tie, as to_chars chooses.
#include "console/shortest.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The significant digits of v (p of them) and its decimal exponent, from a
// decimal in scientific notation ("d.ddde+XX").
void digits_of(const char* scientific, std::string* digits, int* exponent) {
    digits->clear();
    const char* at = scientific;
    for (; *at && *at != 'e'; at++)
        if (*at >= '0' && *at <= '9') *digits += *at;
    *exponent = std::atoi(at + 1);
}

// The decimal digits (with their exponent) one unit of the last digit away.
bool neighbour(std::string digits, int exponent, int step, float v, std::string* out, int* e) {
    int i = (int)digits.size() - 1;
    if (step > 0) {
        while (i >= 0 && digits[(size_t)i] == '9') digits[(size_t)i--] = '0';
        if (i < 0) {
            digits.insert(digits.begin(), '1');
            digits.pop_back();
            exponent++;
        } else {
            digits[(size_t)i]++;
        }
    } else {
        while (i >= 0 && digits[(size_t)i] == '0') digits[(size_t)i--] = '9';
        if (i < 0) return false;
        digits[(size_t)i]--;
        if (digits[0] == '0') return false;  // fewer digits: tried already
    }
    std::string text =
        digits.substr(0, 1) + "." + digits.substr(1) + "e" + std::to_string(exponent);
    if (std::strtof(text.c_str(), nullptr) != std::fabs(v)) return false;
    *out = digits;
    *e = exponent;
    return true;
}

// The notation of v with those digits. In fixed notation a whole number
// takes as many characters whatever its last digits, so it is written
// exactly, the nearest of them.
std::string notation(float v, const std::string& digits, int exponent) {
    int p = (int)digits.size();
    std::string fixed;
    if (exponent >= p - 1) {
        char whole[64];
        std::snprintf(whole, sizeof whole, "%.0f", std::fabs((double)v));
        fixed = whole;
    } else if (exponent >= 0)
        fixed = digits.substr(0, (size_t)exponent + 1) + "." + digits.substr((size_t)exponent + 1);
    else
        fixed = "0." + std::string((size_t)(-exponent - 1), '0') + digits;
    char e[16];
    std::snprintf(e, sizeof e, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    std::string scientific = digits.substr(0, 1) + (p > 1 ? "." + digits.substr(1) : "") + e;
    return scientific.size() < fixed.size() ? scientific : fixed;
}

}  // namespace

size_t format_shortest_plainly(char* out, float v) {
    std::string text;
    if (std::isnan(v))
        text = std::signbit(v) ? "-nan" : "nan";
    else if (std::isinf(v))
        text = v < 0 ? "-inf" : "inf";
    else if (v == 0)
        text = std::signbit(v) ? "-0" : "0";
    for (int p = 1; text.empty() && p <= 9; p++) {
        char scientific[64];
        std::snprintf(scientific, sizeof scientific, "%.*e", p - 1, std::fabs((double)v));
        std::string digits, found;
        int exponent, e;
        digits_of(scientific, &digits, &exponent);
        if (std::strtof(scientific, nullptr) == std::fabs(v))
            text = notation(v, digits, exponent);
        else if (neighbour(digits, exponent, 1, v, &found, &e) ||
                 neighbour(digits, exponent, -1, v, &found, &e))
            text = notation(v, found, e);
        if (!text.empty() && std::signbit(v)) text = "-" + text;
    }
    std::snprintf(out, shortest_capacity, "%s", text.c_str());
    return text.size();
}
size_t format_shortest(char* out, float v) {
#if defined(_LIBCPP_VERSION)
    return format_shortest_plainly(out, v);
#else
    std::to_chars_result r = std::to_chars(out, out + shortest_capacity - 1, v);
    *r.ptr = 0;
    return (size_t)(r.ptr - out);
#endif
}
