// The one window state of the process (state.h), made on first use and never
// freed: layer.cpp, frame.cpp and replay.cpp each reach it here, none through
// another.
#include "graphics/window/state.h"

window_state& the_window() {
    static window_state* state = new window_state;  // lives as long as the process
    return *state;
}
