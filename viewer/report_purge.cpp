/*
 * Lists the runs in a report file and cuts the file down to start at a chosen one. Each run is
 * known by its header text and the position where that header begins. The purge looks the text up
 * again in a freshly opened file, copies everything from that position into a second file and
 * renames the copy over the report. With no match nothing is written.
 */
#include "viewer/report_purge.h"

#include "platform/file_operations.h"
#include "platform/text.h"
#include "platform/text_file.h"

namespace viewer {

std::vector<PurgeRun> list_purge_runs(recorder::ReportFileReader& reader)
{
    std::vector<PurgeRun> runs;
    for (;;) {
        // Taken before next() moves on, so it marks the start of the header itself; taken after, a
        // copy from there would lose the header line.
        auto position = reader.position();
        auto entry = reader.next();
        if (!entry)
            break;
        if (entry->kind == recorder::ReportEntryKind::RunHeader)
            runs.push_back(PurgeRun { entry->text(), position });
    }
    return runs;
}

std::optional<PurgeRun> find_purge_run(recorder::ReportFileReader& reader, std::string_view chosen)
{
    for (;;) {
        auto position = reader.position();
        auto entry = reader.next();
        if (!entry)
            return std::nullopt;
        // The first match wins, so of two runs with the same header text the earlier one is kept,
        // with all that follows it.
        if (entry->kind == recorder::ReportEntryKind::RunHeader && platform::equals_ignoring_case(entry->text(), chosen))
            return PurgeRun { entry->text(), position };
    }
}

korvane::Result<void> keep_lines_from(recorder::ReportFileReader& reader, std::uint64_t position,
                                      LineKeeper const& keep)
{
    auto& text = reader.text();
    if (auto sought = text.seek(position); !sought)
        return sought.error();
    while (auto line = text.read_line()) {
        if (auto kept = keep(*line); !kept)
            return kept;
    }
    return {};
}

namespace {

// Every line from `position` on, verbatim and in order, into a new file.
korvane::Result<void> copy_lines_from(recorder::ReportFileReader& reader, std::uint64_t position,
                                      std::string_view new_path)
{
    auto writer = platform::TextWriter::open(new_path, platform::TextWriter::Mode::Create);
    if (!writer)
        return writer.error();
    auto copied = keep_lines_from(reader, position, [&](std::string const& line) { return writer->write_line(line); });
    if (!copied)
        return copied;
    // A failure that shows up at closing is returned too, and so stops the rename.
    return writer->close();
}

} // namespace

korvane::Result<PurgeOutcome> purge_report_file(std::string_view report_path, std::string_view new_path,
                                                std::string_view chosen)
{
    auto reader = recorder::ReportFileReader::open(report_path);
    if (!reader)
        return reader.error();
    auto run = find_purge_run(reader.value(), chosen);
    if (!run)
        return PurgeOutcome::NoMatch;

    auto copied = copy_lines_from(reader.value(), run->position, new_path);
    reader->text().close();
    // The ReportFile is replaced only by a complete, closed copy, in one step,
    // so no reader ever finds it missing or half written.
    if (copied)
        copied = platform::rename_file(new_path, report_path);
    // Reached by a failed copy or a failed rename. The delete's own result is dropped so that the
    // first error is the one returned.
    if (!copied) {
        (void)platform::delete_file(new_path);
        return copied.error();
    }
    return PurgeOutcome::Purged;
}

} // namespace viewer
