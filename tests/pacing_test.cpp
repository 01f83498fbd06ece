// The pauses of each program, counted in delai units and placed by the
// console output written before them: 100 after the start line, one per
// integration step in chauffeur's evaluations, and the pause after the result
// block.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "console/console.h"
#include "programs/settings.h"
#include "tests/support/counting_delai.h"
#include "tests/support/recording_graphics.h"

namespace {

struct pacing_case {
    const char* name;
    const program* prog;
    long evaluations;  // of the whole search
    int per_evaluation;
    int after_result;
};
const pacing_case cases[] = {
    {"chauffeur", &chauffeur_program, 130, 301, 30000},
    {"gridsweep", &gridsweep_program, 5502, 0, 1000},
    {"planesweep", &planesweep_program, 13803, 0, 1000},
};

void PrintTo(const pacing_case& c, std::ostream* os) { *os << c.name; }

class Pacing : public testing::TestWithParam<pacing_case> {};

TEST_P(Pacing, PausesWhereTheRunSaysAndAsLong) {
    const pacing_case& c = GetParam();
    start_counting_delai();
    testing::internal::CaptureStdout();
    long start = console_bytes_written();
    chauffeur(*c.prog);  // the search, the result block, the pause
    std::string out = testing::internal::GetCapturedStdout();

    long start_line_end = start + (long)out.find('\n') + 1;
    long all = start + (long)out.size();
    auto at = [&](long position) {
        return std::count(delai_calls.begin(), delai_calls.end(), position);
    };

    EXPECT_EQ((long)delai_calls.size(), 100 + c.per_evaluation * c.evaluations + c.after_result);
    // After the start line: the start pause, then the first iteration's drawn
    // evaluation before its progress line.
    EXPECT_EQ(at(start_line_end), 100 + c.per_evaluation);
    // After the result block, nothing but its pause.
    EXPECT_EQ(at(all), c.after_result);
    // Before the start line: the start point's evaluation.
    EXPECT_EQ(at(start), c.per_evaluation);
}

INSTANTIATE_TEST_SUITE_P(Programs, Pacing, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<pacing_case>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
