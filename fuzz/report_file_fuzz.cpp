// The ReportFile reader over any bytes: every entry is read to the end, and
// the entries must account for the file in order.
#include "survey/report_file.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    auto reader = survey::ReportFileReader::from_bytes(std::string(reinterpret_cast<char const*>(data), size));
    std::uint64_t last = 0;
    while (auto entry = reader.next()) {
        auto position = reader.position();
        if (position < last || position > size)
            std::abort();
        last = position;
        if (entry->kind == survey::ReportEntryKind::ConfigBlock && !entry->complete && position != size)
            std::abort(); // a block that never ends runs to the end
        (void)entry->code();
        (void)entry->text();
    }
    return 0;
}
