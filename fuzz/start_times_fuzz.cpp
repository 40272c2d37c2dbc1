// The list of start and stop times built from any ReportFile bytes: every
// entry is a "Started: " or "Ended: " entry or the empty entry after an end,
// and an empty entry never stands anywhere but after an "Ended: " entry.
#include "survey/report_file.h"
#include "viewer/reports/start_time_list.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    auto reader = survey::ReportFileReader::from_bytes(std::string(reinterpret_cast<char const*>(data), size));
    auto entries = viewer::start_time_entries(reader);
    viewer::add_current_run(entries, "01-02-2003 @ 04:05:06");
    if (entries.size() < 2 || entries.back() != "Ended: Still running")
        std::abort();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        auto const& entry = entries[i];
        bool started = entry.rfind("Started: ", 0) == 0;
        bool ended = entry.rfind("Ended: ", 0) == 0;
        if (entry.empty()) {
            if (i == 0 || entries[i - 1].rfind("Ended: ", 0) != 0)
                std::abort();
        } else if (!started && !ended) {
            std::abort();
        }
        // Entries are single lines of the file.
        if (entry.find('\n') != std::string::npos || entry.find('\r') != std::string::npos)
            std::abort();
    }
    return 0;
}
