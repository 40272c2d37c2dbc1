/*
 * Compares, searches and rewrites byte strings with only A to Z and a to z treated as letters. The
 * comparisons rest on fold(), which lowers one byte, and the prefix and suffix tests cut a piece
 * of equal length and hand it to equals_ignoring_case(). Nothing is kept between calls.
 */
#include "platform/text.h"

#include <cstring>

namespace platform {

namespace {

// Inline forms of the folding, for the loops that run over every byte.
inline char fold(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Both pointers need n readable bytes. With n of 0 the answer is true, which the search for a
// one-byte needle relies on.
inline bool same_folded(char const* a, char const* b, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        if (fold(a[i]) != fold(b[i]))
            return false;
    }
    return true;
}

} // namespace

char fold_ascii(char c)
{
    return fold(c);
}

std::string to_lower_ascii(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = fold_ascii(c);
    return out;
}

std::string to_upper_ascii(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

bool equals_ignoring_case(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && same_folded(a.data(), b.data(), a.size());
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && equals_ignoring_case(text.substr(0, prefix.size()), prefix);
}

bool ends_with_ignoring_case(std::string_view text, std::string_view suffix)
{
    // Without the size test first, the subtraction would wrap round and substr() would throw.
    return text.size() >= suffix.size() && equals_ignoring_case(text.substr(text.size() - suffix.size()), suffix);
}

std::size_t find_ignoring_case(std::string_view text, std::string_view needle, std::size_t from)
{
    if (needle.empty())
        return from <= text.size() ? from : std::string_view::npos;
    if (needle.size() > text.size())
        return std::string_view::npos;
    // Cannot wrap after the size test. For the text "xABc" and the needle "bc", last is 2, so
    // places 0 to 2 are scanned and 2 is returned.
    std::size_t const last = text.size() - needle.size();
    if (from > last)
        return std::string_view::npos;
    char const* const data = text.data();
    char const* const end = data + last + 1; // past the last place the needle can begin
    char const first = fold(needle[0]);
    char const other = (first >= 'a' && first <= 'z') ? static_cast<char>(first - 'a' + 'A') : first;
    // The places of the first character in either case come from memchr;
    // only they are compared in full.
    auto find = [end](char const* from_here, char c) {
        auto const* hit
            = static_cast<char const*>(std::memchr(from_here, c, static_cast<std::size_t>(end - from_here)));
        return hit ? hit : end;
    };
    char const* lower = find(data + from, first);
    char const* upper = other == first ? end : find(data + from, other);
    while (lower != end || upper != end) {
        // Two scans run side by side and the nearer hit is tried first, so the result is the
        // leftmost match; only the scan that gave the hit moves on.
        char const* here = lower < upper ? lower : upper;
        if (same_folded(here + 1, needle.data() + 1, needle.size() - 1))
            return static_cast<std::size_t>(here - data);
        if (here == lower)
            lower = here + 1 < end ? find(here + 1, first) : end;
        else
            upper = here + 1 < end ? find(here + 1, other) : end;
    }
    return std::string_view::npos;
}

bool less_ignoring_case(std::string_view a, std::string_view b)
{
    std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Unsigned, so that bytes above 0x7F sort after ASCII whether or not char is signed.
        auto x = static_cast<unsigned char>(fold_ascii(a[i]));
        auto y = static_cast<unsigned char>(fold_ascii(b[i]));
        if (x != y)
            return x < y;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    // Reached only when the folded forms are equal: "ABC" then comes before "abc", so a sort gives
    // one fixed order.
    return a < b;
}

std::string escape_control_bytes(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        // Byte 0x1B becomes <1B>: its high half 1 and its low half 11 each pick a digit.
        if (byte < 32 || byte == 0x7F) {
            escaped += '<';
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 15];
            escaped += '>';
        } else {
            escaped += c;
        }
    }
    return escaped;
}

} // namespace platform
