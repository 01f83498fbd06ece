// pursuit check (check.h): the search, each player's search alone from its
// end, and one verdict.
#include "pursuit/check.h"

#include <algorithm>
#include <cmath>

#include "console/console.h"
#include "pursuit/command_line.h"
#include "pursuit/sweep_points.h"

namespace {

const char* const check_help =
    "pursuit check PROGRAM [SETTINGS]\n"
    "Runs the search unseen, then asks of its final costates whether either player could do\n"
    "better alone: with the other player's costates held, a search of that player's own\n"
    "costates from the final ones (each moved by +step, else -step; the step from 0.5 halving\n"
    "down to a thousandth of dpmin). For each player it prints the lowest own cost it found,\n"
    "by how much that is lower and at which costates, then one verdict line: a local,\n"
    "open-loop statement at that resolution. pursuit run ... --check prints the same after\n"
    "the result block; pursuit sweep ... --check adds each player's gain to every row.\n";

// "px1=… py1=… pa1=…" of the costates a player searched.
std::string own_costates(const best_answer_found& a) {
    char out[200];
    if (a.who == player::pursuer)
        format_line(out, sizeof out, "px1=%f py1=%f pa1=%f", a.q[px1], a.q[py1], a.q[pa1]);
    else
        format_line(out, sizeof out, "px2=%f py2=%f", a.q[px2], a.q[py2]);
    return out;
}

void print_player(const best_answer_found& a) {
    bool pursuer = a.who == player::pursuer;
    print("check: the %s alone: lowest %s=%f, %f lower, at %s (%d integrations%s)\n",
          pursuer ? "pursuer" : "evader", pursuer ? "sl1" : "sl2", a.best, a.cost - a.best,
          own_costates(a).c_str(), (int)a.evaluations, a.at_limit ? ", stopped on its limit" : "");
}

bool does_better(const best_answer_found& a) { return a.best < a.cost; }

// Why neither player's doing no better alone says nothing, or "" when it
// says the point is an equilibrium at this resolution: a cost of the
// search's end that is not a finite number (nothing is lower than NaN or
// minus infinity), a player's search that tried nothing (its first step
// already below the finest), or one that stopped on its limit.
std::string why_inconclusive(const search& found, const best_answer_found& pursuer,
                             const best_answer_found& evader) {
    if (!std::isfinite(found.sl1) || !std::isfinite(found.sl2))
        return "a cost of the search's end is not a finite number";
    for (const best_answer_found* a : {&pursuer, &evader}) {
        const char* who = a->who == player::pursuer ? "the pursuer" : "the evader";
        if (!a->searched) return std::string(who) + " searched nothing";
        if (a->at_limit)
            return std::string(who) + " stopped on its limit of " +
                   std::to_string(answer_budget{}.evaluations) + " integrations";
    }
    return "";
}

}  // namespace

std::string check_usage() { return check_help + options_help(check_command); }

void check_both(const program& prog, const search& found, best_answer_found* pursuer,
                best_answer_found* evader) {
    judged_point point = {found.game, prog.tmax, prog.setup.has_pa2, true, {}};
    std::copy(found.p, found.p + max_costates, point.q);
    *pursuer = best_answer(point, player::pursuer);
    *evader = best_answer(point, player::evader);
}

void print_check(const search& found, const best_answer_found& pursuer,
                 const best_answer_found& evader) {
    print("check: the search ended at sl1=%f sl2=%f after %d iterations, step %f\n", found.sl1,
          found.sl2, found.s, found.dp);
    print_player(pursuer);
    print_player(evader);
    bool p = does_better(pursuer), e = does_better(evader);
    std::string why = why_inconclusive(found, pursuer, evader);
    if (!p && !e && !why.empty())
        print("check: inconclusive: %s\n", why.c_str());
    else if (!p && !e)
        print("check: an equilibrium at this resolution: neither player does better alone\n");
    else
        print("check: not an equilibrium: %s better alone\n", p && e ? "both players do"
                                                              : p    ? "the pursuer does"
                                                                     : "the evader does");
}

int pursuit_check(const std::vector<std::string>& args) {
    chosen_program r = read_check_request(args);
    search found = full_speed_search(r.prog);
    best_answer_found pursuer, evader;
    check_both(r.prog, found, &pursuer, &evader);
    print_check(found, pursuer, evader);
    return console_lost() ? 1 : 0;
}
