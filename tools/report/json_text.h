#pragma once
// JSON strings from the bytes the system's files hold.

#include <string>
#include <string_view>

namespace tools {

// `text` as a JSON string, quotes included. Quotes, backslashes and control
// characters are escaped; valid UTF-8 passes as it is and a byte that is not
// part of valid UTF-8 becomes U+FFFD, so the document is always valid JSON.
std::string json_string(std::string_view text);

} // namespace tools
