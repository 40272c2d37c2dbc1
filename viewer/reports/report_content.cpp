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

std::array<SummaryRow, kReportCategories.size()> report_summary(ChangeLists const& lists)
{
    auto config = [&lists](ReportCategory category) {
        return yes_no_row(category, lists.config_changes[config_file_index(category)].changed());
    };
    return {
        count_row(ReportCategory::RemovedFolders, lists.deleted_folders.size()),
        count_row(ReportCategory::NewFolders, lists.new_folders.size()),
        count_row(ReportCategory::RemovedFiles, lists.deleted_files.size()),
        count_row(ReportCategory::ChangedFiles, lists.changed_files.size()),
        count_row(ReportCategory::NewFiles, lists.new_files.size()),
        config(ReportCategory::AutoexecBat),
        config(ReportCategory::ConfigSys),
        config(ReportCategory::WinIni),
        config(ReportCategory::SystemIni),
        yes_no_row(ReportCategory::InternetFiles, !lists.internet_files.empty()),
    };
}

bool reports_a_change(ChangeLists const& lists)
{
    for (auto const& row : report_summary(lists))
        if (row.changed)
            return true;
    return false;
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
