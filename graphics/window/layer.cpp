// The BGI calls over a window backend, and the window's life: initgraph
// starts the window thread and waits for it at most window_start_limit_ms; at
// process end the window is closed within window_stop_limit_ms. What the
// window shows each frame and what its keys do is frame.cpp's. All of the
// window's state is one value (state.h).
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>

#include "graphics/graphics.h"
#include "graphics/picture/picture.h"
#include "graphics/window/frame.h"
#include "graphics/window/state.h"
#include "graphics/window/window.h"
#include "platform/platform.h"

namespace {

const int window_stop_limit_ms = 1000;

// The backend's start limit; a test that waits out a display that never
// answers may shorten it (never lengthen it) with PURSUIT_TEST_START_LIMIT_MS.
int start_limit_ms() {
    const char* asked = std::getenv("PURSUIT_TEST_START_LIMIT_MS");
    int ms = asked ? std::atoi(asked) : 0;
    return ms > 0 && ms < window_start_limit_ms ? ms : window_start_limit_ms;
}

void set_problem(const char* what) {
    std::snprintf(the_window().problem, sizeof the_window().problem, "%s", what);
}

// Moves the life from one of the states in from to next, with the reason
// (when given) written in the same step, so that whoever sees the new state
// sees its reason, and a thread the layer has left behind writes none; false
// when it was in none of them.
bool change_life(std::initializer_list<window_life> from, window_life next,
                 const char* why = nullptr) {
    window_state& w = the_window();
    std::lock_guard<std::mutex> lock(w.life_lock);
    for (window_life f : from)
        if (w.life == f) {
            if (why) set_problem(why);
            w.life = next;
            w.life_changed.notify_all();
            return true;
        }
    return false;
}

// Waits until the life has left state, for at most limit_ms; returns it.
window_life wait_while(window_life state, int limit_ms) {
    window_state& w = the_window();
    std::unique_lock<std::mutex> lock(w.life_lock);
    w.life_changed.wait_for(lock, std::chrono::milliseconds(limit_ms),
                            [&w, state] { return w.life != state; });
    return w.life;
}

// At process end the window closes and SDL shuts down; a window that cannot
// close in time (its display stalled) does not hold the process.
void stop_window() {
    if (change_life({window_life::open}, window_life::closing))
        wait_while(window_life::closing, window_stop_limit_ms);
}

}  // namespace

bool window_opened() { return change_life({window_life::opening}, window_life::open); }
void window_failed(const char* why) {
    change_life({window_life::opening}, window_life::failed, why);
}
bool window_lost(const char* why) {
    change_life({window_life::opening}, window_life::lost, why);
    return change_life({window_life::open, window_life::closing}, window_life::lost);
}
bool window_closing() {
    window_state& w = the_window();
    std::lock_guard<std::mutex> lock(w.life_lock);
    return w.life == window_life::closing;
}
void window_closed() { change_life({window_life::closing}, window_life::closed); }
void window_close_clicked() {
    if (the_window().end_on_close) the_window().end_on_close();
}

void park_thread() {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

void on_window_close(void (*end)()) { the_window().end_on_close = end; }

void initgraph(int* driver, int* mode, const char* /*path*/) {
    window_state& w = the_window();
    w.result = graph_no_window;
    const char* reason = "the driver asked for is not DETECT";
    if (*driver != DETECT || !window_can_open(&reason)) {
        set_problem(reason);
        return;
    }
    if (!change_life({window_life::idle}, window_life::opening)) return;  // one window per process
    if (!window_has_thread) {
        window_thread(program_name());
    } else {
        try {
            std::thread(window_thread, program_name()).detach();
        } catch (const std::system_error&) {  // a limit on threads: the run goes on without
            change_life({window_life::opening}, window_life::failed,
                        "no thread could be started for the window");
            return;
        }
    }
    // A display that accepts the connection but never answers leaves the
    // window thread waiting inside the window system: it is abandoned there.
    char silent[80];
    std::snprintf(silent, sizeof silent, "the display did not answer within %d s",
                  start_limit_ms() / 1000);
    if (wait_while(window_life::opening, start_limit_ms()) == window_life::opening)
        change_life({window_life::opening}, window_life::abandoned, silent);
    if (wait_while(window_life::opening, 0) != window_life::open) return;
    w.problem[0] = 0;
    picture_start_keeping();
    if (window_has_thread) std::atexit(stop_window);
    w.result = graph_ok;
    *driver = VGA;
    *mode = VGAHI;
}

int graphresult() { return the_window().result; }

const char* window_problem() { return the_window().problem[0] ? the_window().problem : nullptr; }

bool window_wait_for_enter(void (*enter)()) {
    if (the_window().result != graph_ok) return false;
    picture_stop_keeping();
    frames_show_run_over(enter);
    return window_has_thread;
}

bool window_thread_stuck() {
    window_state& w = the_window();
    std::lock_guard<std::mutex> lock(w.life_lock);
    return w.life == window_life::abandoned || w.life == window_life::lost;
}

void restorecrtmode() {}
