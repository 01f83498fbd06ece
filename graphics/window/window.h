// The seam between the layer and a window backend. The layer starts the
// backend's window thread and follows its life through one state; the
// backend opens the window, shows the picture and reports what happens.
#pragma once

#include <cstdint>

// The window thread's life. opening ends in open, failed, lost (the display
// broke) or abandoned (the layer stopped waiting); an open window ends in
// lost, or in closing (the process ends) and then closed.
enum class window_life { idle, opening, open, failed, lost, abandoned, closing, closed };

// What a backend provides.
// How long initgraph waits for the window at most before it counts as none.
extern const int window_start_limit_ms;
// Whether window_thread runs on a thread of its own; without (the web page,
// which shows the picture itself), it runs on the program's thread, reports
// and returns at once.
extern const bool window_has_thread;
// On the program's thread, before the window thread starts: whether a window
// can be opened here at all, with the reason when not, and any preparation.
bool window_can_open(const char** reason);
// The window thread: opens the window titled title, reports, shows the
// picture until the layer asks it to close.
void window_thread(const char* title);

// What the layer provides to the backend, on the window thread.
// The window is open and showing; false when the layer gave up waiting, and
// then the thread must never touch the window system again.
bool window_opened();
// The window could not be opened, for the reason given (a few words).
void window_failed(const char* why);
// The display connection broke (or, with why, the window system failed for
// that reason): the thread must not call the window system again, since
// every call would wait for a server that is gone. True when the window was
// open and showing.
bool window_lost(const char* why = "the display connection was lost");
// Whether the process is ending and the window should close now.
bool window_closing();
// The window is closed and the window system shut down.
void window_closed();
// The user closed the window.
void window_close_clicked();

// The keys the window answers: overlay, world and help switch the views
// beside the exact picture at any time; once the run is over, Enter (also
// Escape and the keypad's Enter) ends the wait, the others replay the
// pictures drawn, and save saves the shown one.
enum class window_key { enter, first, previous, next, last, play, save, overlay, world, help };
void window_key_pressed(window_key k);

// What the window shows this frame: fills rgb (graph_width by graph_height
// 0xRRGGBB values) when the picture differs from the last frame's, and title
// when the title does. Returns which, as frame_picture and frame_title bits.
enum { frame_picture = 1, frame_title = 2 };
enum { window_title_capacity = 600 };  // room for figures of the largest floats
int window_frame(uint32_t* rgb, char* title, int title_size);
// Keeps the calling thread asleep for the rest of the process.
[[noreturn]] void park_thread();
