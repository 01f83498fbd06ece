// Where the views put what they draw, pixel for pixel, on small fixtures: the
// overlay's axis ticks at the picture's own scale, the whole world's fit of
// every point inside its margins, and the help box in the middle.
#include "graphics/window/views.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "graphics/picture/picture.h"

namespace {

const int width = graph_width, height = graph_height;
const uint32_t axis = 0x5A8CDC;   // the overlay's axes and ticks
const uint32_t white = 0xFFFFFF;  // a picture that shows every shade
const int pursuer_color = 12;     // the pursuer's palette index

std::vector<uint32_t> drawn(const view_switches& on, const picture_facts* facts,
                            uint32_t background = 0) {
    std::vector<uint32_t> rgb((size_t)width * height, background);
    draw_views(rgb.data(), on, facts, "iteration 1");
    return rgb;
}

uint32_t at(const std::vector<uint32_t>& rgb, int x, int y) { return rgb[(size_t)y * width + x]; }

// The exact picture maps a world unit to 25 pixels with the origin at pixel
// (350, 350): ticks every 2 units (the least of 1, 2, 5 times ten to a power
// that leaves 40 pixels), 3 pixels either side of the axis.
TEST(Views, OverlayTicksEveryTwoUnitsAtThePicturesScale) {
    view_switches on;
    on.overlay = true;
    std::vector<uint32_t> rgb = drawn(on, nullptr);
    for (int k : {-6, -4, -2, 2, 4, 6, 8, 10}) {  // along x: columns 350 + 25 k, k even
        int column = 350 + 25 * k;
        EXPECT_EQ(at(rgb, column, 347), axis) << "x tick at " << k;
        EXPECT_EQ(at(rgb, column, 353), axis) << "x tick at " << k;
    }
    for (int k : {-5, -3, -1, 1, 3}) {  // no tick between them
        EXPECT_NE(at(rgb, 350 + 25 * k, 347), axis) << "no x tick at " << k;
        EXPECT_NE(at(rgb, 350 + 25 * k, 353), axis) << "no x tick at " << k;
    }
    for (int k : {-4, -2, 2, 4, 6, 8, 10, 12}) {  // along y: rows 350 - 25 k
        int row = 350 - 25 * k;
        EXPECT_EQ(at(rgb, 347, row), axis) << "y tick at " << k;
        EXPECT_EQ(at(rgb, 353, row), axis) << "y tick at " << k;
    }
    EXPECT_NE(at(rgb, 347, 325), axis) << "no y tick at 1";
    EXPECT_EQ(at(rgb, 0, 350), axis) << "the x axis across the window";
    EXPECT_EQ(at(rgb, 350, 0), axis) << "the y axis down the window";
}

// The whole world fits every point of the paths: a pursuer's path out to
// x = 40 takes the width from the picture frame's left edge (x = -14) to 40
// across the window less its 20-pixel margins, so its points span columns
// 20 to 620, and nothing of the path lies outside them.
TEST(Views, WholeWorldFitsEveryPointInsideItsMargins) {
    picture_facts facts;
    for (int i = 0; i <= 54; i++) {  // along y = 0 from x = -14 to 40
        facts.xy.insert(facts.xy.end(), {(float)(i - 14), 0.0f});
        facts.colors.push_back(pursuer_color);
    }
    view_switches on;
    on.world = true;
    std::vector<uint32_t> rgb = drawn(on, &facts);
    const uint32_t path = palette_rgb(pursuer_color);
    int first = width, last = -1;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            if (at(rgb, x, y) == path) first = std::min(first, x), last = std::max(last, x);
    EXPECT_EQ(first, 20);
    EXPECT_EQ(last, 620);
}

// The help box lies in the middle of the window: its darker shade (a quarter
// of the quarter over the whole window) is centred on (320, 240) within a
// pixel, and wider than half the window.
TEST(Views, HelpBoxIsInTheMiddle) {
    view_switches on;
    on.help = true;
    std::vector<uint32_t> rgb = drawn(on, nullptr, white);
    const uint32_t box = ((white >> 2) & 0x3F3F3F) >> 2 & 0x3F3F3F;
    int left = width, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            if (at(rgb, x, y) == box) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, 0) << "no help box";
    EXPECT_NEAR((left + right) / 2.0, (width - 1) / 2.0, 1.0) << left << " to " << right;
    EXPECT_NEAR((top + bottom) / 2.0, (height - 1) / 2.0, 2.0) << top << " to " << bottom;
    EXPECT_GT(right - left, width / 2);
    EXPECT_EQ(at(rgb, 0, 0), (white >> 2) & 0x3F3F3F) << "the window shaded around it";
}

}  // namespace
