// The replay of the pictures a run drew, in its window once the run is over:
// which kept picture is shown, the keys that move through them, Space's play
// and pause, S's saving of the shown one, and the title that says where the
// replay is. Window thread only.
#pragma once

#include <cstdint>

#include "graphics/window.h"

// A key other than Enter, once the run is over.
void replay_key(window_key k);

// Steps a playing replay on when its time has come; then whether a kept
// picture is shown (false: the live picture, the final one).
bool replay_shows_kept();

// Fills rgb with the kept picture shown when it is not the one last handed
// out; returns whether it did.
bool replay_picture(uint32_t* rgb);

// The title of the window of a finished run of the program name.
void replay_title(char* out, int size, const char* name);
