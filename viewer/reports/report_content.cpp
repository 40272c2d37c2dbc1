/*
 * Turns a ChangeLists into summary rows and list lines. For the summary, counts_of reduces the
 * lists to sizes and flags, and report_summary makes the rows from those. reports_a_change asks
 * the same rows, so its answer cannot differ from the summary. for_each_category_line goes to the
 * lists themselves and hands their lines to a callback.
 */
#include "viewer/reports/report_content.h"

#include "viewer/reports/config_change_lines.h"
#include "viewer/reports/size_only_filter.h"

namespace viewer {

namespace {

SummaryRow count_row(ReportCategory category, std::size_t count)
{
    return { category, std::to_string(count), count != 0 };
}

SummaryRow yes_no_row(ReportCategory category, bool changed)
{
    return { category, changed ? "Yes" : "No", changed };
}

void each(std::vector<std::string> const& lines, std::function<void(std::string const&)> const& add)
{
    for (auto const& line : lines)
        add(line);
}

} // namespace

ListCounts counts_of(ChangeLists const& lists)
{
    // Matched to the fields of ListCounts by position. All six are sizes, so a swapped pair would
    // still compile and show counts under the wrong captions.
    ListCounts counts { lists.deleted_folders.size(), lists.new_folders.size(), lists.deleted_files.size(),
        lists.changed_files.size(), lists.new_files.size(), lists.internet_files.size(), {} };
    for (std::size_t i = 0; i < counts.config_changed.size(); ++i)
        counts.config_changed[i] = lists.config_changes[i].changed();
    return counts;
}

std::array<SummaryRow, kReportCategories.size()> report_summary(ListCounts const& counts)
{
    auto config = [&counts](ReportCategory category) {
        // The flag's place is the category's distance from AutoexecBat: WinIni is 8 and
        // AutoexecBat 6, so it reads config_changed[2].
        return yes_no_row(category, counts.config_changed[config_file_index(category)]);
    };
    return {
        count_row(ReportCategory::RemovedFolders, counts.deleted_folders),
        count_row(ReportCategory::NewFolders, counts.new_folders),
        count_row(ReportCategory::RemovedFiles, counts.deleted_files),
        count_row(ReportCategory::ChangedFiles, counts.changed_files),
        count_row(ReportCategory::NewFiles, counts.new_files),
        config(ReportCategory::AutoexecBat),
        config(ReportCategory::ConfigSys),
        config(ReportCategory::WinIni),
        config(ReportCategory::SystemIni),
        yes_no_row(ReportCategory::InternetFiles, counts.internet_files != 0),
    };
}

std::array<SummaryRow, kReportCategories.size()> report_summary(ChangeLists const& lists)
{
    return report_summary(counts_of(lists));
}

bool reports_a_change(ListCounts const& counts)
{
    for (auto const& row : report_summary(counts))
        if (row.changed)
            return true;
    return false;
}

bool reports_a_change(ChangeLists const& lists)
{
    return reports_a_change(counts_of(lists));
}

void for_each_category_line(ChangeLists const& lists, ReportCategory category, SizeOnly size_only,
    std::function<void(std::string const&)> const& add)
{
    switch (category) {
    case ReportCategory::RemovedFolders:
        each(lists.deleted_folders, add);
        break;
    case ReportCategory::NewFolders:
        each(lists.new_folders, add);
        break;
    case ReportCategory::RemovedFiles:
        each(lists.deleted_files, add);
        break;
    case ReportCategory::ChangedFiles:
        for (auto const& file : lists.changed_files) {
            // Path and details are skipped together, so the callback still gets them in pairs. The
            // summary ignores this choice: with 5 changed files of which 2 changed size, it says 5
            // while the list has 4 lines.
            if (size_only == SizeOnly::Yes && !size_only_filter(file.details))
                continue;
            add(file.path);
            add(file.details);
        }
        break;
    case ReportCategory::NewFiles:
        each(lists.new_files, add);
        break;
    case ReportCategory::InternetFiles:
        each(lists.internet_files, add);
        break;
    case ReportCategory::AutoexecBat:
    case ReportCategory::ConfigSys:
    case ReportCategory::WinIni:
    case ReportCategory::SystemIni:
        each(config_change_lines(lists.config_changes[config_file_index(category)]), add);
        break;
    }
}

} // namespace viewer
