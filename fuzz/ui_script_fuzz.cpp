// The script reader over any bytes: every line parses to a step (an invalid
// one at worst), and each step keeps its line as written.
#include "ui/script.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<char const*>(data), size);
    auto steps = ui::parse_script(text);
    std::size_t line_bytes = 0;
    for (auto const& step : steps) {
        if (step.line.find_first_of("\r\n") != std::string::npos)
            std::abort();
        if (step.action.verb == ui::ScriptVerb::Invalid && !step.wait_for.empty())
            std::abort();
        line_bytes += step.line.size();
    }
    if (line_bytes > size)
        std::abort();
    return 0;
}
