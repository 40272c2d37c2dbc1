#pragma once
// Text rules shared by every program: ASCII-only case folding, so multi-byte
// characters are never mangled.

#include <string>
#include <string_view>

namespace platform {

char fold_ascii(char c);
std::string to_lower_ascii(std::string_view text);
std::string to_upper_ascii(std::string_view text);
bool equals_ignoring_case(std::string_view a, std::string_view b);
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix);
bool ends_with_ignoring_case(std::string_view text, std::string_view suffix);
// Position of needle in text ignoring case, or std::string_view::npos.
std::size_t find_ignoring_case(std::string_view text, std::string_view needle, std::size_t from = 0);
// Ascending order without regard to letter case (ties broken by bytes).
bool less_ignoring_case(std::string_view a, std::string_view b);

// `text` with every byte that would act on a terminal or break a line
// (control characters, 0x7F) written as <XX> in hexadecimal capitals.
std::string escape_control_bytes(std::string_view text);

} // namespace platform
