/*
 * Checks the reading of a snapshot, whose sections follow each other in a fixed order: stamp,
 * folder list, folder and file items, configuration copies, turn-off lines. One helper walks the
 * reader through them in that order and reports where it stopped. It is run on a complete snapshot
 * and again on that snapshot cut after each line, to show that every cut is noticed in the right
 * section. A last test covers the parsing of sizes.
 */
#include "survey/snapshot_file.h"

#include "tests/support/machine_fixture.h"

#include <gtest/gtest.h>

using namespace survey;
using testing_support::crlf;

namespace {

// "***" ends the folder list and "*****" the items. A folder item is its path with "*" added, and
// a file takes three lines: path, size and date. The copies run up to "*END SYSTEM.INI*", their
// end lines matching in either case; the "~" line among them must not be taken for a turn-off.
std::string const kSnapshot = crlf({ "03-27-2001 @ 08:15:42", "C:\\", "C:\\A\\", "***", "C:\\*", "C:\\x.txt", "12",
    "03/27/2001 08:00:00 UTC", "C:\\A\\*", "*****", "~not a turn-off", "*END AUTOEXEC.BAT*", "*end config.sys*",
    "[boot]", "*END WIN.INI*", "*END SYSTEM.INI*", "*END WIN.INI*", "~03-27-2001 @ 18:00:00", "other",
    "~03-27-2001 @ 19:00:00 - Closed illegally." });

// What a reader makes of a whole snapshot, as text: "F path", "E path size date", "-", then the turn-off lines.
std::vector<std::string> read_all(std::string bytes, std::string& stamp)
{
    auto text = platform::TextReader::from_bytes(std::move(bytes));
    survey::SnapshotReader reader(text);
    std::vector<std::string> out;
    // The reader moves forward through one text, so these calls must keep the order of the
    // sections.
    auto got = reader.read_stamp();
    if (!got)
        return { "end at stamp" };
    stamp = *got;
    survey::FolderList folders;
    if (!reader.read_folder_list(folders))
        return { "end in folder list" };
    for (auto const& folder : folders)
        out.push_back("L " + folder);
    survey::SnapshotItem item;
    while (true) {
        auto step = reader.next_item(item);
        if (!step) {
            // Running out of lines is the one error expected here; another kind fails the test
            // even though the text returned is the same.
            EXPECT_TRUE(survey::is_end_of_snapshot(step.error()));
            out.push_back("end in sections");
            return out;
        }
        if (item.kind == survey::SnapshotItem::Kind::End)
            break;
        out.push_back(item.kind == survey::SnapshotItem::Kind::Folder
                ? "F " + item.path
                : "E " + item.path + " " + item.size + " " + item.date);
    }
    if (!reader.skip_config_copies()) {
        out.push_back("end in copies");
        return out;
    }
    out.push_back("-");
    // Lines after the copies that do not begin with "~", such as "other", are passed over.
    while (auto line = reader.next_turn_off_line())
        out.push_back(*line);
    return out;
}

} // namespace

TEST(SnapshotReader, ReadsEverySectionInTurn)
{
    std::string stamp;
    EXPECT_EQ(read_all(kSnapshot, stamp),
        (std::vector<std::string> { "L C:\\", "L C:\\A\\", "F C:\\", "E C:\\x.txt 12 03/27/2001 08:00:00 UTC",
            "F C:\\A\\", "-", "~03-27-2001 @ 18:00:00", "~03-27-2001 @ 19:00:00 - Closed illegally." }));
    EXPECT_EQ(stamp, "03-27-2001 @ 08:15:42");
}

TEST(SnapshotReader, EveryCutIsTheEndOfAnIncompleteSnapshot)
{
    // Cut after each whole line: the reader says where it met the end, and never more.
    auto lines = testing_support::lines_of(kSnapshot);
    std::string bytes;
    std::vector<std::string> where;
    // Round n reads the first n lines, from an empty snapshot up to the full one, which makes 21
    // rounds for 20 lines.
    for (std::size_t n = 0; n <= lines.size(); ++n) {
        std::string stamp;
        auto result = read_all(bytes, stamp);
        where.push_back(result.back() == "-" || result.back().front() == '~' ? "whole" : result.back());
        if (n < lines.size())
            bytes += lines[n] + "\r\n";
    }
    std::vector<std::string> expected { "end at stamp" };
    // One to three lines end before "***" is read, four to nine before "*****", and ten to fifteen
    // before "*END SYSTEM.INI*". From sixteen on the snapshot is whole, even with no turn-off line
    // yet.
    expected.insert(expected.end(), 3, "end in folder list");
    expected.insert(expected.end(), 6, "end in sections");
    expected.insert(expected.end(), 6, "end in copies");
    expected.insert(expected.end(), 5, "whole");
    EXPECT_EQ(where, expected);
}

TEST(SnapshotReader, SizesThatAreNoNumberCouldNotBeRead)
{
    struct Case {
        char const* line;
        std::int64_t size;
    };
    // Blanks around a number are allowed, but other trailing characters, a lone minus or a value
    // beyond 64 bits give -1. As "-1" is itself a valid size, callers cannot tell the two apart.
    // 4294967296 is 2^32 and must not be cut to 32 bits.
    for (auto c : { Case { "512", 512 }, Case { "-1", -1 }, Case { " 0 ", 0 }, Case { "", -1 }, Case { "12a", -1 },
             Case { "-", -1 }, Case { "99999999999999999999", -1 }, Case { "4294967296", 4294967296 } }) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(survey::parse_snapshot_size(c.line), c.size);
    }
}
