// A small graphics layer: a 640 x 480 picture of 16 palette colours with the
// drawing calls the programs use. The picture lives in memory and is always
// there to draw into; initgraph adds a window that shows it, kept on a thread
// of the layer's own that redraws it and answers the desktop the whole time.
#pragma once

enum { DETECT = 0, VGA = 9, VGAHI = 2 };      // driver and mode numbers
enum { graph_ok = 0, graph_no_window = -2 };  // graphresult codes

// Opens the window (driver DETECT; path unused) and fills in driver and mode.
// Where no window can be opened, or the display does not answer within a few
// seconds, graphresult() says so and drawing still goes to the picture.
void initgraph(int* driver, int* mode, const char* path);

// The outcome of the last initgraph: graph_ok or graph_no_window.
int graphresult();

// cleardevice and putpixel, the drawing calls.
#include "model/drawing.h"

// Leaves graphics mode: the window keeps its last picture until the process ends.
void restorecrtmode();

// Whether the window thread is left waiting inside the window system for
// good (a display that never answered, or one that was lost). Then the
// process must end without running exit handlers: the window system's
// libraries would free what that thread still holds.
bool window_thread_stuck();

// What keeps the window from opening, in a few words for the user (for
// example "no display (DISPLAY is not set)"); nullptr when it opened.
const char* window_problem();

// The run is over and the program waits for Enter: the window says so in its
// title and lets the user replay the pictures drawn. Enter in the window
// calls enter, on the window's thread. False when no window takes Enter
// (none is open, or the web page's, which replays by itself).
bool window_wait_for_enter(void (*enter)());

// What the window's close button does: end is called on the window's thread
// and must end the process without waiting for anything the program's thread
// may hold. Set before initgraph.
void on_window_close(void (*end)());
