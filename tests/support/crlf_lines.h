#pragma once
// The system writes every line ending in CR LF; these tell whether a file's
// bytes keep to that, so a test can spot a line cut short or a bare LF.

#include <cstddef>
#include <optional>
#include <string>

namespace testing_support {

// The offset of the first line end that is not CR LF, or of the end of a last
// line without one; nothing when every line ends in CR LF.
inline std::optional<std::size_t> first_line_end_not_crlf(std::string const& bytes)
{
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bool bare_lf = bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r');
        bool bare_cr = bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n');
        if (bare_lf || bare_cr)
            return i;
    }
    if (!bytes.empty() && bytes.back() != '\n')
        return bytes.size();
    return std::nullopt;
}

inline bool ends_every_line_in_crlf(std::string const& bytes)
{
    return !first_line_end_not_crlf(bytes);
}

} // namespace testing_support
