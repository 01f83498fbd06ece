// A team of threads that one search keeps for its whole run: it runs the
// parts of a piece of work at once, the caller's thread taking a share, and
// returns when every part is done. Between pieces the helpers spin for a
// while (a search hands out a piece every few microseconds), then sleep.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class team {
   public:
    // threads in all, the caller's among them; fewer where threads cannot
    // be started.
    explicit team(int threads);
    ~team();
    team(const team&) = delete;
    team& operator=(const team&) = delete;

    int size() const { return (int)helpers_.size() + 1; }

    // Runs part(i) for every i from 0 to n - 1 (at most max_parts), spread
    // over the team.
    void run(int n, const std::function<void(int)>& part);
    static const int max_parts = 0x8000;

   private:
    void help();
    void take_parts();

    std::vector<std::thread> helpers_;
    // The piece: its number (the high 32 bits), its parts (16 bits) and the
    // next part to take (the low 16 bits), read and taken in one operation,
    // so that a thread late for a piece can never take a part of the next.
    std::atomic<uint64_t> ticket_{0};
    std::atomic<int> left_{0};  // parts not done yet
    std::atomic<const std::function<void(int)>*> part_{nullptr};
    std::mutex m_;
    std::condition_variable work_came_;
    std::atomic<int> sleeping_{0};
    std::atomic<bool> ending_{false};
};
