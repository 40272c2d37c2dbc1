#pragma once
// What the passes of the recorder's comparison share. detect_changes.cpp
// walks the drives, opens the previous snapshot and runs the passes in the
// order of the block, handing each the results of those before it: the folder
// pass (folder_pass.h), the file pass (file_pass.cpp) and the configuration
// pass (config_pass.h). What they share is the run itself (ComparisonRun):
// its state and settings, the block the records go to, the error log.

#include "base/result.h"
#include "common/settings.h"
#include "recorder/folder_listings.h"
#include "recorder/recorder_state.h"
#include "recorder/records_spool.h"
#include "recorder/report_block.h"
#include "survey/classification.h"
#include "survey/folder_pairing.h"
#include "survey/name_pairing.h"
#include "survey/snapshot_file.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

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

// What the walk found beside the folders themselves (the run's current_folders).
struct WalkFindings {
    explicit WalkFindings(std::string listing_work_path)
        : listings(std::move(listing_work_path))
    {
    }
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

// An entry of the snapshot's folder sections.
struct OldFile {
    std::string path;
    std::string size;
    std::string date;
};

// What is known now of a file that the snapshot lists.
struct CurrentFile {
    bool exists = false;
    bool listed = false; // size and date come from the folder's listing
    std::int64_t size = -1;
    std::string date;
};

// The file pass: the files of the new folders, then one pass over the
// snapshot's folder sections.
class ChangeDetection {
public:
    ChangeDetection(ComparisonRun const& run, WalkFindings& walk, survey::StoredFolderPlaces const& old_folder_places,
        survey::FolderList& new_folders, BlockSteps steps)
        : m_run(run)
        , m_state(run.state())
        , m_settings(run.settings())
        , m_listings(walk.listings)
        , m_unreadable_folders(walk.unreadable)
        , m_old_folder_places(old_folder_places)
        , m_new_folders(new_folders)
        , m_new_files_step(steps.new_files)
        , m_changes_step(steps.changes)
    {
    }

    PassEnd new_files_in_new_folders();
    PassEnd compare_files();

private:
    struct FolderFiles {
        korvane::Result<FileListing> listing = korvane::Error {};
        survey::SectionPairs pairs;
    };
    PassEnd next_item(survey::SnapshotItem& item);
    struct SectionScan {
        std::size_t entries = 0;
        bool in_listing_order = true;
    };
    struct NameGroup;
    PassEnd compare_section(std::string const& folder, survey::SnapshotItem& item);
    PassEnd scan_section(std::string const& folder, survey::SnapshotItem& item, SectionScan& scan);
    PassEnd section_without_listing(
        std::string const& folder, korvane::Error const& failure, bool wants_changes, survey::SnapshotItem& item);
    PassEnd carry_section(std::string const& folder_now, survey::SnapshotItem& item);
    PassEnd merge_section(std::string const& folder, ListingReader& listing, bool wants_new, bool wants_changes,
        survey::SnapshotItem& item);
    PassEnd pair_group(
        std::string const& folder, NameGroup& group, ListingReader& listing, bool wants_new, bool wants_changes);
    korvane::Result<FileListing> files_of_old_folder(std::string const& folder);
    korvane::Result<ListingReader> listing_of_old_folder(std::string const& folder);
    FolderFiles folder_files(std::string const& folder, std::vector<OldFile> const& old_files);
    PassEnd new_files_in_old_folder(std::string const& folder, FolderFiles const& current);
    PassEnd new_file_in_old_folder(std::string const& folder, std::string const& name);
    void removed_and_changed_files(std::vector<OldFile> const& old_files, FolderFiles const& current);
    static CurrentFile from_listing(ListedFile const& file);
    std::int64_t new_size(CurrentFile const& current, std::string const& path);
    std::string new_date(CurrentFile const& current, std::string const& path);
    void compare_file(OldFile const& old, CurrentFile const& current);
    void write_changed(std::string const& path, std::int64_t old_size, std::int64_t size, std::string const& old_date,
        std::string const& date);
    void write_record(std::string const& line);
    void append_waiting_records();

    survey::SnapshotReader snapshot() { return m_run.snapshot(); }
    PassEnd expect(korvane::Result<void> const& result) { return m_run.expect(result); }
    [[nodiscard]] PassEnd pump() { return m_run.pump(); }
    bool ignored_temp(std::string_view path) const { return m_run.ignored_temp(path); }
    bool carried(std::string_view folder) const { return m_unreadable_folders.cover(folder); }
    void log(korvane::Error const& error) { m_run.log(error); }
    void write_report(std::string const& line) { m_run.write_report(line); }

    ComparisonRun const& m_run;
    RecorderState& m_state;
    common::Settings const& m_settings;
    FolderListings& m_listings;
    UnreadableFolders const& m_unreadable_folders;
    survey::StoredFolderPlaces const& m_old_folder_places;
    survey::FolderList& m_new_folders;
    bool m_new_files_step = false;
    bool m_changes_step = false;

    std::optional<RecordsSpool> m_spool; // while the removed and changed file records wait
};

} // namespace recorder::detection
