#pragma once
// Notes on runs: a line of text that says what a run was for ("apt-get
// install hello"), kept beside the ReportFile in "Notes.dat" so that the
// report and snapshot formats stay as they are. One line per note: the run's
// entry (its RunStamp, the text after the "*" of its header), a tab, the note:
//
//     12-21-2026 @ 06:07:01<TAB>apt-get install hello
//
// Lines are appended; for a run noted twice the later line counts. A line
// without a tab, or with an empty run or note, is passed over. Run entries
// are compared without regard to letter case, as everywhere else.

#include "base/result.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace survey {

struct RunNote {
    std::string run;  // "12-21-2026 @ 06:07:01"
    std::string note; // "apt-get install hello"
};

class RunNotes {
public:
    // Reads the notes from the lines of a notes file, any bytes.
    static RunNotes from_bytes(std::string bytes);
    // The install folder's notes; none when the file does not exist.
    [[nodiscard]] static korvane::Result<RunNotes> read(std::string_view install_folder);

    // The note of a run, if it has one.
    std::optional<std::string> note_of(std::string_view run) const;
    // Every note, one per run, in the order the runs were first noted.
    std::vector<RunNote> const& notes() const { return m_notes; }

private:
    void add(std::string_view line);
    std::vector<RunNote> m_notes;
    std::unordered_map<std::string, std::size_t> m_index; // case-folded run -> its note
};

// The note of one run of the install folder's record (nothing when it has
// none or the notes cannot be read): for the journal entry of a run.
std::optional<std::string> run_note(std::string_view install_folder, std::string_view run);

// A text made fit to be a note: every control character (a line break, a
// tab) becomes a blank, and blanks at either end go.
std::string note_text(std::string_view text);

// Appends the note of `run` (made fit with note_text; an empty one is not
// written). The caller holds the machine's lock.
[[nodiscard]] korvane::Result<void> add_run_note(
    std::string_view install_folder, std::string_view run, std::string_view note);

// After a purge: drops the notes of runs that are no longer in the record,
// keeping those of the ReportFile's runs and of the current run (the
// SnapshotFile's stamp). The file is rewritten through "Notes.new" and
// replaced in one step; when the record cannot be read, nothing is dropped.
// The caller holds the machine's lock.
[[nodiscard]] korvane::Result<void> drop_notes_of_purged_runs(std::string_view install_folder);

} // namespace survey
