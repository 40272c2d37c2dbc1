#pragma once
// Reading the change records of a span of previous runs from the ReportFile
// into a fresh ChangeLists.

#include "base/result.h"
#include "survey/report_file.h"
#include "viewer/reports/change_lists.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace viewer {

// How far each list of a ChangeLists was filled at one moment of a reading.
struct ListSizes {
    std::size_t new_folders = 0, deleted_folders = 0, deleted_files = 0, changed_files = 0, new_files = 0,
                internet_files = 0;
    std::array<std::size_t, 4> config {};
};
ListSizes sizes_of(ChangeLists const&);
// Cuts every list back to the sizes given (taken earlier from the same lists).
void cut_to(ChangeLists&, ListSizes const&);

// Where each run of a span begins in the lists read for it: the header texts
// of the span's runs in file order, and the sizes of the lists when each of
// them was met. The entries of run i are those from starts[i] up to
// starts[i + 1] (the end of the lists for the last run).
struct SpanRuns {
    std::vector<std::string> headers;
    std::vector<ListSizes> starts;
};

// The list a change record is shown in, and the text it is listed with.
enum class ListedIn { NewFolders, DeletedFolders, NewFiles, DeletedFiles, ChangedFiles, InternetFiles };
struct ListedRecord {
    ListedIn list = ListedIn::NewFiles;
    std::string_view path;      // the line without its code
    bool in_new_folder = false; // a new file listed as "*" + path
    std::string_view details;   // a changed file: its details line without its code
};
// The listing of one record of the ReportFile (views into `entry`), nothing
// for a record no list shows.
std::optional<ListedRecord> listed_record(survey::ReportEntry const& entry);
// The configuration file (an index of ChangeLists::config_changes) whose
// stored lines a block adds to, nothing for a block of another file.
std::optional<std::size_t> config_file_of_block(survey::ReportEntry const& block);

// The entries of a span of runs, one at a time, in file order: the span
// read_period reads, or with `one_run` its first run alone.
class SpanCursor {
public:
    // Fails with "Input past end of file" when no header equals the start text.
    [[nodiscard]] static korvane::Result<SpanCursor> open(survey::ReportFileReader& reader, std::string_view start_text,
        std::string_view stop_text, bool one_run = false);
    // The header text (without the "*") of the span's first run.
    std::string const& first_header() const { return m_first_header; }
    // The next entry of the span (a later run's header too); false at its end.
    bool next(survey::ReportEntry& entry);
    // Where the entry next() handed out last begins in the file.
    std::uint64_t position() const { return m_position; }

private:
    SpanCursor(survey::ReportFileReader& reader, std::string_view stop_text, bool one_run)
        : m_reader(&reader)
        , m_stop_text(stop_text)
        , m_one_run(one_run)
    {
    }
    survey::ReportFileReader* m_reader;
    std::string m_stop_text;
    std::string m_first_header;
    bool m_one_run = false;
    bool m_stop_passed = false;
    bool m_ended = false;
    std::uint64_t m_position = 0;
};

// Reads from the first run header whose text equals `start_text` through the
// run opened by the first later header equal to `stop_text` (to the end of the
// file when none follows), both ignoring case. Fails with "Input past end of
// file" when no header equals the start text. Every list holds as many
// entries as the records give. With `runs`, also notes where each run of the
// span begins in the lists.
[[nodiscard]] korvane::Result<ChangeLists> read_period(survey::ReportFileReader& reader, std::string_view start_text,
    std::string_view stop_text, SpanRuns* runs = nullptr);

// The run headers of a ReportFile in file order (texts without the "*"), and
// on the same pass the report of the default span, the first run through the
// last, so that the usual choice needs no second reading of the file.
struct RunsAndDefaultSpan {
    std::vector<std::string> runs;
    // Equal to read_period(first run, last run); nothing without runs.
    std::optional<ChangeLists> default_span;
};
RunsAndDefaultSpan read_runs_and_default_span(survey::ReportFileReader&);

} // namespace viewer
