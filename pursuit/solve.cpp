// pursuit solve (solve.h): best answers in turn, or a leader's search over
// the follower's best answers, each answer the check's search.
#include "pursuit/solve.h"

#include <cmath>
#include <cstring>
#include <exception>
#include <nlopt.hpp>

#include "console/console.h"

namespace {

// The 40 trials and the status 3 are written out here by hand: they must be changed together with
// leader_trials and no_equilibrium_status.
const char* const solve_help =
    "pursuit solve PROGRAM [SETTINGS] [--at COSTATES] [--leader pursuer|evader]\n"
    "              [--rounds N] [--tol T]\n"
    "Seeks an equilibrium from the search's end (or --at), each player's answer the\n"
    "check's search (pursuit help check). Without --leader, rounds of best answers in\n"
    "turn: the pursuer answers the evader's costates, then the evader the pursuer's, a\n"
    "line a round; an answer is taken only where it gains more than T of the player's\n"
    "cost. It ends with an equilibrium within T (a round in which neither gains: the check\n"
    "of that point), or with none: the answers cycled (a point met at the end of an\n"
    "earlier round, every costate the same float; its period and points are printed), a\n"
    "round was inconclusive, or the rounds ran out (saying whether both players gained in\n"
    "every round: answers that do not settle). With --leader, the leader's costates\n"
    "that lower its own cost most when the other answers each with its best answer (a\n"
    "local search of at most 40 trials, each answered with the other's best answer), then\n"
    "whether the follower gains there. The last line carries the point and the last gains\n"
    "(a round's, or each player's alone at the leader's best) as key=value. Exit status 0\n"
    "when it found an equilibrium, 3 when not.\n"
    "A round takes up to a few seconds, a leader's search some more.\n";

const int leader_trials = 40;  // the leader's costates tried
// Each of the follower's answers to a trial: a whole best answer, so that
// the leader is judged against what the check would find.
const answer_budget follower_budget = {};

// For formats with up to three floating conversions; arguments not given are passed as 0. A whole
// number needs with_count, whose first conversion takes the int.
std::string text(const char* format, double a = 0, double b = 0, double c = 0) {
    char out[console_line_capacity];
    format_line(out, sizeof out, format, a, b, c);
    return out;
}

std::string with_count(const char* format, int n, double a = 0, double b = 0) {
    char out[console_line_capacity];
    format_line(out, sizeof out, format, n, a, b);
    return out;
}

player other(player who) { return who == player::pursuer ? player::evader : player::pursuer; }

// The costates that are who's own: first, and how many (pa2 changes no cost).
int first_costate(player who) { return who == player::pursuer ? px1 : px2; }
// 3 covers px1, py1 and pa1; 2 covers px2 and py2. Leaving pa2 out keeps it from being copied by
// take_own or varied by a leading evader.
int own_count(player who) { return who == player::pursuer ? 3 : 2; }

// Point with who's own costates taken from q.
void take_own(judged_point& point, player who, const float* q) {
    // One copy is enough because a player's own costates lie side by side in q. The other player's
    // costates, and pa2, keep the values point had.
    int first = first_costate(who);
    std::memcpy(&point.q[first], &q[first], sizeof(float) * (size_t)own_count(who));
}

bool same_point(const judged_point& a, const judged_point& b) {
    // Unlike ==, this tells 0.0 from -0.0 and finds a NaN equal to a NaN of the same bits.
    return std::memcmp(a.q, b.q, sizeof a.q) == 0;  // exactly: every bit of every costate
}

// Keeps a line of the solve, and prints it as it comes where asked.
void say(solved& s, const std::string& line) {
    // The line is kept whether or not it is printed, so a caller that asks for silence still gets
    // the whole account in s.lines.
    s.lines.push_back(line);
    if (s.printed) print("%s\n", line.c_str());
}

// The last line is made from s as it stands, so the point, both costs and both gains must be set
// before this is called.
void end(solved& s, const std::string& words) {
    s.verdict = words;
    say(s, "solve: " + words + "; " + point_figures(s.point, s.sl1, s.sl2, s.gain1, s.gain2));
}

// Rounds of answers in turn from s.point.
void answer_in_turn(const judge_request& r, solved& s) {
    std::vector<judged_point> seen = {s.point};  // the start, then each round's end
    bool both_gained = true;                     // in every round so far
    float least1 = INFINITY, least2 = INFINITY;  // the least gains of those rounds
    for (s.rounds = 1; s.rounds <= r.rounds; s.rounds++) {
        // The point as the round finds it, since s.point may change twice below.
        const judged_point held = s.point;
        best_answer_found p = best_answer(s.point, player::pursuer);
        bool p_gains = gains(p, r.tol);
        // Taken before the evader's search, so that the evader answers the pursuer's new costates
        // and not those the round began with.
        if (p_gains) take_own(s.point, player::pursuer, p.q);
        best_answer_found e = best_answer(s.point, player::evader);
        bool e_gains = gains(e, r.tol);
        if (e_gains) take_own(s.point, player::evader, e.q);
        // The costs belong to the round's end, after both answers. The gains below belong to the
        // searches: the pursuer's from the held point, the evader's from the point with the
        // pursuer's answer, if taken.
        costs_at(s.point, s.point.q, &s.sl1, &s.sl2);
        s.gain1 = gain(p);
        s.gain2 = gain(e);
        both_gained = both_gained && p_gains && e_gains;
        // fmin passes over a NaN, so a gain that is not a number leaves the least one so far, at
        // first infinity, as it was.
        least1 = std::fmin(least1, s.gain1);
        least2 = std::fmin(least2, s.gain2);
        say(s, with_count("solve: round %d: the pursuer gains %f, the evader %f", s.rounds, s.gain1,
                          s.gain2) +
                   text(": sl1=%f sl2=%f", s.sl1, s.sl2));
        // With no gain by the pursuer, the evader searched from the held point as well, so the two
        // answers together are a check of that one point and no new search is needed. No gain is
        // not yet an equilibrium: judge may still find the round inconclusive.
        if (!p_gains && !e_gains) {  // both answered the held point: its check
            judgement j = judge({held, s.sl1, s.sl2, p, e}, r.tol);
            s.found = j.said == verdict::equilibrium;
            return end(s, s.found
                              ? j.text
                              : "no equilibrium: round " + std::to_string(s.rounds) + " " + j.text);
        }
        // s.point is not in seen yet, so a match is with an earlier point, and the points from
        // there to the end of seen are the cycle. With seen holding A, B, C and round 3 ending at
        // B, k is 1, the cycle is B, C and the period 2.
        for (size_t k = 0; k < seen.size(); k++) {
            if (!same_point(seen[k], s.point)) continue;
            s.cycle.assign(seen.begin() + (long)k, seen.end());
            int period = (int)s.cycle.size();
            for (int i = 0; i < period; i++)
                say(s, with_count("solve: cycle point %d of ", i + 1) + std::to_string(period) +
                           ": " + point_costates(s.cycle[(size_t)i]));
            return end(s, "no equilibrium: the answers cycled, period " + std::to_string(period) +
                              " round" + (period == 1 ? "" : "s") + ", after round " +
                              std::to_string(s.rounds));
        }
        // Added after the comparison, or the point would match itself and each round would look
        // like a cycle.
        seen.push_back(s.point);
    }
    // The loop leaves the counter one past the limit: after 20 rounds it holds 21.
    s.rounds = r.rounds;
    if (both_gained)  // the answers go round: each player's answer undoes the other's
        return end(s, with_count("no equilibrium: the answers did not settle: in each of the %d "
                                 "rounds both players gained alone, at least %f and %f",
                                 r.rounds, least1, least2));
    // Reached when in at least one round a player did not gain, so the last round's gains are
    // given instead of the least ones.
    end(s, with_count("no equilibrium: %d rounds ran out, the last gains %f and %f", r.rounds,
                      s.gain1, s.gain2));
}

// The leader's search: each trial of its own costates at the follower's
// best answer, the lowest leader's cost kept.
struct leading {
    // The follower's costates here stay those of the start: its answers go into a copy, so a trial
    // does not begin from the answer to the one before.
    judged_point point;  // the leader's costates are the trial's
    player leader;
    judged_point best;
    // NaN means that no cost has been kept yet. Until a trial is kept, best is the starting point.
    float best_cost = NAN;
    float first_cost = NAN;
    int trials = 0;
};

// The objective NLopt calls, with the leading struct behind data. The gradient argument has no
// name because the method chosen, Sbplx, uses no derivatives.
double leader_cost(unsigned n, const double* x, double*, void* data) {
    leading& l = *static_cast<leading*>(data);
    int first = first_costate(l.leader);
    // The trial is judged at the floats a program would hold, not at NLopt's doubles.
    for (unsigned i = 0; i < n; i++) l.point.q[first + (int)i] = (float)x[i];
    best_answer_found f = best_answer(l.point, other(l.leader), follower_budget);
    judged_point answered = l.point;
    // The follower's answer is taken whatever it gains, with no tolerance, unlike in the rounds of
    // answer_in_turn.
    take_own(answered, other(l.leader), f.q);
    float sl1, sl2;
    costs_at(answered, answered.q, &sl1, &sl2);
    float cost = l.leader == player::pursuer ? sl1 : sl2;
    if (l.trials++ == 0) l.first_cost = cost;
    // The isnan test lets the first trial in, as nothing compares below NaN. It also lets a later
    // number replace a NaN kept earlier; a NaN cost never replaces a number, and of equal costs
    // the first stays.
    if (cost < l.best_cost || std::isnan(l.best_cost)) {
        l.best_cost = cost;
        l.best = answered;
    }
    // NLopt steers by comparing costs, which a NaN would defeat, so such a trial counts as the
    // worst possible.
    return std::isnan(cost) ? HUGE_VAL : (double)cost;
}

void follow_the_leader(const judge_request& r, solved& s) {
    player leader = r.leader, follower = other(leader);
    leading l = {s.point, leader, s.point};
    int n = own_count(leader), first = first_costate(leader);
    std::vector<double> x(n), step(n);
    for (int i = 0; i < n; i++) {
        x[(size_t)i] = s.point.q[first + i];
        // A tenth of the costate's size, and at least 0.01: 2 gives a step of 0.2, while 0 and
        // 0.05 both give 0.01. The floor matters because NLopt refuses a step of zero.
        step[(size_t)i] = 0.1 * std::fmax(std::fabs(x[(size_t)i]), 0.1);  // scaled to its size
    }
    nlopt::opt search(nlopt::LN_SBPLX, (unsigned)n);
    // NLopt keeps this pointer and passes it to leader_cost, so l must live until optimize
    // returns.
    search.set_min_objective(leader_cost, &l);
    search.set_initial_step(step);
    search.set_maxeval(leader_trials);
    try {
        double lowest;
        // What optimize leaves in x and lowest is not used: l.best has the same search's best
        // trial as floats, together with the follower's answer to it.
        search.optimize(x, lowest);
    } catch (const std::exception&) {  // a search cut short: its best so far stands
    }
    s.point = l.best;
    // A fresh check of both players at the best point. The leader's gain is reported, but the
    // verdict below rests on the follower's, as the leader's costates were chosen with the
    // follower answering.
    point_check c = check_point(s.point);
    s.sl1 = c.sl1;
    s.sl2 = c.sl2;
    s.gain1 = gain(c.pursuer);
    s.gain2 = gain(c.evader);
    const best_answer_found& f = follower == player::pursuer ? c.pursuer : c.evader;
    bool lead_pursuer = leader == player::pursuer;
    say(s, std::string("solve: ") + player_name(leader) + " leads: " + std::to_string(l.trials) +
               " trials of its costates, each against " + player_name(follower) + "'s best answer");
    say(s, text(lead_pursuer ? "solve: its lowest sl1=%f, %f below its first trial's, at "
                             : "solve: its lowest sl2=%f, %f below its first trial's, at ",
                l.best_cost, l.first_cost - l.best_cost) +
               own_costates(leader, s.point.q) + "; " + player_name(follower) + "'s answer " +
               own_costates(follower, s.point.q));
    std::string lead = std::string(" with ") + player_name(leader) + " leading";
    // A gain above the tolerance settles it at once; the reasons for doubt below count only when
    // the follower shows no such gain.
    if (gains(f, r.tol))
        return end(s, std::string("no equilibrium") + lead + ": " + player_name(follower) +
                          text(" gains %f alone there", gain(f)) + " (more than " +
                          shortest(r.tol) + " of its cost)");
    // The first reason that holds is the one given, and an empty text means the check was
    // conclusive. Finding no gain proves little if the follower searched nothing or stopped at its
    // budget.
    std::string why = !std::isfinite(s.sl1) || !std::isfinite(s.sl2)
                          ? "a cost of the point is not a finite number"
                      : !f.searched ? std::string(player_name(follower)) + " searched nothing"
                      : f.at_limit  ? std::string(player_name(follower)) + " spent its budget"
                                    : "";
    if (!why.empty()) return end(s, "no equilibrium" + lead + ": inconclusive: " + why);
    s.found = true;
    end(s, "an equilibrium within " + shortest(r.tol) + lead + ": " + player_name(follower) +
               " gains no more than " + shortest(r.tol) + " of its cost alone");
}

}  // namespace

std::string solve_usage() { return solve_help; }

solved solve(const judge_request& r, bool printed) {
    // The values go by position, so they must follow the order of the fields of solved. found
    // starts false and is set true just where an equilibrium is reported.
    solved s = {{}, printed, false, "", {}, 0, 0, 0, 0, 0, {}};
    if (r.has_at) {
        s.point = point_of(r.prog, r.at);
        costs_at(s.point, s.point.q, &s.sl1, &s.sl2);
        say(s, text("solve: from the point given by --at: sl1=%f sl2=%f", s.sl1, s.sl2));
    } else {
        // Without --at the program's own search is run first and its last point is the start. With
        // --at that search is skipped.
        search found = full_speed_search(r.prog);
        s.point = search_end(r.prog, found);
        costs_at(s.point, s.point.q, &s.sl1, &s.sl2);
        say(s, text("solve: from the search's end: sl1=%f sl2=%f", s.sl1, s.sl2) +
                   with_count(" after %d iterations", found.s));
    }
    if (r.has_leader)
        follow_the_leader(r, s);
    else
        answer_in_turn(r, s);
    return s;
}

int pursuit_solve(const std::vector<std::string>& args) {
    judge_request r = read_solve_request(args);
    solved s = solve(r, true);
    // A lost console comes before the verdict: status 1 even when an equilibrium was found, as its
    // lines may not have reached the reader.
    if (console_lost()) return 1;
    return s.found ? 0 : no_equilibrium_status;
}
