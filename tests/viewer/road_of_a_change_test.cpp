// The road of a typical change: a program installed into C:\NEWAPP\ and a
// file changed between two recorder runs, then the viewer's report of those
// runs, its list, the printout and the backup onto a removable drive.

#include "tests/support/machine_fixture.h"
#include "tests/viewer/log_reading.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using testing_support::crlf;
using testing_support::MachineFixture;
using namespace viewer_tests;
namespace fs = std::filesystem;

namespace {

std::string host_bytes(fs::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string field_of(std::string_view log, std::string_view control, std::string_view key)
{
    return log_field(dump_line(log, control), key).value_or("<none>");
}

} // namespace

TEST(RoadOfAChange, FromTwoRecorderRunsToABackupOnARemovableDisk)
{
    MachineFixture machine;
    // Drive c, every report item on, no turn-off times (the recorder then ends).
    machine.write_settings(testing_support::settings_without_turn_off_times());
    machine.write("WINDOWS/WIN.INI", crlf({ "[windows]", "load=" }));
    // WIN.INI keeps one date throughout, so only its lines count as changed
    // (dates have one-second steps; a rewrite in the next second would also
    // make it a changed file).
    auto const win_ini_date = fs::file_time_type::clock::now() - std::chrono::hours(2);
    fs::last_write_time(machine.host("WINDOWS/WIN.INI"), win_ini_date);
    machine.write("DATA/NOTES.TXT", "old notes");
    // An hour old, so that the later rewrite changes its date too.
    fs::last_write_time(machine.host("DATA/NOTES.TXT"), fs::file_time_type::clock::now() - std::chrono::hours(1));
    auto d_root = machine.add_drive('d', { "type = removable", "label = BACKUP" });
    auto printout = machine.prefix() / "printout.txt";
    machine.set_machine_lines({ "printer = file:" + printout.string() });

    auto first = machine.run("ORNREC");
    ASSERT_EQ(first.status, 0) << first.log << first.output;
    auto stamp = testing_support::lines_of(machine.read("ORNEX/Snapshot.dat")).at(0);

    machine.write("NEWAPP/NEWAPP.EXE", "the new program");
    machine.write("NEWAPP/READ ME.TXT", "read me first");
    machine.write("DATA/NOTES.TXT", "new notes, longer");
    machine.write("WINDOWS/WIN.INI", crlf({ "[windows]", "load=newapp.exe" }));
    fs::last_write_time(machine.host("WINDOWS/WIN.INI"), win_ini_date);
    auto second = machine.run("ORNREC");
    ASSERT_EQ(second.status, 0) << second.log << second.output;

    // The run's block under the previous snapshot's stamp.
    auto report = testing_support::lines_of(machine.read("ORNEX/Report.dat"));
    ASSERT_GE(report.size(), 4u);
    EXPECT_EQ(report[0], "*" + stamp);
    EXPECT_EQ(report.back(), "ZC:\\WINDOWS\\WIN.INI");

    auto run = machine.run("ORNEX",
        {
            "click MainForm.Command2",
            "dump DateRangeForm",
            "key DateRangeForm enter",
            "dump ReportForm",
            "click ReportForm.Command5",
            "dump ReportForm",
            "click ReportForm.PrintButton",
            "answer OK",
            "click ReportForm.BackupButton",
            "dump BackupForm",
            "mark BackupForm.List1 0",
            "mark BackupForm.List1 1",
            "mark BackupForm.List1 2",
            "key BackupForm enter",
            "click ReportForm.OkButton",
            "dump MainForm",
            "click MainForm.Command3",
        });
    ASSERT_EQ(run.status, 0) << run.log;
    auto const& log = run.log;

    // The previous runs, from the oldest to the newest: here the one run.
    EXPECT_EQ(field_of(log, "DateRangeForm.Option2", "value"), "1");
    EXPECT_EQ(dumped_entries(log, "DateRangeForm.cmbStart"), (std::vector<std::string> { stamp }));

    // The summary as the first dump of the report window shows it.
    auto summary = log.substr(0, log.find("ReportForm.List1[0]"));
    struct Row {
        char const* label;
        char const* caption;
        char const* colour;
        char const* details;
    };
    for (auto const& row : std::vector<Row> {
             { "DirsAdded", "1", "#FF0000", "Command2" },
             { "FilesAdded", "2", "#FF0000", "Command5" },
             { "FilesMod", "1", "#FF0000", "Command4" },
             { "DirsRem", "0", "#0000C0", "Command1" },
             { "FilesRem", "0", "#0000C0", "Command3" },
             { "WinChanged", "Yes", "#FF0000", "Command8" },
             { "AutoChanged", "No", "#0000C0", "Command6" },
         }) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(field_of(summary, std::string("ReportForm.") + row.label, "caption"), row.caption);
        EXPECT_EQ(field_of(summary, std::string("ReportForm.") + row.label, "color"), row.colour);
        EXPECT_EQ(field_of(summary, std::string("ReportForm.") + row.details, "visible"),
            std::string(row.colour) == "#FF0000" ? "1" : "0");
    }

    // Details of the new files, and the printout of what is on show.
    std::string const heading = "New files (asterisk at left of file name indicates file is in new directory)";
    std::vector<std::string> const new_files { "*c:\\NEWAPP\\NEWAPP.EXE", "*c:\\NEWAPP\\READ ME.TXT" };
    EXPECT_EQ(field_of(log, "ReportForm.ChangeType", "caption"), heading);
    EXPECT_EQ(dumped_entries(log, "ReportForm.List1"), new_files);
    EXPECT_EQ(host_bytes(printout), crlf({ heading, "", new_files[0], new_files[1], "\f" }));

    // The backup offers the changed file first, proposes the removable
    // drive, and copies each marked file under its own folder path.
    EXPECT_EQ(dumped_entries(log, "BackupForm.List1"),
        (std::vector<std::string> { "**c:\\DATA\\NOTES.TXT", new_files[0], new_files[1] }));
    auto drives = dumped_entries(log, "BackupForm.Drive1");
    auto proposed = std::stoi(field_of(log, "BackupForm.Drive1", "index"));
    ASSERT_GE(proposed, 0);
    ASSERT_LT(proposed, static_cast<int>(drives.size()));
    EXPECT_EQ(drives[static_cast<std::size_t>(proposed)], "d: [BACKUP]");
    EXPECT_TRUE(message_boxes(log).size() == 1) << log; // only the printer prompt
    EXPECT_EQ(host_bytes(d_root / "NEWAPP" / "NEWAPP.EXE"), "the new program");
    EXPECT_EQ(host_bytes(d_root / "NEWAPP" / "READ ME.TXT"), "read me first");
    EXPECT_EQ(host_bytes(d_root / "DATA" / "NOTES.TXT"), "new notes, longer");
    EXPECT_FALSE(fs::exists(d_root / "zxcvb.jnk"));

    // The report window came back after the backup, and the main window after it.
    EXPECT_GT(line_index(log, "unload BackupForm"), line_index(log, "show BackupForm"));
    EXPECT_EQ(field_of(log, "MainForm", "visible"), "1");
}
