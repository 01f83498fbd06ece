// A search's team of threads (team.h).
#include "search/team.h"

#include <system_error>

#include "platform/platform.h"

namespace {

const long spins_before_sleep = 1000000;  // about a millisecond: a search's pieces come faster

uint64_t number_of(uint64_t ticket) { return ticket >> 32; }

}  // namespace

team::team(int threads) {
    try {
        for (int i = 1; can_start_threads() && i < threads; i++)
            helpers_.emplace_back([this] { help(); });
    } catch (const std::system_error&) {  // a limit on threads: those started share the work
    }
}

team::~team() {
    {
        std::lock_guard<std::mutex> lock(m_);
        ending_ = true;
        ticket_ += uint64_t(1) << 32;
    }
    work_came_.notify_all();
    for (std::thread& t : helpers_) t.join();
}

// Takes parts until none is left. A part taken is one of the piece the
// ticket named at that moment, whose part function stays until it is done.
void team::take_parts() {
    for (;;) {
        uint64_t t = ticket_.fetch_add(1, std::memory_order_acq_rel);
        if ((t & 0xFFFF) >= ((t >> 16) & 0xFFFF)) return;
        (*part_.load(std::memory_order_relaxed))((int)(t & 0xFFFF));
        left_.fetch_sub(1, std::memory_order_acq_rel);
    }
}

void team::run(int n, const std::function<void(int)>& part) {
    if (helpers_.empty() || n <= 1) {
        for (int i = 0; i < n; i++) part(i);
        return;
    }
    part_.store(&part, std::memory_order_relaxed);
    left_.store(n, std::memory_order_relaxed);
    uint64_t next = number_of(ticket_.load()) + 1;
    ticket_.store(next << 32 | uint64_t(n) << 16);  // before sleeping_ is read: seq_cst
    if (sleeping_.load() > 0) {
        std::lock_guard<std::mutex> lock(m_);
        work_came_.notify_all();
    }
    take_parts();
    while (left_.load(std::memory_order_acquire) > 0) {
    }
}

void team::help() {
    uint64_t seen = 0;
    while (!ending_.load()) {
        for (long spin = 0; number_of(ticket_.load()) == seen && spin < spins_before_sleep;
             spin++) {
        }
        if (number_of(ticket_.load()) == seen) {
            std::unique_lock<std::mutex> lock(m_);
            sleeping_++;
            work_came_.wait(lock, [&] { return number_of(ticket_.load()) != seen; });
            sleeping_--;
        }
        seen = number_of(ticket_.load());
        take_parts();
    }
}
