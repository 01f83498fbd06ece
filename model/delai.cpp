// The pacing unit, in a file of its own so that a test can count its calls
// with a stand-in.
#include "model/model.h"

void delai() {
    // volatile: the counting itself is the wait, so it must really happen.
    for (volatile int i = 0; i <= 9999; i = i + 1) {
    }
}
