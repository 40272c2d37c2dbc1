#pragma once
// The lists the report window shows, one for each Details button: Command1
// shows the removed folders, Command10 the internet files.

#include <array>

namespace viewer {

enum class ReportCategory {
    RemovedFolders = 1,
    NewFolders,
    RemovedFiles,
    ChangedFiles,
    NewFiles,
    AutoexecBat,
    ConfigSys,
    WinIni,
    SystemIni,
    InternetFiles,
};

inline constexpr std::array kReportCategories = {
    ReportCategory::RemovedFolders,
    ReportCategory::NewFolders,
    ReportCategory::RemovedFiles,
    ReportCategory::ChangedFiles,
    ReportCategory::NewFiles,
    ReportCategory::AutoexecBat,
    ReportCategory::ConfigSys,
    ReportCategory::WinIni,
    ReportCategory::SystemIni,
    ReportCategory::InternetFiles,
};

struct ReportCategoryInfo {
    char const* heading;         // above the list
    char const* live_activity;   // what the live report is doing while it is shown; "" for none
    bool lists_files;            // its entries are files that View can open
    char const* summary_caption; // beside its count or Yes/No in the summary
};

ReportCategoryInfo const& category_info(ReportCategory);

// The number of its Details button (1 to 10) and the control's name ends in.
constexpr int details_number(ReportCategory category)
{
    return static_cast<int>(category);
}

// For the four configuration-file categories: their place in ChangeLists::config_changes.
constexpr std::size_t config_file_index(ReportCategory category)
{
    return static_cast<std::size_t>(static_cast<int>(category) - static_cast<int>(ReportCategory::AutoexecBat));
}

} // namespace viewer
