#pragma once
// The recorder's comparison, shared by its passes (detect_changes.cpp runs
// them in order). The folder pass (folder_pass.cpp) compares the walk's
// folders with the snapshot's folder list; the file pass (file_pass.cpp)
// lists the files of the new folders and reads the snapshot's folder
// sections once for the new, removed and changed files of the old ones; the
// configuration pass (config_pass.cpp) compares the stored copies of the
// start-up files. Each pass ends with a PassEnd.

#include "common/settings.h"
#include "recorder/error_log.h"
#include "recorder/folder_listings.h"
#include "recorder/recorder_state.h"
#include "recorder/records_spool.h"
#include "survey/classification.h"
#include "survey/folder_pairing.h"
#include "survey/name_pairing.h"
#include "survey/snapshot_file.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace recorder::detection {

// The work file of the records that wait (RecordsSpool).
inline constexpr std::string_view kRecordsWorkFile = "Records.tmp";
// The first block of all is written here and becomes "Report.dat" only when it
// is whole: with no earlier report there is no backup copy to put back.
inline constexpr std::string_view kFirstBlockWorkFile = "Report.wrk";

// How a pass of the comparison ended.
enum class PassEnd {
    Done,
    SnapshotEnded, // reading went past the end of the snapshot: the block ends as it stands
    Abandoned,     // the guard closed the files and put the backups back: stop at once
};

using FoldedSet = std::unordered_set<std::string>;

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

class ChangeDetection {
public:
    explicit ChangeDetection(RecorderState& state)
        : m_state(state)
        , m_settings(state.settings)
        , m_listings(state.path_of(kListingWorkFile))
    {
    }

    void run();

private:
    // The run around the passes (detect_changes.cpp).
    void abandon();
    PassEnd walk();
    bool open_previous_snapshot();
    bool read_old_folders();
    PassEnd compare();
    void open_report();
    bool drop_block_of_same_run(std::string const& report);
    void finish();

    // The folder pass.
    PassEnd pair_and_compare_folders(bool folder_step);
    PassEnd compare_folders(survey::FolderPairing const& pairing);
    bool folder_is_gone(std::string const& folder);
    // Whether a folder path (as spelt now) is an unreadable folder or lies below one.
    bool carried(std::string_view folder) const;
    void carry_old_folders_below_unreadable(survey::FolderPairing const& pairing);

    // The file pass.
    struct FolderFiles {
        korvane::Result<FileListing> listing = korvane::Error {};
        survey::SectionPairs pairs;
    };
    PassEnd new_files_in_new_folders();
    PassEnd compare_files();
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

    // The configuration pass.
    PassEnd compare_config_files();

    // Shared by the passes.
    survey::SnapshotReader snapshot() { return survey::SnapshotReader(*m_state.snapshot_in); }
    PassEnd expect(korvane::Result<void> const& result);
    PassEnd expect(korvane::Error const& error);
    [[nodiscard]] PassEnd pump();
    bool ignored_temp(std::string_view path) const
    {
        return survey::is_ignored_temp(path, m_settings.ignore_temp_files);
    }
    void log(korvane::Error const& error) { append_error_log(m_state, error); }
    void log_if_failed(korvane::Result<void> const& result);
    void write_report(std::string const& line);

    RecorderState& m_state;
    common::Settings const& m_settings;
    FolderListings m_listings;
    std::string m_stamp;
    survey::FolderList m_old_folders;
    survey::StoredFolderPlaces m_old_folder_places;
    survey::FolderList m_new_folders;
    FoldedSet m_drives_not_ready;
    // Folders of this walk that could not be listed: passed over, their
    // stored entries carried into the new snapshot unchanged.
    std::unordered_set<std::string> m_unreadable_folders;
    bool m_new_files_step = false;
    bool m_changes_step = false;
    bool m_had_report = false;
    std::uint64_t m_block_start = 0; // where the block begins in the report
    bool m_report_failed = false;

    std::optional<RecordsSpool> m_spool; // while the removed and changed file records wait
};

} // namespace recorder::detection
