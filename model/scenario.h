// The game a search plays: the scenario's orientation, the players' start,
// their speeds and the pursuer's turn rate. Every program plays the built-in
// one; pursuit's settings change it. The model takes it as a value, with no
// state of its own beside it.
#pragma once

struct scenario {
    float rho = 0;                    // orientation of the whole scenario, in radians
    float x1 = 0, y1 = 0, theta = 0;  // the pursuer's start and heading, before rho
    float x2 = -3, y2 = 1;            // the evader's start, before rho
    float v1 = 5, v2 = 3;             // the players' speeds
    float turn = 2.5f;                // the pursuer's turn rate: heading rate turn * u
};

// The game of the three programs.
inline constexpr scenario built_in_scenario{};
