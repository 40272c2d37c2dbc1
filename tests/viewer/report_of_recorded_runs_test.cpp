// The report of previous runs over blocks that ORNREC itself wrote: a file
// changed in two runs stands once per run with that run's details, the Size
// Only box drops the run in which only its date changed, and the browser's
// index.dat never reaches the report.
#include "tests/support/machine_fixture.h"
#include "tests/support/program_checks.h"
#include "tests/support/settings_lines.h"
#include "tests/viewer/log_reading.h"

#include <filesystem>
#include <gtest/gtest.h>

using testing_support::lines_of;
using testing_support::MachineFixture;
using Lines = std::vector<std::string>;

namespace {

namespace fs = std::filesystem;

// File dates have one-second resolution: a change must move the date for sure.
void change(MachineFixture& machine, std::string const& relative, std::string const& bytes)
{
    auto when = fs::last_write_time(machine.host(relative));
    machine.write(relative, bytes);
    fs::last_write_time(machine.host(relative), when + std::chrono::hours(1));
}

testing::AssertionResult recorder_ran(MachineFixture& machine)
{
    return testing_support::ran_cleanly(machine.run("ORNREC"));
}

// The "G" line of the last "F" record for `path`, without its "G".
std::string details_of(MachineFixture const& machine, std::string const& path)
{
    auto lines = lines_of(machine.read("ORNEX/Report.dat"));
    std::string details;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i] == "F" + path)
            details = lines[i + 1].substr(1);
    return details;
}

} // namespace

TEST(ReportOfRecordedRuns, AFileChangedInTwoRunsStandsOncePerRun)
{
    MachineFixture machine;
    // Every item on, turn-off times off, temporary files not ignored.
    machine.write_settings(testing_support::ending_recorder_settings().lines());
    std::string const cache = "WINDOWS/Temporary Internet Files/";
    machine.write("DATA/a.txt", "12345");
    machine.write(cache + "index.dat", "1");
    machine.write(cache + "page.htm", "1");
    ASSERT_TRUE(recorder_ran(machine));

    // Run 1: a grows (size and date).
    change(machine, "DATA/a.txt", "123456789");
    change(machine, cache + "index.dat", "22");
    ASSERT_TRUE(recorder_ran(machine));
    auto grown = details_of(machine, "C:\\DATA\\a.txt");
    ASSERT_EQ(grown.rfind("Size: 5 => 9      Date: ", 0), 0u) << machine.read("ORNEX/Report.dat");

    // Run 2: only its date moves; the cache page changes.
    auto host = machine.host("DATA/a.txt");
    fs::last_write_time(host, fs::last_write_time(host) + std::chrono::hours(1));
    change(machine, cache + "page.htm", "22");
    ASSERT_TRUE(recorder_ran(machine));
    auto touched = details_of(machine, "C:\\DATA\\a.txt");
    ASSERT_EQ(touched.rfind("Size: 9 => 9      Date: ", 0), 0u) << machine.read("ORNEX/Report.dat");
    // The recorder writes the index.dat change; the viewer leaves it out.
    ASSERT_NE(details_of(machine, "C:\\WINDOWS\\Temporary Internet Files\\index.dat"), "");

    auto run = machine.run("ORNEX",
        { "click MainForm.Command2", "click DateRangeForm.Command1", "dump ReportForm", "click ReportForm.Command4",
            "dump ReportForm", "click ReportForm.chkSizeOnly", "dump ReportForm", "click ReportForm.Command10",
            "dump ReportForm", "click ReportForm.OkButton", "click MainForm.Command3" });
    ASSERT_EQ(run.status, 0) << run.log << run.output << machine.read("ORNEX/Report.dat");
    auto dumps = viewer_tests::dumps_of(run.log, "ReportForm");
    ASSERT_EQ(dumps.size(), 4u) << run.log;
    EXPECT_EQ(viewer_tests::field(dumps[0], "ReportForm.FilesMod", "caption"), "2");
    EXPECT_EQ(viewer_tests::field(dumps[0], "ReportForm.InternetActivity", "caption"), "Yes");
    EXPECT_EQ(viewer_tests::dumped_entries(dumps[1], "ReportForm.List1"),
        (Lines { "C:\\DATA\\a.txt", grown, "C:\\DATA\\a.txt", touched }));
    EXPECT_EQ(viewer_tests::dumped_entries(dumps[2], "ReportForm.List1"), (Lines { "C:\\DATA\\a.txt", grown }));
    EXPECT_EQ(viewer_tests::dumped_entries(dumps[3], "ReportForm.List1"),
        (Lines { "C:\\WINDOWS\\Temporary Internet Files\\page.htm" }));
}
