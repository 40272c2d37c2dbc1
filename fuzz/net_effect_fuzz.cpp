// The terminal report over any ReportFile bytes: the first byte chooses the
// span's start among the run headers the file holds, the rest is the file.
// The span is read with its runs noted, its net effect is taken, and both are
// written as text and as JSON (which must come out as valid UTF-8). The net
// effect never lists more entries than the span holds. The span read in one
// pass, its lists read again while shown, gives the same text and JSON.
#include "survey/report_file.h"
#include "tools/report/json_text.h"
#include "tools/report/net_effect.h"
#include "tools/report/report_output.h"
#include "tools/report/span_lists.h"
#include "viewer/reports/period_reading.h"
#include "viewer/reports/start_time_list.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <utility>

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

// The report as text and as JSON.
std::pair<std::string, std::string> outputs_of(
    tools::SpanReport const& report, tools::ShownLists const& lists, bool net, bool size_only)
{
    tools::ShownReport shown { report, lists, net, size_only };
    std::ostringstream text, json;
    tools::write_report_text(shown, text);
    tools::write_report_json(shown, json);
    return { text.str(), json.str() };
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
    auto net = tools::net_effect(*lists, report.runs);
    if (net.lists.changed_files.size() != net.changes.size() || net.lists.new_files.size() > lists->new_files.size()
        || net.lists.deleted_files.size() > lists->deleted_files.size() + lists->changed_files.size()
        || net.lists.new_folders.size() > lists->new_folders.size())
        __builtin_trap();

    tools::HeldLists as_read(std::move(*lists)), net_effect(std::move(net.lists), std::move(net.changes));
    for (auto const* shown_lists : { &as_read, &net_effect }) {
        bool const is_net = shown_lists == &net_effect;
        auto shown = outputs_of(report, *shown_lists, is_net, (data[0] & 1) != 0);
        if (!valid_utf8(shown.second))
            __builtin_trap();
        // Read in one pass and again while shown, the span gives the same report.
        tools::SpanReport streamed_report;
        auto streamed = tools::read_span_lists(survey::ReportFileReader::from_bytes(bytes),
            { headers[data[0] % headers.size()], headers.back(), false, is_net }, streamed_report.runs);
        if (!streamed || streamed_report.runs.headers != report.runs.headers
            || outputs_of(streamed_report, **streamed, is_net, (data[0] & 1) != 0) != shown)
            __builtin_trap();
    }
    if (!valid_utf8(tools::json_string(bytes)))
        __builtin_trap();
    return 0;
}
