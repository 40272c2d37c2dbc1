// The reading of a span of previous runs over any ReportFile bytes: the first
// two bytes choose the start and the stop among the run headers the file
// holds (or a text no header has), the rest is the file. What the report
// window would show of the result is built too. The default span that the
// run list's pass reads on the way must equal the span read on its own.
#include "survey/report_file.h"
#include "viewer/reports/config_change_lines.h"
#include "viewer/reports/period_reading.h"
#include "viewer/reports/size_only_filter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::string choose(std::vector<std::string> const& headers, std::uint8_t byte)
{
    if (headers.empty() || byte == 0xff)
        return "no such run";
    return headers[byte % headers.size()];
}

bool same(viewer::ChangeLists const& a, viewer::ChangeLists const& b)
{
    if (a.changed_files.size() != b.changed_files.size())
        return false;
    for (std::size_t i = 0; i < a.changed_files.size(); ++i) {
        if (a.changed_files[i].path != b.changed_files[i].path
            || a.changed_files[i].details != b.changed_files[i].details)
            return false;
    }
    for (std::size_t i = 0; i < a.config_changes.size(); ++i) {
        if (a.config_changes[i].stored_lines != b.config_changes[i].stored_lines)
            return false;
    }
    return a.new_folders == b.new_folders && a.deleted_folders == b.deleted_folders && a.new_files == b.new_files
        && a.deleted_files == b.deleted_files && a.internet_files == b.internet_files;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size < 2)
        return 0;
    std::string bytes(reinterpret_cast<char const*>(data) + 2, size - 2);

    // The run list's pass, with the default span read on the way.
    auto runs = survey::ReportFileReader::from_bytes(bytes);
    auto listed = viewer::read_runs_and_default_span(runs);
    auto const& headers = listed.runs;
    if (listed.default_span) {
        auto again = survey::ReportFileReader::from_bytes(bytes);
        auto span = viewer::read_period(again, headers.front(), headers.back());
        if (!span || !same(*span, *listed.default_span))
            __builtin_trap();
    }

    auto reader = survey::ReportFileReader::from_bytes(bytes);
    auto lists = viewer::read_period(reader, choose(headers, data[0]), choose(headers, data[1]));
    if (!lists)
        return 0;
    for (auto const& file : lists->changed_files)
        (void)viewer::size_only_filter(file.details);
    for (auto const& entry : lists->config_changes) {
        (void)entry.changed();
        (void)viewer::config_change_lines(entry);
    }
    return 0;
}
