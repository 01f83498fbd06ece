// Each player's best answer (best_answer.h): a plan of searches, each a
// local NLopt search from a start of its own, run at once on a team of
// threads, and the lowest cost any of them found. Every number the plan
// makes is a double computed from floats by exact or correctly rounded
// operations, and NLopt's own arithmetic is the same on every platform, so
// what it finds does not depend on the platform or on the threads.
#include "search/best_answer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <nlopt.hpp>
#include <thread>
#include <vector>

#include "search/team.h"
#include "model/unit_rounding.h"

void integrated_costates(const judged_point& point, const float* q, float* p) {
    std::memcpy(p, q, sizeof(float) * max_costates);
    if (point.turned) return;
    rotation(point.game.rho, &p[px1], &p[py1]);
    rotation(point.game.rho, &p[px2], &p[py2]);
}

void costs_at(const judged_point& point, const float* q, float* sl1, float* sl2) {
    float p[max_costates];
    integrated_costates(point, q, p);
    traj(sl1, sl2, 0, point.tmax, p[px1], p[py1], p[pa1], p[px2], p[py2], point.game);
}

namespace {

// The evader's scan: 256 directions around the square's perimeter (8
// units long), and sizes every eighth of a power of two from 2^-6 to 2^12,
// where its cost changes fastest, then every power of two to 2^40 (its
// costates grow to 2^24 and more in a long search).
const int scan_directions = 256;
const int fine_sizes = 8 * (12 + 6) + 1, coarse_sizes = 40 - 12;
// A size's directions, then 14 more about the lowest of them (scan_row).
const long scan_evaluations = (long)(fine_sizes + coarse_sizes) * (scan_directions + 14);
// How many of the scan's lowest points are refined, beside the point itself.
const int evader_refinements = 32;
// The pursuer's local searches: from its own costates, from the built-in
// start and from starts scattered about its own at three scales.
const int pursuer_scatter = 4;
// The local searches stop once a step moves every variable by less than
// this, relative to its size, or their cost by less than this, relative.
// A local search's runs at most: the first and the runs started again.
const int local_runs = 4;
const double relative_x_tolerance = 1e-7, relative_cost_tolerance = 1e-9;

// The evader's costates (px2, py2) of the point t on the perimeter of the
// square of half-side 1, walked counter-clockwise from (1, -1), at the size
// 2^floor(s) * (1 + frac(s)): a direction and a size without trigonometry,
// from the floats nearest to t and s, each costate rounded once.
void evader_costates(double t, double s, float* q) {
    double w = (float)t, size_exp = std::clamp((double)(float)s, -100.0, 100.0);
    w -= 8 * std::floor(w / 8);
    int side = std::min(3, (int)std::floor(w / 2));
    double f = w - 2 * side - 1;  // -1 to 1 along the side
    double u[4] = {1, -f, -1, f}, v[4] = {f, 1, -f, -1};
    double k = std::floor(size_exp);
    double size = std::ldexp(1 + (size_exp - k), (int)k);
    q[px2] = (float)(size * u[side]);
    q[py2] = (float)(size * v[side]);
}

// The direction t and size s that evader_costates maps nearest to (x, y):
// where the local searches start from the point's own costates.
void direction_and_size(float x, float y, double* t, double* s) {
    double m = std::max(std::fabs((double)x), std::fabs((double)y));
    if (m == 0 || !std::isfinite(m)) {
        *t = 0, *s = 0;
        return;
    }
    double u = x / m, v = y / m;  // on the square: one of them is 1 or -1
    if (u == 1)
        *t = v + 1;
    else if (v == 1)
        *t = 3 - u;
    else if (u == -1)
        *t = 5 - v;
    else
        *t = 7 + u;
    int e;
    double mantissa = std::frexp(m, &e);  // m = mantissa 2^e, mantissa in [0.5, 1)
    *s = (e - 1) + (2 * mantissa - 1);
}

// One player's searches at one point: the other's costates held.
struct answer_search {
    const judged_point& point;
    player who;

    float cost(const float* q) const {
        unit_rounding model_precision(unit_rounding::extended);
        float sl1, sl2;
        costs_at(point, q, &sl1, &sl2);
        return who == player::pursuer ? sl1 : sl2;
    }
    // The costates the variables x stand for: the pursuer's own three, or
    // the evader's direction and size.
    void costates(const double* x, float* q) const {
        std::memcpy(q, point.q, sizeof(float) * max_costates);
        if (who == player::pursuer)
            for (int i = 0; i < 3; i++) q[px1 + i] = (float)x[i];
        else
            evader_costates(x[0], x[1], q);
    }
    int variables() const { return who == player::pursuer ? 3 : 2; }
};

// What one search found: its lowest cost, where, and what it took.
struct found_point {
    float cost = NAN;
    float q[max_costates] = {};
    long evaluations = 0;
    bool at_limit = false;

    // Keeps q when its cost is strictly lower (the lower of two ties is
    // the first found; not-a-number is never lower).
    // Returns whether it did.
    bool offer(float c, const float* at) {
        if (std::isnan(c) || (!std::isnan(cost) && !(c < cost))) return false;
        cost = c;
        std::memcpy(q, at, sizeof q);
        return true;
    }
};

// A local search's start: the variables and each one's first step.
struct start {
    std::vector<double> x, step;
};

// A local search from from, of at most limit integrations: Nelder and
// Mead's simplex, started again from its lowest point with the first steps
// while a run lowers the cost (a simplex can shrink in a narrow valley
// before it reaches the valley's floor).
found_point local_search(const answer_search& a, const start& from, long limit) {
    unit_rounding plan_precision(unit_rounding::to_double);
    found_point f;
    std::vector<double> lowest_x = from.x;
    auto objective = [&](const std::vector<double>& x) {
        float q[max_costates];
        a.costates(x.data(), q);
        float c = a.cost(q);
        f.evaluations++;
        if (f.offer(c, q)) lowest_x = x;
        return std::isnan(c) ? HUGE_VAL : (double)c;
    };
    using objective_type = decltype(objective);
    for (int run = 0; run < local_runs && f.evaluations < limit; run++) {
        float before = f.cost;
        nlopt::opt opt(nlopt::LN_NELDERMEAD, (unsigned)a.variables());
        opt.set_min_objective([](const std::vector<double>& x, std::vector<double>&,
                                 void* data) { return (*static_cast<objective_type*>(data))(x); },
                              &objective);
        opt.set_initial_step(from.step);
        opt.set_xtol_rel(relative_x_tolerance);
        opt.set_ftol_rel(relative_cost_tolerance);
        opt.set_maxeval((int)(limit - f.evaluations));
        std::vector<double> x = lowest_x;
        double value;
        try {
            f.at_limit = opt.optimize(x, value) == nlopt::MAXEVAL_REACHED;
        } catch (const std::exception&) {
            // A run NLopt gave up on (a round-off limit, a failure): what it
            // found before stands.
        }
        if (run > 0 && !(f.cost < before)) break;
    }
    return f;
}

// A step for a variable of size x: an eighth of its power of two, at least
// an eighth of floor's.
double step_for(double x, double floor) {
    int e;
    std::frexp(std::isfinite(x) ? std::max(std::fabs(x), floor) : floor, &e);
    return std::ldexp(1.0, e - 3);
}

// The pursuer's starts: its own costates, the built-in start and its
// costates moved by a fixed scatter at an eighth, one and eight times their
// size. Each step is scaled to its costate.
std::vector<start> pursuer_starts(const judged_point& point) {
    const float* q = point.q;
    double size = 0;
    for (int i = 0; i < 3; i++)
        if (std::isfinite(q[px1 + i])) size = std::max(size, std::fabs((double)q[px1 + i]));
    std::vector<start> starts;
    auto add = [&](double x, double y, double a, double scale) {
        start s;
        s.x = {x, y, a};
        for (double v : s.x) s.step.push_back(step_for(v, scale));
        starts.push_back(s);
    };
    const double floor = std::max(size / 16, 1.0 / 64);
    add(q[px1], q[py1], q[pa1], floor);
    add(0, 0, 0, 1);
    // Offsets of a fixed pattern: the corners of a cube, turned.
    const double pattern[pursuer_scatter][3] = {
        {1, 0.5, -0.75}, {-0.75, 1, 0.5}, {0.5, -0.75, 1}, {-1, -0.5, -0.25}};
    for (double scale : {0.125, 1.0, 8.0})
        for (const auto& d : pattern) {
            double r = std::max(size, 1.0) * scale;
            add(q[px1] + d[0] * r, q[py1] + d[1] * r, q[pa1] + d[2] * r, r / 8);
        }
    return starts;
}

// The scan's sizes: row r's exponent.
double scan_size(int row) {
    return row < fine_sizes ? -6 + row / 8.0 : 12 + (row - fine_sizes + 1);
}

// The evader's lowest cost found at one size of the scan, and where.
struct row_lowest {
    float cost = NAN;
    double x[3] = {};  // direction and size (and room for the pursuer's third variable)
};

// One size of the scan: every direction, then a finer look about the lowest
// of them, an eighth of the spacing apart, since the evader's cost has
// valleys narrower than the spacing (where its costate passes near zero and
// its course swings round).
row_lowest scan_row(const answer_search& a, int row, long* evaluations) {
    unit_rounding plan_precision(unit_rounding::to_double);
    row_lowest lowest;
    auto look = [&](double t) {
        double x[3] = {t, scan_size(row), 0};
        float q[max_costates];
        a.costates(x, q);
        float c = a.cost(q);
        ++*evaluations;
        if (c < lowest.cost || (std::isnan(lowest.cost) && !std::isnan(c))) {
            lowest.cost = c;
            std::memcpy(lowest.x, x, sizeof x);
        }
    };
    const double spacing = 8.0 / scan_directions;
    for (int d = 0; d < scan_directions; d++) look(d * spacing);
    double centre = lowest.x[0];
    for (int k = -7; k <= 7; k++)
        if (k != 0) look(centre + k * spacing / 8);
    return lowest;
}

// The evader's starts: its own costates, then the lowest points of a scan
// of every direction and size, the lowest of each size, each refined by a
// local search over direction and size with steps of the scan's spacing.
// Without room in the budget for the scan, the point's own costates are the
// only start.
std::vector<start> evader_starts(const answer_search& a, team& helpers, long budget,
                                 found_point* scanned) {
    const int rows = fine_sizes + coarse_sizes;
    const std::vector<double> step = {8.0 / scan_directions, 1.0 / 8};
    std::vector<start> starts;
    double t, s;
    direction_and_size(a.point.q[px2], a.point.q[py2], &t, &s);
    starts.push_back({{t, s}, step});
    if (budget < scan_evaluations) return starts;
    std::vector<row_lowest> lowest(rows);
    std::vector<long> evaluations(rows);
    helpers.run(rows, [&](int r) { lowest[r] = scan_row(a, r, &evaluations[r]); });
    std::vector<int> order(rows);
    for (int r = 0; r < rows; r++) {
        order[r] = r;
        scanned->evaluations += evaluations[r];
    }
    auto lower = [&](int i, int j) {  // not-a-number last, ties in size order
        bool ni = std::isnan(lowest[i].cost), nj = std::isnan(lowest[j].cost);
        if (ni != nj) return nj;
        return lowest[i].cost < lowest[j].cost || (!(lowest[j].cost < lowest[i].cost) && i < j);
    };
    std::sort(order.begin(), order.end(), lower);
    for (int k = 0; k < evader_refinements && k < rows; k++) {
        const row_lowest& l = lowest[order[k]];
        float q[max_costates];
        a.costates(l.x, q);
        scanned->offer(l.cost, q);
        starts.push_back({{l.x[0], l.x[1]}, step});
    }
    return starts;
}

}  // namespace

best_answer_found best_answer(const judged_point& point, player who, const answer_budget& budget) {
    unit_rounding plan_precision(unit_rounding::to_double);
    answer_search a{point, who};
    best_answer_found out = {who, a.cost(point.q), 0, {}, 1, false, false};
    std::memcpy(out.q, point.q, sizeof out.q);
    out.best = out.cost;

    team helpers(budget.threads > 0 ? budget.threads
                                    : (int)std::max(1u, std::thread::hardware_concurrency()));
    found_point scanned;
    std::vector<start> starts = who == player::pursuer
                                    ? pursuer_starts(point)
                                    : evader_starts(a, helpers, budget.evaluations - 1, &scanned);
    long left = std::max(0L, budget.evaluations - 1 - scanned.evaluations);
    long each = left / (long)starts.size();
    std::vector<found_point> found(starts.size());
    if (each > 0)
        helpers.run((int)starts.size(),
                    [&](int i) { found[i] = local_search(a, starts[i], each); });

    // The lowest of all, the scan's first, then each search's in order.
    found_point lowest;
    lowest.offer(out.cost, point.q);
    lowest.offer(scanned.cost, scanned.q);
    out.evaluations += scanned.evaluations;
    bool limited = each == 0 || (who == player::evader && scanned.evaluations == 0);
    for (const found_point& f : found) {
        out.evaluations += f.evaluations;
        limited = limited || f.at_limit;
        lowest.offer(f.cost, f.q);
    }
    out.searched = out.evaluations > 1;
    out.at_limit = limited;
    if (lowest.cost < out.cost) {
        out.best = lowest.cost;
        std::memcpy(out.q, lowest.q, sizeof out.q);
    }
    return out;
}
