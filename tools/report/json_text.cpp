/*
 * Turns arbitrary bytes into one quoted JSON string in a single pass. json_string copies plain
 * ASCII in runs and deals with each byte that stops a run by itself: an escape, a whole sequence
 * that utf8_length accepts, or a replacement character. Each turn of its loop shortens the view by
 * at least one byte, so it ends.
 */
#include "tools/report/json_text.h"

#include <cstdio>

namespace tools {

namespace {

// The length of the valid UTF-8 sequence that begins `text`, or 0.
std::size_t utf8_length(std::string_view text)
{
    // byte(0) is read unchecked, so `text` must not be empty; json_string leaves its loop before
    // that can happen.
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(0);
    std::size_t length = lead < 0x80 ? 1
        : (lead >> 5) == 0x6         ? 2
        : (lead >> 4) == 0xE         ? 3
        : (lead >> 3) == 0x1E        ? 4
                                     : 0;
    // The size test guards the reads below: E2 82 at the end of the text announces 3 bytes, has 2,
    // and gives 0.
    if (length == 0 || length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
    // Overlong forms, surrogates and values past U+10FFFF are not valid.
    if (length == 2 && lead < 0xC2)
        return 0;
    // ED A0 80 would be U+D800, a surrogate, and is refused; ED 9F BF, U+D7FF, passes.
    if (length == 3 && ((lead == 0xE0 && byte(1) < 0xA0) || (lead == 0xED && byte(1) >= 0xA0)))
        return 0;
    if (length == 4 && ((lead == 0xF0 && byte(1) < 0x90) || lead > 0xF4 || (lead == 0xF4 && byte(1) >= 0x90)))
        return 0;
    return length;
}

} // namespace

std::string json_string(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    while (!text.empty()) {
        // Printable ASCII other than the quote and the backslash passes as it is, a run at a time.
        std::size_t plain = 0;
        while (plain < text.size()) {
            unsigned char b = static_cast<unsigned char>(text[plain]);
            if (b < 0x20 || b >= 0x7F || b == '"' || b == '\\')
                break;
            ++plain;
        }
        out.append(text.substr(0, plain));
        text.remove_prefix(plain);
        if (text.empty())
            break;
        unsigned char c = static_cast<unsigned char>(text[0]);
        std::size_t length = 1;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else if (std::size_t valid = utf8_length(text); valid > 0) {
                out.append(text.substr(0, valid));
                length = valid;
            } else {
                // `length` stays 1, so the next byte gets its own try: E2 82 41 gives two U+FFFD,
                // then A.
                out += "\xEF\xBF\xBD";
            }
        }
        text.remove_prefix(length);
    }
    out += '"';
    return out;
}

} // namespace tools
