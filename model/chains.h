// The update chains of one integration step, each written once and used
// twice: exact<X>() evaluates it in the extended type X and rounds it where
// it is stored (the model's result, with X its ext), and shortcut() answers
// from a double estimate where that surely rounds the same (model/
// sure_rounding.h), else says it cannot. The model runs them with its ext;
// the tests run the same chains with our own type against their shortcuts.
#pragma once

#include <cmath>

#include "model/estimates.h"
#include "model/sure_rounding.h"

// x + a * b: a position moved by cos or sin of its course times its stride,
// and the heading turned by the control times the turn per step.
struct moved_chain {
    float x;
    double a, b;
    template <class X>
    float exact() const {
        return (float)(x + (X)a * b);
    }
    bool shortcut(float* out) const { return rounds_surely(sum_of_product(x, a, b), out); }
};

// x + d * -2 * step: a pursuer position costate, d the separation along it.
struct pursuer_costate_chain {
    float x, d;
    double step;
    template <class X>
    float exact() const {
        return (float)(x + (X)d * -2 * step);
    }
    bool shortcut(float* out) const {
        return rounds_surely(sum_of_product(x, d, -2 * step, 3), out);
    }
};

// x + (d + d) * step: an evader position costate.
struct evader_costate_chain {
    float x, d;
    double step;
    template <class X>
    float exact() const {
        return (float)(x + ((X)d + d) * step);
    }
    bool shortcut(float* out) const {
        return rounds_surely(sum_of_product(x, d, 2 * step, 3), out);
    }
};

// pa1 * -0.5 * steering / 2: the pursuer's control, steering twice its turn
// rate (a float); exact products in both types.
struct control_chain {
    float pa1;
    double steering;
    template <class X>
    float exact() const {
        return (float)((X)pa1 * -0.5 * steering / 2);
    }
    bool shortcut(float* out) const { return scaled_surely(pa1, -0.5 * steering / 2, out); }
};

// a - b: the separation along one axis.
struct difference_chain {
    float a, b;
    template <class X>
    float exact() const {
        return (float)((X)a - b);
    }
    bool shortcut(float* out) const { return difference_surely(a, b, out); }
};

// -(px1 * sin theta), rounded to double before the rest of the pa1 update.
struct negated_product_chain {
    float px1;
    double sin_theta;
    template <class X>
    double exact() const {
        return (double)(-(X)px1 * sin_theta);
    }
    bool shortcut(double* out) const { return negated_product_surely(px1, sin_theta, out); }
};

// pa1 + (py1 * cos theta + px1_sin) * v1 * step: the heading costate, v1 the
// pursuer's speed; five operations, the sum scaled by v1 * step.
struct heading_costate_chain {
    float pa1, py1;
    double cos_theta, px1_sin, v1, step;
    template <class X>
    float exact() const {
        return (float)(pa1 + ((X)py1 * cos_theta + px1_sin) * v1 * step);
    }
    bool shortcut(float* out) const {
        double turned = (double)py1 * cos_theta;
        double size =
            std::fabs(pa1) + std::fabs(v1 * step) * (std::fabs(turned) + std::fabs(px1_sin));
        return rounds_surely({pa1 + (turned + px1_sin) * v1 * step, chain_bound(5, size)}, out);
    }
};

// The heading costate's whole update from the heading's cos and sin:
// -(px1 * sin theta) rounded to double, then the heading costate chain. Only
// a shortcut: for cos and sin that are estimates within trig_error of the
// chain's own (at most 1 + trig_error in size). Computed in double as
// pa1 + (py1 cos - px1 sin) * (v1 step), it is within 2^-51 |pa1| and
// v1 step (|px1| + |py1|) 2^-50 of the same with the chain's cos and sin
// (its four roundings, and the sum's), the extended chain within far less
// of that (2^-63 a rounding), the chain's product rounded to double within
// 2^-52 |px1| of the exact one, and the estimates move the value by v1 step
// (|px1| + |py1|) trig_error: all below the bound taken.
struct heading_update_chain {
    float pa1, py1, px1;
    double cos_theta, sin_theta, v1, step;
    bool shortcut(float* out, double trig_error) const {
        double scale = v1 * step;
        double v = pa1 + ((double)py1 * cos_theta - (double)px1 * sin_theta) * scale;
        double bound = std::fabs(pa1) * 0x1p-50 + ((double)std::fabs(px1) + std::fabs(py1)) *
                                                      (std::fabs(scale) * (trig_error + 0x1p-48));
        return rounds_surely(v, bound, out);
    }
};

// c + (u * u + dx * dx + dy * dy) * step: the pursuer's cost; seven operations.
struct pursuer_cost_chain {
    float c, u, dx, dy;
    double step;
    template <class X>
    float exact() const {
        return (float)(c + ((X)u * u + (X)dx * dx + (X)dy * dy) * step);
    }
    bool shortcut(float* out) const {
        double squares = (double)u * u + (double)dx * dx + (double)dy * dy;
        return rounds_surely({c + squares * step, chain_bound(7, std::fabs(c) + squares * step)},
                             out);
    }
};

// c + (-dx * dx - dy * dy) * step: the evader's cost; five operations.
struct evader_cost_chain {
    float c, dx, dy;
    double step;
    template <class X>
    float exact() const {
        return (float)(c + (-(X)dx * dx - (X)dy * dy) * step);
    }
    bool shortcut(float* out) const {
        double squares = (double)dx * dx + (double)dy * dy;
        return rounds_surely({c + (-(double)dx * dx - (double)dy * dy) * step,
                              chain_bound(5, std::fabs(c) + squares * step)},
                             out);
    }
};

// The model's pi, which the evader's course adds where px2 < 0.
const double course_pi = 3.1415926;

// The evader's course atan(py2 / px2), plus course_pi where px2 < 0, as
// evader_course rounds it to float, from the estimate of atan: only a
// shortcut (where px2 is zero or not finite it leaves the course to
// evader_course). The quotient rounded once in double is within 2^-52 of the
// one rounded to the extended type and then to double, relatively, which
// moves atan by at most 2^-52 |q| / (1 + q^2) <= 2^-53; the estimate is
// within estimate_error of the C library's atan of either; the sum with pi
// is rounded once in double and once in the extended type (2^-50 at most).
inline bool course_surely(float px2, float py2, float* out) {
    if (!(px2 != 0 && std::isfinite(px2))) return false;
    double q = (double)py2 / px2;
    double a = estimate_atan(q), bound = estimate_error + 0x1p-53;
    if (px2 < 0) a += course_pi, bound += 0x1p-50;
    return rounds_surely(a, bound, out);
}
