#pragma once
// The password as the settings file keeps it. Line 13 holds a tagged record
// of two salted Argon2id hashes: of the password as typed (the uninstaller
// compares exactly) and of its case-folded form (the viewer ignores case).
// A line without the tag is the older scrambled form and is unscrambled.
//
// Record: kPasswordRecordTag, the hash string of the password as typed, "|",
// the hash string of its ASCII lower-case form. The tag holds "`", which the
// scrambling makes of the byte 0x7F (DEL) only: no typed password scrambles
// to a line that begins with the tag.

#include <memory>
#include <string>
#include <string_view>

namespace common {

// The mask of the older form, shared by every program that reads the file.
// Below 0x20, so the scrambled form of printable text holds no line break
// and no NUL, and a control character stays a control character.
inline constexpr unsigned char kPasswordMask = 0x1F;
inline constexpr char kPasswordRecordTag[] = "`korvane-argon2id`";

// The older reversible form: every byte exclusive-or a small mask. Applying
// it twice gives the text back.
void scramble_password(std::string& text);

class PasswordRecord {
public:
    PasswordRecord() = default; // no password
    static PasswordRecord from_password(std::string_view password);
    // Reads line 13 as stored. `problem` is set when a scrambled line does not
    // unscramble to a usable password, or a tagged line is not a record this
    // system writes (the record is then empty).
    static PasswordRecord from_line(std::string_view line, bool* problem = nullptr);

    bool is_set() const { return !m_line.empty() || !m_plain.empty(); }
    bool matches_ignoring_case(std::string_view typed) const; // viewer
    bool matches_exactly(std::string_view typed) const;       // uninstaller
    // Line 13 as written: the tagged record, "" without a password. The same
    // record every time it is asked (saving twice stores the same line).
    std::string line() const;

private:
    std::string m_line;  // tagged record, when hashed
    std::string m_plain; // a password read from the older scrambled form, until it is saved
    // The record made of m_plain the first time line() is asked, shared by
    // the copies of this record so that each of them saves the same line.
    std::shared_ptr<std::string> m_plain_record;
};

} // namespace common
