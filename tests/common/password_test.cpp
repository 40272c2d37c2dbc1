/*
 * Checks the two stored forms of a password: the older scrambled text, which is reversible, and
 * the tagged record, which holds two salted hashes. Records are made from a typed password or from
 * a stored line, and must then answer the exact and the case-blind comparison alike. A line that
 * cannot be used gives an unset record and raises the problem flag, while an empty line just means
 * that there is no password.
 */
#include "common/password.h"

#include <gtest/gtest.h>
#include <string>

using common::PasswordRecord;

namespace {

// scramble_password works in place, so this takes its own copy and returns it, which lets calls be
// nested in an expression.
std::string scrambled(std::string text)
{
    common::scramble_password(text);
    return text;
}

} // namespace

TEST(ScramblePassword, IsItsOwnInverseAndKeepsTheLength)
{
    for (std::string text :
        { std::string(), std::string("Secret"), std::string(" a,b\"c "), std::string("caf\xC3\xA9") }) {
        auto once = scrambled(text);
        EXPECT_EQ(once.size(), text.size());
        EXPECT_EQ(scrambled(once), text);
        // Empty text scrambles to itself, so only the other samples have to change.
        if (!text.empty()) {
            EXPECT_NE(once, text);
        }
    }
}

TEST(ScramblePassword, TypedTextNeverMakesALineBreakOrTheTag)
{
    // Every byte a password can hold (printable ASCII and the bytes of
    // multi-byte characters) scrambles to a byte the line format keeps, and
    // none to the first byte of the record tag.
    for (int code = 0x20; code <= 0xFF; ++code) {
        // DEL is a control character, which a stored password may not contain, so it is left out.
        if (code == 0x7F)
            continue;
        // The cast to unsigned char keeps bytes from 0x80 up from turning negative where char is
        // signed.
        auto byte = static_cast<unsigned char>(scrambled(std::string(1, static_cast<char>(code)))[0]);
        SCOPED_TRACE(code);
        EXPECT_NE(byte, '\0');
        EXPECT_NE(byte, '\r');
        EXPECT_NE(byte, '\n');
        EXPECT_NE(byte, static_cast<unsigned char>(common::kPasswordRecordTag[0]));
    }
}

TEST(PasswordRecord, NoPassword)
{
    PasswordRecord none;
    EXPECT_FALSE(none.is_set());
    EXPECT_EQ(none.line(), "");
    EXPECT_FALSE(PasswordRecord::from_password("").is_set());
    // Starts as true to show that from_line clears the flag itself when the line is fine.
    bool problem = true;
    EXPECT_FALSE(PasswordRecord::from_line("", &problem).is_set());
    EXPECT_FALSE(problem);
}

TEST(PasswordRecord, ViewerIgnoresCaseUninstallerDoesNot)
{
    auto made = PasswordRecord::from_password("Open Sesame");
    bool problem = true;
    auto read_back = PasswordRecord::from_line(made.line(), &problem);
    EXPECT_FALSE(problem);
    // A line without the tag is read as scrambled text, so this record comes from the older form.
    auto legacy = PasswordRecord::from_line(scrambled("Open Sesame"), &problem);
    EXPECT_FALSE(problem);

    struct Case {
        char const* typed;
        bool ignoring_case, exactly;
    };
    // The record just made, the one read from its line and the one in the older form must give the
    // same answers. A blank at the end counts as part of the password in both comparisons.
    for (auto const* record : { &made, &read_back, &legacy }) {
        EXPECT_TRUE(record->is_set());
        for (auto c : { Case { "Open Sesame", true, true }, Case { "OPEN SESAME", true, false },
                 Case { "open sesame", true, false }, Case { "Open Sesame ", false, false },
                 Case { "", false, false } }) {
            SCOPED_TRACE(c.typed);
            EXPECT_EQ(record->matches_ignoring_case(c.typed), c.ignoring_case);
            EXPECT_EQ(record->matches_exactly(c.typed), c.exactly);
        }
    }
}

TEST(PasswordRecord, TheLineIsSaltedAndStable)
{
    auto a = PasswordRecord::from_password("same");
    auto b = PasswordRecord::from_password("same");
    // Each record draws its own salt, so equal passwords give different lines, but asking one
    // record twice must not hash again.
    EXPECT_NE(a.line(), b.line());
    EXPECT_EQ(a.line(), a.line());
    EXPECT_EQ(a.line().rfind(common::kPasswordRecordTag, 0), 0u);
    // The explicit length 3 puts the NUL into the set of characters searched for.
    EXPECT_EQ(a.line().find_first_of(std::string("\r\n\0", 3)), std::string::npos);

    // A record read in the older form is hashed once, and its copies share that.
    auto legacy = PasswordRecord::from_line(scrambled("same"));
    // The copy is taken before the first call of line(). If it hashed on its own, a new salt would
    // make its line differ.
    auto copy = legacy;
    auto line = legacy.line();
    EXPECT_EQ(copy.line(), line);
    EXPECT_EQ(legacy.line(), line);
    EXPECT_TRUE(PasswordRecord::from_line(line).matches_exactly("same"));
}

TEST(PasswordRecord, LinesThatAreNoUsablePassword)
{
    auto good = PasswordRecord::from_password("pw").line();
    std::string tag = common::kPasswordRecordTag;
    auto bar = good.find('|');
    // A line is the tag, one hash, "|" and a second hash. This cuts out the first hash, from the
    // end of the tag up to the bar.
    auto exact = good.substr(tag.size(), bar - tag.size());
    auto costly = exact;
    // Only the number after "m=" is replaced, so the hash stays well formed and is refused for its
    // cost alone. The next one does the same with "t=", set to the largest 32-bit value.
    costly.replace(costly.find("m="), costly.find(',') - costly.find("m="), "m=4194304");
    auto endless = exact;
    endless.replace(endless.find(",t="), endless.find(",p=") - endless.find(",t="), ",t=4294967295");

    // The costly hash stands in the second place and the endless one in the first, so both halves
    // of the line have to be checked. The last case is a good line cut short by three characters.
    for (std::string line : { scrambled("ab") + "\x05", // a control character after unscrambling
             std::string("\x60pw"),                     // "`" unscrambles to DEL
             scrambled("a\tb"),
             tag, // tag alone
             tag + "nonsense|nonsense",
             tag + exact, // one hash only
             tag + exact + "|" + costly, tag + endless + "|" + exact, good.substr(0, good.size() - 3) }) {
        SCOPED_TRACE(line);
        bool problem = false;
        auto record = PasswordRecord::from_line(line, &problem);
        EXPECT_TRUE(problem);
        EXPECT_FALSE(record.is_set());
        EXPECT_EQ(record.line(), "");
    }
}
