/*
 * Keeps notes in a text file that is only appended to, and reads them into a list with an index
 * from the lower-cased run to its place. The writer does not look for an earlier note of the same
 * run; the duplicate is settled on reading. After a purge the file is filtered against the runs
 * still in the record and replaced through a work file. Both writing and reading pass a note
 * through note_text, so the one-line form holds whichever way the text came in.
 */
#include "survey/run_notes.h"

#include "base/program_files.h"
#include "platform/file_operations.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "survey/report_file.h"

#include <unordered_set>

namespace survey {

namespace {

constexpr char kSeparator = '\t';

std::string path_in(std::string_view install_folder, std::string_view name)
{
    // No separator is put between the two, so the install folder must come with its trailing one.
    return std::string(install_folder) + std::string(name);
}

// The run a notes line is about, or nothing for a line that is no note.
std::optional<std::string_view> run_of_line(std::string_view line)
{
    // The first tab divides the line. Later ones fall into the note, where note_text turns them
    // into blanks.
    auto tab = line.find(kSeparator);
    if (tab == std::string_view::npos || tab == 0 || tab + 1 == line.size())
        return std::nullopt;
    return line.substr(0, tab);
}

// The runs whose notes stay: every run header of the ReportFile and the
// current run. Nothing when the record cannot be read.
std::optional<std::unordered_set<std::string>> runs_in_record(std::string_view install_folder)
{
    std::unordered_set<std::string> runs;
    auto report_path = path_in(install_folder, korvane::program_files::kReportFileName);
    // A file that does not exist simply adds no runs. One that exists but cannot be opened gives
    // no set at all, since its runs would otherwise pass for purged ones.
    if (platform::is_file(report_path)) {
        auto reader = ReportFileReader::open(report_path);
        if (!reader)
            return std::nullopt;
        ReportEntry entry;
        while (reader->next(entry))
            if (entry.kind == ReportEntryKind::RunHeader)
                runs.insert(platform::to_lower_ascii(entry.text()));
        // The loop above also stops when reading fails. A set cut short there would cost the runs
        // further on their notes.
        if (reader->text().read_error())
            return std::nullopt;
    }
    auto snapshot_path = path_in(install_folder, korvane::program_files::kSnapshotFileName);
    if (platform::is_file(snapshot_path)) {
        auto snapshot = platform::TextReader::open(snapshot_path);
        if (!snapshot)
            return std::nullopt;
        if (auto stamp = snapshot->read_line())
            runs.insert(platform::to_lower_ascii(*stamp));
    }
    return runs;
}

} // namespace

RunNotes RunNotes::from_bytes(std::string bytes)
{
    RunNotes notes;
    for (auto const& line : platform::split_lines(bytes))
        notes.add(line);
    return notes;
}

korvane::Result<RunNotes> RunNotes::read(std::string_view install_folder)
{
    RunNotes notes;
    auto path = path_in(install_folder, korvane::program_files::kRunNotesFileName);
    if (!platform::is_file(path))
        return notes;
    auto reader = platform::TextReader::open(path);
    if (!reader)
        return reader.error();
    std::string line;
    while (reader->read_line(line))
        notes.add(line);
    if (auto failure = reader->read_error())
        return *failure;
    return notes;
}

void RunNotes::add(std::string_view line)
{
    auto run = run_of_line(line);
    if (!run)
        return;
    // A note of blanks alone gets past run_of_line but is empty here; it is ignored and does not
    // erase an earlier note.
    auto note = note_text(line.substr(run->size() + 1));
    if (note.empty())
        return;
    // The index offered is the one push_back is about to fill; for a known run try_emplace changes
    // nothing and yields the old place. Lines for "R1", "R2" and "r1" thus leave two notes: "R1"
    // at 0, in its first spelling but with the third line's text, and "R2" at 1.
    auto [at, added] = m_index.try_emplace(platform::to_lower_ascii(*run), m_notes.size());
    if (added)
        m_notes.push_back({ std::string(*run), std::move(note) });
    else
        m_notes[at->second].note = std::move(note);
}

std::optional<std::string> RunNotes::note_of(std::string_view run) const
{
    auto at = m_index.find(platform::to_lower_ascii(run));
    if (at == m_index.end())
        return std::nullopt;
    return m_notes[at->second].note;
}

std::optional<std::string> run_note(std::string_view install_folder, std::string_view run)
{
    auto notes = RunNotes::read(install_folder);
    if (!notes)
        return std::nullopt;
    return notes->note_of(run);
}

std::string note_text(std::string_view text)
{
    std::string fit(text);
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and would be
    // blanked as well.
    for (auto& c : fit)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    auto first = fit.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    auto last = fit.find_last_not_of(' ');
    // For a tab, "apt-get install hello" and a line break, first is 1 and last is 21, so 21
    // characters are kept.
    return fit.substr(first, last - first + 1);
}

korvane::Result<void> add_run_note(std::string_view install_folder, std::string_view run, std::string_view note)
{
    // The run is made fit too: a tab inside it would move the point where the line is split on
    // reading.
    auto fit_run = note_text(run);
    auto fit_note = note_text(note);
    if (fit_run.empty() || fit_note.empty())
        return {};
    auto writer = platform::TextWriter::open(
        path_in(install_folder, korvane::program_files::kRunNotesFileName), platform::TextWriter::Mode::Append);
    if (!writer)
        return writer.error();
    if (auto written = writer->write_line(fit_run + kSeparator + fit_note); !written)
        return written;
    return writer->close();
}

korvane::Result<void> drop_notes_of_purged_runs(std::string_view install_folder)
{
    auto notes_path = path_in(install_folder, korvane::program_files::kRunNotesFileName);
    if (!platform::is_file(notes_path))
        return {};
    auto runs = runs_in_record(install_folder);
    if (!runs)
        return {};
    auto bytes = platform::read_whole_file(notes_path);
    if (!bytes)
        return bytes.error();
    std::vector<std::string> kept;
    bool dropped = false;
    // Kept lines are copied as they stand and in order, so the later of two notes for a run still
    // counts. A line that is no note is dropped as well.
    for (auto& line : platform::split_lines(*bytes)) {
        auto run = run_of_line(line);
        if (run && runs->count(platform::to_lower_ascii(*run)))
            kept.push_back(std::move(line));
        else
            dropped = true;
    }
    if (!dropped)
        return {};
    auto work_path = path_in(install_folder, korvane::program_files::kRunNotesWorkName);
    auto written = [&]() -> korvane::Result<void> {
        auto writer = platform::TextWriter::open(work_path, platform::TextWriter::Mode::Create);
        if (!writer)
            return writer.error();
        for (auto const& line : kept)
            if (auto line_written = writer->write_line(line); !line_written)
                return line_written;
        return writer->close();
    }();
    // The rename waits until the work file is written and closed without failure. Until then the
    // notes file is untouched, and a failure at either step only removes the work file.
    if (written)
        written = platform::rename_file(work_path, notes_path);
    if (!written)
        (void)platform::delete_file(work_path);
    return written;
}

} // namespace survey
