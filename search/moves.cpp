// The move sets: what one iteration tries for each player. Every move is
// made from the current costates at the moment it is tried, so a move taken
// earlier in the iteration is the base of every later one.
#include "model/ext.h"
#include "search/search.h"

namespace {

// A step forward along (ex, ey) on the position costates at x, x + 1, and a
// step back if the forward one was not taken.
void forward_else_back(trials& t, player who, int x, float ex, float ey) {
    if (!t.try_move(who, {x, 2, {ex, ey}})) t.try_move(who, {x, 2, {-ex, -ey}});
}

// A forward step of dp on one coordinate, else a step back.
void forward_else_back(trials& t, player who, int i) {
    if (!t.try_move(who, {i, 1, {t.dp()}})) t.try_move(who, {i, 1, {-t.dp()}});
}

// Every offset -dp, 0, +dp on each of the player's coordinates from first on
// (three, or two without a heading costate), the first coordinate outermost;
// each improvement becomes the new centre.
void try_lattice(trials& t, player who, int first, bool with_heading) {
    const int k_span = with_heading ? 1 : 0;
    const ext dp = t.dp();
    move lattice[27];
    int n = 0;
    for (int i = -1; i <= 1; i++)
        for (int j = -1; j <= 1; j++)
            for (int k = -k_span; k <= k_span; k++)
                lattice[n++] = {first,
                                with_heading ? 3 : 2,
                                {(float)(i * dp), (float)(j * dp), (float)(k * dp)}};
    t.try_each(who, lattice, n);
}

}  // namespace

void pattern_moves(trials& t) {
    float e1x = t.dp(), e1y = 0, e2x = 0, e2y = t.dp();
    rotation(t.rho(), &e1x, &e1y);
    rotation(t.rho(), &e2x, &e2y);
    forward_else_back(t, player::pursuer, px1, e1x, e1y);
    forward_else_back(t, player::pursuer, px1, e2x, e2y);
    forward_else_back(t, player::pursuer, pa1);
    forward_else_back(t, player::evader, px2, e1x, e1y);
    forward_else_back(t, player::evader, px2, e2x, e2y);
    if (t.has_pa2()) forward_else_back(t, player::evader, pa2);
}

void lattice_moves(trials& t) {
    try_lattice(t, player::pursuer, px1, true);
    try_lattice(t, player::evader, px2, t.has_pa2());
}
