/*
 * Checks the notes kept for runs, one line each with run, tab and note. The tests go from parsing
 * raw bytes, through cleaning a note's text, to adding notes to a file and reading them back. The
 * last one drops the notes of runs that neither the report nor the snapshot names any longer. Runs
 * are matched ignoring case throughout.
 */
#include "survey/run_notes.h"

#include "tests/support/machine_fixture.h"

#include <gtest/gtest.h>

using testing_support::crlf;
using testing_support::MachineFixture;

namespace {

std::vector<std::pair<std::string, std::string>> pairs_of(survey::RunNotes const& notes)
{
    std::vector<std::pair<std::string, std::string>> found;
    for (auto const& note : notes.notes())
        found.emplace_back(note.run, note.note);
    return found;
}

} // namespace

TEST(RunNotes, ReadsOneNotePerRunFromAnyLines)
{
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        char const* name;
        std::string bytes;
        Pairs expected;
    };
    // When a run is noted twice, the entry keeps the place and spelling of the first line and
    // takes the text of the last: "Run A" with "first", then "RUN A" with "second", gives "Run A"
    // and "second". A line lacking a tab, a run or a non-blank note yields no entry.
    std::vector<Case> const cases {
        { "stamp, tab, note", crlf({ "12-21-2026 @ 06:07:01\tapt-get install hello" }),
            { { "12-21-2026 @ 06:07:01", "apt-get install hello" } } },
        { "the later line of a run counts, ignoring case, in the order first noted",
            crlf({ "Run A\tfirst", "run B\tother", "RUN A\tsecond" }),
            { { "Run A", "second" }, { "run B", "other" } } },
        { "lines that are no note are passed over",
            crlf({ "no tab here", "\tno run", "no note\t", "blank note\t   ", "" }), {} },
        { "a tab inside the note is a blank; LF and lone CR end lines", "Run A\tmake\tinstall\nRun B\tx\rRun C\ty",
            { { "Run A", "make install" }, { "Run B", "x" }, { "Run C", "y" } } },
        { "bytes pass through", crlf({ "Run A\t\xC3\xA9t\xC3\xA9 \xFF" }), { { "Run A", "\xC3\xA9t\xC3\xA9 \xFF" } } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pairs_of(survey::RunNotes::from_bytes(c.bytes)), c.expected);
    }
    auto notes = survey::RunNotes::from_bytes(crlf({ "Run A\tnote" }));
    EXPECT_EQ(notes.note_of("RUN a"), "note");
    // The whole run name has to match; a mere beginning of it finds nothing.
    EXPECT_EQ(notes.note_of("Run"), std::nullopt);
}

TEST(RunNotes, NoteTextIsOneLine)
{
    // Each control character becomes one blank, so CR and LF leave two between the words. Blanks
    // at both ends are trimmed afterwards, which also removes what the tab and the DEL turned
    // into.
    EXPECT_EQ(survey::note_text("  make\r\ninstall\t\x7F "), "make  install");
    EXPECT_EQ(survey::note_text("\n\t"), "");
}

TEST(RunNotes, AddsNotesAndReadsThemBack)
{
    MachineFixture machine;
    // The line feed in the command must become a blank, or the note would spill over into a second
    // line of the file.
    ASSERT_TRUE(survey::add_run_note("C:\\ORNEX\\", "Run A", "sh -c 'echo\nhi'"));
    // A blank note still counts as success but writes no line.
    ASSERT_TRUE(survey::add_run_note("C:\\ORNEX\\", "Run B", "   ")); // nothing to note
    ASSERT_TRUE(survey::add_run_note("C:\\ORNEX\\", "Run C", "make install"));
    EXPECT_EQ(machine.read("ORNEX/Notes.dat"), crlf({ "Run A\tsh -c 'echo hi'", "Run C\tmake install" }));
    EXPECT_EQ(survey::run_note("C:\\ORNEX\\", "run c"), "make install");
    EXPECT_EQ(survey::run_note("C:\\ORNEX\\", "Run B"), std::nullopt);
}

TEST(RunNotes, APurgeKeepsTheNotesOfRecordedAndCurrentRuns)
{
    struct Case {
        char const* name;
        std::string report, snapshot, notes, after;
    };
    std::string const notes = crlf({ "Run A\ta", "Run B\tb", "Run C\tc", "Gone\tg" });
    // In the first case "*Run A" stands inside the config.sys block, so it is no header and Run A
    // loses its note. Run B stays through its header and Run C through the snapshot's first line.
    std::vector<Case> const cases {
        { "dropped runs lose their notes",
            crlf({ "*Run B", "AC:\\X\\", "YC:\\config.sys", "*Run A", "ZC:\\config.sys" }), crlf({ "Run C", "***" }),
            notes, crlf({ "Run B\tb", "Run C\tc" }) },
        { "nothing to drop leaves the file as it was", crlf({ "*run a", "*RUN B", "*Gone" }), crlf({ "Run C" }), notes,
            notes },
        { "without a snapshot only recorded runs count", crlf({ "*Run C" }), "", notes, crlf({ "Run C\tc" }) },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        MachineFixture machine;
        machine.write("ORNEX/Report.dat", c.report);
        // An empty string stands for no snapshot file at all, which the purge has to accept.
        if (!c.snapshot.empty())
            machine.write("ORNEX/Snapshot.dat", c.snapshot);
        machine.write("ORNEX/Notes.dat", c.notes);
        ASSERT_TRUE(survey::drop_notes_of_purged_runs("C:\\ORNEX\\"));
        EXPECT_EQ(machine.read("ORNEX/Notes.dat"), c.after);
        // No Notes.new may be left behind, whether or not notes were dropped.
        EXPECT_FALSE(machine.exists("ORNEX/Notes.new"));
    }
}
