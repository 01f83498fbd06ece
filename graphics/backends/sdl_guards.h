// What the process sets up before SDL opens a window, so that the window
// system's libraries can neither hold the run nor leave anything behind: no
// session bus, true-colour visuals, no endless authority file, no SIGPIPE on
// the window thread, no fault of the window thread that ends the process, no
// Wayland compositor that SDL cannot use. The SDL backend calls these;
// nothing else needs them.
#pragma once

// On the program's thread, before the window thread starts: an authority
// file that never ends is put aside (XAUTHORITY then names the null device),
// and the words that say so where the display cannot be reached are
// returned (else nullptr).
const char* set_aside_endless_authority();

// On the program's thread, before the window thread starts: the environment
// that SDL reads as it opens.
void prepare_environment_for_sdl();

// On the window thread, first: a broken display connection fails its writes
// instead of raising SIGPIPE.
void block_pipe_signal_on_this_thread();

// On the window thread, first: a fault of this thread (SIGSEGV, SIGBUS,
// SIGILL, SIGFPE), which can only be the window system's libraries', stops
// it where it is, for good, and the window is lost; the search and its
// transcript go on without it. A fault in any other thread ends the process
// as before.
void contain_faults_of_this_thread();

// On the window thread, before SDL opens a Wayland display: why SDL could
// not open a window there without crashing (a compositor that offers no
// seat, such as a headless one), else nullptr.
const char* wayland_display_problem();
