// A test hook: the C library's cos, sin, sincos and atan, each result moved
// by a number of units in the last place that NUDGED_LIBM names: "K" moves it
// K away from zero, "-K" K toward zero (never across it), "random:K" by a
// random count in [-K, K] per result, the same counts every run.
// Preloaded into a program (LD_PRELOAD), it shows how far the C library's
// answers may stray before a printed digit changes.
#include <dlfcn.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

struct nudge {
    long ulps = 0;
    bool random = false;
    uint64_t state = 0x9e3779b97f4a7c15u;
};

nudge read_nudge() {
    nudge n;
    const char* text = std::getenv("NUDGED_LIBM");
    if (!text) return n;
    if (std::strncmp(text, "random:", 7) == 0) {
        n.random = true;
        text += 7;
    }
    n.ulps = std::strtol(text, nullptr, 10);
    return n;
}

nudge& the_nudge() {
    static nudge n = read_nudge();
    return n;
}

long next_count(nudge& n) {
    if (!n.random) return n.ulps;
    n.state ^= n.state << 13;  // xorshift: the same counts every run
    n.state ^= n.state >> 7;
    n.state ^= n.state << 17;
    return (long)(n.state % (uint64_t)(2 * n.ulps + 1)) - n.ulps;
}

double moved(double x) {
    long k = next_count(the_nudge());
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    uint64_t sign = bits & 0x8000000000000000u, magnitude = bits ^ sign;
    if (k < 0 && magnitude <= (uint64_t)-k)
        magnitude = 1;  // toward zero, never across it
    else
        magnitude += (uint64_t)k;
    bits = sign | magnitude;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// The result for argument x: moved, but where x is zero, whose results every
// C library gives exactly (sin and atan the zero itself, cos 1).
double answer(double x, double result) { return x == 0 ? result : moved(result); }

template <typename F>
F real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

double cos(double x) {
    static auto f = real<double (*)(double)>("cos");
    return answer(x, f(x));
}

double sin(double x) {
    static auto f = real<double (*)(double)>("sin");
    return answer(x, f(x));
}

void sincos(double x, double* s, double* c) {
    static auto f = real<void (*)(double, double*, double*)>("sincos");
    f(x, s, c);
    *s = answer(x, *s);
    *c = answer(x, *c);
}

double atan(double x) {
    static auto f = real<double (*)(double)>("atan");
    return answer(x, f(x));
}
}
