/*
 * Turns the recorder's report entries into change lists, in one forward pass over the reader. Two
 * entry points share sort_record and store_block: read_period knows both ends of its period and
 * skips to the start, while read_runs_and_default_span also collects the run headers and learns
 * the end only from the last one, so it reads everything and then cuts the lists back. Both
 * helpers return false when a limited list is full; read_period then fails with an overflow, while
 * read_runs_and_default_span returns the runs without filling the default span.
 */
#include "viewer/period_reading.h"

#include "common/program_files.h"
#include "platform/errors.h"
#include "platform/text.h"
#include "recorder/classification.h"

#include <array>

namespace viewer {

namespace {

using recorder::ReportEntry;
using recorder::ReportEntryKind;

korvane::Error overflow()
{
    return korvane::Error { 6, "Overflow", "", common::kProductName };
}

bool ends_in_index_dat(std::string_view line)
{
    return platform::ends_with_ignoring_case(line, "index.dat");
}

// The lists whose counts are 16-bit stop at 32,767 entries.
bool append_limited(std::vector<std::string>& list, std::string text)
{
    if (list.size() >= static_cast<std::size_t>(common::kListLimit))
        return false;
    list.push_back(std::move(text));
    return true;
}

// The configuration file a "Y" line names, or -1.
int config_file_of(std::string_view y_line)
{
    auto lower = platform::to_lower_ascii(y_line);
    // A name's place here is the index of its file in config_changes, so the order must stay in
    // step with whatever reads that array. A line holding "C:\WINDOWS\WIN.INI" gives 2.
    constexpr char const* names[4] = { "autoexec.bat", "config.sys", "win.ini", "system.ini" };
    for (int i = 0; i < 4; ++i) {
        if (lower.find(names[i]) != std::string::npos)
            return i;
    }
    return -1;
}

// Sorts one record into the lists; false when a limited list is full. The
// entry's line becomes the path.
bool sort_record(ReportEntry& entry, ChangeLists& lists)
{
    // These answers are taken before the line is moved into the path, after which entry.line can
    // no longer be relied on.
    bool internet = recorder::is_internet_file(entry.line);
    char const code = platform::fold_ascii(entry.code());
    bool const own_shortcut = is_own_shortcut(entry.line);
    bool const index_dat = ends_in_index_dat(entry.line);
    std::string path = std::move(entry.line);
    if (!path.empty())
        path.erase(0, 1);
    switch (code) {
    case 'a':
        // True means that no list ran full, not that the record was listed: for an internet file
        // the || skips the append and still gives true.
        return internet || append_limited(lists.new_folders, std::move(path));
    case 'b':
        return internet || append_limited(lists.deleted_folders, std::move(path));
    case 'c':
        if (internet) {
            if (!index_dat)
                lists.internet_files.push_back(std::move(path));
        } else {
            // The star tells these from the "d" files, which go into the same list without one.
            lists.new_files.push_back("*" + path);
        }
        return true;
    case 'd':
        if (internet) {
            if (!index_dat)
                lists.internet_files.push_back(std::move(path));
        } else if (!own_shortcut) {
            lists.new_files.push_back(std::move(path));
        }
        return true;
    case 'e':
        return internet || append_limited(lists.deleted_files, std::move(path));
    case 'f':
        // The details line goes with its record, listed or not.
        if (internet) {
            if (!index_dat)
                lists.internet_files.push_back(std::move(path));
        } else if (!own_shortcut) {
            std::string details = std::move(entry.details);
            if (!details.empty())
                details.erase(0, 1);
            lists.changed_files.push_back({ std::move(path), std::move(details) });
        }
        return true;
    default:
        // Turn-off lines, a stray "G" or "Z", and anything else.
        return true;
    }
}

// A block that names none of the four files is passed over and counts as success. When the list
// fills up, the lines stored so far remain, so the caller must not go on to use the lists.
bool store_block(ReportEntry const& entry, ChangeLists& lists)
{
    int file = config_file_of(entry.line);
    if (file < 0)
        return true;
    auto& stored = lists.config_changes[static_cast<std::size_t>(file)].stored_lines;
    for (auto const& line : entry.block) {
        if (!append_limited(stored, line))
            return false;
    }
    return true;
}

// How far each list was filled when a run header was met.
struct ListSizes {
    // Another list that the sorting fills would need a field here and a line in both sizes_of and
    // cut_to, or the cut would leave entries from after the span.
    std::size_t new_folders, deleted_folders, deleted_files, changed_files, new_files, internet_files;
    std::array<std::size_t, 4> config;
};

ListSizes sizes_of(ChangeLists const& lists)
{
    ListSizes sizes { lists.new_folders.size(), lists.deleted_folders.size(), lists.deleted_files.size(),
                      lists.changed_files.size(), lists.new_files.size(), lists.internet_files.size(), {} };
    for (std::size_t i = 0; i < 4; ++i)
        sizes.config[i] = lists.config_changes[i].stored_lines.size();
    return sizes;
}

// The sorting only appends, so an earlier size marks exactly the entries present at that moment
// and resize drops the later ones.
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

} // namespace

RunsAndDefaultSpan read_runs_and_default_span(recorder::ReportFileReader& reader)
{
    RunsAndDefaultSpan result;
    ChangeLists lists;
    // Every header after the first, with the sizes of the lists when it was met.
    std::vector<ListSizes> later_headers;
    bool full = false;
    while (auto entry = reader.next()) {
        switch (entry->kind) {
        case ReportEntryKind::RunHeader:
            if (!result.runs.empty())
                later_headers.push_back(sizes_of(lists));
            result.runs.push_back(entry->text());
            break;
        case ReportEntryKind::TurnOff:
            break;
        case ReportEntryKind::ConfigBlock:
            // Entries before the first header belong to no run and are skipped. Once a list is
            // full nothing more is stored, but the loop goes on so that runs still gets the
            // remaining headers.
            if (!result.runs.empty() && !full)
                full = !store_block(*entry, lists);
            break;
        case ReportEntryKind::Record:
            if (!result.runs.empty() && !full)
                full = !sort_record(*entry, lists);
            break;
        }
    }
    if (result.runs.empty() || full)
        return result;
    // The span ends before the header that follows the first later header
    // with the stop text (the last header's); without one it runs to the end.
    std::string const& stop = result.runs.back();
    for (std::size_t i = 1; i < result.runs.size(); ++i) {
        if (!platform::equals_ignoring_case(result.runs[i], stop))
            continue;
        // later_headers has no element for the first run, so element i is the header after run i.
        // With headers T1, T2, T2 the stop text is T2, found at i = 1, and the lists are cut to
        // their sizes at the second T2. With T1, T2, T3 it is found at i = 2, past the two
        // elements, and nothing is cut.
        if (i < later_headers.size())
            cut_to(lists, later_headers[i]);
        break;
    }
    result.default_span = std::move(lists);
    return result;
}

bool is_own_shortcut(std::string_view line)
{
    static std::string const shortcut = std::string(common::kProductName) + ".lnk";
    return platform::ends_with_ignoring_case(line, shortcut);
}

// Needs a reader that still stands before the wanted start header, since entries are taken in
// forward order; a start text that is not met gives the end-of-file error.
korvane::Result<ChangeLists> read_period(recorder::ReportFileReader& reader, std::string_view start_text,
                                         std::string_view stop_text)
{
    // Finding the start: the first header with the start text, whatever its place.
    for (;;) {
        auto entry = reader.next();
        if (!entry)
            return platform::make_error(platform::kInputPastEndOfFile, common::kReportFileName);
        if (entry->kind == ReportEntryKind::RunHeader
            && platform::equals_ignoring_case(std::string_view(entry->line).substr(1), start_text))
            break;
    }

    ChangeLists lists;
    bool stop_passed = false;
    while (auto entry = reader.next()) {
        bool room = true;
        switch (entry->kind) {
        case ReportEntryKind::RunHeader:
            // The stop run belongs to the period, so reading ends at the header after it: start T1
            // and stop T2 in T1, T2, T3 take the records under T1 and T2. The start header is
            // already read and is not tested as a stop.
            if (stop_passed)
                return lists;
            if (platform::equals_ignoring_case(std::string_view(entry->line).substr(1), stop_text))
                stop_passed = true;
            break;
        case ReportEntryKind::TurnOff:
            break;
        case ReportEntryKind::ConfigBlock:
            room = store_block(*entry, lists);
            break;
        case ReportEntryKind::Record:
            room = sort_record(*entry, lists);
            break;
        }
        if (!room)
            return overflow();
    }
    return lists;
}

} // namespace viewer
