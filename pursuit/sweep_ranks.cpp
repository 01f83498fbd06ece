// A sweep across the ranks of an MPI run (ranks.h, sweep.h). Every rank reads
// the same command line, so a point's index is all a rank needs to search
// it. A searching rank sends rank 0 a request holding the row it found last
// (none at first) and gets the next index back, -1 once none is left, so the
// work is handed out as it is asked for; rank 0 writes the rows in grid
// order, the same bytes as one thread gives.
#include <mpi.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "pursuit/ranks.h"
#include "pursuit/sweep.h"
#include "pursuit/sweep_file.h"
#include "pursuit/sweep_points.h"

namespace {

const int request_tag = 1, answer_tag = 2;
const int poll_us = 200;  // rank 0's sleep between looks for a request
bool joined = false;

// A request: the index of the row it carries (-1: none), then the row.
std::vector<char> request(int64_t index, const std::string& row) {
    std::vector<char> m(sizeof index + row.size());
    std::memcpy(m.data(), &index, sizeof index);
    std::memcpy(m.data() + sizeof index, row.data(), row.size());
    return m;
}

void answer(int to, int64_t index) {
    MPI_Send(&index, 1, MPI_INT64_T, to, answer_tag, MPI_COMM_WORLD);
}

// A searching rank: asks, searches, asks again with the row, until told -1.
void search_points(const pursuit_request& r) {
    int64_t index = -1;
    std::string row;
    for (;;) {
        std::vector<char> m = request(index, row);
        MPI_Send(m.data(), (int)m.size(), MPI_CHAR, 0, request_tag, MPI_COMM_WORLD);
        MPI_Recv(&index, 1, MPI_INT64_T, 0, answer_tag, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
        if (index < 0) return;
        row = sweep_row(r, (long)index) + row_end;
    }
}

// Rank 0: hands out the points from the first not yet written, gathers the
// rows and writes them; once all are in (or a write failed), tells every
// searching rank to stop.
int hand_out_points(const pursuit_request& r, sweep_output* out) {
    long points = sweep_points(r), next = out ? out->done() : points;
    int searching = rank_count() - 1;
    std::map<long, std::string> rows;
    bool ok = true;
    while (searching > 0) {
        // Polled with a short sleep between, so that rank 0 leaves its core
        // to a searching rank instead of spinning in MPI's wait.
        MPI_Status status;
        int pending = 0;
        for (;;) {
            MPI_Iprobe(MPI_ANY_SOURCE, request_tag, MPI_COMM_WORLD, &pending, &status);
            if (pending) break;
            std::this_thread::sleep_for(std::chrono::microseconds(poll_us));
        }
        int size;
        MPI_Get_count(&status, MPI_CHAR, &size);
        std::vector<char> m((size_t)size);
        MPI_Recv(m.data(), size, MPI_CHAR, status.MPI_SOURCE, request_tag, MPI_COMM_WORLD,
                 MPI_STATUS_IGNORE);
        int64_t index;
        std::memcpy(&index, m.data(), sizeof index);
        if (index >= 0 && out) {
            rows[(long)index] = std::string(m.data() + sizeof index, m.size() - sizeof index);
            ok = ok && out->write(rows);
            rows.erase(rows.begin(), rows.lower_bound(out->done()));
        }
        if (ok && next < points) {
            answer(status.MPI_SOURCE, next++);
        } else {
            answer(status.MPI_SOURCE, -1);
            searching--;
        }
    }
    return out ? out->finish() : 2;
}

}  // namespace

void start_ranks(int* argc, char*** argv) {
    // Only where mpirun started the process: a plain start stays a plain
    // program, with no MPI at all.
    if (!std::getenv("OMPI_COMM_WORLD_SIZE") && !std::getenv("PMIX_RANK") &&
        !std::getenv("PMI_RANK"))
        return;
    MPI_Init(argc, argv);
    joined = true;
}

void end_ranks() {
    if (joined) MPI_Finalize();
    joined = false;
}

int rank_count() {
    int n = 1;
    if (joined) MPI_Comm_size(MPI_COMM_WORLD, &n);
    return n;
}

int this_rank() {
    int n = 0;
    if (joined) MPI_Comm_rank(MPI_COMM_WORLD, &n);
    return n;
}

int sweep_on_ranks(const pursuit_request& r) {
    if (this_rank() != 0) {
        search_points(r);
        return 0;
    }
    try {
        sweep_output out(r);
        return hand_out_points(r, &out);
    } catch (const usage_error&) {
        hand_out_points(r, nullptr);  // every searching rank is told to stop
        throw;
    }
}
