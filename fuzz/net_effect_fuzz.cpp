// The terminal report over any ReportFile bytes: the first byte chooses the
// span's start among the run headers the file holds, the rest is the file.
// The span is read with its runs noted, its net effect is taken, and both are
// written as text and as JSON (which must come out as valid UTF-8). The net
// effect never lists more entries than the span holds.
#include "survey/report_file.h"
#include "tools/report/json_text.h"
#include "tools/report/net_effect.h"
#include "tools/report/report_output.h"
#include "viewer/reports/period_reading.h"
#include "viewer/reports/start_time_list.h"

#include <cstdint>
#include <sstream>
#include <string>

namespace {

bool valid_utf8(std::string const& text)
{
    for (std::size_t i = 0; i < text.size();) {
        auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80 ? 1
            : (lead >> 5) == 0x6         ? 2
            : (lead >> 4) == 0xE         ? 3
            : (lead >> 3) == 0x1E        ? 4
                                         : 0;
        if (length == 0 || i + length > text.size())
            return false;
        for (std::size_t j = 1; j < length; ++j)
            if ((static_cast<unsigned char>(text[i + j]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size < 1)
        return 0;
    std::string bytes(reinterpret_cast<char const*>(data) + 1, size - 1);
    auto listing = survey::ReportFileReader::from_bytes(bytes);
    std::vector<std::string> headers;
    for (auto& run : viewer::read_run_times(listing))
        if (run.start)
            headers.push_back(*run.start);
    if (headers.empty())
        return 0;

    tools::SpanReport report;
    auto reader = survey::ReportFileReader::from_bytes(bytes);
    auto lists = viewer::read_period(reader, headers[data[0] % headers.size()], headers.back(), &report.runs);
    if (!lists)
        return 0;
    report.lists = std::move(*lists);
    auto net = tools::net_effect(report.lists, report.runs);
    if (net.lists.changed_files.size() != net.changes.size()
        || net.lists.new_files.size() > report.lists.new_files.size()
        || net.lists.deleted_files.size() > report.lists.deleted_files.size() + report.lists.changed_files.size()
        || net.lists.new_folders.size() > report.lists.new_folders.size())
        __builtin_trap();

    for (auto const* shown_lists : { &report.lists, &net.lists }) {
        tools::ShownReport shown { report, *shown_lists, shown_lists == &net.lists ? &net.changes : nullptr,
            (data[0] & 1) != 0 };
        std::ostringstream text, json;
        tools::write_report_text(shown, text);
        tools::write_report_json(shown, json);
        if (!valid_utf8(json.str()))
            __builtin_trap();
    }
    if (!valid_utf8(tools::json_string(bytes)))
        __builtin_trap();
    return 0;
}
