/*
 * Drives the text reader and writer with byte strings and with files on a fixture machine, and
 * compares the lines, line numbers, error numbers and host file contents that result. One table of
 * line-end cases feeds split_lines and the reader, from memory and from a file, so the ways of
 * splitting must agree. The file tests place bytes by a host path relative to drive C and open
 * them by a Windows name, often in another letter case. Errors are compared by number, since
 * callers tell the failures apart that way.
 */
#include "platform/text_file.h"

#include "platform/errors.h"
#include "platform/machine.h"
#include "tests/platform/scratch_mount.h"
#include "tests/support/machine_fixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using testing_support::MachineFixture;

namespace {

// Reads until read_line gives no value. A blank line is a value holding an empty string, so it
// does not end the loop: "\r\n" yields one empty line and then the end.
std::vector<std::string> read_all(platform::TextReader& reader)
{
    std::vector<std::string> lines;
    while (auto line = reader.read_line())
        lines.push_back(*line);
    return lines;
}

// The same through the overload that reuses one string, which starts out
// holding something else.
std::vector<std::string> read_all_reusing(platform::TextReader& reader)
{
    std::vector<std::string> lines;
    // The old text shows whether a read replaces the string or merely adds to it, and its length
    // means the string already owns heap memory when the first line arrives.
    std::string line = "stale text longer than the small-string buffer";
    while (reader.read_line(line))
        lines.push_back(line);
    // The call that reports the end must also clear the string, or the last line would still stand
    // in it.
    EXPECT_EQ(line, "");
    return lines;
}

using Lines = std::vector<std::string>;

// The bytes are a view with their own length, so a row may hold a NUL.
struct LineCase {
    std::string_view bytes;
    Lines lines;
};

// CR LF is one line end, and so is a lone CR or a lone LF; an end that closes the text opens no
// further line. In "a\r\r\nb" the first CR ends "a" and the CR LF ends an empty line, while LF CR
// in "a\n\rb" is two ends. The last row states its length, 3 + 1 + 6 + 2 = 12, because a plain
// literal would stop at the NUL.
std::vector<LineCase> const kLineCases {
    { "", {} },
    { "a\r\nb\r\n", { "a", "b" } },
    { "a\nb\n", { "a", "b" } },
    { "a\rb\r", { "a", "b" } },
    { "a\r\n\r\nb", { "a", "", "b" } },
    { "a\r\r\nb", { "a", "", "b" } },
    { "a\n\rb", { "a", "", "b" } },
    { "last without ending", { "last without ending" } },
    { "\r\n", { "" } },
    { "\n\n", { "", "" } },
    { std::string_view("nul\0inside\r\n", 12), { std::string("nul\0inside", 10) } },
};

TEST(TextLines, SplitAndReadAgree)
{
    for (auto const& [bytes, lines] : kLineCases) {
        SCOPED_TRACE(testing::PrintToString(std::string(bytes)));
        EXPECT_EQ(platform::split_lines(bytes), lines);
        auto reader = platform::TextReader::from_bytes(std::string(bytes));
        EXPECT_EQ(read_all(reader), lines);
        EXPECT_TRUE(reader.at_end());
        // The line number counts the lines already read, so at the end it equals their total, and
        // it is 0 for empty text.
        EXPECT_EQ(reader.line_number(), lines.size());
        auto reusing = platform::TextReader::from_bytes(std::string(bytes));
        EXPECT_EQ(read_all_reusing(reusing), lines);
        EXPECT_EQ(reusing.line_number(), lines.size());
    }
}

class TextFileTest : public ::testing::Test {
protected:
    MachineFixture machine;
};

TEST_F(TextFileTest, ReadsLineEndsFromAFile)
{
    for (auto const& [bytes, lines] : kLineCases) {
        SCOPED_TRACE(testing::PrintToString(std::string(bytes)));
        machine.write("ORNEX/lines.txt", bytes);
        auto reader = platform::TextReader::open("c:\\ornex\\LINES.TXT");
        ASSERT_TRUE(reader.ok());
        EXPECT_EQ(read_all(*reader), lines);
    }
}

TEST_F(TextFileTest, CrLfSplitByTheBufferEdgeEndsOneLine)
{
    // The reader fills its buffer in blocks of a power of two; put a CR as the
    // last byte of several block sizes so one of them meets the edge.
    for (std::size_t block : { 64u * 1024, 128u * 1024, 256u * 1024, 1024u * 1024 }) {
        SCOPED_TRACE(block);
        std::string first(block - 1, 'x');
        // With a block of 65536, the first CR is at offset 65535 and its LF opens the next block.
        // The LF and "second\r" take 8 bytes, so 65527 letters bring the last CR to offset 131071,
        // again the end of a block, but this one is followed by "t" and stands alone.
        std::string bytes = first + "\r\nsecond\r" + std::string(block - 1 - 8, 'y') + "\rthird";
        machine.write("ORNEX/edge.txt", bytes);
        auto reader = platform::TextReader::open("C:\\ORNEX\\edge.txt");
        ASSERT_TRUE(reader.ok());
        auto lines = read_all(*reader);
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[0], first);
        EXPECT_EQ(lines[1], "second");
        EXPECT_EQ(lines[2], std::string(block - 1 - 8, 'y'));
        EXPECT_EQ(lines[3], "third");
        auto again = platform::TextReader::open("C:\\ORNEX\\edge.txt");
        ASSERT_TRUE(again.ok());
        EXPECT_EQ(read_all_reusing(*again), lines);
    }
}

TEST_F(TextFileTest, SeekReturnsToARememberedLine)
{
    std::string bytes;
    // The three line ends take turns, so line lengths differ and a position cannot be worked out
    // from a line number.
    for (int i = 0; i < 40000; ++i)
        bytes += "line " + std::to_string(i) + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
    machine.write("ORNEX/long.txt", bytes);
    auto reader = platform::TextReader::open("C:\\ORNEX\\long.txt");
    ASSERT_TRUE(reader.ok());
    for (int i = 0; i < 100; ++i)
        (void)reader->read_line();
    auto early = reader->position();
    for (int i = 100; i < 39990; ++i)
        (void)reader->read_line();
    auto late = reader->position();
    // A seek must bring back the line number along with the place: 100 lines lie before this one.
    ASSERT_TRUE(reader->seek(early).ok());
    EXPECT_EQ(reader->line_number(), 100u);
    EXPECT_EQ(reader->read_line(), "line 100");
    ASSERT_TRUE(reader->seek(late).ok());
    EXPECT_EQ(reader->read_line(), "line 39990");
    // The start can be sought without having been asked for as a position.
    ASSERT_TRUE(reader->seek(0).ok());
    EXPECT_EQ(reader->read_line(), "line 0");
    EXPECT_EQ(reader->line_number(), 1u);

    // A place asked for at every line: the recent ones are still known.
    std::vector<std::uint64_t> places;
    for (int i = 1; i < 3000; ++i) {
        places.push_back(reader->position());
        (void)reader->position(); // the same place again
        (void)reader->read_line();
    }
    ASSERT_TRUE(reader->seek(places[2500]).ok());
    EXPECT_EQ(reader->line_number(), 2501u);
    EXPECT_EQ(reader->read_line(), "line 2501");
}

TEST_F(TextFileTest, WriterEndsLinesWithCrLfAndMakesPrivateFiles)
{
    {
        auto writer = platform::TextWriter::open("C:\\ORNEX\\Report.dat", platform::TextWriter::Mode::Create);
        ASSERT_TRUE(writer.ok());
        ASSERT_TRUE(writer->write_line("*").ok());
        ASSERT_TRUE(writer->write_line("").ok());
        ASSERT_TRUE(writer->close().ok());
        EXPECT_FALSE(writer->is_open());
    }
    {
        // Another spelling of the name must reach the file made above; the text read back below
        // shows both writers' lines in one file.
        auto writer = platform::TextWriter::open("c:\\ornex\\report.DAT", platform::TextWriter::Mode::Append);
        ASSERT_TRUE(writer.ok());
        ASSERT_TRUE(writer->write_line(std::string(100000, 'z')).ok());
    } // the destructor closes
    EXPECT_EQ(machine.read("ORNEX/Report.dat"), "*\r\n\r\n" + std::string(100000, 'z') + "\r\n");
    // Exactly owner read and write must be set; the mask leaves only the nine permission bits to
    // compare.
    EXPECT_EQ(fs::status(machine.host("ORNEX/Report.dat")).permissions() & fs::perms::all,
        fs::perms::owner_read | fs::perms::owner_write);

    // Create on an existing file empties it and keeps the name it has on disk, so no second file
    // in the new spelling appears.
    auto again = platform::TextWriter::open("C:\\ORNEX\\REPORT.DAT", platform::TextWriter::Mode::Create);
    ASSERT_TRUE(again.ok());
    ASSERT_TRUE(again->close().ok());
    EXPECT_EQ(machine.read("ORNEX/Report.dat"), "");
    EXPECT_FALSE(machine.exists("ORNEX/REPORT.DAT"));
}

TEST_F(TextFileTest, OpenErrors)
{
    using platform::TextReader;
    using platform::TextWriter;
    // A missing file, a missing folder on the way and a folder opened as a file each have their
    // own number. A star is refused as a name, while a bar may occur in a host name and is merely
    // not found.
    EXPECT_EQ(TextReader::open("C:\\ORNEX\\none.txt").error().number, platform::kFileNotFound);
    EXPECT_EQ(TextReader::open("C:\\none\\none.txt").error().number, platform::kPathNotFound);
    EXPECT_EQ(TextReader::open("C:\\ORNEX").error().number, platform::kPathFileAccessError);
    EXPECT_EQ(TextReader::open("C:\\ORNEX\\a*b").error().number, platform::kBadFileNameOrNumber);
    EXPECT_EQ(TextReader::open("C:\\ORNEX\\a|b").error().number, platform::kFileNotFound);
    EXPECT_EQ(TextWriter::open("C:\\none\\x.txt", TextWriter::Mode::Create).error().number, platform::kPathNotFound);
    EXPECT_EQ(TextWriter::open("C:\\ORNEX", TextWriter::Mode::Create).error().number, platform::kPathFileAccessError);

    machine.write("ORNEX/readonly.txt", "keep");
    fs::permissions(machine.host("ORNEX/readonly.txt"), fs::perms::owner_read);
    auto refused = TextWriter::open("C:\\ORNEX\\readonly.txt", TextWriter::Mode::Append);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().number, platform::kPermissionDenied);
    EXPECT_EQ(machine.read("ORNEX/readonly.txt"), "keep");

    // A link of the written name is never written through.
    auto outside = machine.prefix() / "outside.txt";
    // The target does not exist, so a writer that followed the link would create it; its absence
    // afterwards is the proof.
    fs::create_symlink(outside, machine.host("ORNEX/link.txt"));
    EXPECT_FALSE(TextWriter::open("C:\\ORNEX\\link.txt", TextWriter::Mode::Create).ok());
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_EQ(platform::read_whole_file("C:\\ORNEX\\link.txt").error().number, platform::kFileNotFound);
}

TEST_F(TextFileTest, ReadOnlyDriveRefusesWrites)
{
    machine.add_drive('d', { "readonly = yes" });
    auto writer = platform::TextWriter::open("D:\\x.txt", platform::TextWriter::Mode::Create);
    ASSERT_FALSE(writer.ok());
    EXPECT_EQ(writer.error().number, platform::kPermissionDenied);
    // The refusal must come before anything is created, so not even an empty file remains.
    EXPECT_FALSE(fs::exists(machine.drive_root('d') / "x.txt"));
}

TEST_F(TextFileTest, DiskFullIsKeptAndReported)
{
    // Declared before the writer, so the writer is destroyed first, while the mount still stands.
    platform_tests::ScratchMount mount(machine.add_drive('f'), "64k");
    SKIP_UNLESS_MOUNTED(mount);

    auto writer = platform::TextWriter::open("F:\\big.txt", platform::TextWriter::Mode::Create);
    ASSERT_TRUE(writer.ok());
    korvane::Result<void> result;
    // Up to 1000 lines of 1002 bytes go to a 64 KB drive, so the failure must show within the loop
    // even if some writes are held back in a buffer. The loop stops at the first error and keeps
    // it in result.
    for (int i = 0; i < 1000 && result.ok(); ++i)
        result = writer->write_line(std::string(1000, 'x'));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().number, platform::kDiskFull);
    EXPECT_EQ(result.error().description, "Disk full");
    // The error stays with the writer: later writes and the close repeat it, so a caller that
    // checks only the close still learns of the loss.
    EXPECT_EQ(writer->write_line("more").error().number, platform::kDiskFull);
    EXPECT_EQ(writer->close().error().number, platform::kDiskFull);
}

} // namespace
