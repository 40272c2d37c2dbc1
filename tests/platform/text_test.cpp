// The case-insensitive text rules, against plain reference forms.

#include "platform/text.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

// Folds both texts to lower case and leaves the search to std::string, which is slow but simple
// enough to judge the real function by.
std::size_t reference_find(std::string_view text, std::string_view needle, std::size_t from)
{
    auto lower = platform::to_lower_ascii(text);
    auto wanted = platform::to_lower_ascii(needle);
    // A start beyond the end finds nothing, not even an empty needle; a start equal to the size is
    // still allowed.
    if (from > lower.size())
        return std::string_view::npos;
    auto at = lower.find(wanted, from);
    return at == std::string::npos ? std::string_view::npos : at;
}

TEST(TextRules, FindIgnoringCase)
{
    struct Case {
        std::string_view text, needle;
        std::size_t from, expected;
    };
    constexpr auto npos = std::string_view::npos;
    // The path rows expect 11 because "C:\WINDOWS\" is 11 characters long. The row with a NUL
    // gives explicit lengths, and its literal is split because "\xC4b" would be read as one longer
    // hex escape.
    for (auto const& c : {
             Case { "C:\\WINDOWS\\Temporary Internet Files\\x.htm", "temporary internet file", 0, 11 },
             Case { "c:\\windows\\TEMPORARY INTERNET FILES\\", "Temporary Internet File", 0, 11 },
             Case { "tttTemporary", "temporary", 0, 3 }, Case { "abc", "abc", 0, 0 }, Case { "abc", "ABC", 1, npos },
             Case { "abc", "abcd", 0, npos }, Case { "abc", "", 3, 3 }, Case { "abc", "", 4, npos },
             Case { "abc", "c", 2, 2 }, Case { "abc", "c", 7, npos }, Case { "x\\temp\\y", "\\TEMP\\", 0, 1 },
             Case { std::string_view("a\0B\xC4"
                                     "b",
                        5),
                 std::string_view("\0b\xC4", 3), 0, 1 },
             Case { "\xC4\xE4", "\xE4", 0, 1 }, // bytes above ASCII are never folded
         }) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)) + " / " + std::string(c.needle));
        EXPECT_EQ(platform::find_ignoring_case(c.text, c.needle, c.from), c.expected);
    }

    // Short texts over a small alphabet meet every arrangement of the cases.
    std::mt19937 random(7);
    // Only six characters, so that matches and near matches are frequent in such short texts.
    std::string const alphabet = "tTeE\\x";
    auto some_text = [&](std::size_t most) {
        std::string text(random() % (most + 1), ' ');
        for (char& c : text)
            c = alphabet[random() % alphabet.size()];
        return text;
    };
    for (int i = 0; i < 20000; ++i) {
        auto text = some_text(12);
        auto needle = some_text(3);
        // Runs from 0 to one past the size, so both the last allowed start and the first one
        // beyond it occur.
        std::size_t from = random() % (text.size() + 2);
        ASSERT_EQ(platform::find_ignoring_case(text, needle, from), reference_find(text, needle, from))
            << text << " / " << needle << " from " << from;
    }
}

} // namespace
