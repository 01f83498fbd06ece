// The fixture of the tests of the model's estimates and double shortcuts.
// The model takes them only where each double operation rounds to double
// (doubles_round_to_double); on a CPU that keeps doubles in wider registers
// it never calls them and the arguments they rest on do not hold, so their
// tests are skipped there, and that CPU's transcripts check that the model
// leaves them out.
#pragma once

#include <gtest/gtest.h>

#include "model/sure_rounding.h"

class where_shortcuts_run : public testing::Test {
   protected:
    void SetUp() override {
        if (!doubles_round_to_double)
            GTEST_SKIP() << "doubles carry excess precision here: the model takes no shortcut";
    }
};
