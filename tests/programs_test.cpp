// The three programs end to end as processes without a display: the whole
// console transcript byte for byte, whatever the input and the arguments.
#include <gtest/gtest.h>

#include <string>

#include "tests/process.h"

namespace {

const int run_timeout_ms = 120000;  // generous: the sanitizer builds run slowly

struct input_case {
    const char* name;
    input in;
    std::string line;  // what is written to a piped standard input
    std::vector<std::string> args;
};

const input_case inputs[] = {
    {"stdin_closed", input::closed, "", {}},
    {"stdin_dev_null", input::dev_null, "", {}},
    {"a_2000_character_line", input::pipe, std::string(2000, 'x') + "\n", {}},
    {"arguments_given", input::pipe, "\n", {"--help", "-n", "5"}},
};

void PrintTo(const input_case& c, std::ostream* os) { *os << c.name; }

class Transcript : public testing::TestWithParam<std::tuple<const char*, input_case>> {};

TEST_P(Transcript, IsPrintedWholeAndTheProgramExitsZero) {
    std::string program = std::get<0>(GetParam());
    const input_case& c = std::get<1>(GetParam());
    child ch = start(program_path(program), c.args, c.in);
    ASSERT_GT(ch.pid, 0);
    if (c.in == input::pipe) send(ch, c.line);
    int status = finish(ch, run_timeout_ms);
    EXPECT_EQ(exit_code(status), 0);
    EXPECT_EQ(ch.output, transcript(program));
}

INSTANTIATE_TEST_SUITE_P(Programs, Transcript,
                         testing::Combine(testing::Values("chauffeur", "gridsweep", "planesweep"),
                                          testing::ValuesIn(inputs)),
                         [](const testing::TestParamInfo<Transcript::ParamType>& info) {
                             return std::string(std::get<0>(info.param)) + "_" +
                                    std::get<1>(info.param).name;
                         });

class Program : public testing::TestWithParam<const char*> {};

TEST_P(Program, ReachesAPipeLineByLineBeforeItEnds) {
    std::string program = GetParam();
    child ch = start(program_path(program), {}, input::pipe);
    // Until Enter the program waits, so all of this arrived through the pipe
    // while it ran.
    EXPECT_TRUE(read_until(ch, transcript(program), run_timeout_ms));
    send(ch, "\n");
    EXPECT_EQ(exit_code(finish(ch, run_timeout_ms)), 0);
}

INSTANTIATE_TEST_SUITE_P(Programs, Program, testing::Values("chauffeur", "gridsweep", "planesweep"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

}  // namespace
