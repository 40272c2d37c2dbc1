#include "tools/report/shown_lists.h"

#include "viewer/reports/config_change_lines.h"

#include <string>

namespace tools {

namespace {

viewer::SummaryRow count_row(viewer::ReportCategory category, std::size_t count)
{
    return { category, std::to_string(count), count != 0 };
}

viewer::SummaryRow yes_no_row(viewer::ReportCategory category, bool changed)
{
    return { category, changed ? "Yes" : "No", changed };
}

} // namespace

std::array<viewer::SummaryRow, viewer::kReportCategories.size()> summary_of(ListCounts const& counts)
{
    using viewer::ReportCategory;
    auto config = [&counts](ReportCategory category) {
        return yes_no_row(category, counts.config_changed[viewer::config_file_index(category)]);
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

bool reports_a_change(ListCounts const& counts)
{
    for (auto const& row : summary_of(counts))
        if (row.changed)
            return true;
    return false;
}

ListCounts HeldLists::counts() const
{
    ListCounts counts { m_lists.deleted_folders.size(), m_lists.new_folders.size(), m_lists.deleted_files.size(),
        m_lists.changed_files.size(), m_lists.new_files.size(), m_lists.internet_files.size(), {} };
    for (std::size_t i = 0; i < 4; ++i)
        counts.config_changed[i] = m_lists.config_changes[i].changed();
    return counts;
}

void HeldLists::each_entry(viewer::ListedIn list, TextSink const& take) const
{
    std::vector<std::string> const* texts = nullptr;
    switch (list) {
    case viewer::ListedIn::NewFolders:
        texts = &m_lists.new_folders;
        break;
    case viewer::ListedIn::DeletedFolders:
        texts = &m_lists.deleted_folders;
        break;
    case viewer::ListedIn::NewFiles:
        texts = &m_lists.new_files;
        break;
    case viewer::ListedIn::DeletedFiles:
        texts = &m_lists.deleted_files;
        break;
    case viewer::ListedIn::InternetFiles:
        texts = &m_lists.internet_files;
        break;
    case viewer::ListedIn::ChangedFiles:
        return;
    }
    for (auto const& text : *texts)
        take(text);
}

void HeldLists::each_changed_file(ChangedFileSink const& take) const
{
    for (std::size_t i = 0; i < m_lists.changed_files.size(); ++i) {
        auto const& file = m_lists.changed_files[i];
        take(file.path, file.details, i < m_changes.size() ? m_changes[i] : 1);
    }
}

void HeldLists::each_config_line(std::size_t file, TextSink const& take) const
{
    for (auto const& line : viewer::config_change_lines(m_lists.config_changes[file]))
        take(line);
}

} // namespace tools
