/*
 * Prints a report or a run listing to a stream, as text or as a JSON document put together by
 * hand. Both report writers take their rows from summary_of(lists.counts()) and then pull the
 * entries out of ShownLists through callbacks, so entries go to the stream as they are handed
 * over. Texts of the record pass through the control-byte escape in text and through json_string
 * in JSON. Changed files go through one filter in both formats, which keeps them in step on
 * size_only.
 */
#include "tools/report/report_output.h"

#include "platform/text.h"
#include "tools/report/json_text.h"
#include "viewer/reports/listed_file.h"
#include "viewer/reports/report_content.h"
#include "viewer/reports/size_only_filter.h"

#include <algorithm>
#include <ostream>

namespace tools {

namespace {

constexpr char kIndent[] = "  ";

// Texts of the record as text output gives them: a damaged record's control
// bytes must not act on the terminal, so they are written as <XX>.
std::string shown_text(std::string_view text)
{
    return platform::escape_control_bytes(text);
}

// The same written straight to the output: a text without control bytes (a
// list line, nearly always) needs no copy.
struct Shown {
    // Borrows its text, so a Shown belongs in the same output expression as the string it views
    // and is not to be stored.
    std::string_view text;
};
std::ostream& operator<<(std::ostream& out, Shown shown)
{
    bool const plain = std::none_of(shown.text.begin(), shown.text.end(), [](char c) {
        // Where char is signed, a byte such as 0xE9 is negative and would pass as smaller than 32.
        // The cast keeps bytes from 0x80 up among the plain ones; tab and newline do count as
        // control bytes.
        auto byte = static_cast<unsigned char>(c);
        return byte < 32 || byte == 0x7F;
    });
    if (plain)
        return out.write(shown.text.data(), static_cast<std::streamsize>(shown.text.size()));
    return out << shown_text(shown.text);
}

// JSON names of the summary rows and of the category lists, by row number.
constexpr char const* kSummaryNames[viewer::kReportCategories.size()] = {
    "directories_removed",
    "directories_added",
    "files_removed",
    "files_modified",
    "files_added",
    "autoexec_bat_changed",
    "config_sys_changed",
    "win_ini_changed",
    "system_ini_changed",
    "internet_activity",
};
// write_report_json uses one index for this table and for each_config_line, so the order here must
// be the order in which the lists number the configuration files.
constexpr char const* kConfigNames[4] = { "autoexec_bat", "config_sys", "win_ini", "system_ini" };

// Returns the line unescaped; write_report_text escapes it as a whole. A span that is not live
// needs at least one header, since front() and back() are taken unchecked. Headers A, B and C end
// the line in "A to C (3 runs)", a single A in "A (1 run)".
std::string span_line(ShownReport const& shown)
{
    auto const& report = shown.report;
    std::string line;
    if (report.live) {
        line = "Report changes since current startup: " + report.started;
    } else {
        auto const& headers = report.runs.headers;
        line = "Report changes during previous computer runs: " + headers.front();
        if (headers.size() > 1)
            line += " to " + headers.back();
        line += " (" + std::to_string(headers.size()) + (headers.size() == 1 ? " run)" : " runs)");
    }
    if (shown.net)
        line += ", net effect";
    return line;
}

// "Note: TEXT" under the span line for a span of one run, "Note of RUN: TEXT"
// for each noted run of a longer one.
void write_run_notes_text(ShownReport const& shown, std::ostream& out)
{
    auto const& report = shown.report;
    // The live flag is tested first because read_live does not fill in runs, so the header count
    // says nothing about a live report.
    bool const one_run = report.live || report.runs.headers.size() == 1;
    for (auto const& noted : report.run_notes) {
        if (one_run)
            out << "Note: " << shown_text(noted.note) << "\n";
        else
            out << "Note of " << shown_text(noted.run) << ": " << shown_text(noted.note) << "\n";
    }
}

// `"run_notes": {RUN: NOTE, …}`
std::string run_notes_json(std::vector<survey::RunNote> const& notes)
{
    // No notes give "{}". The runs become keys and so should be distinct; notes_of sees to that
    // when it collects them.
    std::string text = "{";
    for (std::size_t i = 0; i < notes.size(); ++i)
        text += (i ? ", " : "") + json_string(notes[i].run) + ": " + json_string(notes[i].note);
    return text + "}";
}

// Keeps a missing text apart from an empty one: the first is null, the second a quoted empty
// string.
std::string optional_json(std::optional<std::string> const& text)
{
    return text ? json_string(*text) : "null";
}

// Writes `name: [` ... `]` with one JSON string per entry of `list`.
void json_strings(std::ostream& out, char const* name, ShownLists const& lists, viewer::ListedIn list)
{
    // This overload always ends in a comma and so cannot write the last member of an object; the
    // one for vectors can, with comma set to false.
    out << "  " << json_string(name) << ": [";
    bool first = true;
    lists.each_entry(list, [&](std::string_view text) {
        out << (first ? "" : ", ") << json_string(text);
        first = false;
    });
    out << "],\n";
}

// Writes `name: [` ... `]` with one JSON string per element.
void json_strings(std::ostream& out, char const* name, std::vector<std::string> const& texts, bool comma = true)
{
    out << "  " << json_string(name) << ": [";
    for (std::size_t i = 0; i < texts.size(); ++i)
        out << (i ? ", " : "") << json_string(texts[i]);
    out << "]" << (comma ? ",\n" : "\n");
}

// Hands each changed file the report shows (with --size-only, those whose size changed).
void each_shown_changed_file(ShownReport const& shown, ChangedFileSink const& take)
{
    // The decision rests on the details text alone. The count in the summary comes from
    // lists.counts() and does not pass this filter.
    shown.lists.each_changed_file([&](std::string_view path, std::string_view details, int changes) {
        if (shown.size_only && !viewer::size_only_filter(details))
            return;
        take(path, details, changes);
    });
}

void write_category_text(ShownReport const& shown, viewer::ReportCategory category, std::ostream& out)
{
    using viewer::ReportCategory;
    auto line = [&out](std::string_view text) { out << kIndent << Shown { text } << '\n'; };
    switch (category) {
    case ReportCategory::RemovedFolders:
        return shown.lists.each_entry(viewer::ListedIn::DeletedFolders, line);
    case ReportCategory::NewFolders:
        return shown.lists.each_entry(viewer::ListedIn::NewFolders, line);
    case ReportCategory::RemovedFiles:
        return shown.lists.each_entry(viewer::ListedIn::DeletedFiles, line);
    case ReportCategory::NewFiles:
        return shown.lists.each_entry(viewer::ListedIn::NewFiles, line);
    case ReportCategory::InternetFiles:
        return shown.lists.each_entry(viewer::ListedIn::InternetFiles, line);
    case ReportCategory::ChangedFiles:
        // The net effect adds how many changes make up each entry.
        return each_shown_changed_file(shown, [&](std::string_view path, std::string_view details, int changes) {
            // A changed file takes two lines, the path and then its details. With changes at 3 the
            // second ends in "   [3 changes]"; a count of 1 adds nothing.
            out << kIndent << Shown { path } << '\n' << kIndent << Shown { details };
            if (changes > 1)
                out << "   [" << changes << " changes]";
            out << "\n";
        });
    case ReportCategory::AutoexecBat:
    case ReportCategory::ConfigSys:
    case ReportCategory::WinIni:
    case ReportCategory::SystemIni:
        return shown.lists.each_config_line(viewer::config_file_index(category), line);
    }
}

} // namespace

// Goes over the same rows twice: first every caption with its value, then the lists of the rows
// that changed. The report's notes and failures are not written here, only in the JSON.
void write_report_text(ShownReport const& shown, std::ostream& out)
{
    out << shown_text(span_line(shown)) << "\n";
    write_run_notes_text(shown, out);
    out << "\n";
    auto const rows = summary_of(shown.lists.counts());
    for (auto const& row : rows) {
        std::string caption = viewer::category_info(row.category).summary_caption;
        // back() needs a caption that is not empty. One that already ends in a colon is left as it
        // is, so it does not get a second.
        if (caption.back() != ':')
            caption += ':';
        out << caption << " " << row.value << "\n";
    }
    for (auto const& row : rows) {
        if (!row.changed)
            continue; // the window offers no Details for it
        out << "\n" << viewer::category_info(row.category).heading << "\n";
        write_category_text(shown, row.category, out);
    }
}

void write_report_json(ShownReport const& shown, std::ostream& out)
{
    auto const& report = shown.report;
    auto const& lists = shown.lists;
    auto const rows = summary_of(lists.counts());
    bool changed = false;
    for (auto const& row : rows)
        changed = changed || row.changed;

    out << "{\n  \"korvane_report\": 1,\n";
    // The kind tells a reader which members follow: started for a live span; from, to and the full
    // list of runs for recorded ones.
    if (report.live) {
        out << "  \"span\": {\"kind\": \"live\", \"started\": " << json_string(report.started)
            << ", \"run_notes\": " << run_notes_json(report.run_notes) << "},\n";
    } else {
        out << "  \"span\": {\"kind\": \"previous_runs\", \"from\": " << json_string(report.runs.headers.front())
            << ", \"to\": " << json_string(report.runs.headers.back()) << ", \"runs\": [";
        for (std::size_t i = 0; i < report.runs.headers.size(); ++i)
            out << (i ? ", " : "") << json_string(report.runs.headers[i]);
        out << "], \"run_notes\": " << run_notes_json(report.run_notes) << "},\n";
    }
    out << "  \"net\": " << (shown.net ? "true" : "false") << ",\n";
    out << "  \"size_only\": " << (shown.size_only ? "true" : "false") << ",\n";
    out << "  \"changed\": " << (changed ? "true" : "false") << ",\n";
    out << "  \"summary\": {";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        out << (i ? ", " : "") << json_string(kSummaryNames[i]) << ": ";
        // Rows 0 to 4 are written as numbers, later ones only as whether they changed: files_added
        // at index 4 gives its value, autoexec_bat_changed at index 5 gives true or false. Adding
        // a row that counts means moving this limit together with kSummaryNames.
        if (i < 5)
            out << rows[i].value;
        else
            out << (rows[i].changed ? "true" : "false");
    }
    out << "},\n";
    json_strings(out, "deleted_directories", lists, viewer::ListedIn::DeletedFolders);
    json_strings(out, "new_directories", lists, viewer::ListedIn::NewFolders);
    json_strings(out, "deleted_files", lists, viewer::ListedIn::DeletedFiles);

    out << "  \"changed_files\": [";
    bool first = true;
    each_shown_changed_file(shown, [&](std::string_view path, std::string_view details, int changes) {
        auto sizes = viewer::sizes_of_details(details);
        out << (first ? "\n    " : ",\n    ") << "{\"path\": " << json_string(path)
            << ", \"details\": " << json_string(details) << ", \"old_size\": " << sizes.old_size
            << ", \"new_size\": " << sizes.new_size << ", \"changes\": " << changes << "}";
        first = false;
    });
    // If first is still true, no file was written, and the list closes as "[]" on one line.
    out << (first ? "],\n" : "\n  ],\n");

    out << "  \"new_files\": [";
    first = true;
    lists.each_entry(viewer::ListedIn::NewFiles, [&](std::string_view entry) {
        // entry keeps the text as listed, and path is what listed_file_path makes of it. A leading
        // '*' sets in_new_directory; the empty test comes first so that entry[0] is not read from
        // an empty view.
        out << (first ? "\n    " : ",\n    ") << "{\"entry\": " << json_string(entry)
            << ", \"path\": " << json_string(viewer::listed_file_path(entry))
            << ", \"in_new_directory\": " << (!entry.empty() && entry[0] == '*' ? "true" : "false") << "}";
        first = false;
    });
    out << (first ? "],\n" : "\n  ],\n");

    out << "  \"config_changes\": {";
    // All four names are written, with an empty list where a file has no lines to show.
    for (std::size_t i = 0; i < 4; ++i) {
        out << (i ? ", " : "") << json_string(kConfigNames[i]) << ": [";
        bool first_line = true;
        lists.each_config_line(i, [&](std::string_view line) {
            out << (first_line ? "" : ", ") << json_string(line);
            first_line = false;
        });
        out << "]";
    }
    out << "},\n";
    json_strings(out, "internet_files", lists, viewer::ListedIn::InternetFiles);
    json_strings(out, "notes", report.notes);
    // Only the descriptions are kept; read_live builds its failures with cannot, which has already
    // worked the path into that text.
    std::vector<std::string> failures;
    for (auto const& failure : report.failures)
        failures.push_back(failure.description);
    json_strings(out, "failures", failures, false);
    out << "}\n";
}

void write_runs_text(RunListing const& listing, std::ostream& out)
{
    auto write_note = [&](std::optional<std::string> const& run) {
        if (auto note = run ? listing.run_notes.note_of(*run) : std::nullopt)
            out << kIndent << "Note: " << shown_text(*note) << "\n";
    };
    for (auto const& run : listing.runs) {
        // The start may be missing; the run's "Ended" lines then stand without a start line or a
        // note.
        if (run.start)
            out << shown_text(*run.start) << "\n";
        write_note(run.start);
        for (auto const& turn_off : run.turn_offs)
            out << kIndent << "Ended: " << shown_text(turn_off) << "\n";
    }
    // The current run is held apart from runs and comes last; having no turn-off yet, it gets a
    // fixed ending.
    if (listing.current_start) {
        out << "Current run: " << shown_text(*listing.current_start) << "\n";
        write_note(listing.current_start);
        out << kIndent << "Ended: Still running\n";
    }
}

void write_runs_json(RunListing const& listing, std::ostream& out)
{
    out << "{\n  \"korvane_runs\": 1,\n  \"runs\": [";
    bool first = true;
    for (auto const& run : listing.runs) {
        // Without a start there is nothing to look a note up by, so run and note both become null,
        // while ended is still written.
        auto note = run.start ? listing.run_notes.note_of(*run.start) : std::nullopt;
        out << (first ? "\n    " : ",\n    ") << "{\"run\": " << optional_json(run.start)
            << ", \"note\": " << optional_json(note) << ", \"ended\": [";
        for (std::size_t i = 0; i < run.turn_offs.size(); ++i)
            out << (i ? ", " : "") << json_string(run.turn_offs[i]);
        out << "]}";
        first = false;
    }
    out << (first ? "],\n" : "\n  ],\n");
    out << "  \"current\": ";
    // The current run has a shape of its own, with started in place of run and no ended; null
    // means that no start is known.
    if (listing.current_start)
        out << "{\"started\": " << json_string(*listing.current_start)
            << ", \"note\": " << optional_json(listing.run_notes.note_of(*listing.current_start)) << "}\n";
    else
        out << "null\n";
    out << "}\n";
}

} // namespace tools
