#pragma once
// The viewer's in-memory report: filled from the ReportFile for a span of
// past runs, or by the live comparison since the current start, and shown by
// the report window.

#include "survey/config_compare.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace viewer {

struct ChangedFile {
    std::string path;
    std::string details; // "Size: 512 => 640      Date: ... => ..."
};

struct ConfigChangeEntry {
    std::vector<std::string> stored_lines;  // report of previous runs: the block lines
    std::optional<survey::ConfigDiff> diff; // live report
    bool changed() const;
};

// Index of each configuration file in ChangeLists::config_changes.
enum ConfigFileIndex { kAutoexecBat = 0, kConfigSys = 1, kWinIni = 2, kSystemIni = 3 };

struct ChangeLists {
    std::vector<std::string> deleted_folders;
    std::vector<std::string> new_folders;
    std::vector<std::string> deleted_files;
    std::vector<ChangedFile> changed_files;
    std::vector<std::string> new_files; // "*" + path (or "* " + path, live) for a file in a new folder
    std::vector<std::string> internet_files;
    std::array<ConfigChangeEntry, 4> config_changes;
};

} // namespace viewer
