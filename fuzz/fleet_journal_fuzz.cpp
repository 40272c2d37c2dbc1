// Journal data is outside text: a collector holds whatever the machines sent.
// The fleet report sorts any field values into machines, runs and matching
// records and writes them as text and as JSON. The input is entries of
// "NAME=value" lines, an empty line between entries; its first line is the
// path pattern. The report's entries made from any ReportFile bytes go the
// same way, as the collector would receive them.
#include "survey/journal_record.h"
#include "tools/report/fleet_report.h"
#include "tools/report/journal_lines.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void gather(tools::FleetGathering& gathering, std::uint64_t at, Fields const& fields)
{
    gathering.add(at, [&fields](std::string const& name) -> std::optional<std::string_view> {
        for (auto const& [field, value] : fields)
            if (field == name)
                return std::string_view(value);
        return std::nullopt;
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<char const*>(data), size);
    auto first_end = text.find('\n');
    tools::FleetQuery query;
    query.path = std::string(text.substr(0, first_end));
    text = first_end == std::string_view::npos ? std::string_view() : text.substr(first_end + 1);

    tools::FleetGathering gathering(query.path);
    Fields fields;
    std::uint64_t at = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find('\n', start);
        auto line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (line.empty()) {
            gather(gathering, at++ * 1000003, fields);
            fields.clear();
        } else {
            auto equals = line.find('=');
            fields.emplace_back(std::string(line.substr(0, equals)),
                equals == std::string_view::npos ? std::string() : std::string(line.substr(equals + 1)));
        }
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    gather(gathering, at, fields);

    // The same bytes as a ReportFile block, its entries sent to the collector.
    auto reader = survey::ReportFileReader::from_bytes(std::string(text));
    survey::JournalSource source { "fuzz", "", "a note", [](std::string_view path) { return std::string(path); } };
    survey::RunCounts counts, counted;
    std::ostringstream lines;
    while (auto entry = reader.next()) {
        survey::count_journal_entries(*entry, counted);
        survey::journal_entries_of(*entry, source, counts, [&](survey::JournalEntry&& record) {
            check(!survey::field_value(record, "MESSAGE_ID").empty());
            tools::write_entry_json(record, lines);
            Fields sent;
            for (auto& field : record)
                sent.emplace_back(std::move(field.name), std::move(field.value));
            gather(gathering, at++, sent);
        });
    }
    check(counted.records == counts.records && counted.files_added == counts.files_added
        && counted.internet_files == counts.internet_files
        && counted.config_files_changed == counts.config_files_changed);
    auto run = survey::run_entry(source, counts, counts.records);
    check(survey::counts_of_run_entry(run).records == counts.records);

    auto fleet = gathering.finish();
    for (std::size_t i = 1; i < fleet.machines.size(); ++i)
        check(fleet.machines[i - 1].name < fleet.machines[i].name);
    std::ostringstream out;
    tools::write_fleet_text(fleet, query, out);
    tools::write_fleet_json(fleet, query, out);
    for (std::string_view time :
        { std::string_view(query.path.value()), std::string_view("today"), std::string_view("@1") })
        (void)tools::parse_fleet_time(time, true, 1800000000000000);
    return 0;
}
