// The manual purge over any ReportFile bytes: the runs it offers, and what a
// rewrite from a chosen run keeps. The kept lines must be the tail of the
// file from a run header whose entry is the chosen one, and the first such
// header; a text that names no run keeps nothing.

#include "platform/text.h"
#include "platform/text_file.h"
#include "survey/report_file.h"
#include "viewer/reports/purge_runs.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

std::vector<std::string> kept_lines(std::string const& bytes, std::string const& chosen, bool& matched)
{
    auto reader = survey::ReportFileReader::from_bytes(bytes);
    auto run = viewer::find_purge_run(reader, chosen);
    matched = run.has_value();
    std::vector<std::string> kept;
    if (!run)
        return kept;
    auto result = survey::keep_lines_from(reader, run->position, [&](std::string const& line) -> korvane::Result<void> {
        kept.push_back(line);
        return {};
    });
    check(result.ok());
    return kept;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string bytes(reinterpret_cast<char const*>(data), size);
    auto all_lines = platform::split_lines(bytes);

    auto reader = survey::ReportFileReader::from_bytes(bytes);
    auto runs = viewer::list_purge_runs(reader);
    check(runs.size() <= all_lines.size());

    // The first runs and the last one are enough to reach every kind of place.
    std::vector<std::size_t> picks;
    for (std::size_t i = 0; i < runs.size() && i < 4; ++i)
        picks.push_back(i);
    if (runs.size() > 4)
        picks.push_back(runs.size() - 1);

    for (auto pick : picks) {
        auto const& chosen = runs[pick].entry;
        bool matched = false;
        auto kept = kept_lines(bytes, platform::to_upper_ascii(chosen), matched);
        check(matched);
        check(!kept.empty() && kept.size() <= all_lines.size());
        // The kept lines are the file's last lines, beginning with a header of the chosen entry.
        check(std::equal(kept.begin(), kept.end(), all_lines.end() - static_cast<std::ptrdiff_t>(kept.size())));
        check(kept.front().size() >= 1 && kept.front()[0] == '*');
        check(platform::equals_ignoring_case(kept.front().substr(1), chosen));
        // The first run with an equal entry wins.
        std::size_t first = 0;
        while (!platform::equals_ignoring_case(runs[first].entry, chosen))
            ++first;
        auto again = survey::ReportFileReader::from_bytes(bytes);
        auto found = viewer::find_purge_run(again, chosen);
        check(found && found->position == runs[first].position);
    }

    // A text that is no run's entry keeps nothing.
    std::string absent = "\x01 no such run";
    bool listed = false;
    for (auto const& run : runs)
        listed = listed || platform::equals_ignoring_case(run.entry, absent);
    bool matched = false;
    auto kept = kept_lines(bytes, absent, matched);
    check(matched == listed);
    if (!listed)
        check(kept.empty());
    return 0;
}
