// A sweep on threads of its own (sweep.h): workers take the points in grid
// order as they come free, since searches differ in length, and hand their
// rows to this thread, which writes them in grid order.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/platform.h"
#include "pursuit/sweep.h"
#include "pursuit/sweep_file.h"
#include "pursuit/sweep_points.h"

namespace {

const int write_every_ms = 500;  // the longest the writer waits before it looks again

// The rows computed and not yet written, handed from the workers to the
// writer.
struct row_queue {
    std::mutex m;
    std::condition_variable ready;
    std::map<long, std::string> rows;
    std::atomic<long> next{0};
    std::atomic<bool> stop{false};
};

void work(const pursuit_request& r, row_queue& q, long points) {
    for (long i; !q.stop.load() && (i = q.next.fetch_add(1)) < points;) {
        std::string row = sweep_row(r, i) + row_end;
        std::lock_guard<std::mutex> lock(q.m);
        q.rows[i] = row;
        q.ready.notify_all();
    }
}

}  // namespace

int sweep_on_threads(const pursuit_request& r) {
    sweep_output out(r);
    long points = sweep_points(r);
    row_queue q;
    q.next = out.done();
    int jobs = r.jobs > 0 ? r.jobs : (int)std::max(1u, std::thread::hardware_concurrency());
    jobs = (int)std::min<long>(jobs, std::max(1L, points - out.done()));
    std::vector<std::thread> workers;
    try {
        for (int j = 0; can_start_threads() && j < jobs; j++)
            workers.emplace_back(work, std::cref(r), std::ref(q), points);
    } catch (const std::system_error&) {  // a limit on threads: those started do the work
    }
    if (workers.empty()) work(r, q, points);
    while (out.done() < points) {
        std::unique_lock<std::mutex> lock(q.m);
        q.ready.wait_for(lock, std::chrono::milliseconds(write_every_ms),
                         [&] { return q.rows.count(out.done()) > 0; });
        std::map<long, std::string> ready;
        for (auto it = q.rows.find(out.done());
             it != q.rows.end() && it->first == out.done() + (long)ready.size();)
            ready.insert(q.rows.extract(it++));
        lock.unlock();
        if (!out.write(ready)) break;
    }
    q.stop = true;
    for (std::thread& w : workers) w.join();
    return out.finish();
}
