/*
 * Checks how a report's bytes are split into entries: run headers, turn-offs, change records with
 * their details, and configuration blocks. Most cases turn each entry into a short line of text
 * and compare the whole list, so a wrong split shows up wherever it happens. The damaged reports
 * are read twice, once with a fresh entry each time and once refilling a single entry, and both
 * must give the same list. Further tests cover the reader's byte position and the one-letter codes
 * that begin the lines.
 */
#include "survey/report_file.h"

#include "tests/support/machine_fixture.h"

#include <gtest/gtest.h>

using survey::ReportEntryKind;
using survey::ReportFileReader;
using testing_support::crlf;

namespace {

// Each entry as kind letter and line: H header, T turn-off, R record, B block
// (its lines joined by "|", and "!" when it never ended).
std::string shown(survey::ReportEntry const& entry)
{
    switch (entry.kind) {
    case survey::ReportEntryKind::RunHeader:
        return "H " + entry.line;
    case survey::ReportEntryKind::TurnOff:
        return "T " + entry.line;
    case survey::ReportEntryKind::Record:
        // Details keep their leading "G", as in "R FC:\a / Gd"; without details the slash is left
        // out as well.
        return "R " + entry.line + (entry.details.empty() ? "" : " / " + entry.details);
    case survey::ReportEntryKind::ConfigBlock:
        break;
    }
    std::string joined;
    for (auto const& line : entry.block)
        joined += line + "|";
    // A block from "YC:\config.sys" holding "DEVICE=x" and "*h2" without an end line becomes "B
    // YC:\config.sys DEVICE=x|*h2|!".
    return "B " + entry.line + " " + joined + (entry.complete ? "" : "!");
}

std::vector<std::string> entries_of(survey::ReportFileReader reader)
{
    std::vector<std::string> out;
    while (auto entry = reader.next())
        out.push_back(shown(*entry));
    return out;
}

// The same through one entry filled again and again: nothing of an earlier
// entry may show through.
std::vector<std::string> reused_entries_of(survey::ReportFileReader reader)
{
    std::vector<std::string> out;
    // Declared outside the loop on purpose: details, block lines or the complete flag left from
    // the entry before would show up in the next line of text.
    survey::ReportEntry entry;
    while (reader.next(entry))
        out.push_back(shown(entry));
    return out;
}

} // namespace

TEST(ReportFileReader, AConfigurationBlockIsOneUnit)
{
    // Inside a block, lines that look like a header, a turn-off, the end of another file or a bare
    // "Z" are plain content. Only a "Z" line naming the same path, in either case, closes it, and
    // that line is not part of the block.
    auto bytes = crlf({ "*03-26-2001 @ 08:00:00", "AC:\\NEW\\", "FC:\\a.txt", "GSize: 1 => 2      Date: x => y",
        "YC:\\WINDOWS\\WIN.INI", "----Line----", "*not a header", "~not a turn-off", "ZC:\\other.ini", "Z",
        "zc:\\windows\\win.ini", "~03-26-2001 @ 18:00:00", "*03-27-2001 @ 08:00:00" });
    EXPECT_EQ(entries_of(survey::ReportFileReader::from_bytes(bytes)),
        (std::vector<std::string> { "H *03-26-2001 @ 08:00:00", "R AC:\\NEW\\",
            "R FC:\\a.txt / GSize: 1 => 2      Date: x => y",
            "B YC:\\WINDOWS\\WIN.INI ----Line----|*not a header|~not a turn-off|ZC:\\other.ini|Z|",
            "T ~03-26-2001 @ 18:00:00", "H *03-27-2001 @ 08:00:00" }));
}

TEST(ReportFileReader, DamagedEndsAreReadSoundly)
{
    struct Case {
        std::string bytes;
        std::vector<std::string> expected;
    };
    // The case with mixed line ends has CRLF, LF and a lone CR in turn. It gives an empty record,
    // "Q?" and "*h", with no further empty entry after the last CR.
    for (auto const& c : {
             // A block that never ends runs to the end of the file.
             Case { crlf({ "*h1", "YC:\\config.sys", "DEVICE=x", "*h2" }),
                 { "H *h1", "B YC:\\config.sys DEVICE=x|*h2|!" } },
             // An "F" cut off from its "G" line leaves the next header alone.
             Case { crlf({ "*h1", "FC:\\a.txt", "*h2", "Dx" }), { "H *h1", "R FC:\\a.txt", "H *h2", "R Dx" } },
             Case { "*h1\r\nFC:\\a.txt", { "H *h1", "R FC:\\a.txt" } },
             // Empty lines and unknown codes are records of their own.
             Case { "\r\nQ?\n*h\r", { "R ", "R Q?", "H *h" } },
             // Details, a block and an unfinished block in turn, each followed by an entry without them.
             Case { crlf({ "FC:\\a", "Gd", "FC:\\b", "EC:\\c", "YC:\\win.ini", "l", "Zc:\\WIN.INI", "EC:\\d", "FC:\\e",
                        "Yc:\\system.ini", "m" }),
                 { "R FC:\\a / Gd", "R FC:\\b", "R EC:\\c", "B YC:\\win.ini l|", "R EC:\\d", "R FC:\\e",
                     "B Yc:\\system.ini m|!" } },
         }) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(entries_of(survey::ReportFileReader::from_bytes(c.bytes)), c.expected);
        // The last case matters most here, since plain records follow entries that had details or
        // a block.
        EXPECT_EQ(reused_entries_of(survey::ReportFileReader::from_bytes(c.bytes)), c.expected);
    }
}

TEST(ReportFileReader, PositionIsWhereTheNextEntryBegins)
{
    testing_support::MachineFixture machine;
    auto bytes = crlf({ "*h1", "FC:\\a.txt", "*h2", "EC:\\b.txt" });
    // The fixture's relative path and the drive path opened below name the same file.
    machine.write("ORNEX/Report.dat", bytes);
    auto reader = survey::ReportFileReader::open("C:\\ORNEX\\Report.dat");
    ASSERT_TRUE(reader.ok());
    ASSERT_EQ(reader->next()->line, "*h1");
    ASSERT_EQ(reader->next()->line, "FC:\\a.txt");
    // To know whether a "G" line belongs to "FC:\a.txt" the reader must look at the line after it,
    // yet the position may not move past that line. Here it is 16: 5 bytes for the first line and
    // 11 for the second, line ends included.
    auto at = reader->position();
    EXPECT_EQ(bytes.substr(at), crlf({ "*h2", "EC:\\b.txt" }));
    // Asking for the position must not disturb the reading that follows.
    EXPECT_EQ(reader->next()->line, "*h2");
    EXPECT_FALSE(survey::ReportFileReader::open("C:\\ORNEX\\missing.dat").ok());
}

TEST(RecordCode, ReadInEitherCaseAndWrittenInCapitals)
{
    using survey::RecordCode;
    struct Case {
        std::string_view line;
        std::optional<survey::RecordCode> code;
    };
    // The code comes from the first character alone, in either case. An unknown letter such as "H"
    // and an empty line both give nothing.
    for (auto [line, code] :
        { Case { "Ac:\\new\\", survey::RecordCode::NewFolder }, Case { "fc:\\x.txt", survey::RecordCode::ChangedFile },
            Case { "gSize: 1 => 2", survey::RecordCode::ChangeDetails },
            Case { "zc:\\config.sys", survey::RecordCode::ConfigFileEnds },
            Case { "*03-27-2001 @ 08:15:42", survey::RecordCode::RunHeader },
            Case { "~03-27-2001", survey::RecordCode::TurnOff }, Case { "Hc:\\x", std::nullopt },
            Case { "", std::nullopt } }) {
        SCOPED_TRACE(line);
        EXPECT_EQ(survey::code_of(line), code);
        if (code) {
            // code_of and has_code must agree on which line carries which code.
            EXPECT_TRUE(survey::has_code(line, *code));
        }
    }
    // The code letter goes straight before the path with no separator, so "C" and "c:\new\a.txt"
    // make "Cc:\new\a.txt".
    EXPECT_EQ(survey::record_line(survey::RecordCode::FileInNewFolder, "c:\\new\\a.txt"), "Cc:\\new\\a.txt");
    EXPECT_FALSE(survey::has_code("", survey::RecordCode::NewFile));
    // A details line only adds to the "F" record before it, so it does not count as a change
    // itself.
    EXPECT_FALSE(survey::is_change_record(survey::RecordCode::ChangeDetails));
    EXPECT_TRUE(survey::is_change_record(survey::RecordCode::RemovedFile));
}
