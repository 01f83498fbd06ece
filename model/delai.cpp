// The pacing unit, in a file of its own: a test links its own delai in its
// place (tests/support/counting_delai.cpp counts the calls instead of waiting), as it
// does the drawing calls (model/drawing.h).
#include "model/model.h"

void delai() {
    // volatile: the counting itself is the wait, so it must really happen.
    for (volatile int i = 0; i <= 9999; i = i + 1) {
    }
}
