#pragma once
// What the date range window offers, read in one pass over the ReportFile:
// the runs, and the report of the default span (the first run to the last),
// kept for as long as the file stays as it was read.

#include "base/result.h"
#include "viewer/reports/change_lists.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace viewer {

class OfferedRuns {
public:
    // Reads the ReportFile at `report_path`; a missing file offers no runs.
    // Fails when the file exists but cannot be opened.
    [[nodiscard]] static korvane::Result<OfferedRuns> read(std::string const& report_path);

    // The runs' header texts, in file order.
    std::vector<std::string> const& runs() const { return m_runs; }

    // The report of the default span, once: only when `default_chosen` and
    // the file has not changed since it was read.
    std::optional<ChangeLists> take_default_span(std::string const& report_path, bool default_chosen);

private:
    struct FileStamp {
        std::int64_t size = -1;
        std::int64_t mtime = -1;
        bool operator==(FileStamp const&) const = default;
    };
    static FileStamp stamp_of(std::string const& path);

    std::vector<std::string> m_runs;
    std::optional<ChangeLists> m_default_span;
    FileStamp m_stamp;
};

} // namespace viewer
