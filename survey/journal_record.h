#pragma once
// A run's block of the ReportFile as journal entries: the fields and message
// ids that the recorder sends, `korvane-report show --format jsonl` writes and
// `korvane-report fleet` reads. One place for the names, so the three agree.
//
// The run's entry: MESSAGE (one readable line of counts), MESSAGE_ID
// kRunMessageId, PRIORITY (5 notice when a configuration file changed, else 6
// info), KORVANE_MACHINE, KORVANE_RUN (the block's RunStamp), a count field
// per kind and KORVANE_RECORDS / KORVANE_RECORDS_SENT, and KORVANE_NOTE
// when the run has a note.
// A record's entry: MESSAGE_ID kRecordMessageId, KORVANE_RECORD (a kind
// below), KORVANE_CODE (the ChangeCode letter), KORVANE_PATH (the Windows
// path), KORVANE_HOST_PATH; a changed file adds KORVANE_OLD_SIZE,
// KORVANE_NEW_SIZE, KORVANE_OLD_DATE, KORVANE_NEW_DATE; a configuration
// line KORVANE_CONFIG_FILE and KORVANE_CONFIG_LINE. A turn-off line is an
// entry of its own, MESSAGE_ID kTurnOffMessageId, KORVANE_RECORD turn-off or
// closed-illegally, KORVANE_TURN_OFF its RunStamp. Every entry carries
// KORVANE_MACHINE, KORVANE_RUN and SYSLOG_IDENTIFIER ORNREC.

#include "survey/report_file.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace survey {

inline constexpr std::string_view kRunMessageId = "7e068ba8e9894979b07f85c4da7cbf6c";
inline constexpr std::string_view kRecordMessageId = "12993b65484742a1ab40209a6ae97778";
inline constexpr std::string_view kTurnOffMessageId = "0adb08c1004a4b5d877f076ccfa6ce0e";

// The values of KORVANE_RECORD.
enum class JournalRecordKind {
    FolderAdded,
    FolderRemoved,
    FileAdded,
    FileRemoved,
    FileChanged,
    ConfigChanged,
    InternetFile,
    TurnOff,
    ClosedIllegally,
};
std::string_view journal_record_name(JournalRecordKind);

struct JournalField {
    std::string name;
    std::string value;
};
using JournalEntry = std::vector<JournalField>;

// The value of field `name` in `entry`, or "" without one.
std::string_view field_value(JournalEntry const& entry, std::string_view name);

// The counts a run's entry carries, one per kind of record.
struct RunCounts {
    std::size_t folders_added = 0, folders_removed = 0, files_added = 0, files_removed = 0, files_changed = 0,
                config_files_changed = 0, internet_files = 0;
    std::size_t records = 0; // record entries the block gives (configuration lines and turn-offs included)
};

// The counts as a run's entry gives them: its field, the count's own name
// (the key the fleet report's JSON gives it), and the count.
struct RunCountField {
    std::string_view field;
    std::string_view name;
    std::size_t RunCounts::*count;
};
inline constexpr RunCountField kRunCountFields[] = {
    { "KORVANE_FOLDERS_ADDED", "folders_added", &RunCounts::folders_added },
    { "KORVANE_FOLDERS_REMOVED", "folders_removed", &RunCounts::folders_removed },
    { "KORVANE_FILES_ADDED", "files_added", &RunCounts::files_added },
    { "KORVANE_FILES_REMOVED", "files_removed", &RunCounts::files_removed },
    { "KORVANE_FILES_CHANGED", "files_changed", &RunCounts::files_changed },
    { "KORVANE_CONFIG_FILES_CHANGED", "config_files_changed", &RunCounts::config_files_changed },
    { "KORVANE_INTERNET_FILES", "internet_files", &RunCounts::internet_files },
    { "KORVANE_RECORDS", "records", &RunCounts::records },
};

// A count field's value read back: a whole decimal number, else 0.
std::size_t count_in_field(std::string_view value);

// Where a block's entries come from. `host_path` gives the host path of a
// Windows path ("" when it lies on no drive).
struct JournalSource {
    std::string machine;
    std::string run;  // the block's RunStamp, the header without its "*"
    std::string note; // the user's note on the run (KORVANE_NOTE in the run's entry), "" for none
    std::function<std::string(std::string_view windows_path)> host_path;
};

// Hands the journal entries of one entry of a block (a configuration block
// gives one per line, a run header none) to `each`, and counts them.
void journal_entries_of(
    ReportEntry const&, JournalSource const&, RunCounts&, std::function<void(JournalEntry&&)> const& each);

// Only the counting of journal_entries_of, for the entries past those sent.
void count_journal_entries(ReportEntry const&, RunCounts&);

// The counts as the run's MESSAGE gives them: "1 folder added, 0 folders
// removed, …, 0 Internet files".
std::string counts_text(RunCounts const&);

// The run's entry. `sent` is how many record entries go to the journal with
// it; fewer than counts.records is said in its MESSAGE.
JournalEntry run_entry(JournalSource const&, RunCounts const&, std::size_t sent);

// The counts of a run's entry read back from its fields; a field that is no
// number counts 0.
RunCounts counts_of_run_entry(JournalEntry const&);

} // namespace survey
