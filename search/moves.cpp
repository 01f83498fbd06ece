// The move sets: what one iteration tries for each player. Every candidate is
// built from the current costates at the moment it is tried, so a move taken
// earlier in the iteration is the base of every later one.
#include <cstring>

#include "model/ext.h"
#include "search/search.h"

namespace {

using judge = bool (trials::*)(const float* candidate);

// The current costates with some coordinates moved; each moved coordinate is
// the current float plus the offset, rounded to float.
struct candidate {
    float p[max_costates];
    explicit candidate(const trials& t) { std::memcpy(p, t.costates(), sizeof p); }
    candidate& move(int i, float offset) {
        p[i] = (float)((ext)p[i] + offset);
        return *this;
    }
};

// A step forward along (ex, ey) on the position costates at x, x + 1, and a
// step back if the forward one was not taken.
void along(trials& t, judge accept, int x, float ex, float ey) {
    if (!(t.*accept)(candidate(t).move(x, ex).move(x + 1, ey).p))
        (t.*accept)(candidate(t).move(x, -ex).move(x + 1, -ey).p);
}

// A forward step of dp on one coordinate, else a step back.
void along(trials& t, judge accept, int i) {
    if (!(t.*accept)(candidate(t).move(i, t.dp()).p)) (t.*accept)(candidate(t).move(i, -t.dp()).p);
}

// Every offset -dp, 0, +dp on each of the player's coordinates from first on
// (three, or two without a heading costate), the first coordinate outermost;
// each improvement becomes the new centre.
void sweep(trials& t, judge accept, int first, bool with_heading) {
    int k_span = with_heading ? 1 : 0;
    for (int i = -1; i <= 1; i++)
        for (int j = -1; j <= 1; j++)
            for (int k = -k_span; k <= k_span; k++) {
                ext dp = t.dp();
                candidate c(t);
                c.move(first, (float)(i * dp));
                c.move(first + 1, (float)(j * dp));
                if (with_heading) c.move(first + 2, (float)(k * dp));
                (t.*accept)(c.p);
            }
}

}  // namespace

void pattern_moves(trials& t) {
    float e1x = t.dp(), e1y = 0, e2x = 0, e2y = t.dp();
    rotation(rho, &e1x, &e1y);
    rotation(rho, &e2x, &e2y);
    along(t, &trials::try_pursuer, px1, e1x, e1y);
    along(t, &trials::try_pursuer, px1, e2x, e2y);
    along(t, &trials::try_pursuer, pa1);
    along(t, &trials::try_evader, px2, e1x, e1y);
    along(t, &trials::try_evader, px2, e2x, e2y);
    if (t.has_pa2()) along(t, &trials::try_evader, pa2);
}

void lattice_sweep(trials& t) {
    sweep(t, &trials::try_pursuer, px1, true);
    sweep(t, &trials::try_evader, px2, t.has_pa2());
}
