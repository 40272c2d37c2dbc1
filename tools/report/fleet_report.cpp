/*
 * Builds the fleet report from journal entries, picking them by message id and folding run entries
 * into machines and record entries into a flat list of path matches. read_fleet walks the journal
 * and hands each entry inside the time span to FleetGathering::add; finish then sums, sorts and
 * gives up the result, which either writer prints. Entries must reach add in the order written,
 * since a later entry for a run displaces the earlier one and the records gathered for it. Times
 * stay in microseconds since 1970 throughout and become calendar text only on output, local in the
 * text report and UTC in JSON.
 */
#include "tools/report/fleet_report.h"

#include "platform/directory_search.h"
#include "platform/journal/journal_directory.h"
#include "tools/report/json_text.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <ostream>

namespace tools {

namespace {

constexpr std::uint64_t kUsecPerSecond = 1000000;

std::string const kMessageIdField = "MESSAGE_ID";
std::string const kMachineField = "KORVANE_MACHINE";
std::string const kRunField = "KORVANE_RUN";
std::string const kRecordField = "KORVANE_RECORD";
std::string const kPathField = "KORVANE_PATH";
std::string const kHostPathField = "KORVANE_HOST_PATH";
std::string const kSentField = "KORVANE_RECORDS_SENT";

// A missing field counts 0, so an entry that lacks a count still yields a run.
std::size_t number_of(std::optional<std::string_view> text)
{
    return text ? survey::count_in_field(*text) : 0;
}

std::string text_of(std::optional<std::string_view> text)
{
    return text ? std::string(*text) : std::string();
}

// Adds field by field through the member pointers of kRunCountFields, the same table that drives
// the reading of the counts and their JSON, so a count listed there is handled in all three.
void add_counts(survey::RunCounts& total, survey::RunCounts const& more)
{
    for (auto const& count : survey::kRunCountFields)
        total.*count.count += more.*count.count;
}

// A moment as `format` gives it, in local time or in UTC; "?" when it is
// beyond what the calendar functions take.
std::string time_text(std::uint64_t usec, bool utc, char const* format)
{
    // The part below a second is cut off, not rounded: 1999999 microseconds print as second 1.
    std::time_t seconds = static_cast<std::time_t>(usec / kUsecPerSecond);
    std::tm broken {};
    if (!(utc ? gmtime_r(&seconds, &broken) : localtime_r(&seconds, &broken)))
        return "?";
    // Both formats in use fit: "2026-12-21T06:10:03Z" takes 20 characters and the closing null,
    // which leaves room for years of more than four digits.
    char text[32];
    std::strftime(text, sizeof text, format, &broken);
    return text;
}

// A moment as local time, "2026-12-21 06:10:03".
std::string local_time_text(std::uint64_t usec)
{
    return time_text(usec, false, "%Y-%m-%d %H:%M:%S");
}

// The same in UTC for JSON, "2026-12-21T06:10:03Z".
std::string utc_time_text(std::uint64_t usec)
{
    return time_text(usec, true, "%Y-%m-%dT%H:%M:%SZ");
}

korvane::Error bad_time(std::string_view text)
{
    return korvane::Error { 0,
        "read the time \"" + std::string(text)
            + "\" (YYYY-MM-DD, YYYY-MM-DD HH:MM[:SS], today, yesterday, now or @SECONDS)",
        "", "korvane-report" };
}

void write_counts_json(survey::RunCounts const& counts, std::ostream& out)
{
    out << '{';
    bool first = true;
    for (auto const& count : survey::kRunCountFields) {
        out << (first ? "" : ", ") << '"' << count.name << "\": " << counts.*count.count;
        first = false;
    }
    out << '}';
}

std::string optional_json(std::optional<std::string> const& text)
{
    return text ? json_string(*text) : "null";
}

} // namespace

void FleetGathering::add(std::uint64_t logged_usec, FieldOf const& field)
{
    auto id = field(kMessageIdField);
    if (!id)
        return;
    // A run entry creates its machine on first sight. Entries without a machine field share one
    // machine whose name is empty.
    if (*id == survey::kRunMessageId) {
        auto name = text_of(field(kMachineField));
        // The map keeps a position, not a pointer, because m_machines may move its elements as it
        // grows. The size passed in is the place the new machine takes if the name was not there
        // yet.
        auto [place, is_new] = m_machine_index.try_emplace(name, m_machines.size());
        if (is_new)
            m_machines.push_back(FleetMachine { name, {}, {} });
        // Taken only after the push_back above, which could invalidate an earlier iterator.
        auto machine = m_machines.begin() + static_cast<std::ptrdiff_t>(place->second);
        FleetRun run;
        run.run = text_of(field(kRunField));
        run.logged_usec = logged_usec;
        for (auto const& count : survey::kRunCountFields)
            run.counts.*count.count = number_of(field(std::string(count.field)));
        run.records_sent = number_of(field(kSentField));
        // A run sent again (its machine stopped before the run was final,
        // and the next log-on recorded the same block) counts once: the
        // later sending stands, with the records that follow it.
        auto same = std::find_if(machine->runs.begin(), machine->runs.end(),
            [&](FleetRun const& earlier) { return earlier.run == run.run; });
        if (same != machine->runs.end()) {
            machine->runs.erase(same);
            // Drops only what was gathered before this entry. Records of the new sending must
            // therefore come after its run entry, or they would be erased here too. The machine is
            // compared as well, since two machines can have the same run stamp.
            std::erase_if(m_matching, [&](FleetRecord const& r) { return r.machine == name && r.run == run.run; });
        }
        // A run sent again takes its place at the end, where its later entry was written, not the
        // place of the one erased.
        machine->runs.push_back(std::move(run));
    } else if (*id == survey::kRecordMessageId && m_pattern) {
        // Without a pattern no record entry is kept, and the list of matches stays empty.
        auto path = field(kPathField);
        if (!path || !platform::wildcard_match(*m_pattern, *path))
            return;
        m_matching.push_back({ text_of(field(kMachineField)), text_of(field(kRunField)), text_of(field(kRecordField)),
            std::string(*path), text_of(field(kHostPathField)), logged_usec });
    }
}

// Totals are summed only here, when runs sent again have already replaced their earlier entries; a
// running sum in add would count those twice. Sorting breaks the positions held in m_machine_index
// and the lists are moved out, so this is the last call on a gathering.
Fleet FleetGathering::finish()
{
    for (auto& machine : m_machines) {
        for (auto const& run : machine.runs)
            add_counts(machine.totals, run.counts);
    }
    std::stable_sort(m_machines.begin(), m_machines.end(),
        [](FleetMachine const& a, FleetMachine const& b) { return a.name < b.name; });
    return Fleet { std::move(m_machines), std::move(m_matching) };
}

korvane::Result<Fleet> read_fleet(FleetQuery const& query)
{
    auto opened = platform::journal::JournalDirectory::open(query.directory);
    if (!opened)
        return korvane::Error { 0, opened.error().description, query.directory, "korvane-report" };
    auto& journal = *opened;
    std::vector<std::string> ids { kMessageIdField + "=" + std::string(survey::kRunMessageId) };
    // Record entries are asked for only when there is a path to match them against.
    if (query.path)
        ids.push_back(kMessageIdField + "=" + std::string(survey::kRecordMessageId));
    if (auto only = journal.only(ids, query.since_usec); !only)
        return korvane::Error { 0, only.error().description, query.directory, "korvane-report" };
    FleetGathering gathering(query.path);
    auto field = [&journal](std::string const& name) { return journal.field(name); };
    while (journal.next()) {
        auto logged = journal.realtime_usec();
        // Both ends of the span are included. An entry past the end is skipped without ending the
        // loop. When a run was sent again after until_usec, that later entry is not seen and the
        // earlier one stands.
        if (logged < query.since_usec || logged > query.until_usec)
            continue;
        gathering.add(logged, field);
    }
    return gathering.finish();
}

// Turns the text into microseconds since 1970. As the end of a span, a value is moved to the last
// microsecond it covers, so that the inclusive comparison in read_fleet takes in the entries of
// that whole second or day; "now" is exact either way.
korvane::Result<std::uint64_t> parse_fleet_time(std::string_view text, bool end, std::uint64_t now_usec)
{
    std::time_t const now = static_cast<std::time_t>(now_usec / kUsecPerSecond);
    if (text == "now")
        return now_usec;
    if (!text.empty() && text[0] == '@') {
        std::uint64_t seconds = 0;
        auto [stop, failure] = std::from_chars(text.data() + 1, text.data() + text.size(), seconds);
        // The number must run to the end of the text. The limit leaves room for the multiplication
        // and for the 999999 added for an end: "@100" gives 100000000 as a start and 100999999 as
        // an end.
        if (failure != std::errc() || stop != text.data() + text.size() || text.size() == 1
            || seconds > std::numeric_limits<std::uint64_t>::max() / kUsecPerSecond - 1)
            return bad_time(text);
        return seconds * kUsecPerSecond + (end ? kUsecPerSecond - 1 : 0);
    }
    std::tm day {};
    bool with_time = false;
    if (text == "today" || text == "yesterday") {
        if (!localtime_r(&now, &day))
            return bad_time(text);
        // On the first of a month this gives day 0, which mktime turns into the last day of the
        // month before.
        if (text == "yesterday")
            day.tm_mday -= 1;
        day.tm_hour = day.tm_min = day.tm_sec = 0;
    } else {
        int year = 0, month = 0, mday = 0, hour = 0, minute = 0, second = 0;
        char separator = 0, tail = 0;
        std::string copy(text);
        // The count of items read tells the forms apart: 3 for a bare date, 6 with minutes, 7 with
        // seconds. The last %c catches a character after the seconds, which makes the count 8 and
        // the text refused. The length test on a bare date demands the zeros, so "2026-1-2" is
        // refused.
        int read = std::sscanf(copy.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d%c", &year, &month, &mday, &separator, &hour,
            &minute, &second, &tail);
        bool const date_only = read == 3 && copy.size() == 10;
        bool const minutes = read == 6 && (separator == ' ' || separator == 'T');
        bool const seconds = read == 7 && (separator == ' ' || separator == 'T');
        if (!(date_only || minutes || seconds) || month < 1 || month > 12 || mday < 1 || mday > 31 || hour > 23
            || minute > 59 || second > 60 || year < 1970)
            return bad_time(text);
        with_time = !date_only;
        day.tm_year = year - 1900;
        day.tm_mon = month - 1;
        day.tm_mday = mday;
        day.tm_hour = hour;
        day.tm_min = minute;
        day.tm_sec = second;
    }
    // Lets mktime work out whether summer time holds at that moment. For "today" the flag from
    // localtime_r is that of the present hour, which can differ from midnight's on the day the
    // clocks change.
    day.tm_isdst = -1;
    std::time_t at = std::mktime(&day);
    // Besides a failure, this refuses local times that fall before 1970 in UTC, such as 1970-01-01
    // 00:00 in a zone east of it; a negative value would become a huge one in the unsigned result.
    if (at == static_cast<std::time_t>(-1) || at < 0)
        return bad_time(text);
    auto usec = static_cast<std::uint64_t>(at) * kUsecPerSecond;
    // A given time extends to the end of its second, so "06:10" ends at 06:10:00.999999. A bare
    // date, "today" and "yesterday" extend by 86400 seconds less one microsecond.
    if (end)
        usec += with_time ? kUsecPerSecond - 1 : 86400 * kUsecPerSecond - 1;
    return usec;
}

void write_fleet_text(Fleet const& fleet, FleetQuery const& query, std::ostream& out)
{
    std::size_t runs = 0;
    for (auto const& machine : fleet.machines)
        runs += machine.runs.size();
    out << "Korvane fleet: " << fleet.machines.size() << (fleet.machines.size() == 1 ? " machine, " : " machines, ")
        << runs << (runs == 1 ? " run" : " runs");
    if (query.since_text)
        out << " since " << *query.since_text;
    if (query.until_text)
        out << " until " << *query.until_text;
    out << "\n";
    for (auto const& machine : fleet.machines) {
        out << "\n"
            << machine.name << ": " << machine.runs.size() << (machine.runs.size() == 1 ? " run; " : " runs; ")
            << survey::counts_text(machine.totals) << "\n";
        for (auto const& run : machine.runs) {
            out << "  " << run.run << " (logged " << local_time_text(run.logged_usec)
                << "): " << survey::counts_text(run.counts);
            // Shown only when fewer records were sent than the run counted, as in "3 of 5 records
            // in the journal", since a path match can then miss some of that run's records.
            if (run.records_sent < run.counts.records)
                out << "; " << run.records_sent << " of " << run.counts.records << " records in the journal";
            out << "\n";
        }
    }
    if (!query.path)
        return;
    out << "\nRecords matching " << *query.path << ": " << fleet.matching.size() << "\n";
    for (auto const& record : fleet.matching)
        out << "  " << record.machine << "  " << record.run << "  " << record.record << "  " << record.path << "\n";
}

// Separators go before each element, so no comma trails the last one. Each "first" flag still set
// after its loop means an empty list, whose bracket then closes on the same line.
void write_fleet_json(Fleet const& fleet, FleetQuery const& query, std::ostream& out)
{
    out << "{\n  \"korvane_fleet\": 1,\n  \"since\": " << optional_json(query.since_text)
        << ", \"until\": " << optional_json(query.until_text) << ", \"path\": " << optional_json(query.path)
        << ",\n  \"machines\": [";
    bool first_machine = true;
    for (auto const& machine : fleet.machines) {
        out << (first_machine ? "\n    " : ",\n    ") << "{\"machine\": " << json_string(machine.name)
            << ", \"totals\": ";
        write_counts_json(machine.totals, out);
        out << ", \"runs\": [";
        bool first_run = true;
        for (auto const& run : machine.runs) {
            out << (first_run ? "\n      " : ",\n      ") << "{\"run\": " << json_string(run.run)
                << ", \"logged\": " << json_string(utc_time_text(run.logged_usec)) << ", \"counts\": ";
            write_counts_json(run.counts, out);
            out << ", \"records_sent\": " << run.records_sent << "}";
            first_run = false;
        }
        out << (first_run ? "]}" : "\n    ]}");
        first_machine = false;
    }
    out << (first_machine ? "],\n" : "\n  ],\n");
    // Unlike the text report, the list and "matched" are written even without a path; "path" is
    // null then, the list empty and "matched" false.
    out << "  \"matching_records\": [";
    bool first_record = true;
    for (auto const& record : fleet.matching) {
        out << (first_record ? "\n    " : ",\n    ") << "{\"machine\": " << json_string(record.machine)
            << ", \"run\": " << json_string(record.run) << ", \"record\": " << json_string(record.record)
            << ", \"path\": " << json_string(record.path) << ", \"host_path\": " << json_string(record.host_path)
            << ", \"logged\": " << json_string(utc_time_text(record.logged_usec)) << "}";
        first_record = false;
    }
    out << (first_record ? "],\n" : "\n  ],\n");
    out << "  \"matched\": " << (fleet.matching.empty() ? "false" : "true") << "\n}\n";
}

} // namespace tools
