/*
 * Reads the runs of the ReportFile and the report of its default span in one pass, then hands that
 * report out at most once. A stamp of size and time, taken at the reading and compared at the
 * handing out, tells whether the report still matches the file.
 */
#include "viewer/reports/offered_runs.h"

#include "common/file_tests.h"
#include "platform/file_operations.h"
#include "survey/report_file.h"
#include "viewer/reports/period_reading.h"

namespace viewer {

OfferedRuns::FileStamp OfferedRuns::stamp_of(std::string const& path)
{
    FileStamp stamp;
    if (auto size = platform::file_size(path))
        stamp.size = *size;
    if (auto mtime = platform::file_mtime(path))
        stamp.mtime = *mtime;
    return stamp;
}

korvane::Result<OfferedRuns> OfferedRuns::read(std::string const& report_path)
{
    OfferedRuns offered;
    if (!common::file_exists(report_path))
        return offered;
    // Taken before the reading, so that a change of size or time during it makes the later stamp
    // differ.
    offered.m_stamp = stamp_of(report_path);
    auto reader = survey::ReportFileReader::open(report_path);
    if (!reader)
        return reader.error();
    // Headers only: a line inside a configuration block is never one.
    auto read = read_runs_and_default_span(*reader);
    offered.m_runs = std::move(read.runs);
    offered.m_default_span = std::move(read.default_span);
    return offered;
}

std::optional<ChangeLists> OfferedRuns::take_default_span(std::string const& report_path, bool default_chosen)
{
    std::optional<ChangeLists> span = std::move(m_default_span);
    // A moved-from optional still counts as holding a value; the reset makes the next call return
    // nothing.
    m_default_span.reset();
    if (!span || !default_chosen || m_stamp.size < 0 || !(stamp_of(report_path) == m_stamp))
        return std::nullopt;
    return span;
}

} // namespace viewer
