// The pursuit game model: the scenario, the forward integration of states and
// costates with both players' costs (traj), and its small companions for
// drawing (plot, xclear) and pacing (delai). It draws only through putpixel and
// cleardevice, and knows nothing of windows.
#pragma once

// Orientation of the whole scenario in radians; zero in every program.
extern const float rho;

// One delai per integration step (chauffeur) or none (the sweep programs).
enum class pacing { none, every_step };

// Integrates both players over the horizon tmax from the fixed starting layout
// and writes the pursuer's cost to *sl1 and the evader's to *sl2. draw > 0
// clears the screen first; draw != 0 plots every step. pa2 has no influence.
void traj(float* sl1, float* sl2, int draw, float tmax, float px1, float py1, float pa1, float px2,
          float py2, float pa2, pacing pace = pacing::none);

// The same game for a costate set without the evader's heading costate.
void traj(float* sl1, float* sl2, int draw, float tmax, float px1, float py1, float pa1, float px2,
          float py2);

// traj, silent and unpaced, for a judge that only needs to know whether the
// pursuer's cost ends strictly below bound: it stops as soon as it cannot
// (the pursuer's cost never falls during an integration). Returns true, with
// both costs as traj gives them, when it ran the whole horizon; false when it
// stopped, with *sl1 the pursuer's cost so far (a lower bound of the final
// one, or NaN), *sl2 not written and the steps it left out in *left_out.
bool traj_below(float bound, float* sl1, float* sl2, int* left_out, float tmax, float px1,
                float py1, float pa1, float px2, float py2);

// The evader's course: the direction of its position costate (px2, py2).
float evader_course(float px2, float py2);

// Rotates (x, y) counter-clockwise by angle radians, in place.
void rotation(float angle, float* x, float* y);

// Sets the pixel of the world point (x, y) when it lies inside (-12, 12)².
void plot(float x, float y, int color);

// Clears the whole graphics screen.
void xclear();

// The pacing unit: a busy wait of 10,000 counter increments, never a sleep.
void delai();

// Waits the given number of pacing units.
void pause_for(int units);

// Colours of the two players' trajectories.
enum { pursuer_color = 12, evader_color = 8 };
