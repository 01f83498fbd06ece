// For comparison in the benchmarks: the integration written the plain way,
// one update after another with no call saved, and the arguments of cos, sin and atan that one
// integration takes, recorded for the floor.
#pragma once

#include <vector>

// The same game as traj, unpaced and silent, taking cos and sin of the heading
// twice per step (once for the pa1 update, once for the pursuer's move).
void straightforward_traj(float* sl1, float* sl2, float tmax, float px1, float py1, float pa1,
                          float px2, float py2);

// What one integration cannot avoid asking the C library: the quotients given
// to atan, the evader's courses and the pursuer's headings given to cos and
// sin, each only when it differs from the previous step's.
struct library_arguments {
    std::vector<double> quotient, course, heading;
};
library_arguments record_arguments(float tmax, float px1, float py1, float pa1, float px2,
                                   float py2);
