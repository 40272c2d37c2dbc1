#pragma once
// What the tests of the recorder's comparison and its passes share: a run as a
// new process makes it, at a given hour, and an edit of the stored snapshot.

#include "recorder/detect_changes.h"
#include "tests/recorder/recorder_fixture.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace detection_tests {

using recorder_tests::RecorderFixture;
using testing_support::crlf;
using Lines = std::vector<std::string>;

inline constexpr std::int64_t kTime = 985680000; // 03/27/2001 08:00:00 UTC
inline std::string const kDate = "03/27/2001 08:00:00 UTC";
inline std::string const kLater = "03/27/2001 09:00:00 UTC";
inline std::string const kFirstStamp = "*03-27-2001 @ 08:15:42";

// Runs the recorder's comparison as a new process would, at the given hour;
// answers where the block begins, when one was written whole.
inline std::optional<std::uint64_t> run(RecorderFixture& f, int hour)
{
    f.at(hour);
    return recorder::detect_changes(f.fresh_state());
}

// Replaces the size and date lines of a file entry in the snapshot.
inline testing::AssertionResult edit_entry(
    RecorderFixture& f, std::string const& path, std::string const& size, std::string const& date)
{
    auto lines = f.snapshot();
    auto it = std::find(lines.begin(), lines.end(), path);
    if (it == lines.end())
        return testing::AssertionFailure() << path << " is not in the snapshot";
    it[1] = size;
    it[2] = date;
    f.machine.write("ORNEX/Snapshot.dat", crlf(lines));
    return testing::AssertionSuccess();
}

// Files the install folder holds between runs.
inline Lines const kBetweenRuns { "Report.dat", "Snapshot.dat" };

} // namespace detection_tests
