// pursuit check, and run's and sweep's --check: whether a point of the game
// (the costates a search ended with, or --at's) is an equilibrium, each
// player's best answer to the other (search/best_answer.h), within a
// tolerance of each player's cost. The verdict, the lines that say it and
// the figures of the point, as the command line, run, sweep, solve and the
// Python module all give them.
#pragma once

#include <string>
#include <vector>

#include "pursuit/command_line.h"
#include "search/best_answer.h"
#include "search/search.h"

// The subcommand's help: what it does.
std::string check_usage();

// Runs pursuit check with the arguments after its name: the search, unseen
// and unprinted (none with --at), then the check's lines; the exit status.
int pursuit_check(const std::vector<std::string>& args);

// The point of prog's game at costates q of --start's frame (already turned
// with --start-turned).
judged_point point_of(const program& prog, const float* q);
// The search's end as such a point: its costates turned back by -rho, which
// need not be exact (at rho 0, or with --start-turned, the search's own).
judged_point search_end(const program& prog, const search& found);

// Both players' best answers to the other's costates at one point.
struct point_check {
    judged_point point;
    float sl1, sl2;  // the costs at point, as costs_at finds them
    best_answer_found pursuer, evader;
};
point_check check_point(const judged_point& point, const answer_budget& budget = {});

// How much lower a's own cost came alone, a float as a sweep writes it.
float gain(const best_answer_found& a);
// Whether that is a gain: above tol of the player's cost (any gain, where
// the cost is not finite and what it found is).
bool gains(const best_answer_found& a, float tol);

// What a check says of its point.
enum class verdict { equilibrium, not_equilibrium, inconclusive };
struct judgement {
    verdict said;
    std::string text;  // "an equilibrium within T…", "not an equilibrium: …", "inconclusive: …"
};
// A gain is a proof that the point is not an equilibrium, whatever else
// happened; without one, a cost that is not finite, a player that searched
// nothing or one that spent its budget leave the check inconclusive.
judgement judge(const point_check& c, float tol);

// "the pursuer" or "the evader".
const char* player_name(player who);

// The shortest decimal that reads back to v (as the CSV writes it).
std::string shortest(float v);
// "sl1=… sl2=… px1=… … gain1=… gain2=…" of a point, each the shortest
// decimal: the last line of check and of solve.
std::string point_figures(const judged_point& point, float sl1, float sl2, float gain1,
                          float gain2);
// "px1=… py1=… pa1=… px2=… py2=…" (and "pa2=…" where the set holds it).
std::string point_costates(const judged_point& point);
// "px1=… py1=… pa1=…" (the pursuer's) or "px2=… py2=…" of costates q.
std::string own_costates(player who, const float* q);

// The check's first line: of the search's end, or of --at's point.
std::string search_end_line(const point_check& c, const search& found);
std::string given_point_line(const point_check& c);
// The lines of a check after its first (each without its end): each
// player's answer, then the verdict with the point's figures.
std::vector<std::string> check_lines(const point_check& c, const judgement& j);

// run's --check: the check of the search's end, printed.
void print_search_check(const program& prog, const search& found);
