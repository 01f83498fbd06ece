// A sweep on threads of its own (sweep.h): workers take the lines (a cold
// sweep's points, a continued sweep's lines of points searched in order) in
// grid order as they come free, since searches differ in length, and hand
// their rows to this thread, which writes them in grid order. A worker waits
// before a point more than rows_ahead past the first row not yet written,
// so that rows behind a slow point cannot pile up in memory.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/platform.h"
#include "pursuit/sweep.h"
#include "pursuit/sweep_output.h"
#include "pursuit/sweep_points.h"

namespace {

const int write_every_ms = 500;  // the longest the writer waits before it looks again
const long rows_ahead = 4096;    // about a megabyte of rows held behind a slow point

// The rows computed and not yet written, handed from the workers to the
// writer.
struct row_queue {
    std::mutex m;
    std::condition_variable ready;  // a row came
    std::condition_variable room;   // rows were written
    std::map<long, std::string> rows;
    long written = 0;           // the rows written, under m
    std::atomic<long> next{0};  // the next line to take
    std::atomic<bool> stop{false};
    long first = 0;                         // the first point not written when the sweep began
    float resumed_from[max_costates] = {};  // where first starts, where it continues its line
};

// Waits until point i may be searched; false when the sweep stops. The
// first row not written is never waited for: its point is taken or being
// searched (its line's points before it are written), so the wait ends.
bool room_for(row_queue& q, long i) {
    std::unique_lock<std::mutex> lock(q.m);
    q.room.wait(lock, [&] { return q.stop.load() || i - q.written < rows_ahead; });
    return !q.stop.load();
}

void work(const sweep_request& r, row_queue& q, long points) {
    long per = line_points(r);
    for (long line; !q.stop.load() && (line = q.next.fetch_add(1)) < points / per;) {
        long first = std::max(line * per, q.first);
        if (!room_for(q, first)) return;
        sweep_line(r, first, q.resumed_from, [&](long i, const std::string& row) {
            {
                std::lock_guard<std::mutex> lock(q.m);
                q.rows[i] = row;
                q.ready.notify_all();
            }
            return room_for(q, i + 1);
        });
    }
}

// Whether the library's caller lets the sweep go on (always, without one).
bool going_on(const sweep_request& r, const sweep_output& out, long points) {
    return !r.keep_going || r.keep_going(out.done(), points);
}

// Without threads of its own: each row written as it is found.
int sweep_here(const sweep_request& r, sweep_output& out, long points, const float* resumed_from) {
    bool stopped = false, ok = true;
    while (ok && !stopped && out.done() < points)
        sweep_line(r, out.done(), resumed_from, [&](long i, const std::string& row) {
            ok = out.write({{i, row}});
            stopped = ok && !going_on(r, out, points);
            return ok && !stopped;
        });
    return stopped ? out.leave() : out.finish();
}

}  // namespace

int sweep_on_threads(const sweep_request& r) {
    sweep_output out(r);
    long points = sweep_points(r);
    row_queue q;
    q.first = out.done();
    q.next = out.done() / line_points(r);
    q.written = out.done();
    out.continued_from(q.resumed_from);
    int jobs = r.jobs > 0 ? r.jobs : (int)std::max(1u, std::thread::hardware_concurrency());
    jobs = (int)std::min<long>(jobs,
                               std::max(1L, points / line_points(r) - out.done() / line_points(r)));
    std::vector<std::thread> workers;
    try {
        for (int j = 0; can_start_threads() && j < jobs; j++)
            workers.emplace_back(work, std::cref(r), std::ref(q), points);
    } catch (const std::system_error&) {  // a limit on threads: those started do the work
    }
    if (workers.empty()) return sweep_here(r, out, points, q.resumed_from);
    bool stopped = false;
    while (out.done() < points) {
        std::unique_lock<std::mutex> lock(q.m);
        q.ready.wait_for(lock, std::chrono::milliseconds(write_every_ms),
                         [&] { return q.rows.count(out.done()) > 0; });
        std::map<long, std::string> ready;
        for (auto it = q.rows.find(out.done());
             it != q.rows.end() && it->first == out.done() + (long)ready.size();)
            ready.insert(q.rows.extract(it++));
        lock.unlock();
        bool ok = out.write(ready);
        lock.lock();
        q.written = out.done();
        q.room.notify_all();
        if (!ok) break;
        lock.unlock();
        if ((stopped = !going_on(r, out, points))) break;
    }
    {
        std::lock_guard<std::mutex> lock(q.m);
        q.stop = true;
        q.room.notify_all();
    }
    for (std::thread& w : workers) w.join();
    return stopped ? out.leave() : out.finish();
}
