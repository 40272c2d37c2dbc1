#pragma once
// What the passes of the recorder's comparison share. detect_changes.cpp
// walks the drives, opens the previous snapshot and runs the passes in the
// order of the block, handing each the results of those before it: the folder
// pass (folder_pass.h), the file pass (file_pass.h) and the configuration
// pass (config_pass.h). What they share is the run itself (ComparisonRun):
// its state and settings, the block the records go to, the error log.

#include "base/result.h"
#include "common/settings.h"
#include "recorder/folder_listings.h"
#include "recorder/recorder_state.h"
#include "recorder/report_block.h"
#include "survey/classification.h"
#include "survey/snapshot_file.h"

#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

namespace recorder::detection {

// The work file of the records that wait (RecordsSpool).
inline constexpr std::string_view kRecordsWorkFile = "Records.tmp";

// How a pass of the comparison ended.
enum class PassEnd {
    Done,
    SnapshotEnded, // reading went past the end of the snapshot: the block ends as it stands
    Abandoned,     // the guard closed the files and put the backups back: stop at once
};

// The parts of the block that the settings ask for.
struct BlockSteps {
    bool folders = false;   // new and removed folders, and the new folders whose files are new
    bool new_files = false; // new files (all, or the Internet files)
    bool changes = false;   // removed and changed files
};
BlockSteps block_steps(common::Settings const& settings);

// The folders of this walk that could not be listed: passed over, their
// stored entries carried into the new snapshot unchanged.
class UnreadableFolders {
public:
    // False when `folder` was already known.
    bool add(std::string folder) { return m_folders.insert(std::move(folder)).second; }
    bool empty() const { return m_folders.empty(); }
    // Whether a folder path (as spelt now) is one of them or lies below one.
    bool cover(std::string_view folder) const;

private:
    std::unordered_set<std::string> m_folders;
};

// What the walk found.
struct WalkFindings {
    explicit WalkFindings(std::string listing_work_path)
        : listings(std::move(listing_work_path))
    {
    }
    // The folders in the order of the walk; the new snapshot lists them,
    // and after them the old folders that the folder pass carries.
    survey::FolderList folders;
    FolderListings listings; // the files of every folder listed
    UnreadableFolders unreadable;
};

// The run that every pass serves: its state (the open files, the guard's
// abandon), its settings, the block the records go to, and the error log.
class ComparisonRun {
public:
    ComparisonRun(RecorderState& state, ReportBlock& block)
        : m_state(state)
        , m_block(block)
    {
    }

    RecorderState& state() const { return m_state; }
    common::Settings const& settings() const { return m_state.settings; }
    ReportBlock& block() const { return m_block; }

    survey::SnapshotReader snapshot() const { return survey::SnapshotReader(*m_state.snapshot_in); }
    // A failed read of the snapshot: its end ends the comparison, anything
    // else is logged and the comparison goes on.
    PassEnd expect(korvane::Result<void> const& result) const;
    PassEnd expect(korvane::Error const& error) const;
    // Lets window events run; the guard may abandon the run meanwhile.
    [[nodiscard]] PassEnd pump() const;
    bool ignored_temp(std::string_view path) const
    {
        return survey::is_ignored_temp(path, m_state.settings.ignore_temp_files);
    }
    void log(korvane::Error const& error) const;
    void log_if_failed(korvane::Result<void> const& result) const;
    void write_report(std::string const& line) const { m_block.write(line); }

private:
    RecorderState& m_state;
    ReportBlock& m_block;
};

} // namespace recorder::detection
