// What each program's whole search draws, picture by picture: the digest of
// each picture as tests/support/recording_graphics.cpp folds it.
#pragma once

#include <cstddef>
#include <cstdint>

struct expected_drawing {
    const char* program;
    const uint64_t* pictures;
    std::size_t count;
};

// chauffeur, gridsweep, planesweep, in that order.
extern const expected_drawing expected_drawings[3];
