// The move sets: what one iteration tries for each player. Every candidate is
// built from the current costates at the moment it is tried, so a move taken
// earlier in the iteration is the base of every later one.
#include <cstring>

#include "search/search.h"

namespace {

using judge = bool (*)(search& s, const float* candidate);

// The current costates with some coordinates moved; each moved coordinate is
// the current float plus the offset, rounded to float.
struct candidate {
    float p[max_costates];
    explicit candidate(const search& s) { std::memcpy(p, s.p, sizeof p); }
    candidate& move(int i, float offset) {
        p[i] = (float)((long double)p[i] + offset);
        return *this;
    }
};

// A step forward along (ex, ey) on the position costates at x, x + 1, and a
// step back if the forward one was not taken.
void along(search& s, judge accept, int x, float ex, float ey) {
    if (!accept(s, candidate(s).move(x, ex).move(x + 1, ey).p))
        accept(s, candidate(s).move(x, -ex).move(x + 1, -ey).p);
}

// A forward step of dp on one coordinate, else a step back.
void along(search& s, judge accept, int i) {
    if (!accept(s, candidate(s).move(i, s.dp).p)) accept(s, candidate(s).move(i, -s.dp).p);
}

// Every offset -dp, 0, +dp on each of the player's count coordinates from first
// on, the first coordinate outermost; each improvement becomes the new centre.
void sweep(search& s, judge accept, int first, int count) {
    int span3 = count == 3 ? 1 : 0;
    for (int i = -1; i <= 1; i++)
        for (int j = -1; j <= 1; j++)
            for (int k = -span3; k <= span3; k++) {
                candidate c(s);
                c.move(first, (float)(i * (long double)s.dp));
                c.move(first + 1, (float)(j * (long double)s.dp));
                if (count == 3) c.move(first + 2, (float)(k * (long double)s.dp));
                accept(s, c.p);
            }
}

}  // namespace

void pattern_moves(search& s) {
    float e1x = s.dp, e1y = 0, e2x = 0, e2y = s.dp;
    rotation(rho, &e1x, &e1y);
    rotation(rho, &e2x, &e2y);
    along(s, try_pursuer, px1, e1x, e1y);
    along(s, try_pursuer, px1, e2x, e2y);
    along(s, try_pursuer, pa1);
    along(s, try_evader, px2, e1x, e1y);
    along(s, try_evader, px2, e2x, e2y);
    if (s.g->costates == 6) along(s, try_evader, pa2);
}

void lattice_sweep(search& s) {
    sweep(s, try_pursuer, px1, 3);
    sweep(s, try_evader, px2, s.g->costates - 3);
}
