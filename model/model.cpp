// The pursuit game model. Every quantity is a float; each update is evaluated
// as one chain in the extended type ext (a 64-bit significand) and
// rounded to float where it is stored. Values are rounded to double only at
// the points the update rules name: the arguments and results of cos, sin and
// atan, the product -px1*sin(theta) in the pa1 update, and the first product of
// each coordinate in rotation.
#include "model/model.h"

#include <cmath>
#include <cstring>

#include "graphics/graphics.h"
#include "model/ext.h"

const float rho = 0;

namespace {

// The scenario, the same for every program.
const float pursuer_x0 = 0, pursuer_y0 = 0, pursuer_heading0 = 0;
const float evader_x0 = -3, evader_y0 = 1;
const double time_step = 0.01;
const double pursuer_stride = 0.05;  // speed 5 times the time step
const double evader_stride = 0.03;   // speed 3 times the time step
const double turn_per_step = 0.025;  // turn rate 2.5 times the time step
const double pi = 3.1415926;
const float half_pi = 1.5707963f;

bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The evader's course and its cos and sin, taken once per value of the
// position costate: late in a search the evader's costates are so large that
// a step often leaves them, or at least the course, exactly as they were.
struct course {
    float px2, py2, phi;
    double cos_phi, sin_phi;

    course(float x, float y) : px2(x), py2(y), phi(evader_course(x, y)) {
        cos_phi = std::cos((double)phi);
        sin_phi = std::sin((double)phi);
    }
    void follow(float x, float y) {
        if (same_bits(x, px2) && same_bits(y, py2)) return;
        px2 = x, py2 = y;
        float next = evader_course(x, y);
        if (same_bits(next, phi)) return;
        phi = next;
        cos_phi = std::cos((double)phi);
        sin_phi = std::sin((double)phi);
    }
};

// One integration. With bounded, it stops as soon as the pursuer's cost can
// no longer end below bound and returns the number of steps it left out (0
// when that was at the last step); a whole integration returns -1.
template <pacing pace, bool bounded>
int integrate(float* sl1, float* sl2, int draw, float tmax, float px1, float py1, float pa1,
              float px2, float py2, float bound = 0) {
    float x1 = pursuer_x0, y1 = pursuer_y0, x2 = evader_x0, y2 = evader_y0;
    rotation(rho, &x1, &y1);
    rotation(rho, &x2, &y2);
    float theta = (float)((ext)pursuer_heading0 + rho);
    if (draw > 0) xclear();

    // cos and sin of the heading are taken once per value: the pa1 update of
    // one step and the pursuer's move of the next use the same heading.
    double cos_theta = std::cos((double)theta), sin_theta = std::sin((double)theta);
    course evader(px2, py2);
    float t = 0, c1 = 0, c2 = 0;
    while (tmax > t) {
        if (pace == pacing::every_step) delai();
        float u = (float)((ext)pa1 * -0.5 * 5 / 2);
        evader.follow(px2, py2);

        x1 = (float)(x1 + (ext)cos_theta * pursuer_stride);
        y1 = (float)(y1 + (ext)sin_theta * pursuer_stride);
        x2 = (float)(x2 + (ext)evader.cos_phi * evader_stride);
        y2 = (float)(y2 + (ext)evader.sin_phi * evader_stride);
        float dx = (float)((ext)x2 - x1), dy = (float)((ext)y2 - y1);
        if (draw != 0) {
            plot(x1, y1, pursuer_color);
            plot(x2, y2, evader_color);
        }

        theta = (float)(theta + (ext)u * turn_per_step);
        cos_theta = std::cos((double)theta);
        sin_theta = std::sin((double)theta);
        px1 = (float)(px1 + (ext)dx * -2 * time_step);
        py1 = (float)(py1 + (ext)dy * -2 * time_step);
        double px1_sin = (double)(-(ext)px1 * sin_theta);
        pa1 = (float)(pa1 + ((ext)py1 * cos_theta + px1_sin) * 5 * time_step);
        px2 = (float)(px2 + ((ext)dx + dx) * time_step);
        py2 = (float)(py2 + ((ext)dy + dy) * time_step);

        c1 = (float)(c1 + ((ext)u * u + (ext)dx * dx + (ext)dy * dy) * time_step);
        c2 = (float)(c2 + (-(ext)dx * dx - (ext)dy * dy) * time_step);
        t = (float)(t + (ext)time_step);
        // The pursuer's accumulator never falls: it starts at +0, and every
        // term added is a sum of squares times 0.01, so +0, positive, +inf or
        // NaN; adding a term >= +0 and rounding (both monotone) never lowers
        // it, and a NaN or +inf stays. So once c1 < bound fails (c1 >= bound,
        // or c1 or bound NaN), the final cost fails it too, and the candidate
        // is lost whatever the remaining steps do.
        if (bounded && !(c1 < bound)) {
            *sl1 = c1;
            int left = 0;
            for (; tmax > t; left++) t = (float)(t + (ext)time_step);
            return left;
        }
    }
    *sl1 = c1;
    *sl2 = c2;
    return -1;
}

}  // namespace

float evader_course(float px2, float py2) {
    if (px2 > 0) return (float)std::atan((double)((ext)py2 / px2));
    if (px2 < 0) return (float)((ext)std::atan((double)((ext)py2 / px2)) + pi);
    return py2 >= 0 ? half_pi : -half_pi;  // zero or not a number
}

void traj(float* sl1, float* sl2, int draw, float tmax, float px1, float py1, float pa1, float px2,
          float py2, float /*pa2*/, pacing pace) {
    if (pace == pacing::every_step)
        integrate<pacing::every_step, false>(sl1, sl2, draw, tmax, px1, py1, pa1, px2, py2);
    else
        integrate<pacing::none, false>(sl1, sl2, draw, tmax, px1, py1, pa1, px2, py2);
}

void traj(float* sl1, float* sl2, int draw, float tmax, float px1, float py1, float pa1, float px2,
          float py2) {
    integrate<pacing::none, false>(sl1, sl2, draw, tmax, px1, py1, pa1, px2, py2);
}

bool traj_below(float bound, float* sl1, float* sl2, int* left_out, float tmax, float px1,
                float py1, float pa1, float px2, float py2) {
    int left = integrate<pacing::none, true>(sl1, sl2, 0, tmax, px1, py1, pa1, px2, py2, bound);
    *left_out = left < 0 ? 0 : left;
    return left < 0;
}

void rotation(float angle, float* x, float* y) {
    double c = std::cos((double)angle), s = std::sin((double)angle);
    float x0 = *x, y0 = *y;
    *x = (float)((double)((ext)c * x0) - (ext)s * y0);
    *y = (float)((double)((ext)s * x0) + (ext)c * y0);
}

void plot(float x, float y, int color) {
    if (!(-12 < x && x < 12 && -12 < y && y < 12)) return;
    int column = (int)(double)(((ext)x + 12.0) * 600.0 / 24.0 + 50.0);
    int row = (int)(double)((12.0 - (ext)y) * 600.0 / 24.0 + 50.0);
    putpixel(column, row, color);
}

void xclear() { cleardevice(); }

void pause_for(int units) {
    for (int i = 0; i < units; i++) delai();
}
