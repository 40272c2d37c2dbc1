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
    std::string_view const line = entry.line;
    auto const code = entry.code();
    if (!code || !is_change_record(*code))
        return; // turn-off lines, a stray "G" or "Z", and anything else
    bool const internet = survey::is_internet_file(line);
    std::string_view const path = without_code(line);
    switch (*code) {
    case RecordCode::NewFolder:
        if (!internet)
            lists.new_folders.emplace_back(path);
        return;
    case RecordCode::RemovedFolder:
        if (!internet)
            lists.deleted_folders.emplace_back(path);
        return;
    case RecordCode::FileInNewFolder:
        if (internet) {
            if (!survey::is_internet_index(line))
                lists.internet_files.emplace_back(path);
        } else {
            // "*" + path: the line with its code replaced.
            lists.new_files.emplace_back(line)[0] = '*';
        }
        return;
    case RecordCode::NewFile:
        if (internet) {
            if (!survey::is_internet_index(line))
                lists.internet_files.emplace_back(path);
        } else if (!survey::ends_in_own_shortcut(line)) {
            lists.new_files.emplace_back(path);
        }
        return;
    case RecordCode::RemovedFile:
        if (!internet)
            lists.deleted_files.emplace_back(path);
        return;
    default: // RecordCode::ChangedFile
        // The details line goes with its record, listed or not.
        if (internet) {
            if (!survey::is_internet_index(line))
                lists.internet_files.emplace_back(path);
        } else if (!survey::ends_in_own_shortcut(line)) {
            lists.changed_files.push_back({ std::string(path), std::string(without_code(entry.details)) });
        }
        return;
    }
}

void store_block(ReportEntry const& entry, ChangeLists& lists)
{
    int file = config_file_of(entry.line);
    if (file < 0)
        return;
    auto& stored = lists.config_changes[static_cast<std::size_t>(file)].stored_lines;
    stored.insert(stored.end(), entry.block.begin(), entry.block.end());
}

} // namespace

ListSizes sizes_of(ChangeLists const& lists)
{
    ListSizes sizes { lists.new_folders.size(), lists.deleted_folders.size(), lists.deleted_files.size(),
        lists.changed_files.size(), lists.new_files.size(), lists.internet_files.size(), {} };
    for (std::size_t i = 0; i < 4; ++i)
        sizes.config[i] = lists.config_changes[i].stored_lines.size();
    return sizes;
}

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
    if (last_run < later_headers.size())
        cut_to(lists, later_headers[last_run]);
    result.default_span = std::move(lists);
    return result;
}

korvane::Result<ChangeLists> read_period(
    survey::ReportFileReader& reader, std::string_view start_text, std::string_view stop_text, SpanRuns* runs)
{
    // Finding the start: the first header with the start text, whatever its place.
    ReportEntry entry;
    for (;;) {
        if (!reader.next(entry))
            return platform::make_error(platform::kInputPastEndOfFile, common::kReportFileName);
        if (entry.kind == ReportEntryKind::RunHeader
            && platform::equals_ignoring_case(without_code(entry.line), start_text))
            break;
    }

    ChangeLists lists;
    if (runs) {
        runs->headers.assign(1, std::string(without_code(entry.line)));
        runs->starts.assign(1, ListSizes {});
    }
    bool stop_passed = false;
    while (reader.next(entry)) {
        switch (entry.kind) {
        case ReportEntryKind::RunHeader:
            if (stop_passed)
                return lists;
            if (platform::equals_ignoring_case(without_code(entry.line), stop_text))
                stop_passed = true;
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
