#pragma once
// This run's block in the ReportFile "Report.dat": opened after its backup
// copy "Report.tmp" is made, written line by line, and closed whole or not at
// all. The first block of all is written to "Report.wrk" and becomes the
// report only when it is whole. The writer lives in the run's state, where the
// shutdown guard can close it.

#include "recorder/recorder_state.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace recorder::detection {

// The first block of all is written here and becomes "Report.dat" only when it
// is whole: with no earlier report there is no backup copy to put back.
inline constexpr std::string_view kFirstBlockWorkFile = "Report.wrk";

class ReportBlock {
public:
    explicit ReportBlock(RecorderState& state)
        : m_state(state)
    {
    }

    // Makes the backup copy, drops a block under `header` left at the end
    // of the report by a run killed before its snapshot, and opens the
    // report for appending. A failure is logged and fails the block:
    // nothing is written then.
    void open(std::string const& header);
    // A failing write is kept by the writer and reported when it is closed.
    void write(std::string const& line);
    // Something the block needed is lost (logged by whoever lost it): the
    // block cannot be whole.
    void set_failed() { m_failed = true; }
    bool failed() const { return m_failed; }

    // Closes every file of the run. A whole block stays in the report and
    // its marker and backup go; where it begins is answered. A block that is
    // not whole leaves the report as it was before this run (nothing is
    // answered), so that the next run finds the same changes again under the
    // same header.
    std::optional<std::uint64_t> close();

private:
    bool drop_block_of_same_run(std::string const& report, std::string const& header);
    void log(korvane::Error const& error);
    void log_if_failed(korvane::Result<void> const& result);

    RecorderState& m_state;
    bool m_had_report = false;
    std::uint64_t m_start = 0; // where the block begins in the report
    bool m_failed = false;
};

} // namespace recorder::detection
