// The picture in memory where memory runs out: what it keeps for the replay
// and the views is given up, and the live picture is drawn on, exact. Apart
// from the replay's tests, whose kept pictures this would take.
#include <gtest/gtest.h>

#include "graphics/picture/picture.h"
#include "model/drawing.h"
#include "tests/support/failing_new.h"

namespace {

TEST(PictureStore, GivesUpWhatItKeepsWhenMemoryRunsOut) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the web build catches no exception: there memory that runs out ends the run";
#endif
    picture_start_keeping();
    cleardevice();
    for (int x = 0; x < 100; x++) putpixel(x, 10, 12);
    label_picture({"sl1=1.000000", 0, 0.5f, 1, -1});
    ASSERT_EQ(picture_kept_count(), 1);
    allow_allocations(0);  // every allocation from here fails
    cleardevice();
    for (int x = 0; x < 640; x++) {
        putpixel(x, 20, 8);
        trace_point((float)x, 20, 8);
    }
    label_picture({"sl1=2.000000", 1, 1, 2, -2});
    allow_allocations(-1);
    EXPECT_EQ(picture_kept_count(), 0) << "what it kept, given up";
    EXPECT_EQ(picture_facts_count(), 0);
    for (int x = 0; x < 640; x++) EXPECT_EQ(getpixel(x, 20), 8) << x;
    EXPECT_EQ(getpixel(5, 10), 0) << "the clear before still cleared";
    // And the next clear clears every word, whether it could count them or not.
    cleardevice();
    for (int x = 0; x < 640; x++) EXPECT_EQ(getpixel(x, 20), 0) << x;
    picture_stop_keeping();
}

}  // namespace
