// A recorder run in the journal: what is sent once the block is in the
// report, with which fields, how much, and what happens without a journal.
#include "recorder/journal_run.h"

#include "platform/machine.h"
#include "tests/recorder/detection_fixture.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace detection_tests;
using platform::journal::SendOutcome;

namespace {

// Keeps what it is sent in memory, in order, so a test can pick entries by index. The three
// settings below let it act as a missing socket, a journal nobody reads, or a failing one.
class ListSink final : public recorder::JournalSink {
public:
    bool available() const override { return there; }
    korvane::Result<SendOutcome> send(survey::JournalEntry const& entry) override
    {
        // Tested before `listening`, so a set failure wins. In both cases the entry is not kept,
        // and `entries` holds only what counted as sent.
        if (failure)
            return *failure;
        if (!listening)
            return SendOutcome::NoJournal;
        entries.push_back(entry);
        return SendOutcome::Sent;
    }
    std::string field(std::size_t entry, std::string_view name) const
    {
        // Throws when there are fewer entries than the test expects. A field the entry does not
        // have is expected to come back as empty text.
        return std::string(survey::field_value(entries.at(entry), name));
    }
    bool there = true;
    bool listening = true;
    std::optional<korvane::Error> failure;
    std::vector<survey::JournalEntry> entries;
};

// `block_start` is the byte offset in Report.dat where the block begins. The machine is the global
// one, so a test with its own journal settings has to install them first.
void send(RecorderFixture& f, std::uint64_t block_start, recorder::JournalSink& sink)
{
    recorder::send_block_to_journal(f.state, block_start, platform::machine(), sink);
}

// Makes one change of each kind between two runs and sends the resulting block. The run's own
// entry comes first, then the records in the order of the block.
TEST(JournalRun, TheRunAndEachOfItsRecordsWithTheirFields)
{
    RecorderFixture f;
    f.machine.set_machine_lines({ "name = desk-7" });
    f.write("WINDOWS/WIN.INI", "[windows]\r\nload=\r\n", kTime);
    f.write("OLD/gone.txt", "x", kTime);
    f.write("OLD/grows.txt", "1", kTime);
    f.at(8, 15, 42);
    EXPECT_FALSE(recorder::detect_changes(f.fresh_state())) << "a first run writes no block";

    f.write("NEWAPP/newapp.exe", "program", kTime + 3600);
    f.machine.remove("OLD/gone.txt");
    f.write("OLD/grows.txt", "12", kTime + 3600);
    f.write("WINDOWS/WIN.INI", "[windows]\r\nload=newapp.exe\r\n", kTime + 3600);
    // Two turn-off lines are added at the end of the snapshot, one of them closed illegally. The
    // next run carries them into its block, where they become the last two records.
    f.machine.write("ORNEX/Snapshot.dat",
        f.machine.read("ORNEX/Snapshot.dat")
            + "~03-27-2001 @ 08:40:00 - Closed illegally.\r\n~03-27-2001 @ 08:50:00\r\n");
    // There was no report before, so the block begins at byte 0.
    ASSERT_EQ(run(f, 9), std::optional<std::uint64_t>(0));

    ListSink sink;
    send(f, 0, sink);
    // The run's entry and 11 records: 1 folder added, 1 file added, 1 removed, 2 changed, 4 lines
    // on WIN.INI and 2 turn-offs.
    ASSERT_EQ(sink.entries.size(), 12u);
    EXPECT_EQ(sink.field(0, "MESSAGE_ID"), survey::kRunMessageId);
    EXPECT_EQ(sink.field(0, "PRIORITY"), "5"); // a configuration file changed
    EXPECT_EQ(sink.field(0, "KORVANE_MACHINE"), "desk-7");
    EXPECT_EQ(sink.field(0, "KORVANE_RUN"), "03-27-2001 @ 08:15:42");
    EXPECT_EQ(sink.field(0, "MESSAGE"),
        "Korvane run 03-27-2001 @ 08:15:42 on desk-7: 1 folder added, 0 folders removed, 1 file added, "
        "1 file removed, 2 files changed, 1 configuration file changed, 0 Internet files");
    // The counts of files and the count of records differ on purpose: WIN.INI is one changed
    // configuration file but gives four records of its lines, besides its own file-changed record.
    for (auto [name, value] :
        { std::pair { "KORVANE_FOLDERS_ADDED", "1" }, { "KORVANE_FILES_ADDED", "1" }, { "KORVANE_FILES_REMOVED", "1" },
            { "KORVANE_FILES_CHANGED", "2" }, { "KORVANE_CONFIG_FILES_CHANGED", "1" },
            { "KORVANE_INTERNET_FILES", "0" }, { "KORVANE_RECORDS", "11" }, { "KORVANE_RECORDS_SENT", "11" } })
        EXPECT_EQ(sink.field(0, name), value) << name;

    std::vector<std::string> records;
    for (std::size_t i = 1; i < sink.entries.size(); ++i) {
        EXPECT_EQ(sink.field(i, "KORVANE_MACHINE"), "desk-7");
        EXPECT_EQ(sink.field(i, "KORVANE_RUN"), "03-27-2001 @ 08:15:42");
        EXPECT_EQ(sink.field(i, "SYSLOG_IDENTIFIER"), "ORNREC");
        auto id = sink.field(i, "MESSAGE_ID");
        // Flattens a record into one text. Fields that do not belong to its kind add nothing, and
        // an unexpected message id shows as "?" in the comparison below.
        records.push_back(sink.field(i, "KORVANE_RECORD") + " " + sink.field(i, "KORVANE_PATH")
            + sink.field(i, "KORVANE_CONFIG_LINE") + sink.field(i, "KORVANE_TURN_OFF")
            + (id == survey::kRecordMessageId         ? ""
                    : id == survey::kTurnOffMessageId ? " (turn-off id)"
                                                      : " ?"));
    }
    EXPECT_EQ(records,
        (Lines { "folder-added C:\\NEWAPP\\", "file-added C:\\NEWAPP\\newapp.exe", "file-removed C:\\OLD\\gone.txt",
            "file-changed C:\\OLD\\grows.txt", "file-changed C:\\WINDOWS\\WIN.INI",
            "config-changed C:\\WINDOWS\\WIN.INI----Line----",
            "config-changed C:\\WINDOWS\\WIN.INIload=", "config-changed C:\\WINDOWS\\WIN.INI----changed to----",
            "config-changed C:\\WINDOWS\\WIN.INIload=newapp.exe",
            "closed-illegally 03-27-2001 @ 08:40:00 (turn-off id)", "turn-off 03-27-2001 @ 08:50:00 (turn-off id)" }));

    // The Windows path is mapped onto the drive's folder on the host. A folder keeps its closing
    // slash, and a removed file still gets the path it had.
    auto const root = f.machine.drive_root('c').string();
    EXPECT_EQ(sink.field(2, "KORVANE_HOST_PATH"), root + "/NEWAPP/newapp.exe");
    EXPECT_EQ(sink.field(3, "KORVANE_HOST_PATH"), root + "/OLD/gone.txt");
    EXPECT_EQ(sink.field(1, "KORVANE_HOST_PATH"), root + "/NEWAPP/");
    EXPECT_EQ(sink.field(4, "KORVANE_CODE"), "F");
    // The content went from "1" to "12", so the size from 1 byte to 2.
    EXPECT_EQ(sink.field(4, "KORVANE_OLD_SIZE"), "1");
    EXPECT_EQ(sink.field(4, "KORVANE_NEW_SIZE"), "2");
    EXPECT_EQ(sink.field(4, "KORVANE_OLD_DATE"), kDate);
    EXPECT_EQ(sink.field(4, "KORVANE_NEW_DATE"), kLater);
    EXPECT_EQ(sink.field(6, "KORVANE_CONFIG_FILE"), "C:\\WINDOWS\\WIN.INI");
    EXPECT_EQ(sink.field(6, "PRIORITY"), "6");

    EXPECT_EQ(sink.field(0, "KORVANE_NOTE"), "") << "a run without a note";
    // The run's note goes with its entry.
    f.machine.write("ORNEX/Notes.dat", "03-27-2001 @ 08:15:42\tinstalled the agent\r\n");
    // The same block is sent again, to a new sink so that index 0 is the run's entry again. The
    // note is found by the run's stamp, which a tab parts from its text.
    ListSink noted;
    send(f, 0, noted);
    EXPECT_EQ(noted.field(0, "KORVANE_NOTE"), "installed the agent");

    // A later block begins where the report ended.
    auto size = std::filesystem::file_size(f.machine.host("ORNEX/Report.dat"));
    f.write("OLD/new.txt", "n", kTime + 7200);
    EXPECT_EQ(run(f, 10), std::optional<std::uint64_t>(size));
}

// A report of two blocks, the second one's with `records` new files.
std::uint64_t write_two_blocks(RecorderFixture& f, std::size_t records)
{
    // This block is 38 bytes long, 24 for the stamp line and 14 for the folder line, and that is
    // the offset returned for the second one.
    std::string first = "*03-26-2001 @ 08:00:00\r\nAC:\\EARLIER\\\r\n";
    std::string second = "*03-27-2001 @ 08:00:00\r\nAC:\\Temporary Internet Files\\\r\n";
    for (std::size_t i = 0; i < records; ++i)
        second += "DC:\\DATA\\f" + std::to_string(i) + "\r\n";
    f.machine.write("ORNEX/Report.dat", first + second);
    return first.size();
}

// Each case sends the second block of the report only; the stamp checked below shows that the
// first was left out.
TEST(JournalRun, HowManyEntriesTheSettingAndTheLimitLetThrough)
{
    struct Case {
        char const* setting;
        std::size_t records;
        std::size_t sent;     // entries, the run's included
        bool said_in_message; // the run entry says that not all were sent
    };
    // Three files and the folder line make 4 records, and the run's entry makes 5. "runs" leaves
    // only that entry, "none" not even that. Past the limit, exactly kJournalRecordLimit records
    // follow the run's entry.
    for (auto const& c : { Case { "", 3, 5, false }, Case { "records = all", 3, 5, false },
             Case { "records = runs", 3, 1, true }, Case { "records = none", 3, 0, false },
             Case { "", recorder::kJournalRecordLimit + 10, recorder::kJournalRecordLimit + 1, true } }) {
        SCOPED_TRACE(std::string(c.setting) + " " + std::to_string(c.records));
        RecorderFixture f;
        // The setting is read when the machine is loaded, so the file has to be written before
        // that, and the loaded machine installed before send().
        std::ofstream(f.machine.prefix() / "machine.ini") << "[journal]\n" << c.setting << "\n";
        platform::set_machine(platform::Machine::load(f.machine.prefix()));
        auto start = write_two_blocks(f, c.records);
        ListSink sink;
        send(f, start, sink);
        ASSERT_EQ(sink.entries.size(), c.sent);
        if (c.sent == 0)
            continue;
        EXPECT_EQ(sink.field(0, "KORVANE_RUN"), "03-27-2001 @ 08:00:00");
        EXPECT_EQ(sink.field(0, "PRIORITY"), "6");
        // The folder line counts as a record too, hence one more than the files. The entry gives
        // the full number even when fewer are sent.
        EXPECT_EQ(sink.field(0, "KORVANE_RECORDS"), std::to_string(c.records + 1));
        EXPECT_EQ(sink.field(0, "KORVANE_RECORDS_SENT"), std::to_string(c.sent - 1));
        EXPECT_EQ(sink.field(0, "MESSAGE").find("Report.dat holds them all") != std::string::npos, c.said_in_message);
        if (c.sent > 1) { // a folder of the browser's cache is still a folder
            EXPECT_EQ(sink.field(1, "KORVANE_RECORD"), "folder-added");
        }
    }
}

// A journal that is missing or that nobody reads is an ordinary state and leaves no trace in
// Error.log. Only a send that fails is worth a note.
TEST(JournalRun, WithoutAJournalNothingIsSentAndOtherFailuresAreLoggedOnce)
{
    struct Case {
        char const* name;
        bool there, listening, failing;
        bool logged;
    };
    for (auto const& c : { Case { "no socket", false, true, false, false },
             Case { "nobody listens", true, false, false, false }, Case { "a send fails", true, true, true, true } }) {
        SCOPED_TRACE(c.name);
        RecorderFixture f;
        auto start = write_two_blocks(f, 3);
        ListSink sink;
        sink.there = c.there;
        sink.listening = c.listening;
        if (c.failing)
            sink.failure = korvane::Error { 90, "Cannot send to the journal: Message too long", "", "journal" };
        send(f, start, sink);
        EXPECT_TRUE(sink.entries.empty());
        auto log = f.lines("ORNEX/Error.log");
        // Five entries were due, the run's and four records, yet the log holds the two lines of a
        // single failure.
        EXPECT_EQ(log.size(), c.logged ? 2u : 0u);
        if (c.logged) {
            EXPECT_EQ(log[0], "Cannot send to the journal: Message too long");
        }
    }
}

} // namespace
