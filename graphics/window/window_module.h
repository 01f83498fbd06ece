// The SDL window backend is a module of its own, pursuit-window.so, built
// with SDL and the window system's libraries: the program loads it (through
// graphics/backends/sdl_loader.cpp) only where a display is named, so that a run
// without one never loads those libraries. These are its two entry points;
// the rest of the backend calls the window layer in the program, which the
// program exports for it.
#pragma once

// Sets the process up for SDL before the window thread starts (the display
// was found named already).
extern "C" void window_module_prepare();

// The window thread's whole life, as window_thread (window.h).
extern "C" void window_module_thread(const char* title);

// The module's file name, looked for beside the program, beside the folder
// the program is in, and in that folder's lib/pursuit.
#define WINDOW_MODULE_NAME "pursuit-window.so"
