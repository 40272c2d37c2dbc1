#pragma once
// `korvane-report fleet`: what a collector's journal files say of the
// machines that send to it. Per machine its runs in a span of time with their
// counts, and the records whose Windows path matches a pattern (D:\bin\*:
// which machines got a new command), from the entries the recorder sends
// (survey/journal_record.h).

#include "base/result.h"
#include "survey/journal_record.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

struct FleetQuery {
    std::string directory;
    std::uint64_t since_usec = 0;                                         // entries written from here
    std::uint64_t until_usec = std::numeric_limits<std::uint64_t>::max(); // up to here, included
    std::optional<std::string> since_text, until_text;                    // as given, for the report's heading
    std::optional<std::string> path;                                      // a Windows wildcard, letter case ignored
};

struct FleetRun {
    std::string run; // KORVANE_RUN
    std::uint64_t logged_usec = 0;
    survey::RunCounts counts;
    std::size_t records_sent = 0;
};

struct FleetMachine {
    std::string name;
    std::vector<FleetRun> runs; // in the order written
    survey::RunCounts totals;
};

struct FleetRecord {
    std::string machine, run, record, path, host_path;
    std::uint64_t logged_usec = 0;
};

struct Fleet {
    std::vector<FleetMachine> machines; // by name
    std::vector<FleetRecord> matching;  // in the order written
};

// Sorts the entries read into a Fleet. Any field value is taken as bytes; a
// count that is no number counts 0, an entry without a machine is "".
class FleetGathering {
public:
    using FieldOf = std::function<std::optional<std::string_view>(std::string const& name)>;
    explicit FleetGathering(std::optional<std::string> path_pattern)
        : m_pattern(std::move(path_pattern))
    {
    }
    void add(std::uint64_t logged_usec, FieldOf const& field);
    Fleet finish();

private:
    std::optional<std::string> m_pattern;
    std::vector<FleetMachine> m_machines;
    std::map<std::string, std::size_t, std::less<>> m_machine_index; // name -> place in m_machines
    std::vector<FleetRecord> m_matching;
};

// Reads the journal files of query.directory.
[[nodiscard]] korvane::Result<Fleet> read_fleet(FleetQuery const&);

// A time given to --since or --until, local time: YYYY-MM-DD, YYYY-MM-DD
// HH:MM[:SS] (or with a T), today, yesterday, now, or @SECONDS since 1970.
// `end` takes a bare date as its last second.
[[nodiscard]] korvane::Result<std::uint64_t> parse_fleet_time(std::string_view text, bool end, std::uint64_t now_usec);

void write_fleet_text(Fleet const&, FleetQuery const&, std::ostream&);
void write_fleet_json(Fleet const&, FleetQuery const&, std::ostream&);

} // namespace tools
