// The help-section cut over any bytes: the first two bytes give the lengths
// of a start text and an end text taken from the front of the input; the
// rest is the instruction file. The section must be a piece of the file.
#include "viewer/help_section_text.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view input(reinterpret_cast<char const*>(data), size);
    if (input.size() < 2)
        return 0;
    std::size_t start_length = static_cast<std::uint8_t>(input[0]) % 64;
    std::size_t end_length = static_cast<std::uint8_t>(input[1]) % 64;
    input.remove_prefix(2);
    auto start_text = input.substr(0, start_length);
    input.remove_prefix(start_text.size());
    auto end_text = input.substr(0, end_length);
    input.remove_prefix(end_text.size());

    auto section = viewer::help_section_text(input, start_text, end_text);
    if (section.size() > input.size() || input.find(section) == std::string_view::npos)
        std::abort();
    // The whole file, and a section of it with the same texts, stay pieces too.
    if (viewer::help_section_text(input, "", "") != input)
        std::abort();
    if (viewer::help_section_text(section, start_text, end_text).size() > section.size())
        std::abort();
    return 0;
}
