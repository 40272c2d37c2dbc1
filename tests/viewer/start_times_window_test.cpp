// The start and stop times window, run through the script interface.
#include "tests/viewer/log_reading.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace {

using testing_support::crlf;
using testing_support::MachineFixture;
using namespace viewer_tests;

// The first run ends with a turn-off and the second has none. The tilde and star lines between the
// Y and Z lines belong to WIN.INI, so they must not show up in the list as an end or a start.
std::string two_run_report()
{
    return crlf({ "*03-27-2001 @ 08:15:42", "AC:\\NEWAPP\\", "DC:\\WINDOWS\\NEW.DLL", "YC:\\WINDOWS\\WIN.INI",
        "~not a turn-off", "*not a header", "ZC:\\WINDOWS\\WIN.INI", "~03-27-2001 @ 17:02:10 - Closed illegally.",
        "*03-28-2001 @ 08:01:00", "EC:\\OLD.TXT" });
}

// The first line of the snapshot is the start of the current run; the list takes its last
// "Started" entry from there and not from the report.
void install_records(MachineFixture const& machine)
{
    machine.write_default_settings();
    machine.write("ORNEX/Report.dat", two_run_report());
    machine.write("ORNEX/Snapshot.dat", crlf({ "03-29-2001 @ 07:59:00", "C:\\", "***" }));
}

TEST(StartTimes, ListsEveryRunWithItsEndsAndTheCurrentRun)
{
    MachineFixture machine;
    install_records(machine);
    // The main window is dumped twice, once with the list open and once after Close, to compare
    // its state.
    auto run = machine.run("ORNEX",
        { "click MainForm.Command1", "dump StartDisplay", "dump MainForm", "click StartDisplay.Command2",
            "dump MainForm", "key MainForm esc" });
    ASSERT_EQ(run.status, 0) << run.log << run.output;
    // The run of 03-28 has no turn-off line, so its start is followed at once by that of the
    // current run, with no end and no blank between them.
    EXPECT_EQ(dumped_entries(run.log, "StartDisplay.List1"),
        (std::vector<std::string> { "Started: 03-27-2001 @ 08:15:42",
            "Ended: 03-27-2001 @ 17:02:10 - Closed illegally.", "", "Started: 03-28-2001 @ 08:01:00",
            "Started: 03-29-2001 @ 07:59:00", "Ended: Still running" }));
    EXPECT_TRUE(has_text_field(dump_line(run.log, "StartDisplay"), "caption", "Computer start times"));
    EXPECT_TRUE(has_text_field(dump_line(run.log, "StartDisplay.Command1"), "caption", "&Print"));
    EXPECT_TRUE(has_text_field(dump_line(run.log, "StartDisplay.Command2"), "caption", "&Close"));

    // The main window is disabled while the list is on show, and enabled again after Close.
    auto main_dumps = dumped_controls(run.log, "MainForm");
    ASSERT_EQ(main_dumps.size(), 2u);
    EXPECT_TRUE(has_field(main_dumps[0], "enabled", "0"));
    EXPECT_TRUE(has_field(main_dumps[1], "enabled", "1"));
    EXPECT_TRUE(has_field(main_dumps[1], "visible", "1"));
    EXPECT_TRUE(has_line(run.log, "unload StartDisplay"));
}

TEST(StartTimes, SaysSoWhenNoReportHasBeenWritten)
{
    MachineFixture machine;
    machine.write_default_settings();
    // The snapshot is in place, so the report is the only thing the list lacks.
    machine.write("ORNEX/Snapshot.dat", crlf({ "03-29-2001 @ 07:59:00" }));
    auto run = machine.run("ORNEX", { "click MainForm.Command1", "answer OK", "dump MainForm", "key MainForm esc" });
    ASSERT_EQ(run.status, 0) << run.log << run.output;
    EXPECT_TRUE(has_line(
        run.log, "msgbox title=\"Sorry\" icon=critical buttons=ok text=\"No reports have been generated yet.\""));
    // The message comes instead of the window, not on top of it.
    EXPECT_FALSE(has_line(run.log, "show StartDisplay"));
    EXPECT_TRUE(has_field(dump_line(run.log, "MainForm"), "enabled", "1"));
}

// A failure the list cannot get past goes to the main window's error trap,
// which names the operation; afterwards both report buttons work again.
TEST(StartTimes, ReportsAnUnreadableSnapshotThroughTheErrorTrap)
{
    struct Case {
        char const* name;
        // False removes the file and true leaves it empty: the first fails on opening, the second
        // on reading its first line.
        bool snapshot_exists;
        char const* description;
    };
    Case const cases[] = {
        { "no snapshot file", false, "File not found" },
        { "empty snapshot file", true, "Input past end of file" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        MachineFixture machine;
        // A complete set of records comes first and then just the snapshot is spoilt, so the
        // failure can have no other cause.
        install_records(machine);
        if (c.snapshot_exists)
            machine.write("ORNEX/Snapshot.dat", "");
        else
            machine.remove("ORNEX/Snapshot.dat");
        // The button is clicked a second time after the error. If the trap left the main window
        // disabled, the second message would not come.
        auto run = machine.run("ORNEX",
            { "click MainForm.Command1", "answer OK", "dump MainForm", "click MainForm.Command1", "answer OK",
                "key MainForm esc" });
        ASSERT_EQ(run.status, 0) << run.log << run.output;
        // Only the description differs between the cases; the operation named and the rest of the
        // text are the same.
        std::string message = "msgbox title=\"Korvane\" icon=none buttons=ok text=\"" + std::string(c.description)
            + " occurred in Korvane. Reporting start and stop times has been cancelled to avoid program crash.\"";
        int count = 0;
        for (auto const& line : log_lines(run.log))
            count += line == message;
        // One message for each of the two clicks.
        EXPECT_EQ(count, 2) << run.log;
        // The script dumps the main window between the two clicks, so this is its state right
        // after the first error.
        auto main = dump_line(run.log, "MainForm");
        EXPECT_TRUE(has_field(main, "visible", "1"));
        EXPECT_TRUE(has_field(main, "enabled", "1"));
        EXPECT_FALSE(has_line(run.log, "show StartDisplay"));
    }
}

TEST(StartTimes, PrintsEveryEntryOnlyAfterTheUserConfirms)
{
    MachineFixture machine;
    install_records(machine);
    auto printout = machine.prefix() / "printout.txt";
    machine.set_machine_lines({ "printer = file:" + printout.string() });
    // Print is pressed twice, first cancelled and then confirmed, with a dump after each answer.
    auto run = machine.run("ORNEX",
        { "click MainForm.Command1", "click StartDisplay.Command1", "answer Cancel", "dump StartDisplay",
            "click StartDisplay.Command1", "answer OK", "dump StartDisplay", "click StartDisplay.Command2",
            "key MainForm esc" });
    ASSERT_EQ(run.status, 0) << run.log << run.output;
    // The whole log line is compared, including the buttons: without a Cancel button the user
    // could not back out.
    std::string const prompt = "msgbox title=\"Prepare Printer\" icon=none buttons=okcancel text=\"Make sure printer "
                               "is on and ready to print.\"";
    int prompts = 0;
    for (auto const& line : log_lines(run.log))
        prompts += line == prompt;
    EXPECT_EQ(prompts, 2);
    // The window stays open after both answers.
    int dumps = 0;
    // A visible window in both dumps means that neither answer closed it.
    for (auto const& line : dumped_controls(run.log, "StartDisplay"))
        dumps += has_field(line, "visible", "1");
    EXPECT_EQ(dumps, 2);

    std::string printed;
    {
        // Binary mode keeps the line ends and the form feed as they were written, so the
        // comparison covers them too.
        std::ifstream in(printout, std::ios::binary);
        printed.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // One document: Cancel printed nothing.
    EXPECT_EQ(printed,
        crlf({ "Started: 03-27-2001 @ 08:15:42", "Ended: 03-27-2001 @ 17:02:10 - Closed illegally.", "",
            "Started: 03-28-2001 @ 08:01:00", "Started: 03-29-2001 @ 07:59:00", "Ended: Still running", "\f" }));
}

// Unlike a cancelled print, which leaves the list open, a failed one ends the whole operation.
TEST(StartTimes, AFailedPrintGoesToTheErrorTrapAndClosesTheWindow)
{
    MachineFixture machine;
    install_records(machine);
    machine.set_machine_lines({ "printer = none" });
    // The first OK confirms the printer prompt and the second closes the error message. The script
    // never presses Close, so the unload found below comes from the trap.
    auto run = machine.run("ORNEX",
        { "click MainForm.Command1", "click StartDisplay.Command1", "answer OK", "answer OK", "dump MainForm",
            "key MainForm esc" });
    ASSERT_EQ(run.status, 0) << run.log << run.output;
    EXPECT_TRUE(has_line(run.log,
        "msgbox title=\"Korvane\" icon=none buttons=ok text=\"Printer error occurred in Korvane. "
        "Reporting start and stop times has been cancelled to avoid program crash.\""))
        << run.log;
    EXPECT_TRUE(has_line(run.log, "unload StartDisplay"));
    // Opening the list had disabled the main window; after the failure it must be usable again, or
    // the user could not even leave the program.
    EXPECT_TRUE(has_field(dump_line(run.log, "MainForm"), "enabled", "1"));
}

} // namespace
