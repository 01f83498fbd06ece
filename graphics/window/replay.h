// The replay of the pictures a run drew, in its window once the run is over:
// which kept picture is shown, the keys that move through them, Space's play
// and pause, and S's saving of the shown one. Window thread only.
#pragma once

#include <cstdint>

#include "graphics/window/window.h"

// A key other than Enter, once the run is over.
void replay_key(window_key k);

// Steps a playing replay on when its time has come; then whether a kept
// picture is shown (false: the live picture, the final one).
bool replay_shows_kept();

// Fills rgb with the kept picture shown when it is not the one last handed
// out; returns whether it did.
bool replay_picture(uint32_t* rgb);

// The kept picture shown (0 the first), or -1 for the live picture, the final one.
int replay_shown();

// What the last S did ("saved gridsweep-003.png"), until the next key; "" if nothing.
const char* replay_said();
