#pragma once
// Checks on a program run by a test, for ASSERT_TRUE / EXPECT_TRUE, so that a
// helper never hides a failed ASSERT from the test that called it.

#include "tests/support/machine_fixture.h"

#include <gtest/gtest.h>
#include <string_view>

namespace testing_support {

// Whether the program ended with status 0; otherwise its log and output.
inline testing::AssertionResult ran_cleanly(ProgramRun const& run)
{
    if (run.status == 0)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "status " << run.status << "\n" << run.log << run.output;
}

// Whether `text` holds `line` as one of its lines.
inline bool has_line(std::string_view text, std::string_view line)
{
    for (auto const& l : lines_of(text))
        if (l == line)
            return true;
    return false;
}

} // namespace testing_support
