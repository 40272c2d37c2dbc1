#pragma once
// The lists a terminal report shows, as its output reads them: first how
// many entries each holds (the summary comes before every list), then each
// list in turn. The lists may be held in memory (the live report), or read
// again from the ReportFile list by list, or be the net effect of a span, so
// the output never needs every record of a large span at once.

#include "base/result.h"
#include "viewer/reports/change_lists.h"
#include "viewer/reports/period_reading.h"
#include "viewer/reports/report_content.h"

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace tools {

using viewer::ListCounts;

using TextSink = std::function<void(std::string_view)>;
using ChangedFileSink = std::function<void(std::string_view path, std::string_view details, int changes)>;

class ShownLists {
public:
    virtual ~ShownLists() = default;
    virtual ListCounts counts() const = 0;
    // Each entry of a list of texts (not ChangedFiles), in list order.
    virtual void each_entry(viewer::ListedIn list, TextSink const& take) const = 0;
    // Each changed file with how many changes make it up (1 unless a net effect).
    virtual void each_changed_file(ChangedFileSink const& take) const = 0;
    // Each list line of one configuration file, as the report window lists them.
    virtual void each_config_line(std::size_t file, TextSink const& take) const = 0;
    // Lists read again from the file while they are shown: why they could
    // not be read whole, if they could not.
    virtual std::optional<korvane::Error> read_again_failure() const { return std::nullopt; }
};

// The summary rows of the report window for lists of these counts, and
// whether any row reports a change, as the report window has them.
inline std::array<viewer::SummaryRow, viewer::kReportCategories.size()> summary_of(ListCounts const& counts)
{
    return viewer::report_summary(counts);
}
using viewer::reports_a_change;

// Lists held in memory, with, for a net effect, how many changes make up
// each changed file.
class HeldLists final : public ShownLists {
public:
    explicit HeldLists(viewer::ChangeLists lists, std::vector<int> changes = {})
        : m_lists(std::move(lists))
        , m_changes(std::move(changes))
    {
    }
    viewer::ChangeLists const& lists() const { return m_lists; }

    ListCounts counts() const override;
    void each_entry(viewer::ListedIn list, TextSink const& take) const override;
    void each_changed_file(ChangedFileSink const& take) const override;
    void each_config_line(std::size_t file, TextSink const& take) const override;

private:
    viewer::ChangeLists m_lists;
    std::vector<int> m_changes;
};

} // namespace tools
