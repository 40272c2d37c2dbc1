// The shutdown guard, through the script interface and through real signals.
#include "tests/recorder/frame_fixture.h"

#include <gtest/gtest.h>
#include <regex>

using namespace frame_testing;
using testing_support::crlf;

namespace {

// The report as earlier runs left it: one header and one record. The tests put it in place before
// a run and then expect these exact bytes, either alone when the new block was undone or followed
// by the new block, so a lost or altered old line shows up.
std::string const kOldRuns = crlf({ "*03-01-2001 @ 08:00:00", "AC:\\KEPT\\" });

// Builds the guard's message for comparison with a whole log line, so one changed character here
// makes the lookup fail. The flag changes just the program named after "If you exit"; the closing
// sentence says Windows in both cases. With "report file" and true the middle reads "If you exit
// Korvane before the report file is finished".
std::string question(char const* what, char const* consequence, bool task_list)
{
    return std::string("Korvane is currently creating the ") + what + ".  If you exit "
        + (task_list ? "Korvane" : "Windows") + " before the " + what + " is finished, " + consequence
        + ", resulting in slightly inaccurate reports. Do you wish exit Windows anyway?";
}

std::string report_question(bool task_list)
{
    return question("report file",
        "changes that have occurred today may be reported as occurring during the previous computer run", task_list);
}

std::string snapshot_question(bool task_list)
{
    return question("snapshot file",
        "changes that have occurred during this computer run may be reported as occurring twice", task_list);
}

// The position of the first log line equal to `line`, or -1.
int log_index(testing_support::ProgramRun const& run, std::string const& line)
{
    auto lines = log_lines(run);
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == line)
            return static_cast<int>(i);
    // Callers test the sign: zero or more means the line was logged, below zero that it was not.
    // Two found positions compared give the order of the events.
    return -1;
}

bool has_key(std::string const& line, std::string const& key_value)
{
    // The blanks added on both sides make this a whole-word search: "left=120" is found at the
    // very start or end of a line too, but not inside "left=1200".
    return (" " + line + " ").find(" " + key_value + " ") != std::string::npos;
}

} // namespace

TEST(ShutdownGuard, WhileAFileIsWrittenTheUserChooses)
{
    // What the disk should hold afterwards. A No lets the work finish; a Yes puts back the file
    // whose writing was cut short, unless there is no earlier one to put back.
    enum class Then { Finished, ReportRestored, SnapshotRestored, FirstSnapshotLeft };
    struct Case {
        char const* name;
        bool previous_run;
        char const* marker;
        char const* reason;
        char const* answer;
        std::string title, text;
        Then then;
    };
    // The marker decides when the close comes and which question is asked, the reason which of its
    // two wordings. The last case has no earlier run, so its snapshot has nothing to fall back on.
    std::vector<Case> const cases = {
        { "report, Windows ending, No", true, "cr.txt", "windows", "No", "Report File Not Ready!",
            report_question(false), Then::Finished },
        { "report, task list, No", true, "cr.txt", "tasklist", "No", "Report File Not Ready!", report_question(true),
            Then::Finished },
        { "report, Windows ending, Yes", true, "cr.txt", "windows", "Yes", "Report File Not Ready!",
            report_question(false), Then::ReportRestored },
        { "snapshot, Windows ending, No", true, "cs.txt", "windows", "No", "Snapshot File Not Ready!",
            snapshot_question(false), Then::Finished },
        { "snapshot, task list, Yes", true, "cs.txt", "tasklist", "Yes", "Snapshot File Not Ready!",
            snapshot_question(true), Then::SnapshotRestored },
        { "first snapshot, Windows ending, Yes", false, "cs.txt", "windows", "Yes", "Snapshot File Not Ready!",
            snapshot_question(false), Then::FirstSnapshotLeft },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        MachineFixture machine;
        std::string stamp, previous_snapshot;
        if (c.previous_run) {
            // Nothing monitored changes between the two runs, so the second run's block is its
            // header alone, and that header carries the stamp of this first snapshot.
            stamp = first_run(machine);
            previous_snapshot = machine.read("ORNEX/Snapshot.dat");
            machine.write("ORNEX/Report.dat", kOldRuns);
        } else {
            machine.write_settings(settings(false));
        }
        bool const no = std::string(c.answer) == "No";
        // The close is tied to the appearance of the marker file, which places it in the middle of
        // the writing; the answer is for the question that the close brings up.
        Lines script { std::string("on C:\\ORNEX\\") + c.marker + " close DirectSearchForm " + c.reason,
            std::string("answer ") + c.answer };
        // The form is dumped after a No alone, since a Yes ends the run without showing it.
        if (no)
            script.push_back("dump SafeNow");
        auto run = machine.run("ORNREC", script);

        EXPECT_EQ(run.status, 0) << run.log << run.output;
        int asked = log_index(run, msgbox(c.title, "question", "yesno", c.text));
        EXPECT_GE(asked, 0) << run.log;
        // Holds for both answers: finished or restored, the run leaves neither a marker nor a
        // backup behind.
        for (auto name : { "cr.txt", "cs.txt", "Report.tmp", "Snapshot.tmp" })
            EXPECT_FALSE(machine.exists(std::string("ORNEX/") + name)) << name;
        // No turn-off line is noted while a file is written.
        EXPECT_EQ(machine.read("ORNEX/Snapshot.dat").find("\n~"), std::string::npos);

        int shown = log_index(run, "show SafeNow");
        int unloaded = log_index(run, "unload SafeNow");
        if (no) {
            // SafeNow is shown, the work is finished, and then SafeNow goes.
            EXPECT_GT(shown, asked);
            EXPECT_GT(unloaded, shown);
            // The old runs stay in front and the new header follows once. A close refused in the
            // middle must not cost the block or write it twice.
            EXPECT_EQ(machine.read("ORNEX/Report.dat"), kOldRuns + crlf({ "*" + stamp }));
            EXPECT_TRUE(snapshot_complete(machine));
            bool form_dumped = false, label_dumped = false;
            for (auto const& line : log_lines(run)) {
                if (line.rfind("SafeNow kind=form", 0) == 0) {
                    form_dumped = true;
                    for (auto kv : { "visible=1", "left=4335", "top=4762", "width=6690", "height=1995" })
                        EXPECT_TRUE(has_key(line, kv)) << kv << " in " << line;
                }
                if (line.rfind("SafeNow.Label1 kind=label", 0) == 0) {
                    label_dumped = true;
                    EXPECT_NE(line.find("caption=\"This box will disappear when you can exit Windows without having "
                                        "Korvane produce inaccurate report files.\""),
                        std::string::npos)
                        << line;
                    for (auto kv : { "left=120", "top=120", "width=6375", "height=1695" })
                        EXPECT_TRUE(has_key(line, kv)) << kv << " in " << line;
                }
            }
            // The checks above sit inside a search of the log, so without these flags a dump that
            // was missing altogether would pass unnoticed.
            EXPECT_TRUE(form_dumped && label_dumped) << run.log;
            continue;
        }
        // After a Yes there is nothing left to wait for, so the form must not appear at all.
        EXPECT_LT(shown, 0);
        switch (c.then) {
        case Then::ReportRestored:
            // The run's block is undone and the snapshot not replaced.
            EXPECT_EQ(machine.read("ORNEX/Report.dat"), kOldRuns);
            EXPECT_EQ(machine.read("ORNEX/Snapshot.dat"), previous_snapshot);
            break;
        case Then::SnapshotRestored:
            // The report was already finished when the snapshot was interrupted, so its block
            // stays while the snapshot goes back to the earlier bytes.
            EXPECT_EQ(machine.read("ORNEX/Report.dat"), kOldRuns + crlf({ "*" + stamp }));
            EXPECT_EQ(machine.read("ORNEX/Snapshot.dat"), previous_snapshot);
            break;
        case Then::FirstSnapshotLeft:
            // With no earlier snapshot to restore, the unfinished file stays and must not count as
            // complete. There is no report either, because a first run has nothing to compare
            // with.
            EXPECT_TRUE(machine.exists("ORNEX/Snapshot.dat"));
            EXPECT_FALSE(snapshot_complete(machine));
            EXPECT_FALSE(machine.exists("ORNEX/Report.dat"));
            break;
        // The cases marked so all answer No and have left the loop body through the continue
        // above.
        case Then::Finished:
            break;
        }
    }
}

TEST(ShutdownGuard, WithoutAMarkerTurnOffTimesAreNoted)
{
    // Both patterns are used with regex_match, which needs the whole line to fit. A line with the
    // "Closed illegally." ending therefore does not pass as a plain turn-off line.
    std::regex const turn_off { "~" + kRunStamp };
    std::regex const illegal { "~" + kRunStamp + " - Closed illegally\\." };
    {
        SCOPED_TRACE("idle: task list refused and noted, then Windows ending noted and allowed");
        MachineFixture machine;
        machine.write_settings(settings(true));
        machine.write("ORNEX/Debug.txt", ""); // its message holds the closes until the work is done
        // The order matters: OK releases the message, the first close is refused so that the
        // program is still there for the second, and the second ends the run.
        auto run = machine.run(
            "ORNREC", { "answer OK", "close DirectSearchForm tasklist", "close DirectSearchForm windows" });
        EXPECT_EQ(run.status, 0) << run.log;
        auto lines = testing_support::lines_of(machine.read("ORNEX/Snapshot.dat"));
        // Guards the indexing below: with fewer than three lines, size() - 3 would wrap round to a
        // huge unsigned number.
        ASSERT_GE(lines.size(), 3u);
        // The end line of the last configuration copy closes a complete snapshot, so the two notes
        // were appended after it, in the order of the closes.
        EXPECT_EQ(lines[lines.size() - 3], "*END SYSTEM.INI*");
        EXPECT_TRUE(std::regex_match(lines[lines.size() - 2], illegal)) << lines[lines.size() - 2];
        EXPECT_TRUE(std::regex_match(lines.back(), turn_off)) << lines.back();

        // The next run carries both lines to the end of its block.
        machine.remove("ORNEX/Debug.txt");
        // With turn-off times off, the lines expected below can come from the earlier run alone.
        machine.write_settings(settings(false));
        auto next = machine.run("ORNREC");
        EXPECT_EQ(next.status, 0) << next.log;
        // The lines were read before this run replaced the snapshot. Its first line gives the
        // header, and with no changes on the disk the two notes are the whole block.
        EXPECT_EQ(machine.read("ORNEX/Report.dat"), crlf({ "*" + lines[0], lines[lines.size() - 2], lines.back() }));
    }
    {
        SCOPED_TRACE("RecordTurnOffTimes off: the task list close is allowed and nothing is written");
        MachineFixture machine;
        machine.make_folder("DATA/ONE");
        machine.make_folder("DATA/TWO");
        machine.write_settings(settings(false));
        // A plain close of the hidden window waits for the program to idle; with
        // `on` a file that is there from the start makes it come at the first pump.
        auto run = machine.run("ORNREC", { "on C:\\ORNEX\\ORNEX.ini close DirectSearchForm tasklist" });
        EXPECT_EQ(run.status, 0) << run.log;
        // Both spellings are checked, so that a note written under either name is caught.
        EXPECT_FALSE(machine.exists("ORNEX/Snapshot.dat"));
        EXPECT_FALSE(machine.exists("ORNEX/snapshot.dat"));
    }
    {
        SCOPED_TRACE("Windows ending during the first walk: a snapshot file of the turn-off line alone");
        MachineFixture machine;
        machine.make_folder("DATA/ONE");
        machine.write_settings(settings(true));
        auto run = machine.run("ORNREC", { "on C:\\ORNEX\\ORNEX.ini close DirectSearchForm windows" });
        EXPECT_EQ(run.status, 0) << run.log;
        auto lines = testing_support::lines_of(machine.read("ORNEX/Snapshot.dat"));
        // Exactly one line: the close came before any snapshot was written, so the note had no
        // file to follow and made its own.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(std::regex_match(lines[0], turn_off)) << lines[0];

        // The next run takes it for no snapshot: a first run.
        machine.write_settings(settings(false));
        auto next = machine.run("ORNREC");
        EXPECT_EQ(next.status, 0) << next.log;
        // Had the lone line been taken for a snapshot, this run would have compared against it and
        // written a report.
        EXPECT_FALSE(machine.exists("ORNEX/Report.dat"));
        EXPECT_TRUE(snapshot_complete(machine));
    }
}

// A scripted shut-down without `on` comes once the work is done and the
// recorder idles, as a user's shut-down after log-on does.
TEST(ShutdownGuard, APlainScriptedCloseComesWhenTheRecorderIdles)
{
    std::regex const turn_off { "~" + kRunStamp };
    MachineFixture machine;
    machine.make_folder("DATA/ONE");
    machine.write_settings(settings(true));
    auto run = machine.run("ORNREC", { "close DirectSearchForm windows" });
    EXPECT_EQ(run.status, 0) << run.log;
    auto lines = testing_support::lines_of(machine.read("ORNEX/Snapshot.dat"));
    ASSERT_GE(lines.size(), 2u);
    // The note follows the end line, so the close came after the snapshot was written. Tied to a
    // file present from the start, as in the test above, the same close leaves the note alone in
    // the file.
    EXPECT_EQ(lines[lines.size() - 2], "*END SYSTEM.INI*");
    EXPECT_TRUE(std::regex_match(lines.back(), turn_off)) << lines.back();
}

TEST(ShutdownGuard, ResidentRecorderAnswersTheHostsSignals)
{
    MachineFixture machine;
    machine.write_settings(settings(true));
    LiveRecorder recorder(machine);
    // The signals must wait for a complete snapshot. Sent earlier, they could meet the guard's
    // question or cut the first walk short, and the lines expected at the end would not be there.
    ASSERT_TRUE(recorder.wait_for([&] { return snapshot_complete(machine); }));

    // SIGINT is the task list: noted as illegal, refused, still running.
    recorder.send(SIGINT);
    // A signal is handled some time after it is sent, so the test waits for its note. This also
    // fixes the order: SIGTERM goes out once the first note is on the disk.
    ASSERT_TRUE(recorder.wait_for(
        [&] { return machine.read("ORNEX/Snapshot.dat").find("Closed illegally.") != std::string::npos; }));
    EXPECT_TRUE(recorder.running());

    // SIGTERM is Windows ending: noted and allowed.
    recorder.send(SIGTERM);
    // A status of 0 means that the recorder ended by itself through its normal close. The file is
    // read after the exit, when nothing can be added to it.
    EXPECT_EQ(recorder.wait_exit(), 0);
    auto lines = testing_support::lines_of(machine.read("ORNEX/Snapshot.dat"));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 3], "*END SYSTEM.INI*");
    EXPECT_TRUE(std::regex_match(lines[lines.size() - 2], std::regex("~" + kRunStamp + " - Closed illegally\\.")));
    EXPECT_TRUE(std::regex_match(lines.back(), std::regex("~" + kRunStamp)));
}
