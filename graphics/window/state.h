// The window's whole state, one value: its life, which both threads share
// under its lock; what the program's thread tells the window once the run is
// over; and what the window thread keeps of the frames it shows and of the
// replay. It is made once and never freed, so no exit handler can destroy it
// while the window thread may still use it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "graphics/graphics.h"
#include "graphics/picture/picture.h"
#include "graphics/window/views.h"
#include "graphics/window/window.h"

// Where the replay is: which kept picture it shows, whether Space plays it.
struct replay_state {
    int shown = -1;  // the kept picture shown; -1, the live picture (the final one)
    int drawn = -2;  // the kept picture last handed to the window
    bool playing = false;
    std::chrono::steady_clock::time_point next_step;
    char said[400] = "";  // what the last S did, until the next key
};

struct window_state {
    // The life, under life_lock: written by change_life (layer.cpp) alone,
    // with the reason there is no window, for the user.
    std::mutex life_lock;
    std::condition_variable life_changed;
    window_life life = window_life::idle;
    char problem[200] = "";

    // The program's thread's, set before the window thread reads them.
    int result = graph_no_window;      // what graphresult says
    void (*end_on_close)() = nullptr;  // what the close button does
    // The end of the run: the program has stopped drawing and waits for
    // Enter, which in the window calls on_enter (set before finished).
    std::atomic<bool> finished{false};
    void (*on_enter)() = nullptr;

    // The window thread's own.
    char title_shown[window_title_capacity] = "";
    uint32_t exact[graph_width * graph_height];  // the exact picture shown, once a frame is
    view_switches views;
    bool views_changed = false;
    int facts_shown = -2;  // the picture whose facts the views last drew
    replay_state replay;
    uint32_t saved[graph_width * graph_height];  // the picture S saves, filled before
};

// The one window state of the process (state.cpp).
window_state& the_window();
