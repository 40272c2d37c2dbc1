#pragma once
// What the report window shows for one ChangeLists, apart from any window:
// the summary row of each category (its count or Yes/No, and whether it
// reports a change) and the list lines of each category. The report window
// shows them, and so does the terminal report, so both give the same answer.

#include "viewer/reports/change_lists.h"
#include "viewer/reports/report_categories.h"

#include <array>
#include <cstddef>
#include <functional>
#include <string>

namespace viewer {

struct SummaryRow {
    ReportCategory category;
    std::string value;    // a count, or "Yes" / "No"
    bool changed = false; // shown in red, with its Details button
};

// How many entries each list holds, and which configuration files changed:
// all the summary needs, so that lists not held in memory have a summary too.
struct ListCounts {
    std::size_t deleted_folders = 0, new_folders = 0, deleted_files = 0, changed_files = 0, new_files = 0,
                internet_files = 0;
    std::array<bool, 4> config_changed {}; // by ChangeLists::config_changes index
};

ListCounts counts_of(ChangeLists const&);

// One row per category, in the order of kReportCategories.
std::array<SummaryRow, kReportCategories.size()> report_summary(ListCounts const&);
std::array<SummaryRow, kReportCategories.size()> report_summary(ChangeLists const&);

// Whether any row reports a change.
bool reports_a_change(ListCounts const&);
bool reports_a_change(ChangeLists const&);

enum class SizeOnly { No, Yes };

// Hands each list line of `category` to `add`, in list order: a changed file
// gives its path and then its details line (with SizeOnly::Yes only when its
// size changed); a configuration file gives its stored block lines, or the
// lines of its live comparison with their notices and headings.
void for_each_category_line(
    ChangeLists const&, ReportCategory, SizeOnly, std::function<void(std::string const&)> const& add);

} // namespace viewer
