// What the window shows each frame and what its keys do: the live picture as
// the program draws it, titled with the program's name, until the run is
// over; then the replay's picture and title (replay.h), and the keys. The
// backend asks through window_frame and window_key_pressed (window.h).
#pragma once

// The run is over: the program has stopped drawing and waits for Enter, which
// in the window calls enter (on the window's thread).
void frames_show_run_over(void (*enter)());
