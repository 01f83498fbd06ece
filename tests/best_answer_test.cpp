// Each player's best answer: what it finds against figures found apart from
// this project, that every figure it gives is the model's with the other
// player held, the same on any threads and platform, its budget and frames.
#include "search/best_answer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "programs/settings.h"
#include "search/search.h"

namespace {

// The point where a program's search ends, in its game.
judged_point search_end(const program& prog, const scenario& game) {
    search found = solve(prog.setup, game, prog.tmax, prog.dpmin, prog.nmax, unseen_search);
    judged_point point{game, prog.tmax, prog.setup.has_pa2, true, {}};
    std::memcpy(point.q, found.p, sizeof point.q);
    return point;
}

float own(const judged_point& point, const float* q, player who) {
    float sl1, sl2;
    costs_at(point, q, &sl1, &sl2);
    return who == player::pursuer ? sl1 : sl2;
}

// At planesweep's end the search leaves its evader's costates near 2^24,
// where its course hardly turns; turned to a small costate that swings its
// course round, the evader does far better. A check that steps each costate
// by a fixed amount never leaves the first; this one must find at least what
// the turned costates show.
TEST(BestAnswer, FindsTheEvadersTurnAwayAtPlanesweepsEnd) {
    judged_point end = search_end(planesweep_program, built_in_scenario);
    float turned[max_costates];
    std::memcpy(turned, end.q, sizeof turned);
    turned[px2] = 8.09632683f;
    turned[py2] = -2.85125113f;
    float at_end = own(end, end.q, player::evader), away = own(end, turned, player::evader);
    ASSERT_LT(away, at_end - 60) << "the turned costates lower the evader's cost by more than 60";
    best_answer_found a = best_answer(end, player::evader, {answer_budget{}.evaluations, 1});
    EXPECT_LE(a.best, away);
}

// Each player's gain at the end of five searches, at least what a search
// made apart from this project found there (its figures rounded down in
// their last digit).
struct found_apart_case {
    const char* name;
    const program* prog;
    scenario game;
    float pursuer_gain, evader_gain;
};

scenario with(void (*change)(scenario&)) {
    scenario game = built_in_scenario;
    change(game);
    return game;
}

TEST(BestAnswer, FindsAtLeastWhatWasFoundApart) {
    const found_apart_case cases[] = {
        {"planesweep", &planesweep_program, built_in_scenario, 0.2505f, 271.08f},
        {"planesweep --v2 5", &planesweep_program, with([](scenario& g) { g.v2 = 5; }), 0.0062f,
         0.7611f},
        {"gridsweep", &gridsweep_program, built_in_scenario, 201.22f, 22.98f},
        {"chauffeur --evader -2,2 --v2 4.5", &chauffeur_program,
         with([](scenario& g) { g.x2 = -2, g.y2 = 2, g.v2 = 4.5f; }), 52.58f, 399.29f},
        {"planesweep --pursuer 1,0,0.5 --turn 4", &planesweep_program,
         with([](scenario& g) { g.x1 = 1, g.y1 = 0, g.theta = 0.5f, g.turn = 4; }), 1.023f,
         305.14f},
    };
    for (const found_apart_case& c : cases) {
        SCOPED_TRACE(c.name);
        judged_point end = search_end(*c.prog, c.game);
        best_answer_found pursuer = best_answer(end, player::pursuer);
        best_answer_found evader = best_answer(end, player::evader);
        EXPECT_GE(pursuer.cost - pursuer.best, c.pursuer_gain);
        EXPECT_GE(evader.cost - evader.best, c.evader_gain);
        EXPECT_FALSE(pursuer.at_limit || evader.at_limit);
    }
}

// What a best answer reports is the model's: its lowest cost is what the
// integration gives at its costates, in the point's frame, where only that
// player's own costates moved (the evader's pa2, which changes no cost,
// held too); it is never above the point's own cost and stays in budget.
TEST(BestAnswer, GivesTheModelsCostWithTheOtherHeld) {
    scenario turned_game = built_in_scenario;
    turned_game.rho = 0.5f;
    judged_point point = search_end(gridsweep_program, turned_game);
    point.turned = false;  // the same costates, now turned by rho before each integration
    for (player who : {player::pursuer, player::evader}) {
        SCOPED_TRACE(who == player::pursuer ? "pursuer" : "evader");
        answer_budget budget{20000, 1};
        best_answer_found a = best_answer(point, who, budget);
        EXPECT_EQ(a.cost, own(point, point.q, who));
        EXPECT_EQ(a.best, own(point, a.q, who));
        EXPECT_LE(a.best, a.cost);
        EXPECT_TRUE(a.searched);
        EXPECT_LE(a.evaluations, budget.evaluations);
        bool pursuer = who == player::pursuer;
        for (int c :
             pursuer ? std::vector<int>{px2, py2, pa2} : std::vector<int>{px1, py1, pa1, pa2})
            EXPECT_EQ(a.q[c], point.q[c]) << "costate " << c << " is held";
    }
}

// A small budget's answers at a turned point, both players': the evader's
// without room for its scan, so that the case stays short under emulators.
judged_point small_case() {
    scenario game = built_in_scenario;
    game.rho = 0.5f;
    return {game, gridsweep_program.tmax, true, false, {-2, -10.5f, 1.5f, 3, -1, 7}};
}
const answer_budget small_budget = {3000, 1};

// Every figure is the same on every platform: NLopt's arithmetic and ours
// are in doubles computed the same everywhere. The figures are pinned as the
// x86-64 build gives them.
TEST(BestAnswer, SameFiguresOnEveryPlatform) {
    struct expected {
        player who;
        float best, q[max_costates];
        long evaluations;
    };
    const expected cases[] = {
        {player::pursuer,
         0x1.7a6336p+3f,
         {-0x1.1882acp+1f, -0x1.1e2b1p-1f, -0x1.6880c2p+1f, 3, -1, 7},
         2997},
        {player::evader,
         -0x1.1276aep+7f,
         {-2, -10.5f, 1.5f, -0x1.8964ecp+17f, -0x1.107bp+18f, 7},
         179},
    };
    for (const expected& e : cases) {
        SCOPED_TRACE(e.who == player::pursuer ? "pursuer" : "evader");
        best_answer_found a = best_answer(small_case(), e.who, small_budget);
        EXPECT_EQ(a.best, e.best);
        for (int c = 0; c < max_costates; c++) EXPECT_EQ(a.q[c], e.q[c]) << "costate " << c;
        EXPECT_EQ(a.evaluations, e.evaluations);
    }
}

// ... and on any number of threads: the searches run at once, their results
// taken in the plan's order; the evader's scan too, at a search's end. (Not
// run under qemu, where it takes minutes and, for i686, a team's threads can
// spin for good, as the team's own tests say.)
TEST(BestAnswer, ThreadsChangeNothing) {
    judged_point points[] = {small_case(), search_end(planesweep_program, built_in_scenario)};
    for (const judged_point& point : points)
        for (player who : {player::pursuer, player::evader}) {
            best_answer_found one = best_answer(point, who, {answer_budget{}.evaluations, 1});
            for (int threads : {3, 0}) {
                SCOPED_TRACE(testing::Message() << (who == player::pursuer ? "pursuer" : "evader")
                                                << " on " << threads << " threads");
                best_answer_found a =
                    best_answer(point, who, {answer_budget{}.evaluations, threads});
                EXPECT_EQ(a.best, one.best);
                EXPECT_EQ(std::memcmp(a.q, one.q, sizeof a.q), 0);
                EXPECT_EQ(a.evaluations, one.evaluations);
                EXPECT_EQ(a.at_limit, one.at_limit);
            }
        }
}

// A budget too small for the searches planned: they stop on it and say so;
// the evader without room for its scan says so too. A point whose costs are
// not numbers finds nothing lower and ends.
TEST(BestAnswer, SaysWhenItsBudgetStoppedIt) {
    judged_point point{built_in_scenario, 3.0f, false, true, {0, 0, 0, 1, 0, 0}};
    for (player who : {player::pursuer, player::evader}) {
        best_answer_found a = best_answer(point, who, {40, 1});
        EXPECT_TRUE(a.at_limit);
        EXPECT_LE(a.evaluations, 40);
    }
    judged_point nan_point = point;
    nan_point.q[px1] = NAN;
    best_answer_found a = best_answer(nan_point, player::evader, {2000, 1});
    EXPECT_TRUE(std::isnan(a.cost));
    EXPECT_TRUE(std::isnan(a.best));
    EXPECT_EQ(std::memcmp(a.q, nan_point.q, sizeof a.q), 0);
}

// The frame of a point: costates as --start takes them are turned by rho
// before the integration, both position costates, pa1 as it is; costates
// already turned are integrated as they are.
TEST(BestAnswer, TurnsAPointsCostatesByRhoUnlessTurned) {
    scenario game = built_in_scenario;
    game.rho = 1;
    judged_point point{game, 3.0f, true, false, {1, 2, 3, 4, 5, 6}};
    float p[max_costates];
    integrated_costates(point, point.q, p);
    float x1 = 1, y1 = 2, x2 = 4, y2 = 5;
    rotation(1, &x1, &y1);
    rotation(1, &x2, &y2);
    const float turned[max_costates] = {x1, y1, 3, x2, y2, 6};
    EXPECT_EQ(std::memcmp(p, turned, sizeof p), 0);
    float sl1, sl2, t1, t2;
    costs_at(point, point.q, &sl1, &sl2);
    traj(&t1, &t2, 0, 3.0f, x1, y1, 3, x2, y2, game);
    EXPECT_EQ(sl1, t1);
    EXPECT_EQ(sl2, t2);
    point.turned = true;
    integrated_costates(point, point.q, p);
    EXPECT_EQ(std::memcmp(p, point.q, sizeof p), 0);
}

}  // namespace
