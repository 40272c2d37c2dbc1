#pragma once
// The line comparison of one start-up configuration file with its copy stored
// in the snapshot. A heuristic with a fixed rule order, not a minimal
// difference: the rules, their order and the give-up at the capacity of the
// line tables decide what the reports show.

#include "base/result.h"
#include "platform/text_file.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace survey {

// Lines of one configuration file the comparison takes at most (its line
// tables would grow faster than linearly with more).
inline constexpr std::size_t kConfigLineLimit = 32767;

// What the comparison of one file came to. A boot-menu line (the file starts
// one configuration of several) makes a report of the stored copy doubtful.
enum class ConfigDiffStatus {
    Compared,
    BootMenuInCurrentFile,
    BootMenuInStoredCopy, // said to the reader as a warning (over one in the current file)
    GaveUp,               // the tables' room ran out; `added` holds the numbered listing
};

struct ConfigDiff {
    std::vector<std::string> changed_old; // changed pairs: old line ...
    std::vector<std::string> changed_new; // ... and the line that replaced it
    std::vector<std::string> removed;
    std::vector<std::string> added; // after a give-up: the numbered listing
    ConfigDiffStatus status = ConfigDiffStatus::Compared;
};

// What the recorder's form does beside comparing: write the block, let events run.
struct ConfigBlockWriter {
    std::function<void(std::string_view line)> write_line; // appends one line to the ReportFile
    std::function<void()> pump;                            // lets window events run
};

// What the viewer's form does beside comparing: progress texts.
struct ComparisonProgress {
    std::function<void(std::string const&)> set_current_activity;
    std::function<void(std::string const&)> set_doing_what;
    std::function<void()> pump; // once, at the start
};

// The comparison itself, on lines already loaded: old_lines[0] is line 1 of
// the stored copy (the tables inside number lines from 1, slot 0 unused).
// The boot-menu status comes from the lines. `report` may be null (no block
// written, no events let through).
ConfigDiff compare_config_lines(std::string_view path, std::vector<std::string> const& old_lines,
    std::vector<std::string> const& new_lines, ConfigBlockWriter const* report);

// The recorder's form: loads the current file `path` and the stored copy from
// `snapshot` (positioned at its first line; left just after `end_marker`),
// compares, and writes the "Y" ... "Z" block as it goes. Fails when the stored
// copy has no end marker, on a read error, or beyond 32,767 lines.
[[nodiscard]] korvane::Result<ConfigDiff> compare_config_file(std::string_view path, std::string_view end_marker,
    platform::TextReader& snapshot, ConfigBlockWriter const& report);

// The viewer's form: the same comparison without output, with progress texts.
[[nodiscard]] korvane::Result<ConfigDiff> compare_config_file_quietly(std::string_view path,
    std::string_view end_marker, platform::TextReader& snapshot, ComparisonProgress const& progress);

} // namespace survey
