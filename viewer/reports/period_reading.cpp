/*
 * Turns the entries of a ReportFile into ChangeLists for a span of runs. read_period follows a
 * chosen span with a SpanCursor, while read_runs_and_default_span collects everything in one pass
 * and then cuts the lists back to where the default span ends. Both pass their entries through
 * sort_record and store_block, so they sort alike. listed_record makes the choice of list without
 * copying: its result points into the entry and is good only until the reader fills that entry
 * again.
 */
#include "viewer/reports/period_reading.h"

#include "common/program_files.h"
#include "platform/errors.h"
#include "platform/text.h"
#include "survey/classification.h"

#include <array>

namespace viewer {

namespace {

using survey::RecordCode;
using survey::ReportEntry;
using survey::ReportEntryKind;

// The configuration file a "Y" line names, or -1.
int config_file_of(std::string_view y_line)
{
    // The order fixes the index into config_changes. The name may stand anywhere in the line and
    // in either letter case, so a line with "C:\WINDOWS\WIN.INI" gives 2.
    constexpr std::string_view names[4] = { "autoexec.bat", "config.sys", "win.ini", "system.ini" };
    for (int i = 0; i < 4; ++i) {
        if (platform::find_ignoring_case(y_line, names[i]) != std::string_view::npos)
            return i;
    }
    return -1;
}

// A line without its one-letter code.
std::string_view without_code(std::string_view line)
{
    return line.empty() ? line : line.substr(1);
}

// Sorts one record into the lists. Every list holds as many entries as the
// records give. The entry is only read (the reader reuses it), so each
// listed text is the one copy made of it.
void sort_record(ReportEntry const& entry, ChangeLists& lists)
{
    auto const listed = listed_record(entry);
    if (!listed)
        return;
    switch (listed->list) {
    case ListedIn::NewFolders:
        lists.new_folders.emplace_back(listed->path);
        return;
    case ListedIn::DeletedFolders:
        lists.deleted_folders.emplace_back(listed->path);
        return;
    case ListedIn::NewFiles:
        // The mark is a bare "*" here, while the live report writes "* " with a blank;
        // listed_file_path takes off both.
        if (listed->in_new_folder)
            lists.new_files.emplace_back(entry.line)[0] = '*'; // "*" + path: the line with its code replaced
        else
            lists.new_files.emplace_back(listed->path);
        return;
    case ListedIn::DeletedFiles:
        lists.deleted_files.emplace_back(listed->path);
        return;
    case ListedIn::ChangedFiles:
        lists.changed_files.push_back({ std::string(listed->path), std::string(listed->details) });
        return;
    case ListedIn::InternetFiles:
        lists.internet_files.emplace_back(listed->path);
        return;
    }
}

void store_block(ReportEntry const& entry, ChangeLists& lists)
{
    // A block that names none of the four files is dropped. Blocks for the same file in several
    // runs are appended one after another, in file order.
    auto const file = config_file_of_block(entry);
    if (!file)
        return;
    auto& stored = lists.config_changes[*file].stored_lines;
    stored.insert(stored.end(), entry.block.begin(), entry.block.end());
}

} // namespace

std::optional<ListedRecord> listed_record(ReportEntry const& entry)
{
    std::string_view const line = entry.line;
    auto const code = entry.code();
    if (!code || !is_change_record(*code))
        return std::nullopt; // turn-off lines, a stray "G" or "Z", and anything else
    bool const internet = survey::is_internet_file(line);
    ListedRecord listed;
    listed.path = without_code(line);
    // A file of the browser's cache is an Internet file, except its index.
    auto internet_file = [&]() -> std::optional<ListedRecord> {
        // An index file is dropped altogether: it does not fall back to the new or changed files.
        if (survey::is_internet_index(line))
            return std::nullopt;
        listed.list = ListedIn::InternetFiles;
        return listed;
    };
    switch (*code) {
    case RecordCode::NewFolder:
        // Folders of the browser's cache, and its removed files further down, are listed nowhere;
        // only its new and changed files count as Internet activity.
        if (internet)
            return std::nullopt;
        listed.list = ListedIn::NewFolders;
        return listed;
    case RecordCode::RemovedFolder:
        if (internet)
            return std::nullopt;
        listed.list = ListedIn::DeletedFolders;
        return listed;
    case RecordCode::FileInNewFolder:
        if (internet)
            return internet_file();
        listed.list = ListedIn::NewFiles;
        listed.in_new_folder = true;
        return listed;
    case RecordCode::NewFile:
        if (internet)
            return internet_file();
        if (survey::ends_in_own_shortcut(line))
            return std::nullopt;
        listed.list = ListedIn::NewFiles;
        return listed;
    case RecordCode::RemovedFile:
        if (internet)
            return std::nullopt;
        listed.list = ListedIn::DeletedFiles;
        return listed;
    default: // RecordCode::ChangedFile
        // The details line goes with its record, listed or not.
        if (internet)
            return internet_file();
        if (survey::ends_in_own_shortcut(line))
            return std::nullopt;
        listed.list = ListedIn::ChangedFiles;
        listed.details = without_code(entry.details);
        return listed;
    }
}

std::optional<std::size_t> config_file_of_block(ReportEntry const& block)
{
    int file = config_file_of(block.line);
    if (file < 0)
        return std::nullopt;
    return static_cast<std::size_t>(file);
}

korvane::Result<SpanCursor> SpanCursor::open(
    survey::ReportFileReader& reader, std::string_view start_text, std::string_view stop_text, bool one_run)
{
    // Finding the start: the first header with the start text, whatever its place.
    SpanCursor cursor(reader, stop_text, one_run);
    ReportEntry entry;
    for (;;) {
        // The search starts where the reader stands and uses up entries as it goes. Without a
        // matching header it ends in an error, not in an empty span.
        if (!reader.next(entry))
            return platform::make_error(platform::kInputPastEndOfFile, common::kReportFileName);
        if (entry.kind == ReportEntryKind::RunHeader
            && platform::equals_ignoring_case(without_code(entry.line), start_text))
            break;
    }
    // The header is already consumed, so next() will not deliver it. The caller gets its text from
    // first_header().
    cursor.m_first_header = std::string(without_code(entry.line));
    return cursor;
}

bool SpanCursor::next(ReportEntry& entry)
{
    if (m_ended)
        return false;
    // Noted before the read, so when a header ends the span, m_position is the start of that
    // header and not the place behind it.
    m_position = m_reader->position();
    if (!m_reader->next(entry)) {
        m_ended = true;
        return false;
    }
    if (entry.kind == ReportEntryKind::RunHeader) {
        // The stop run belongs to the span, so the end is the header after it. With headers A, B,
        // C, D, start A and stop C, B and C are delivered with their records and D ends the span;
        // with m_one_run, B already does.
        if (m_stop_passed || m_one_run) {
            m_ended = true;
            return false;
        }
        if (platform::equals_ignoring_case(without_code(entry.line), m_stop_text))
            m_stop_passed = true;
    }
    return true;
}

ListSizes sizes_of(ChangeLists const& lists)
{
    // The values are given by position and must follow the order of the members of ListSizes. Two
    // swapped counts would still compile, and cut_to would then shorten the wrong lists.
    ListSizes sizes { lists.new_folders.size(), lists.deleted_folders.size(), lists.deleted_files.size(),
        lists.changed_files.size(), lists.new_files.size(), lists.internet_files.size(), {} };
    for (std::size_t i = 0; i < 4; ++i)
        sizes.config[i] = lists.config_changes[i].stored_lines.size();
    return sizes;
}

// Works because the lists only grow at their ends: cutting to the sizes noted at a header restores
// them as they were there. The sizes must come from the same lists, since resize would fill up a
// shorter one with empty entries.
void cut_to(ChangeLists& lists, ListSizes const& sizes)
{
    lists.new_folders.resize(sizes.new_folders);
    lists.deleted_folders.resize(sizes.deleted_folders);
    lists.deleted_files.resize(sizes.deleted_files);
    lists.changed_files.resize(sizes.changed_files);
    lists.new_files.resize(sizes.new_files);
    lists.internet_files.resize(sizes.internet_files);
    for (std::size_t i = 0; i < 4; ++i)
        lists.config_changes[i].stored_lines.resize(sizes.config[i]);
}

RunsAndDefaultSpan read_runs_and_default_span(survey::ReportFileReader& reader)
{
    RunsAndDefaultSpan result;
    ChangeLists lists;
    // Every header after the first, with the sizes of the lists when it was met.
    std::vector<ListSizes> later_headers;
    ReportEntry entry;
    while (reader.next(entry)) {
        switch (entry.kind) {
        case ReportEntryKind::RunHeader:
            // The first header is left out, so later_headers[k] belongs to runs[k + 1]. Entries
            // before the first header belong to no run and are ignored below.
            if (!result.runs.empty())
                later_headers.push_back(sizes_of(lists));
            result.runs.emplace_back(without_code(entry.line));
            break;
        case ReportEntryKind::TurnOff:
            break;
        case ReportEntryKind::ConfigBlock:
            if (!result.runs.empty())
                store_block(entry, lists);
            break;
        case ReportEntryKind::Record:
            if (!result.runs.empty())
                sort_record(entry, lists);
            break;
        }
    }
    // Without a header there is no span, and default_span stays unset.
    if (result.runs.empty())
        return result;
    // The span ends before the header that follows the first later header
    // with the stop text (the last header's); without one it runs to the end.
    std::string const& stop = result.runs.back();
    std::size_t last_run = result.runs.size() - 1;
    for (std::size_t i = 1; i < result.runs.size(); ++i) {
        if (platform::equals_ignoring_case(result.runs[i], stop)) {
            last_run = i;
            break;
        }
    }
    // later_headers[last_run] is the header after the last run of the span. With A, B, C, B the
    // stop text is B, last_run is 1, and the lists are cut to their sizes at C. With A, B, C
    // last_run is 2, only two sizes were noted, and nothing is cut.
    if (last_run < later_headers.size())
        cut_to(lists, later_headers[last_run]);
    result.default_span = std::move(lists);
    return result;
}

korvane::Result<ChangeLists> read_period(
    survey::ReportFileReader& reader, std::string_view start_text, std::string_view stop_text, SpanRuns* runs)
{
    auto cursor = SpanCursor::open(reader, start_text, stop_text);
    if (!cursor)
        return cursor.error();
    ChangeLists lists;
    if (runs) {
        // assign drops what an earlier call left. The two vectors stay parallel: starts[i] holds
        // the list sizes at headers[i], so the entries of run i lie between starts[i] and starts[i
        // + 1], or the end of the lists for the last run.
        runs->headers.assign(1, cursor->first_header());
        runs->starts.assign(1, ListSizes {});
    }
    ReportEntry entry;
    while (cursor->next(entry)) {
        switch (entry.kind) {
        case ReportEntryKind::RunHeader:
            if (runs) {
                runs->headers.emplace_back(without_code(entry.line));
                runs->starts.push_back(sizes_of(lists));
            }
            break;
        case ReportEntryKind::TurnOff:
            break;
        case ReportEntryKind::ConfigBlock:
            store_block(entry, lists);
            break;
        case ReportEntryKind::Record:
            sort_record(entry, lists);
            break;
        }
    }
    return lists;
}

} // namespace viewer
