// For comparison in the benchmarks: the integration step transcribed
// straightforwardly, and the arguments of cos, sin and atan that one
// integration takes, recorded for the floor.
#pragma once

#include <vector>

// The same game as traj, unpaced and silent, taking cos and sin of the heading
// twice per step as the update rules read.
void straightforward_traj(float* sl1, float* sl2, float tmax, float px1, float py1, float pa1,
                          float px2, float py2);

// What one integration hands to the C library: per step the quotient given to
// atan (none when px2 is zero or not a number), the evader's course and the
// pursuer's heading, each as passed to cos and sin.
struct library_arguments {
    std::vector<double> quotient, course, heading;
};
library_arguments record_arguments(float tmax, float px1, float py1, float pa1, float px2,
                                   float py2);
