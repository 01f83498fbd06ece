// pursuit check (check.h): the point to judge, each player's best answer to
// the other's costates there, and one verdict.
#include "pursuit/check.h"

#include <algorithm>
#include <cmath>

#include "console/console.h"
#include "console/shortest.h"
#include "model/model.h"

namespace {

const char* const check_help =
    "pursuit check PROGRAM [SETTINGS] [--at COSTATES] [--tol T]\n"
    "Runs the search unseen (not with --at), then asks of the point, its final costates\n"
    "in --start's frame, whether either player could do better alone: with the other\n"
    "player's costates held, the search of its best answer (a global scan of the evader's\n"
    "costates, local searches of both players'). For each player it prints the lowest own\n"
    "cost it found, by how much that is lower and at which costates, then the verdict and\n"
    "the point's figures as key=value: not an equilibrium (a gain above T of that player's\n"
    "cost was found: a proof), an equilibrium within T (neither found one: these searches'\n"
    "word, open-loop, not a proof), or inconclusive (a cost not finite, a search that tried\n"
    "nothing or spent its budget). Every costate printed is the shortest decimal that reads\n"
    "back, so pursuit run PROGRAM --start THOSE --nmax 1 gives the costs named. A check\n"
    "takes up to a few seconds. pursuit run ... --check prints the same after the result\n"
    "block; pursuit sweep ... --check adds each player's gain to every row.\n";

// All four values are always passed on, so a format with fewer conversions leaves the rest unread
// and callers pad with zeros. Every conversion must take a double, as %f does.
std::string line(const char* format, double a, double b, double c, double d) {
    char out[console_line_capacity];
    format_line(out, sizeof out, format, a, b, c, d);
    return out;
}

// The player in a.who selects the label, the cost's name and which costates are printed, so the
// three agree. A search that tried nothing and one that found nothing lower get a line too.
std::string answer_line(const best_answer_found& a) {
    bool pursuer = a.who == player::pursuer;
    char head[console_line_capacity];
    format_line(head, sizeof head, "check: the %s alone: lowest %s=%f, %f lower, at ",
                pursuer ? "pursuer" : "evader", pursuer ? "sl1" : "sl2", a.best, gain(a));
    // The costates are appended after formatting, not passed through %f, so they keep the digits
    // needed to read back to the same floats.
    return head + own_costates(a.who, a.q) + " (" + std::to_string(a.evaluations) +
           " integrations" + (a.at_limit ? ", its budget spent" : "") + ")";
}

// Why no gain found says nothing, or "": a cost of the point that is not a
// finite number (nothing is lower than NaN or minus infinity), a player's
// search that tried nothing, or one that spent its budget.
std::string why_inconclusive(const point_check& c) {
    // A cost that is not finite is reported first and alone, since it undermines the comparison
    // whatever the searches did.
    if (!std::isfinite(c.sl1) || !std::isfinite(c.sl2))
        return "a cost of the point judged is not a finite number";
    std::string why;
    // Both players are looked at, so two reasons can be joined: "the pursuer searched nothing and
    // the evader spent its budget of 500 integrations". For one player, having searched nothing
    // takes precedence over a spent budget.
    for (const best_answer_found* a : {&c.pursuer, &c.evader}) {
        std::string said = !a->searched  ? " searched nothing"
                           : a->at_limit ? " spent its budget of " +
                                               std::to_string(a->evaluations) + " integrations"
                                         : "";
        if (!said.empty())
            why += (why.empty() ? "" : " and ") + std::string(player_name(a->who)) + said;
    }
    return why;
}

}  // namespace

std::string check_usage() { return check_help + options_help(check_command); }

const char* player_name(player who) {
    return who == player::pursuer ? "the pursuer" : "the evader";
}

// q must hold at least max_costates floats, because the whole array is copied whether or not the
// set holds pa2.
judged_point point_of(const program& prog, const float* q) {
    judged_point point = {prog.game, prog.tmax, prog.setup.has_pa2, prog.start_turned, {}};
    std::copy(q, q + max_costates, point.q);
    return point;
}

judged_point search_end(const program& prog, const search& found) {
    judged_point point = point_of(prog, found.p);
    // At rho 0 the search's own costates: a turn by -0 could change a zero's sign.
    if (!point.turned && found.game.rho != 0) {
        // Only the (px, py) pairs are turned, each in place; pa1 and pa2 keep the values the
        // search ended with.
        rotation(-found.game.rho, &point.q[px1], &point.q[py1]);
        rotation(-found.game.rho, &point.q[px2], &point.q[py2]);
    }
    return point;
}

// Both answers start from the same unchanged point, so neither player's search sees what the other
// found. The verdict is left to judge, which needs a tolerance.
point_check check_point(const judged_point& point, const answer_budget& budget) {
    point_check c = {point, 0, 0, {}, {}};
    costs_at(point, point.q, &c.sl1, &c.sl2);
    c.pursuer = best_answer(point, player::pursuer, budget);
    c.evader = best_answer(point, player::evader, budget);
    return c;
}

// Plain float subtraction, meant for printing: infinite when the cost is +inf and the best finite,
// NaN when both are the same infinity. The verdict rests on gains, not on this figure.
float gain(const best_answer_found& a) { return a.cost - a.best; }

bool gains(const best_answer_found& a, float tol) {
    // Written as a negated less-than so that a NaN on either side counts as no gain.
    if (!(a.best < a.cost)) return false;
    if (!std::isfinite(a.cost)) return true;  // from +inf down to a number
    // Worked in double so that float rounding does not decide a close case. The bound scales with
    // the size of the cost, which may be negative, and is strict: with tol 0.25 and cost 4, a best
    // of 2.5 gains (1.5 > 1) but 3 does not (1 > 1 fails). At cost 0 any lower best is a gain.
    return (double)a.cost - (double)a.best > (double)tol * std::fabs((double)a.cost);
}

// The order of the tests matters: gains come before the inconclusive reasons, so a pursuer that
// gains settles the verdict even if the evader spent its budget.
judgement judge(const point_check& c, float tol) {
    bool p = gains(c.pursuer, tol), e = gains(c.evader, tol);
    std::string t = shortest(tol);
    if (p && e)
        return {verdict::not_equilibrium,
                line("not an equilibrium: both players gain alone, the pursuer %f and the "
                     "evader %f",
                     gain(c.pursuer), gain(c.evader), 0, 0) +
                    " (more than " + t + " of their costs)"};
    // Exactly one player gains here, so p alone tells which one to name.
    if (p || e)
        return {verdict::not_equilibrium,
                std::string("not an equilibrium: ") +
                    player_name(p ? player::pursuer : player::evader) +
                    line(" gains %f alone", gain(p ? c.pursuer : c.evader), 0, 0, 0) +
                    " (more than " + t + " of its cost)"};
    // Reached only when neither player gains, the one case where an incomplete search changes the
    // verdict.
    std::string why = why_inconclusive(c);
    if (!why.empty()) return {verdict::inconclusive, "inconclusive: " + why};
    return {verdict::equilibrium, "an equilibrium within " + t +
                                      ": neither player gains more than " + t +
                                      " of its cost alone"};
}

std::string shortest(float v) {
    char out[shortest_capacity];
    format_shortest(out, v);
    return out;
}

std::string own_costates(player who, const float* q) {
    if (who == player::pursuer)
        return "px1=" + shortest(q[px1]) + " py1=" + shortest(q[py1]) + " pa1=" + shortest(q[pa1]);
    return "px2=" + shortest(q[px2]) + " py2=" + shortest(q[py2]);
}

// pa2 comes last and only where the set holds it, so the fields before it keep their places.
std::string point_costates(const judged_point& point) {
    std::string text =
        own_costates(player::pursuer, point.q) + " " + own_costates(player::evader, point.q);
    return point.has_pa2 ? text + " pa2=" + shortest(point.q[pa2]) : text;
}

std::string point_figures(const judged_point& point, float sl1, float sl2, float gain1,
                          float gain2) {
    return "sl1=" + shortest(sl1) + " sl2=" + shortest(sl2) + " " + point_costates(point) +
           " gain1=" + shortest(gain1) + " gain2=" + shortest(gain2);
}

// j must be the judgement of this same c: its text carries the tolerance, while the figures are
// taken from c.
std::vector<std::string> check_lines(const point_check& c, const judgement& j) {
    return {answer_line(c.pursuer), answer_line(c.evader),
            "check: " + j.text + "; " +
                point_figures(c.point, c.sl1, c.sl2, gain(c.pursuer), gain(c.evader))};
}

// The costs are those recomputed at the judged point, while the iterations and step come from the
// search itself.
std::string search_end_line(const point_check& c, const search& found) {
    char first[console_line_capacity];
    format_line(first, sizeof first,
                "check: the search ended at sl1=%f sl2=%f after %d iterations, step %f", c.sl1,
                c.sl2, found.s, found.dp);
    return first;
}

std::string given_point_line(const point_check& c) {
    return line("check: the point given by --at: sl1=%f sl2=%f", c.sl1, c.sl2, 0, 0);
}

namespace {

void print_lines(const std::string& first, const point_check& c, float tol) {
    print("%s\n", first.c_str());
    // Each line goes through %s, so a percent sign in its text would not be read as a conversion.
    for (const std::string& l : check_lines(c, judge(c, tol))) print("%s\n", l.c_str());
}

}  // namespace

// Takes the finished search without running it again, and judges with the default tolerance of
// judge_request.
void print_search_check(const program& prog, const search& found) {
    point_check c = check_point(search_end(prog, found));
    print_lines(search_end_line(c, found), c, judge_request{}.tol);
}

// With --at the given costates are judged directly and no search runs; otherwise the search runs
// first and its end is judged.
int pursuit_check(const std::vector<std::string>& args) {
    judge_request r = read_check_request(args);
    if (r.has_at) {
        point_check c = check_point(point_of(r.prog, r.at));
        print_lines(given_point_line(c), c, r.tol);
    } else {
        search found = full_speed_search(r.prog);
        point_check c = check_point(search_end(r.prog, found));
        print_lines(search_end_line(c, found), c, r.tol);
    }
    // The status reports only whether the console was lost: a point found not to be an
    // equilibrium, or an inconclusive check, still exits with 0.
    return console_lost() ? 1 : 0;
}
