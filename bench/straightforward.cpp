// A straightforward integration, each step's updates one after another as
// model.cpp's integration::turn and move evaluate them, for the benchmarks to show what traj's way
// of calling the C library buys.
#include "bench/straightforward.h"

#include <cmath>
#include <cstring>

#include "model/ext.h"

namespace {

// Keeps an argument unless it is the one the previous step passed: a call on
// the same value again is one a step can avoid.
void record(std::vector<double>& arguments, double value) {
    if (arguments.empty() || std::memcmp(&arguments.back(), &value, sizeof value) != 0)
        arguments.push_back(value);
}

// One integration, every library call made where its update needs it; arguments, when given,
// records what the C library is asked.
void integrate(float* sl1, float* sl2, float tmax, float px1, float py1, float pa1, float px2,
               float py2, library_arguments* arguments) {
    float x1 = 0, y1 = 0, x2 = -3, y2 = 1, theta = 0, t = 0, c1 = 0, c2 = 0;
    while (tmax > t) {
        float u = (float)((ext)pa1 * -0.5 * 5 / 2);
        float phi;
        if (px2 > 0 || px2 < 0) {
            double q = (double)((ext)py2 / px2);
            if (arguments) record(arguments->quotient, q);
            phi = px2 > 0 ? (float)std::atan(q) : (float)((ext)std::atan(q) + 3.1415926);
        } else {
            phi = py2 >= 0 ? 1.5707963f : -1.5707963f;
        }
        if (arguments) {
            record(arguments->course, phi);
            record(arguments->heading, theta);
        }
        x1 = (float)(x1 + (ext)std::cos((double)theta) * 0.05);
        y1 = (float)(y1 + (ext)std::sin((double)theta) * 0.05);
        x2 = (float)(x2 + (ext)std::cos((double)phi) * 0.03);
        y2 = (float)(y2 + (ext)std::sin((double)phi) * 0.03);
        float dx = (float)((ext)x2 - x1), dy = (float)((ext)y2 - y1);
        theta = (float)(theta + (ext)u * 0.025);
        px1 = (float)(px1 + (ext)dx * -2 * 0.01);
        py1 = (float)(py1 + (ext)dy * -2 * 0.01);
        double px1_sin = (double)(-(ext)px1 * std::sin((double)theta));
        pa1 = (float)(pa1 + ((ext)py1 * std::cos((double)theta) + px1_sin) * 5 * 0.01);
        px2 = (float)(px2 + ((ext)dx + dx) * 0.01);
        py2 = (float)(py2 + ((ext)dy + dy) * 0.01);
        c1 = (float)(c1 + ((ext)u * u + (ext)dx * dx + (ext)dy * dy) * 0.01);
        c2 = (float)(c2 + (-(ext)dx * dx - (ext)dy * dy) * 0.01);
        t = (float)(t + (ext)0.01);
    }
    *sl1 = c1;
    *sl2 = c2;
}

}  // namespace

void straightforward_traj(float* sl1, float* sl2, float tmax, float px1, float py1, float pa1,
                          float px2, float py2) {
    integrate(sl1, sl2, tmax, px1, py1, pa1, px2, py2, nullptr);
}

library_arguments record_arguments(float tmax, float px1, float py1, float pa1, float px2,
                                   float py2) {
    library_arguments a;
    float sl1, sl2;
    integrate(&sl1, &sl2, tmax, px1, py1, pa1, px2, py2, &a);
    return a;
}
