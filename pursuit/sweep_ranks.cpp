// A sweep across the ranks of an MPI run (ranks.h, sweep.h). Every rank reads
// the same command line, so a point's index is all a rank needs to search
// it. Every rank searches, rank 0 too, on a thread of its own, while its
// first thread does the talking (the only one that calls MPI):
// - a searching rank asks rank 0 for a block of lines (a cold sweep's
//   points, a continued sweep's lines of points searched in order;
//   sweep_points.h), and asks for the
//   next block as soon as the last line of the one it holds is begun, so
//   that it never waits for an answer; each message carries the rows found
//   since the last one, and while a search runs the rank says it is alive
//   every second;
// - rank 0 hands out blocks that shrink as the lines run out, down to
//   single lines near the end (first, to itself, a line that a resumed
//   sweep cut, whose .partial only it reads), writes the rows in grid order (the same bytes
//   as one thread gives), and stops the sweep when a rank that has not ended
//   is silent for longer than the rank timeout: a lost host would otherwise
//   hold the sweep for good.
#include <mpi.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pursuit/ranks.h"
#include "pursuit/sweep.h"
#include "pursuit/sweep_output.h"
#include "pursuit/sweep_points.h"

namespace {

using clock_type = std::chrono::steady_clock;

const int rows_tag = 1, block_tag = 2;
const long max_block = 256;              // lines in one hand-out, at most
const double alive_every_s = 1;          // a searching rank's message while it searches
const double least_rank_timeout_s = 10;  // the default rank timeout, at least
const int look_every_us = 200;           // the talking thread's pause between looks

// A test hook: the rank PURSUIT_TEST_SILENT_RANK says nothing once the
// ranks have met, as a rank on a host cut off from the others.
int silent_rank() {
    const char* asked = std::getenv("PURSUIT_TEST_SILENT_RANK");
    return asked ? std::atoi(asked) : -1;
}

double seconds_since(clock_type::time_point t) {
    return std::chrono::duration<double>(clock_type::now() - t).count();
}

// A thread that searches the lines it is given, one after another, and
// keeps their rows until they are taken; from point first on, the line of
// first starting from resumed where it continues the line (rank 0's).
class searcher {
   public:
    explicit searcher(const sweep_request& r, long first = 0, const float* resumed = nullptr)
        : first_(first) {
        if (resumed) std::copy(resumed, resumed + max_costates, resumed_);
        thread_ = std::thread([this, &r] { search(r); });  // once the rest is set
    }
    ~searcher() {
        {
            std::lock_guard<std::mutex> lock(m_);
            todo_.clear();
            no_more_ = true;
        }
        given_.notify_all();
        thread_.join();
    }
    // Lines to search; none: there are no more.
    void give(const std::vector<long>& lines) {
        {
            std::lock_guard<std::mutex> lock(m_);
            todo_.insert(todo_.end(), lines.begin(), lines.end());
            if (lines.empty()) no_more_ = true;
            asked_ = false;
        }
        given_.notify_all();
    }
    // Whether it should be given more: it has begun the last line it holds
    // (or holds none), and has not asked already.
    bool asks() {
        std::lock_guard<std::mutex> lock(m_);
        if (!todo_.empty() || no_more_ || asked_) return false;
        asked_ = true;
        return true;
    }
    // The rows found since the last call, by index.
    std::map<long, std::string> take_rows() {
        std::lock_guard<std::mutex> lock(m_);
        return std::move(rows_);
    }
    bool ended() {
        std::lock_guard<std::mutex> lock(m_);
        return ended_;
    }
    // Waits until a row comes (rows are taken between waits) or the time passes.
    void wait_for_row(std::chrono::microseconds most) {
        std::unique_lock<std::mutex> lock(m_);
        found_.wait_for(lock, most, [&] { return !rows_.empty() || ended_; });
    }
    // Waits until it would ask, or has ended, or the time passes.
    void wait_for_asking(std::chrono::microseconds most) {
        std::unique_lock<std::mutex> lock(m_);
        found_.wait_for(lock, most,
                        [&] { return ended_ || (todo_.empty() && !no_more_ && !asked_); });
    }

   private:
    void search(const sweep_request& r) {
        std::unique_lock<std::mutex> lock(m_);
        for (;;) {
            given_.wait(lock, [&] { return !todo_.empty() || no_more_; });
            if (todo_.empty()) break;
            long line = todo_.front();
            todo_.pop_front();
            if (todo_.empty()) found_.notify_all();  // its last line is begun: time to ask
            lock.unlock();
            long first = std::max(line * line_points(r), first_);
            sweep_line(r, first, resumed_, [this](long i, const std::string& row) {
                std::lock_guard<std::mutex> row_lock(m_);
                rows_[i] = row;
                found_.notify_all();
                return true;
            });
            lock.lock();
        }
        ended_ = true;
        found_.notify_all();
    }

    std::mutex m_;
    std::condition_variable given_, found_;
    std::deque<long> todo_;
    std::map<long, std::string> rows_;
    bool no_more_ = false, asked_ = false, ended_ = false;
    long first_;
    float resumed_[max_costates] = {};
    std::thread thread_;
};

// What a searching rank's message says beside its rows.
enum message_kind : int64_t { alive, asking, last };

// A message to rank 0: its kind, then each row's index, length and text.
std::vector<char> rows_message(message_kind kind, const std::map<long, std::string>& rows) {
    std::vector<char> m(sizeof(int64_t));
    int64_t k = kind;
    std::memcpy(m.data(), &k, sizeof k);
    for (const auto& [index, row] : rows) {
        int64_t head[2] = {index, (int64_t)row.size()};
        const char* h = (const char*)head;
        m.insert(m.end(), h, h + sizeof head);
        m.insert(m.end(), row.begin(), row.end());
    }
    return m;
}

message_kind read_rows_message(const std::vector<char>& m, std::map<long, std::string>* rows) {
    int64_t kind;
    std::memcpy(&kind, m.data(), sizeof kind);
    for (size_t at = sizeof kind; at + 2 * sizeof(int64_t) <= m.size();) {
        int64_t head[2];
        std::memcpy(head, m.data() + at, sizeof head);
        at += sizeof head;
        (*rows)[(long)head[0]] = std::string(m.data() + at, (size_t)head[1]);
        at += (size_t)head[1];
    }
    return (message_kind)kind;
}

// A searching rank: asks for blocks and searches them until told there are
// no more, then sends its last rows.
void search_points(const sweep_request& r) {
    if (this_rank() == silent_rank())
        for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
    searcher search(r);
    bool answer_due = false;
    std::vector<int64_t> block((size_t)max_block);
    MPI_Request answer = MPI_REQUEST_NULL;
    auto send = [&](message_kind kind) {
        std::vector<char> m = rows_message(kind, search.take_rows());
        MPI_Send(m.data(), (int)m.size(), MPI_CHAR, 0, rows_tag, MPI_COMM_WORLD);
    };
    auto last_said = clock_type::now();
    while (!search.ended()) {
        if (!answer_due && search.asks()) {
            send(asking);
            last_said = clock_type::now();
            MPI_Irecv(block.data(), (int)max_block, MPI_INT64_T, 0, block_tag, MPI_COMM_WORLD,
                      &answer);
            answer_due = true;
        }
        if (answer_due) {
            int came = 0;
            MPI_Status status;
            MPI_Test(&answer, &came, &status);
            if (came) {
                int n;
                MPI_Get_count(&status, MPI_INT64_T, &n);
                search.give(std::vector<long>(block.begin(), block.begin() + n));
                answer_due = false;
            }
        }
        if (seconds_since(last_said) >= alive_every_s) {
            send(alive);
            last_said = clock_type::now();
        }
        // An answer is looked for often; else the next ask or alive wakes it.
        search.wait_for_asking(answer_due ? std::chrono::microseconds(look_every_us)
                                          : std::chrono::microseconds(100000));
    }
    send(last);
}

// Rank 0's view of a searching rank.
struct rank_state {
    std::string host;
    bool done = false;
    clock_type::time_point heard = clock_type::now();
};

// Rank 0: hands out the points from the first not yet written, searches
// some itself, gathers the rows and writes them; once all are in (or a write
// failed), tells every searching rank there are no more. Stops the sweep
// when a rank is silent past the timeout.
class hand_out {
   public:
    hand_out(const sweep_request& r, sweep_output* out, std::vector<std::string> hosts)
        : r_(r),
          out_(out),
          lines_(sweep_points(r) / line_points(r)),
          next_(out ? out->done() / line_points(r) : lines_) {
        for (std::string& h : hosts) ranks_.push_back(rank_state{h});
        searching_ = (int)ranks_.size() - 1;
    }

    int run() {
        float resumed[max_costates];
        bool cut = out_ && out_->continued_from(resumed);
        searcher own(r_, out_ ? out_->done() : 0, cut ? resumed : nullptr);
        if (cut) own.give({next_++});  // its .partial is rank 0's alone
        auto last_write = clock_type::now();
        while (searching_ > 0 || !own.ended()) {
            take_messages();
            if (own.asks()) own.give(next_block());
            std::map<long, std::string> found = own.take_rows();
            rows_.insert(found.begin(), found.end());
            if (out_ && (!found.empty() || seconds_since(last_write) >= 0.5)) {
                ok_ = out_->write(rows_) && ok_;
                rows_.erase(rows_.begin(), rows_.lower_bound(out_->done()));
                last_write = clock_type::now();
            }
            int lost = silent_rank_found();
            if (lost > 0) return stop_for(lost);
            own.wait_for_row(std::chrono::microseconds(look_every_us));
        }
        std::map<long, std::string> found = own.take_rows();  // its last, if it ended late
        rows_.insert(found.begin(), found.end());
        if (out_) ok_ = out_->write(rows_) && ok_;
        return out_ ? out_->finish() : 2;
    }

   private:
    // Blocks shrink with the lines left: about a quarter of each rank's
    // share, so that the last ones end together.
    std::vector<long> next_block() {
        std::vector<long> block;
        if (!ok_) return block;
        long left = lines_ - next_;
        long size = std::clamp<long>(left / (4 * (long)ranks_.size()), 1, max_block);
        for (long i = 0; i < size && next_ < lines_; i++) block.push_back(next_++);
        return block;
    }

    void take_messages() {
        for (;;) {
            MPI_Status status;
            int pending = 0;
            MPI_Iprobe(MPI_ANY_SOURCE, rows_tag, MPI_COMM_WORLD, &pending, &status);
            if (!pending) return;
            int size;
            MPI_Get_count(&status, MPI_CHAR, &size);
            std::vector<char> m((size_t)size);
            int from = status.MPI_SOURCE;
            MPI_Recv(m.data(), size, MPI_CHAR, from, rows_tag, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
            rank_state& rank = ranks_[(size_t)from];
            longest_silence_ = std::max(longest_silence_, seconds_since(rank.heard));
            rank.heard = clock_type::now();
            message_kind kind = read_rows_message(m, &rows_);
            if (kind == asking) {
                std::vector<int64_t> block;
                for (long i : next_block()) block.push_back(i);
                MPI_Send(block.data(), (int)block.size(), MPI_INT64_T, from, block_tag,
                         MPI_COMM_WORLD);
            } else if (kind == last) {
                rank.done = true;
                searching_--;
            }
        }
    }

    // The rank timeout: the user's, or from the ranks' own pace (each says
    // it is alive every second): ten seconds, or five times the longest a
    // rank has been silent so far if that is more.
    double timeout() const {
        return r_.rank_timeout > 0 ? r_.rank_timeout
                                   : std::max(least_rank_timeout_s, 5 * longest_silence_);
    }

    // A searching rank silent past the timeout, or 0.
    int silent_rank_found() const {
        for (size_t i = 1; i < ranks_.size(); i++)
            if (!ranks_[i].done && seconds_since(ranks_[i].heard) > timeout()) return (int)i;
        return 0;
    }

    // Ends the sweep for a silent rank: the rows written stay, whole, and
    // the others are left to mpirun.
    int stop_for(int lost) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.0f", seconds_since(ranks_[(size_t)lost].heard));
        std::string why = "rank " + std::to_string(lost) + " on " + ranks_[(size_t)lost].host +
                          " has said nothing for " + seconds + " s (--rank-timeout)";
        int status = out_ ? out_->stop(why) : 1;
        MPI_Abort(MPI_COMM_WORLD, status);
        return status;
    }

    const sweep_request& r_;
    sweep_output* out_;
    long lines_, next_;
    std::vector<rank_state> ranks_;
    int searching_ = 0;
    std::map<long, std::string> rows_;
    bool ok_ = true;
    double longest_silence_ = 0;
};

// Every rank's host, at rank 0 (elsewhere empty).
std::vector<std::string> rank_hosts() {
    char name[MPI_MAX_PROCESSOR_NAME] = {0};
    int length;
    MPI_Get_processor_name(name, &length);
    std::vector<char> all(this_rank() == 0 ? sizeof name * (size_t)rank_count() : 0);
    MPI_Gather(name, sizeof name, MPI_CHAR, all.data(), sizeof name, MPI_CHAR, 0, MPI_COMM_WORLD);
    std::vector<std::string> hosts;
    for (size_t at = 0; at < all.size(); at += sizeof name) hosts.emplace_back(all.data() + at);
    return hosts;
}

}  // namespace

int sweep_on_ranks(const sweep_request& r) {
    std::vector<std::string> hosts = rank_hosts();
    if (this_rank() != 0) {
        search_points(r);
        return 0;
    }
    try {
        sweep_output out(r);
        return hand_out(r, &out, hosts).run();
    } catch (const usage_error&) {
        hand_out(r, nullptr, hosts).run();  // every searching rank is told there are none
        throw;
    }
}
