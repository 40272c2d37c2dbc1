/*
 * Reads the run's block back from the report file, turns its records into journal entries and
 * passes them to a sink. The whole block is read before the first send, because the run entry goes
 * first and carries the counts. One source object links the steps: reading fills in its run
 * header, and the note is then looked up by that header. A send that does not succeed ends the
 * sending.
 */
#include "recorder/journal_run.h"

#include "common/program_files.h"
#include "platform/written_host_path.h"
#include "recorder/error_log.h"
#include "survey/report_file.h"
#include "survey/run_notes.h"

#include <vector>

namespace recorder {

namespace {

class HostJournal final : public JournalSink {
public:
    bool available() const override { return platform::journal::available(); }
    korvane::Result<platform::journal::SendOutcome> send(survey::JournalEntry const& entry) override
    {
        m_fields.clear();
        for (auto const& field : entry) {
            auto& text = m_fields.emplace_back(field.name);
            text += '=';
            text += field.value;
        }
        return platform::journal::send_entry(m_fields);
    }

private:
    std::vector<std::string> m_fields; // reused from entry to entry
};

// Reads the block, counting every record and keeping the entries to send.
struct ReadBlock {
    survey::RunCounts counts;
    std::vector<survey::JournalEntry> records;
    bool read = false;
};

// Leaves `read` false when the file cannot be opened or no run header stands at `block_start`; the
// caller then sends nothing. With `keep` 0 every record is only counted.
ReadBlock read_block(
    RecorderState const& state, std::uint64_t block_start, survey::JournalSource& source, std::size_t keep)
{
    ReadBlock block;
    auto reader = survey::ReportFileReader::open(state.path_of(common::kReportFileName));
    if (!reader || !reader->text().seek(block_start))
        return block;
    survey::ReportEntry entry;
    if (!reader->next(entry) || entry.kind != survey::ReportEntryKind::RunHeader)
        return block;
    source.run = entry.text();
    while (reader->next(entry)) {
        if (entry.kind == survey::ReportEntryKind::RunHeader)
            break;
        // Past the entries sent, the records are only counted.
        if (block.records.size() >= keep) {
            survey::count_journal_entries(entry, block.counts);
            continue;
        }
        survey::journal_entries_of(entry, source, block.counts, [&](survey::JournalEntry&& record) {
            // One report entry can give several records: with `keep` 1000, 999 held and three
            // handed in, the first is held and the other two are dropped.
            if (block.records.size() < keep)
                block.records.push_back(std::move(record));
        });
    }
    block.read = true;
    return block;
}

} // namespace

JournalSink& host_journal()
{
    static HostJournal journal;
    return journal;
}

void send_block_to_journal(
    RecorderState const& state, std::uint64_t block_start, platform::Machine const& machine, JournalSink& sink)
{
    auto const records = machine.journal_records();
    if (records == platform::JournalRecords::None || !sink.available())
        return;
    survey::JournalSource source;
    source.machine = machine.name();
    source.host_path = [&machine](std::string_view path) { return platform::written_host_path(machine, path); };
    auto block
        = read_block(state, block_start, source, records == platform::JournalRecords::All ? kJournalRecordLimit : 0);
    if (!block.read)
        return;
    // The records were made before the note is set, so of the entries only the run entry is built
    // with it.
    if (auto note = survey::run_note(state.install_folder, source.run))
        source.note = std::move(*note);
    auto send = [&](survey::JournalEntry const& entry) {
        auto sent = sink.send(entry);
        if (!sent) {
            append_error_log(state, sent.error());
            return false;
        }
        // An outcome other than Sent ends the sending without a line in the error log.
        return *sent == platform::journal::SendOutcome::Sent;
    };
    if (!send(survey::run_entry(source, block.counts, block.records.size())))
        return;
    for (auto const& record : block.records) {
        if (!send(record))
            return;
    }
}

} // namespace recorder
