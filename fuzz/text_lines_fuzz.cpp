// The line reader takes any bytes: its lines must equal split_lines of the
// same bytes, and every position it hands out must lead back to the same line.
#include "platform/text_file.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string bytes(reinterpret_cast<char const*>(data), size);
    auto expected = platform::split_lines(bytes);
    auto reader = platform::TextReader::from_bytes(bytes);

    std::vector<std::uint64_t> positions;
    std::vector<std::string> lines;
    while (true) {
        positions.push_back(reader.position());
        auto line = reader.read_line();
        if (!line)
            break;
        check(line->find_first_of("\r\n") == std::string::npos);
        lines.push_back(*line);
        check(reader.line_number() == lines.size());
    }
    check(reader.at_end());
    check(lines == expected);
    check(positions.back() == size);

    // Back to every place handed out, last first. The reader remembers the
    // line numbers of the latest 1,024 places (and of the start); at an older
    // place the count starts again.
    std::size_t const remembered_from = positions.size() > 1024 ? positions.size() - 1024 : 0;
    for (std::size_t i = lines.size(); i-- > 0;) {
        check(reader.seek(positions[i]).ok());
        bool remembered = i >= remembered_from || positions[i] == 0;
        check(reader.line_number() == (remembered ? i : 0));
        auto line = reader.read_line();
        check(line && *line == lines[i]);
    }
    // A position no one handed out still reads without failing.
    (void)reader.seek(size / 2);
    while (reader.read_line()) { }
    (void)reader.seek(size + 10);
    check(!reader.read_line());
    return 0;
}
