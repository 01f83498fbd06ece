// A search's team of threads (search/team.h): every part of every piece runs
// exactly once, on teams of one thread and of several, over many pieces of
// changing size handed out one right after another, so that a helper late
// for one piece meets the next.
#include "search/team.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

TEST(Team, RunsEveryPartOfEveryPieceOnce) {
    for (int threads : {1, 2, 4, 9}) {
        team t(threads);
        std::vector<std::atomic<int>> runs(64);
        for (int piece = 0; piece < 20000; piece++) {
            int n = piece % 37;  // no parts, one, and up to 36
            for (int i = 0; i < n; i++) runs[(size_t)i] = 0;
            t.run(n, [&](int i) { runs[(size_t)i]++; });
            for (int i = 0; i < n; i++)
                ASSERT_EQ(runs[(size_t)i].load(), 1)
                    << "part " << i << " of piece " << piece << ", " << threads << " threads";
        }
    }
}

}  // namespace
