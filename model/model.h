// The pursuit game model: the forward integration of states and costates
// with both players' costs (traj) in a given scenario, and its small
// companions for drawing (plot, xclear) and pacing (delai). It draws only
// through its own face (model/drawing.h), and knows nothing of windows.
#pragma once

#include <vector>

#include "model/scenario.h"

// One delai per integration step (chauffeur) or none (the sweep programs).
enum class pacing { none, every_step };

// Integrates both players over the horizon tmax from the game's start (the
// programs' own without one) and writes the pursuer's cost to *sl1 and the
// evader's to *sl2. draw > 0 clears the screen first; draw != 0 plots every
// step. pa2 has no influence.
void traj(float* sl1, float* sl2, int draw, float tmax, float px1, float py1, float pa1, float px2,
          float py2, float pa2, pacing pace = pacing::none,
          const scenario& game = built_in_scenario);

// The same game for a costate set without the evader's heading costate.
void traj(float* sl1, float* sl2, int draw, float tmax, float px1, float py1, float pa1, float px2,
          float py2, const scenario& game = built_in_scenario);

// The five costates that traj depends on, in this order.
enum { traj_costates = 5 };

// Where the two players were after each step of an integration (pursuer x, y,
// evader x, y: four floats a step), to draw it later exactly as traj would.
struct path {
    int steps = 0;
    std::vector<float> xy;  // at least 4 * steps
};

// How one silent integration of several run together ended: finished, with
// both costs as traj gives them; or stopped because the pursuer's cost could
// no longer end below the bound, with sl1 its cost so far (a lower bound of the
// final one, or NaN) and sl2 unset. steps: the steps it ran.
struct lane_result {
    bool finished;
    float sl1, sl2;
    int steps;
};

// The steps of an integration over tmax.
int horizon_steps(float tmax);

// At most this many integrations run together.
const int max_lanes = 4;

// Runs n (1 to max_lanes) silent, unpaced integrations of the costate sets
// p[i] in one loop, so that their independent chains of library calls overlap;
// each gives exactly what it would give alone. With bounded, each stops as soon
// as its pursuer's cost can no longer end strictly below bound (that cost never
// falls during an integration). paths, when given, receive each integration's
// positions (a path whose xy holds 4 * horizon_steps(tmax) floats already
// does not grow).
void traj_together(const scenario& game, int n, const float (*p)[traj_costates], bool bounded,
                   float bound, float tmax, lane_result* out, path* paths = nullptr);

// The whole state of an integration at one time: the clock, both players'
// positions, the pursuer's heading, the costates and both costs so far.
struct step_state {
    float t, x1, y1, theta, x2, y2, px1, py1, pa1, px2, py2, sl1, sl2;
};

// Every state of the integration traj runs for the costates p in game: the
// start (after the rotation by rho, costs 0), then the state after each step.
std::vector<step_state> traj_states(const scenario& game, float tmax,
                                    const float (&p)[traj_costates]);

// The distance between the players at (x1, y1) and (x2, y2): the square
// root of the sum of the squares of the coordinates' differences, each
// operation in double, rounded to float.
float players_distance(float x1, float y1, float x2, float y2);

// How the chase of one integration ended: the least distance between the
// players over every state that traj_states gives (the start included; NaN
// where no distance is a number) and the clock of the first state at it, and
// both players' final positions.
struct chase_end {
    float min_distance, t_min_distance, x1, y1, x2, y2;
};

// The chase's end of the integration that traj_states runs, its states
// looked at as they come rather than kept.
chase_end traj_chase_end(const scenario& game, float tmax, const float (&p)[traj_costates]);

// Draws a recorded integration as traj with that draw argument draws it.
void draw_path(const path& recorded, int draw);

// The evader's course: the direction of its position costate (px2, py2).
float evader_course(float px2, float py2);

// Rotates (x, y) counter-clockwise by angle radians, in place.
void rotation(float angle, float* x, float* y);

// Sets the pixel of the world point (x, y) when it lies inside (-12, 12)²,
// and traces the point wherever it lies (for the views beside the picture).
void plot(float x, float y, int color);

// Clears the whole graphics screen.
void xclear();

// The pacing unit: a busy wait of 10,000 counter increments, never a sleep.
void delai();

// Waits the given number of pacing units.
void pause_for(int units);

// Colours of the two players' trajectories.
enum { pursuer_color = 12, evader_color = 8 };
