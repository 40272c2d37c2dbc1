/*
 * Turns report entries into journal entries, which are lists of named fields, and tallies them by
 * kind in a RunCounts that the caller owns and passes in. take_entries() hands a report entry to
 * the step for its kind; that step counts first and builds fields only when there is a callback,
 * so counting alone gives the same totals as sending. run_entry() then writes the totals as they
 * stand into one summary entry, so it belongs after the block's entries are counted.
 * counts_of_run_entry() reads them back through the same kRunCountFields table.
 */
#include "survey/journal_record.h"

#include "survey/change_details.h"
#include "survey/classification.h"

#include <charconv>

namespace survey {

namespace {

// The leading space belongs to the suffix, so cutting it off leaves the bare stamp.
constexpr std::string_view kIllegalClose = " - Closed illegally.";
constexpr std::string_view kProgram = "ORNREC";

JournalEntry entry_of(JournalSource const& source, std::string_view message_id, std::string_view priority)
{
    JournalEntry entry;
    // A configuration line's entry fills this exactly: five fields here, five from record_entry()
    // and two of its own. A changed file's entry has 14, so its vector grows on the way.
    entry.reserve(12);
    entry.push_back({ "MESSAGE_ID", std::string(message_id) });
    entry.push_back({ "PRIORITY", std::string(priority) });
    entry.push_back({ "SYSLOG_IDENTIFIER", std::string(kProgram) });
    entry.push_back({ "KORVANE_MACHINE", source.machine });
    entry.push_back({ "KORVANE_RUN", source.run });
    return entry;
}

void add(JournalEntry& entry, std::string_view name, std::string value)
{
    entry.push_back({ std::string(name), std::move(value) });
}

// The MESSAGE of an entry that record_entry() made, to say more in it.
std::string& message_of(JournalEntry& entry)
{
    // The reference returned points into the vector, and a later add() can move the fields.
    // Callers fetch it anew for each append instead of holding it.
    for (auto& field : entry) {
        if (field.name == "MESSAGE")
            return field.value;
    }
    return entry.emplace_back(JournalField { "MESSAGE", "" }).value;
}

// Builds the part that change records and configuration lines share; the callers append their own
// fields and lengthen MESSAGE afterwards. A FileAdded record of C:\A.TXT gets the MESSAGE
// "file-added C:\A.TXT".
JournalEntry record_entry(JournalSource const& source, JournalRecordKind kind, char code, std::string_view path)
{
    auto entry = entry_of(source, kRecordMessageId, "6");
    auto kind_name = journal_record_name(kind);
    std::string message(kind_name);
    message += ' ';
    message += path;
    add(entry, "MESSAGE", std::move(message));
    add(entry, "KORVANE_RECORD", std::string(kind_name));
    add(entry, "KORVANE_CODE", std::string(1, code));
    add(entry, "KORVANE_PATH", std::string(path));
    // The field is present even when the source has no host_path function; its value is then
    // empty. Calling an unset std::function would throw.
    add(entry, "KORVANE_HOST_PATH", source.host_path ? source.host_path(path) : std::string());
    return entry;
}

// Which kind a change record is. A file of the browser's cache is Internet
// activity, whatever the code that recorded it.
JournalRecordKind kind_of(RecordCode code, std::string_view line)
{
    // The result matters only for new and changed files. Folder records and removed files keep
    // their kind, so a removed cache file still counts under files_removed.
    bool const internet = is_internet_file(line);
    switch (code) {
    case RecordCode::NewFolder:
        return JournalRecordKind::FolderAdded;
    case RecordCode::RemovedFolder:
        return JournalRecordKind::FolderRemoved;
    case RecordCode::FileInNewFolder:
    case RecordCode::NewFile:
        return internet ? JournalRecordKind::InternetFile : JournalRecordKind::FileAdded;
    case RecordCode::RemovedFile:
        return JournalRecordKind::FileRemoved;
    default:
        return internet ? JournalRecordKind::InternetFile : JournalRecordKind::FileChanged;
    }
}

// The count a record of this kind adds to beside `records`, or none.
std::size_t RunCounts::*count_of_kind(JournalRecordKind kind)
{
    switch (kind) {
    case JournalRecordKind::FolderAdded:
        return &RunCounts::folders_added;
    case JournalRecordKind::FolderRemoved:
        return &RunCounts::folders_removed;
    case JournalRecordKind::FileAdded:
        return &RunCounts::files_added;
    case JournalRecordKind::FileRemoved:
        return &RunCounts::files_removed;
    case JournalRecordKind::FileChanged:
        return &RunCounts::files_changed;
    case JournalRecordKind::InternetFile:
        return &RunCounts::internet_files;
    // These kinds add to `records` alone. config_block() counts changed configuration files
    // itself, once per file, while this kind comes once per line.
    case JournalRecordKind::ConfigChanged:
    case JournalRecordKind::TurnOff:
    case JournalRecordKind::ClosedIllegally:
        break;
    }
    return nullptr;
}

void count(RunCounts& counts, JournalRecordKind kind)
{
    // Because some kinds have no count of their own, `records` can exceed the sum of the other
    // counts and must not be derived from them.
    ++counts.records;
    if (auto member = count_of_kind(kind))
        ++(counts.*member);
}

// What the steps below do with the entries of one report entry: they count
// each, and build and hand it on only where there is someone to take it.
struct EntriesTaker {
    JournalSource const* source = nullptr;
    std::function<void(JournalEntry&&)> const* each = nullptr; // none: count only
};

void change_record(ReportEntry const& entry, RecordCode code, EntriesTaker const& taker, RunCounts& counts)
{
    auto kind = kind_of(code, entry.line);
    // Counted before the check for a callback, so that both ways through give the same numbers.
    count(counts, kind);
    if (!taker.each)
        return;
    auto const& source = *taker.source;
    auto journal = record_entry(source, kind, entry.line[0], std::string_view(entry.line).substr(1));
    // The test is on the code, not the kind: a changed cache file has kind InternetFile and still
    // gets its sizes and dates.
    if (code == RecordCode::ChangedFile) {
        std::string_view details = entry.details;
        // remove_prefix() on an empty view is undefined, hence the check.
        if (!details.empty())
            details.remove_prefix(1); // its "G"
        auto sizes = sizes_of_details(details);
        auto dates = dates_of_details(details);
        add(journal, "KORVANE_OLD_SIZE", std::to_string(sizes.old_size));
        add(journal, "KORVANE_NEW_SIZE", std::to_string(sizes.new_size));
        add(journal, "KORVANE_OLD_DATE", std::move(dates.old_date));
        add(journal, "KORVANE_NEW_DATE", std::move(dates.new_date));
        message_of(journal) += ' ';
        message_of(journal) += details;
    }
    (*taker.each)(std::move(journal));
}

void config_block(ReportEntry const& entry, EntriesTaker const& taker, RunCounts& counts)
{
    // Once for the block, whatever its length: a block of three lines adds 1 here and 3 to
    // `records`, and one without lines adds 1 here and nothing there.
    ++counts.config_files_changed;
    std::string_view const file = std::string_view(entry.line).substr(1);
    for (auto const& line : entry.block) {
        count(counts, JournalRecordKind::ConfigChanged);
        if (!taker.each)
            continue;
        // Built afresh for each line, since the callback is given the entry as an rvalue and may
        // empty it.
        auto journal = record_entry(*taker.source, JournalRecordKind::ConfigChanged, entry.line[0], file);
        message_of(journal) += ": ";
        message_of(journal) += line;
        add(journal, "KORVANE_CONFIG_FILE", std::string(file));
        add(journal, "KORVANE_CONFIG_LINE", line);
        (*taker.each)(std::move(journal));
    }
}

void turn_off(ReportEntry const& entry, EntriesTaker const& taker, RunCounts& counts)
{
    std::string_view stamp = std::string_view(entry.line).substr(1);
    // The size is compared first because the subtraction is unsigned: a stamp shorter than the 20
    // characters of the suffix would wrap to a huge position, and substr() would throw.
    bool const illegal
        = stamp.size() >= kIllegalClose.size() && stamp.substr(stamp.size() - kIllegalClose.size()) == kIllegalClose;
    if (illegal)
        stamp.remove_suffix(kIllegalClose.size());
    auto kind = illegal ? JournalRecordKind::ClosedIllegally : JournalRecordKind::TurnOff;
    count(counts, kind);
    if (!taker.each)
        return;
    // Starts from entry_of() rather than record_entry(): a turn-off has its own message id and no
    // path, so the code and path fields are left out.
    auto journal = entry_of(*taker.source, kTurnOffMessageId, "6");
    add(journal, "MESSAGE",
        std::string(illegal ? "Korvane Recorder closed illegally at " : "Windows ended at ") + std::string(stamp));
    add(journal, "KORVANE_RECORD", std::string(journal_record_name(kind)));
    add(journal, "KORVANE_TURN_OFF", std::string(stamp));
    (*taker.each)(std::move(journal));
}

void take_entries(ReportEntry const& entry, EntriesTaker const& taker, RunCounts& counts)
{
    auto code = entry.code();
    // An entry without a code gives no journal entry and changes no count.
    if (!code)
        return;
    switch (entry.kind) {
    case ReportEntryKind::RunHeader:
        return;
    case ReportEntryKind::TurnOff:
        return turn_off(entry, taker, counts);
    case ReportEntryKind::ConfigBlock:
        return config_block(entry, taker, counts);
    case ReportEntryKind::Record:
        if (is_change_record(*code))
            change_record(entry, *code, taker, counts);
        return; // a stray "G" or "Z" records nothing
    }
}

// One takes the singular; zero and the rest take the plural. The words carry their own separator,
// so (1, "folder added, ", …) gives "1 folder added, ".
std::string counted(std::size_t n, std::string_view one, std::string_view many)
{
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

} // namespace

std::string_view journal_record_name(JournalRecordKind kind)
{
    switch (kind) {
    case JournalRecordKind::FolderAdded:
        return "folder-added";
    case JournalRecordKind::FolderRemoved:
        return "folder-removed";
    case JournalRecordKind::FileAdded:
        return "file-added";
    case JournalRecordKind::FileRemoved:
        return "file-removed";
    case JournalRecordKind::FileChanged:
        return "file-changed";
    case JournalRecordKind::ConfigChanged:
        return "config-changed";
    case JournalRecordKind::InternetFile:
        return "internet-file";
    case JournalRecordKind::TurnOff:
        return "turn-off";
    case JournalRecordKind::ClosedIllegally:
        return "closed-illegally";
    }
    return "";
}

// The first field of that name wins. The view points into `entry`, so it must not outlive the
// entry or a change to it. A missing field and an empty one look the same.
std::string_view field_value(JournalEntry const& entry, std::string_view name)
{
    for (auto const& field : entry) {
        if (field.name == name)
            return field.value;
    }
    return {};
}

void journal_entries_of(ReportEntry const& entry, JournalSource const& source, RunCounts& counts,
    std::function<void(JournalEntry&&)> const& each)
{
    // The taker holds bare pointers to the arguments, which is enough because it is gone when this
    // call returns. `each` must hold a function, since only the pointer is tested later.
    take_entries(entry, EntriesTaker { &source, &each }, counts);
}

void count_journal_entries(ReportEntry const& entry, RunCounts& counts)
{
    // Without a callback the steps return before they touch the source, so its null pointer is
    // never followed.
    take_entries(entry, EntriesTaker {}, counts);
}

JournalEntry run_entry(JournalSource const& source, RunCounts const& counts, std::size_t sent)
{
    auto entry = entry_of(source, kRunMessageId, counts.config_files_changed > 0 ? "5" : "6");
    std::string message = "Korvane run " + source.run + " on " + source.machine + ": " + counts_text(counts);
    // With 1000 sent of 2500 records the message ends in "(1000 of 2500 records sent to the
    // journal; …)"; when the two are equal nothing is added.
    if (sent < counts.records)
        message += " (" + std::to_string(sent) + " of " + std::to_string(counts.records)
            + " records sent to the journal; Report.dat holds them all)";
    add(entry, "MESSAGE", std::move(message));
    // Writer and reader both walk this table, so a count added to it is written here and read back
    // by counts_of_run_entry(). KORVANE_RECORDS_SENT stands outside it and is not read back.
    for (auto const& field : kRunCountFields)
        add(entry, field.field, std::to_string(counts.*field.count));
    add(entry, "KORVANE_RECORDS_SENT", std::to_string(sent));
    if (!source.note.empty())
        add(entry, "KORVANE_NOTE", source.note);
    return entry;
}

std::string counts_text(RunCounts const& counts)
{
    std::string message;
    message += counted(counts.folders_added, "folder added, ", "folders added, ");
    message += counted(counts.folders_removed, "folder removed, ", "folders removed, ");
    message += counted(counts.files_added, "file added, ", "files added, ");
    message += counted(counts.files_removed, "file removed, ", "files removed, ");
    message += counted(counts.files_changed, "file changed, ", "files changed, ");
    message += counted(counts.config_files_changed, "configuration file changed, ", "configuration files changed, ");
    // The last item has no trailing comma, so a count added after it needs the separators moved.
    message += counted(counts.internet_files, "Internet file", "Internet files");
    return message;
}

std::size_t count_in_field(std::string_view value)
{
    std::size_t count = 0;
    auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), count);
    // The whole value must be used up: "42" gives 42, while "42x", "-1", an empty value and a
    // number too large for size_t give 0.
    return failure == std::errc() && end == value.data() + value.size() ? count : 0;
}

RunCounts counts_of_run_entry(JournalEntry const& entry)
{
    RunCounts counts;
    // A missing field reads as an empty value and so becomes 0, which lets an entry without some
    // of the counts be read.
    for (auto const& field : kRunCountFields)
        counts.*field.count = count_in_field(field_value(entry, field.field));
    return counts;
}

} // namespace survey
