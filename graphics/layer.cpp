// The BGI calls over a window backend: initgraph starts the window thread and
// waits for it at most window_start_limit_ms; at process end the window is
// closed within window_stop_limit_ms. The state shared with the window thread
// is allocated once and never freed, so no exit handler can destroy it while
// that thread may still use it.
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "graphics/graphics.h"
#include "graphics/window.h"

namespace {

const int window_start_limit_ms = 5000;  // a display that has not answered by then is none
const int window_stop_limit_ms = 1000;

struct shared_life {
    std::mutex m;
    std::condition_variable changed;
    window_life now = window_life::idle;
};
shared_life* life = new shared_life;  // lives as long as the process

int last_result = graph_no_window;
void (*end_on_close)() = nullptr;

// Moves the life from one of the states in from to next; false when it was in
// none of them.
bool move(std::initializer_list<window_life> from, window_life next) {
    std::lock_guard<std::mutex> lock(life->m);
    for (window_life f : from)
        if (life->now == f) {
            life->now = next;
            life->changed.notify_all();
            return true;
        }
    return false;
}

// Waits until the life has left state, for at most limit_ms; returns it.
window_life wait_while(window_life state, int limit_ms) {
    std::unique_lock<std::mutex> lock(life->m);
    life->changed.wait_for(lock, std::chrono::milliseconds(limit_ms),
                           [state] { return life->now != state; });
    return life->now;
}

// At process end the window closes and SDL shuts down; a window that cannot
// close in time (its display stalled) does not hold the process.
void stop_window() {
    if (move({window_life::open}, window_life::closing))
        wait_while(window_life::closing, window_stop_limit_ms);
}

}  // namespace

bool window_opened() { return move({window_life::opening}, window_life::open); }
void window_failed() { move({window_life::opening}, window_life::failed); }
void window_lost() {
    move({window_life::opening, window_life::open, window_life::closing}, window_life::lost);
}
bool window_closing() {
    std::lock_guard<std::mutex> lock(life->m);
    return life->now == window_life::closing;
}
void window_closed() { move({window_life::closing}, window_life::closed); }
void window_close_clicked() {
    if (end_on_close) end_on_close();
}

void park_thread() {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

void on_window_close(void (*end)()) { end_on_close = end; }

void initgraph(int* driver, int* mode, const char* /*path*/) {
    last_result = graph_no_window;
    const char* reason = nullptr;
    if (*driver != DETECT || !window_can_open(&reason)) return;
    if (!move({window_life::idle}, window_life::opening)) return;  // one window per process
    std::thread(window_thread, program_invocation_short_name).detach();
    // A display that accepts the connection but never answers leaves the
    // window thread waiting inside the window system: it is abandoned there.
    if (wait_while(window_life::opening, window_start_limit_ms) == window_life::opening)
        move({window_life::opening}, window_life::abandoned);
    if (wait_while(window_life::opening, 0) != window_life::open) return;
    std::atexit(stop_window);
    last_result = graph_ok;
    *driver = VGA;
    *mode = VGAHI;
}

int graphresult() { return last_result; }

bool window_thread_stuck() {
    std::lock_guard<std::mutex> lock(life->m);
    return life->now == window_life::abandoned || life->now == window_life::lost;
}

void restorecrtmode() {}
