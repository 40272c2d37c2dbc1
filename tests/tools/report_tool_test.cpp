// korvane-report against the viewer: the same spans give the same summary
// and the same lists as the report window, as text and as JSON; its exit
// statuses; the viewer's password.

#include "common/markers.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/ordinary_user.h"
#include "tests/tools/report_run.h"
#include "tests/viewer/log_reading.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using testing_support::crlf;
using testing_support::MachineFixture;
using tools_tests::parse_text_report;
using tools_tests::run_report;
using tools_tests::TextReport;
using Lines = std::vector<std::string>;

// The report window's value labels, in the order of its summary rows.
char const* const kValueLabels[10] = { "DirsRem", "DirsAdded", "FilesRem", "FilesMod", "FilesAdded", "AutoChanged",
    "ConfigChanged", "WinChanged", "SystemChanged", "InternetActivity" };

// Three runs holding every kind of record, with turn-off times.
void write_three_runs(MachineFixture const& machine)
{
    machine.write_default_settings();
    // The first character of a line tells its kind: "*" starts a run, "~" gives a turn-off time, A
    // and B are new and deleted directories, E is a deleted file, and F with the G line after it
    // is a changed file. Lines between Y and Z are the changes to one configuration file. The
    // fourth header, 12-04, has no records, which gives the tests a quiet last run. Many expected
    // counts and lists below depend on these exact lines.
    machine.write("ORNEX/Report.dat",
        crlf({ "*12-01-2026 @ 08:00:00", "Ac:\\APP\\", "Ac:\\APP\\LIB\\", "Bc:\\OLDAPP\\", "Cc:\\APP\\setup.exe",
            "Cc:\\APP\\LIB\\a.dll", "Dc:\\DATA\\new.txt", "Dc:\\WINDOWS\\Temporary Internet Files\\x.gif",
            "Ec:\\OLDAPP\\readme.txt", "Fc:\\DATA\\log.txt",
            "GSize: 512 => 640      Date: 12/01/2026 07:00:00 UTC => 12/01/2026 09:00:00 UTC", "YC:\\WINDOWS\\WIN.INI",
            "----Line----", "load=", "----changed to----", "load=app.exe", "ZC:\\WINDOWS\\WIN.INI",
            "~12-01-2026 @ 17:00:00", "*12-02-2026 @ 08:00:00", "Ec:\\DATA\\new.txt", "Fc:\\DATA\\log.txt",
            "GSize: 640 => 640      Date: 12/01/2026 09:00:00 UTC => 12/02/2026 09:00:00 UTC",
            "~12-02-2026 @ 12:00:00 - Closed illegally.", "~12-02-2026 @ 17:00:00", "*12-03-2026 @ 08:00:00",
            "Dc:\\DATA\\more.txt", "Yc:\\autoexec.bat", "----Following line was added----", "SET PATH=C:\\APP",
            "Zc:\\autoexec.bat", "*12-04-2026 @ 08:00:00" }));
    // The first line of the snapshot is the start of the current run, which the run list shows
    // apart from the runs in the report.
    machine.write("ORNEX/Snapshot.dat", crlf({ "12-05-2026 @ 08:00:00", "c:\\", "***", "*****" }));
}

// The viewer's report window for the span the script steps choose: its
// summary, and the heading and list of every category with a Details button.
struct WindowReport {
    Lines summary;
    // headings[i] is the caption shown with lists[i], the same pairing as in TextReport, so the
    // two can be compared directly.
    Lines headings;
    std::vector<Lines> lists;
};

// Builds one viewer script from the tool's own summary, runs it and reads the window back from the
// dumps in the log. The tool's report only decides which Details buttons to click; every value
// returned comes from the viewer. A positive waits puts that many extra dumps of the main form
// between choosing the span and the first look at the report window.
WindowReport window_report(MachineFixture const& machine, Lines choose_span, TextReport const& tool, int waits = 0)
{
    Lines script { "click MainForm.Command2" };
    script.insert(script.end(), choose_span.begin(), choose_span.end());
    script.push_back("click DateRangeForm.Command1");
    script.insert(script.end(), static_cast<std::size_t>(waits), "dump MainForm");
    script.push_back("dump ReportForm");
    // The categories the tool lists are the ones with a Details button: a
    // hidden one would end the script with an error.
    std::vector<int> shown;
    // A row counts as changed unless it ends in ": 0" or ": No". "Files: 10" ends in " 10", so it
    // counts, while "Files: 0" does not. The size check comes first because subtracting 4 from a
    // shorter length would wrap around.
    for (std::size_t row = 0; row < tool.summary.size(); ++row) {
        auto const& line = tool.summary[row];
        bool changed
            = line.size() > 3 && line.substr(line.size() - 3) != ": 0" && line.substr(line.size() - 4) != ": No";
        // Rows count from 0 and buttons from 1, so the row at index 3 belongs to Command4.
        if (changed)
            shown.push_back(static_cast<int>(row) + 1);
    }
    // Each click is followed by its own dump, so the log should hold one dump of the report window
    // as it opened and then one for each entry in shown, in the same order.
    for (int n : shown)
        script.insert(script.end(), { "click ReportForm.Command" + std::to_string(n), "dump ReportForm" });
    script.insert(script.end(), { "click ReportForm.OkButton", "click MainForm.Command3" });

    auto run = machine.run("ORNEX", script);
    EXPECT_EQ(run.status, 0) << run.log;
    auto dumps = viewer_tests::dumps_of(run.log, "ReportForm");
    WindowReport window;
    // With a different number of dumps the indexes below would not match the buttons. The empty
    // window returned here lets the caller's comparisons go on without reading past the end.
    if (dumps.size() != shown.size() + 1) {
        ADD_FAILURE() << "report window dumps: " << dumps.size() << "\n" << run.log;
        return window;
    }
    for (int n = 1; n <= 10; ++n) {
        // The colon is added where a label lacks it, so that each row has the "Caption: value"
        // form of the tool's summary.
        auto caption = viewer_tests::field(dumps[0], "ReportForm.Label" + std::to_string(n), "caption");
        if (caption.back() != ':')
            caption += ':';
        window.summary.push_back(
            caption + " " + viewer_tests::field(dumps[0], std::string("ReportForm.") + kValueLabels[n - 1], "caption"));
        // Checked for all ten rows, so a button that is visible on a row the tool calls unchanged
        // fails too, not only a hidden one that the script needed.
        bool visible = viewer_tests::field(dumps[0], "ReportForm.Command" + std::to_string(n), "visible") == "1";
        EXPECT_EQ(visible, std::find(shown.begin(), shown.end(), n) != shown.end()) << "Details " << n;
    }
    // Starts at 1 because dumps[0] was taken before any button was clicked and holds no chosen
    // category.
    for (std::size_t i = 1; i < dumps.size(); ++i) {
        window.headings.push_back(viewer_tests::field(dumps[i], "ReportForm.ChangeType", "caption"));
        window.lists.push_back(viewer_tests::dumped_entries(dumps[i], "ReportForm.List1"));
    }
    return window;
}

// The vectors are compared in order, so the same entries in another order count as a difference.
// EXPECT rather than ASSERT lets one run report all three parts.
void expect_same_report(TextReport const& tool, WindowReport const& window)
{
    EXPECT_EQ(tool.summary, window.summary);
    EXPECT_EQ(tool.headings, window.headings);
    EXPECT_EQ(tool.lists, window.lists);
}

// Asks the tool and the viewer for the same span, each in its own way, and requires equal reports.
// The tool's span line is also checked against fixed text, since the window report carries no span
// to compare it with.
TEST(ReportTool, ShowsWhatTheReportWindowShowsForTheSameSpan)
{
    MachineFixture machine;
    write_three_runs(machine);

    struct Case {
        char const* name;
        Lines tool_arguments;
        Lines window_steps;
        char const* span;
    };
    // The combo boxes count runs from 0, so index 1 is the run of 12-02 and index 2 that of 12-03.
    // The stop run is part of the span, so 12-02 to 12-03 makes 2 runs. A stop that is not after
    // the start is replaced by the last run, so 12-02 to 12-02 makes 3.
    Case const cases[] = {
        { "the default span", { "show" }, {},
            "Report changes during previous computer runs: 12-01-2026 @ 08:00:00 to 12-04-2026 @ 08:00:00 (4 runs)" },
        { "one run by a prefix", { "show", "--from", "12-02", "--to", "12-03-2026 @ 08:00:00" },
            { "select DateRangeForm.cmbStart 1", "select DateRangeForm.cmbStop 2" },
            "Report changes during previous computer runs: 12-02-2026 @ 08:00:00 to 12-03-2026 @ 08:00:00 (2 runs)" },
        { "the same run as start and stop runs to the end", { "show", "--from", "12-02", "--to", "12-02" },
            { "select DateRangeForm.cmbStart 1", "select DateRangeForm.cmbStop 1" },
            "Report changes during previous computer runs: 12-02-2026 @ 08:00:00 to 12-04-2026 @ 08:00:00 (3 runs)" },
        { "a stop before the start runs to the end", { "show", "--from", "12-03", "--to", "first" },
            { "select DateRangeForm.cmbStart 2", "select DateRangeForm.cmbStop 0" },
            "Report changes during previous computer runs: 12-03-2026 @ 08:00:00 to 12-04-2026 @ 08:00:00 (2 runs)" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = run_report(machine, c.tool_arguments);
        // Status 1 means that the span holds changes. A failure here ends the test before an
        // error's empty output is parsed as a report.
        ASSERT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(run.err, "");
        auto tool = parse_text_report(run.out);
        EXPECT_EQ(tool.span, c.span);
        expect_same_report(tool, window_report(machine, c.window_steps, tool));
    }
}

// Lets the recorder take a real snapshot, changes the machine afterwards, and compares the tool's
// live report with the viewer's.
TEST(ReportTool, ShowsWhatTheLiveReportShows)
{
    MachineFixture machine;
    machine.write_settings(
        { "c", " 0 ", "-1 ", "-1 ", "-1 ", "-1 ", "-1 ", "-1 ", "-1 ", "-1 ", " 0 ", "-1 ", "", " 0 " });
    // These three files must exist before the recorder runs: they are the state that the later
    // edits are measured against.
    machine.write("WINDOWS/WIN.INI", crlf({ "[windows]", "load=" }));
    machine.write("DATA/old.txt", "old");
    machine.write("DATA/gone.txt", "gone");
    auto first = machine.run("ORNREC");
    ASSERT_EQ(first.status, 0) << first.log << first.output;
    // Before any edit the live report must be quiet, with status 0, so the changes seen below can
    // only come from the edits.
    auto quiet = run_report(machine, { "show" });
    EXPECT_EQ(quiet.status, 0) << quiet.out << quiet.err;

    // The edits cover a new file in a new folder, a new file in a known folder, a deleted file and
    // a changed configuration line.
    machine.write("APP/setup.exe", "new program");
    machine.write("DATA/later.txt", "later");
    machine.remove("DATA/gone.txt");
    machine.write("WINDOWS/WIN.INI", crlf({ "[windows]", "load=app.exe" }));

    auto run = run_report(machine, { "show" }); // without a report of past runs the default is the live one
    ASSERT_EQ(run.status, 1) << run.err;
    auto tool = parse_text_report(run.out);
    // The recorder chose the start time, so the expected stamp is read back from the first line of
    // its snapshot instead of being fixed here.
    auto stamp = testing_support::lines_of(machine.read("ORNEX/Snapshot.dat")).at(0);
    EXPECT_EQ(tool.span, "Report changes since current startup: " + stamp);
    // Must be an ASSERT: list gives nullptr for a missing heading and the next line dereferences
    // it.
    ASSERT_NE(tool.list("Deleted files"), nullptr) << run.out;
    EXPECT_EQ(*tool.list("Deleted files"), (Lines { "c:\\DATA\\gone.txt" }));
    // The live report gets 200 extra script steps before its window is first read; the reports of
    // past runs need none.
    expect_same_report(tool, window_report(machine, { "click DateRangeForm.Option1" }, tool, 200));
    // Asking for the live report by name must print the same text as the default did.
    EXPECT_EQ(run_report(machine, { "show", "--live" }).out, run.out);
}

// The text report is the reference here: each JSON list must equal the list under its heading,
// while the counts and flags are checked against the known records.
TEST(ReportTool, GivesTheSameReportAsJson)
{
    MachineFixture machine;
    write_three_runs(machine);
    auto text = run_report(machine, { "show" });
    auto json_run = run_report(machine, { "show", "--format", "json" });
    ASSERT_EQ(json_run.status, 1) << json_run.err;
    auto json = nlohmann::json::parse(json_run.out);
    auto tool = parse_text_report(text.out);

    EXPECT_EQ(json["span"]["kind"], "previous_runs");
    EXPECT_EQ(json["span"]["runs"].size(), 4u);
    EXPECT_EQ(json["changed"], true);
    // The two A lines, APP and APP\LIB.
    EXPECT_EQ(json["summary"]["directories_added"], 2);
    // Both F records name the same log.txt in different runs, and each counts: changes to one file
    // are not merged across the span.
    EXPECT_EQ(json["summary"]["files_modified"], 2);
    EXPECT_EQ(json["summary"]["win_ini_changed"], true);
    EXPECT_EQ(json["summary"]["config_sys_changed"], false);

    auto strings = [](nlohmann::json const& array) { return array.get<Lines>(); };
    EXPECT_EQ(strings(json["deleted_directories"]), *tool.list("Deleted directories"));
    EXPECT_EQ(strings(json["new_directories"]), *tool.list("New directories"));
    EXPECT_EQ(strings(json["deleted_files"]), *tool.list("Deleted files"));
    // The text list gives a changed file two lines, its path and then its details, so the JSON
    // fields are laid out in the same alternating order before comparing.
    Lines changed, new_files;
    for (auto const& file : json["changed_files"]) {
        changed.push_back(file["path"]);
        changed.push_back(file["details"]);
    }
    EXPECT_EQ(changed, *tool.list("Changed files"));
    // Index 1 is the change of the second run, whose G line reads 640 => 640; the first run's
    // change began at 512.
    EXPECT_EQ(json["changed_files"][1]["old_size"], 640);
    for (auto const& file : json["new_files"]) {
        new_files.push_back(file["entry"]);
        // The flag and the asterisk must agree in both directions: an entry without the asterisk
        // must have the flag false.
        EXPECT_EQ(file["in_new_directory"], file["entry"].get<std::string>()[0] == '*');
    }
    EXPECT_EQ(new_files, *tool.list("New files (asterisk at left of file name indicates file is in new directory)"));
    // path is the bare file name, without the asterisk that entry may begin with.
    EXPECT_EQ(json["new_files"][0]["path"], "c:\\APP\\setup.exe");
    EXPECT_EQ(strings(json["config_changes"]["win_ini"]), *tool.list("WIN.INI changes"));
    EXPECT_EQ(strings(json["config_changes"]["autoexec_bat"]), *tool.list("AUTOEXEC.BAT changes"));
    EXPECT_EQ(strings(json["internet_files"]), *tool.list("Internet files"));

    // Also covers the spelling with an equals sign; the other tests pass the format as a separate
    // argument.
    auto runs = nlohmann::json::parse(run_report(machine, { "runs", "--format=json" }).out);
    ASSERT_EQ(runs["runs"].size(), 4u);
    // A run can hold several endings. Both "~" lines of 12-02 are kept in file order, the illegal
    // closing with its remark.
    EXPECT_EQ(
        runs["runs"][1]["ended"], (Lines { "12-02-2026 @ 12:00:00 - Closed illegally.", "12-02-2026 @ 17:00:00" }));
    EXPECT_EQ(runs["current"]["started"], "12-05-2026 @ 08:00:00");
}

// JSON lines: a record each, with the journal's fields, for the span show reads.
TEST(ReportTool, GivesTheRecordsOfTheSpanAsJsonLines)
{
    MachineFixture machine;
    write_three_runs(machine);
    // The name given here must come back in every record as KORVANE_MACHINE.
    machine.set_machine_lines({ "name = desk-9" });
    auto run = run_report(machine, { "show", "--from", "12-02", "--to", "12-03", "--format", "jsonl" });
    ASSERT_EQ(run.status, 1) << run.err;
    Lines records;
    for (auto const& line : testing_support::lines_of(run.out)) {
        auto object = nlohmann::json::parse(line);
        EXPECT_EQ(object["KORVANE_MACHINE"], "desk-9");
        EXPECT_EQ(object["SYSLOG_IDENTIFIER"], "ORNREC");
        std::string kind = object["KORVANE_RECORD"];
        // Flattens a record to "run kind path size", so one list comparison covers order and
        // content. A turn-off time takes the place of a missing path and a configuration line goes
        // before a size. A field that is absent adds nothing but its space stays, which is why
        // most expected lines below end in a space.
        records.push_back(object["KORVANE_RUN"].get<std::string>() + " " + kind + " "
            + object.value("KORVANE_PATH", object.value("KORVANE_TURN_OFF", std::string())) + " "
            + object.value("KORVANE_CONFIG_LINE", object.value("KORVANE_NEW_SIZE", std::string())));
        // The span holds just one changed file, so its dates and host path can be fixed inside the
        // loop.
        if (kind == "file-changed") {
            EXPECT_EQ(object["KORVANE_OLD_DATE"], "12/01/2026 09:00:00 UTC");
            EXPECT_EQ(object["KORVANE_NEW_DATE"], "12/02/2026 09:00:00 UTC");
            // The host path is the folder behind drive c followed by the rest of the record's path
            // with forward slashes.
            EXPECT_EQ(object["KORVANE_HOST_PATH"], machine.drive_root('c').string() + "/DATA/log.txt");
        }
    }
    // The runs of 12-01 and 12-04 lie outside the span and give nothing. The illegal closing has a
    // kind of its own and loses its remark, and the block for autoexec.bat becomes one record for
    // each line between Y and Z.
    EXPECT_EQ(records,
        (Lines { "12-02-2026 @ 08:00:00 file-removed c:\\DATA\\new.txt ",
            "12-02-2026 @ 08:00:00 file-changed c:\\DATA\\log.txt 640",
            "12-02-2026 @ 08:00:00 closed-illegally 12-02-2026 @ 12:00:00 ",
            "12-02-2026 @ 08:00:00 turn-off 12-02-2026 @ 17:00:00 ",
            "12-03-2026 @ 08:00:00 file-added c:\\DATA\\more.txt ",
            "12-03-2026 @ 08:00:00 config-changed c:\\autoexec.bat ----Following line was added----",
            "12-03-2026 @ 08:00:00 config-changed c:\\autoexec.bat SET PATH=C:\\APP" }));
}

TEST(ReportTool, ShowsListsPastSixteenBitsWhole)
{
    // More entries than a 16-bit count holds in each list that once had one,
    // and in a stored configuration block.
    constexpr std::size_t kMany = 40000;
    // 40000 lies above 32767, the largest signed 16-bit value, so a count kept in such a type
    // would overflow.
    MachineFixture machine;
    machine.write_default_settings();
    std::string text = "*12-01-2026 @ 08:00:00\r\n";
    // All the records stand in one run and the three codes use the same names. A folder both added
    // and deleted must still appear in full in each list.
    for (char code : { 'A', 'B', 'E' })
        for (std::size_t i = 0; i < kMany; ++i)
            text += std::string(1, code) + "c:\\F" + std::to_string(i) + "\r\n";
    // The block's 40000 lines lie between the Y and Z lines, which are not part of the list.
    text += "YC:\\WINDOWS\\WIN.INI\r\n";
    for (std::size_t i = 0; i < kMany; ++i)
        text += "line" + std::to_string(i) + "\r\n";
    text += "ZC:\\WINDOWS\\WIN.INI\r\n";
    machine.write("ORNEX/Report.dat", text);
    machine.write("ORNEX/Snapshot.dat", crlf({ "12-05-2026 @ 08:00:00", "c:\\", "***", "*****" }));

    auto run = run_report(machine, { "show" });
    ASSERT_EQ(run.status, 1) << run.err;
    auto tool = parse_text_report(run.out);
    auto json_run = run_report(machine, { "show", "--format", "json" });
    ASSERT_EQ(json_run.status, 1) << json_run.err;
    auto json = nlohmann::json::parse(json_run.out);
    struct Case {
        char const* heading;
        char const* key;
        // The key of the count in the JSON summary, which differs from the key of the list itself.
        char const* count;
    };
    for (auto c : { Case { "Deleted directories", "deleted_directories", "directories_removed" },
             Case { "New directories", "new_directories", "directories_added" },
             Case { "Deleted files", "deleted_files", "files_removed" } }) {
        SCOPED_TRACE(c.heading);
        // The whole output runs to more than 160000 lines, so a failure shows only its first 2000
        // characters.
        ASSERT_NE(tool.list(c.heading), nullptr) << run.out.substr(0, 2000);
        ASSERT_EQ(tool.list(c.heading)->size(), kMany);
        // Numbering starts at 0, so the last name is F39999. Together with the size, this shows
        // that the end of the list was kept.
        EXPECT_EQ(tool.list(c.heading)->back(), "c:\\F39999");
        EXPECT_EQ(json[c.key].get<Lines>(), *tool.list(c.heading));
        EXPECT_EQ(json["summary"][c.count], kMany);
    }
    ASSERT_NE(tool.list("WIN.INI changes"), nullptr);
    EXPECT_EQ(tool.list("WIN.INI changes")->size(), kMany);
    EXPECT_EQ(json["config_changes"]["win_ini"].size(), kMany);
}

// The list holds the four runs of the report, then the current run taken from the snapshot. Runs
// without a "~" line, here 12-03 and 12-04, get no Ended line, and the current run is called still
// running. The status is 0 although the runs hold changes, because this command only lists them.
TEST(ReportTool, ListsTheRunsWithTheirTurnOffTimes)
{
    MachineFixture machine;
    write_three_runs(machine);
    auto run = run_report(machine, { "runs" });
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(testing_support::lines_of(run.out),
        (Lines { "12-01-2026 @ 08:00:00", "  Ended: 12-01-2026 @ 17:00:00", "12-02-2026 @ 08:00:00",
            "  Ended: 12-02-2026 @ 12:00:00 - Closed illegally.", "  Ended: 12-02-2026 @ 17:00:00",
            "12-03-2026 @ 08:00:00", "12-04-2026 @ 08:00:00", "Current run: 12-05-2026 @ 08:00:00",
            "  Ended: Still running" }));
}

TEST(ReportTool, ShowsTheNotesOfRunsAndFindsARunByItsNote)
{
    MachineFixture machine;
    write_three_runs(machine);
    // Each line is a run's entry, a tab and the note. The last line belongs to a run that the
    // report does not hold, so its note must not appear in the list.
    machine.write("ORNEX/Notes.dat",
        crlf({ "12-02-2026 @ 08:00:00\tmake install", "12-03-2026 @ 08:00:00\tapt-get install hello",
            "12-04-2026 @ 08:00:00\tapt-get remove hello", "12-05-2026 @ 08:00:00\trunning now",
            "11-30-2026 @ 08:00:00\ta purged run" }));
    auto runs = run_report(machine, { "runs" });
    ASSERT_EQ(runs.status, 0) << runs.err;
    EXPECT_EQ(testing_support::lines_of(runs.out),
        (Lines { "12-01-2026 @ 08:00:00", "  Ended: 12-01-2026 @ 17:00:00", "12-02-2026 @ 08:00:00",
            "  Note: make install", "  Ended: 12-02-2026 @ 12:00:00 - Closed illegally.",
            "  Ended: 12-02-2026 @ 17:00:00", "12-03-2026 @ 08:00:00", "  Note: apt-get install hello",
            "12-04-2026 @ 08:00:00", "  Note: apt-get remove hello", "Current run: 12-05-2026 @ 08:00:00",
            "  Note: running now", "  Ended: Still running" }));
    auto runs_json = nlohmann::json::parse(run_report(machine, { "runs", "--format", "json" }).out);
    // A run without a note reads as null in JSON, not as an empty string.
    EXPECT_TRUE(runs_json["runs"][0]["note"].is_null());
    EXPECT_EQ(runs_json["runs"][1]["note"], "make install");
    EXPECT_EQ(runs_json["current"]["note"], "running now");

    struct Case {
        char const* name;
        // Given to --run, which matches the beginning of a run's entry or of its note.
        std::string asked;
        int status;
        Lines runs; // the span's runs; empty for the live report
        std::optional<std::string> note;
    };
    // The expected status follows from the records: 12-04 has none and gives 0, while the other
    // three past runs have some and give 1.
    Case const cases[] = {
        { "a note's beginning", "make", 1, { "12-02-2026 @ 08:00:00" }, "make install" },
        { "a whole note, ignoring case", "APT-GET INSTALL HELLO", 1, { "12-03-2026 @ 08:00:00" },
            "apt-get install hello" },
        { "an entry's beginning", "12-04", 0, { "12-04-2026 @ 08:00:00" }, "apt-get remove hello" },
        { "a run without a note", "first", 1, { "12-01-2026 @ 08:00:00" }, std::nullopt },
        // The bare snapshot of the fixture makes the live report incomplete: status 2.
        { "the current run is the live report", "running", 2, {}, "running now" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = run_report(machine, { "show", "--run", c.asked, "--format", "json" });
        ASSERT_EQ(run.status, c.status) << run.err;
        auto json = nlohmann::json::parse(run.out);
        // Bound as const, and on a const object operator[] needs the key to exist. The tool must
        // therefore write run_notes even when no run has a note, as an empty value.
        auto const& span = json["span"];
        if (c.runs.empty()) {
            EXPECT_EQ(span["kind"], "live");
            EXPECT_EQ(span["started"], "12-05-2026 @ 08:00:00");
        } else {
            EXPECT_EQ(span["runs"].get<Lines>(), c.runs);
        }
        // Notes are keyed by the run's entry. In the live case that is the start of the current
        // run, which c.runs does not hold.
        std::string const run_entry = c.runs.empty() ? "12-05-2026 @ 08:00:00" : c.runs.front();
        // The nested braces make a JSON object with one key, for example "12-02-2026 @ 08:00:00"
        // with the note "make install".
        if (c.note)
            EXPECT_EQ(span["run_notes"], (nlohmann::json { { run_entry, *c.note } }));
        else
            EXPECT_TRUE(span["run_notes"].empty());
    }

    // One run alone: only its own records.
    auto one = parse_text_report(run_report(machine, { "show", "--run", "make" }).out);
    // A span of one run has no "to" part and says "1 run" in the singular.
    EXPECT_EQ(one.span, "Report changes during previous computer runs: 12-02-2026 @ 08:00:00 (1 run)");
    // With a single run the note stands without the run's entry, unlike the notes of the longer
    // span below.
    EXPECT_EQ(one.run_notes, (Lines { "Note: make install" }));
    EXPECT_EQ(one.headings, (Lines { "Deleted files", "Changed files" }));
    EXPECT_EQ(*one.list("Deleted files"), (Lines { "c:\\DATA\\new.txt" }));
    auto all = parse_text_report(run_report(machine, { "show" }).out);
    // Several runs may have notes, so each line names its run. 12-01 has no note and gets no line,
    // and the note of the current run stays out because that run is not in the span.
    EXPECT_EQ(all.run_notes,
        (Lines { "Note of 12-02-2026 @ 08:00:00: make install", "Note of 12-03-2026 @ 08:00:00: apt-get install hello",
            "Note of 12-04-2026 @ 08:00:00: apt-get remove hello" }));

    // "apt-get" begins the notes of 12-03 and 12-04, so it is ambiguous. "purged" only occurs
    // inside a note, and that note's run is not in the report.
    for (auto const& [asked, error] :
        { std::pair {
              "apt-get", "korvane-report: cannot choose run \"apt-get\": it begins the entries or notes of 2 runs" },
            std::pair { "purged", "korvane-report: cannot find run \"purged\"" } }) {
        SCOPED_TRACE(asked);
        auto run = run_report(machine, { "show", "--run", asked });
        EXPECT_EQ(run.status, 2);
        // rfind with position 0 gives 0 only if the text starts with the message, so what follows
        // it may vary.
        EXPECT_EQ(run.err.rfind(error, 0), 0u) << run.err;
    }
    // --run already fixes the span, so adding --from is refused even though each would work alone.
    EXPECT_EQ(run_report(machine, { "show", "--run", "make", "--from", "first" }).status, 2);
}

// The statuses work as in diff: 0 for no changes, 1 for changes, 2 for a request that could not be
// carried out.
TEST(ReportTool, SaysByItsStatusWhetherAnythingChanged)
{
    MachineFixture machine;
    write_three_runs(machine);
    struct Case {
        char const* name;
        Lines arguments;
        int status;
        char const* error; // the start of the one line on standard error, "" for none
    };
    // "11-" begins no entry, while "12-0" begins all four, so the two fail with different
    // messages. "last" is the run of 12-04, which has no records and is therefore quiet.
    Case const cases[] = {
        { "changes in the span", { "show", "--from", "12-03", "--to", "12-01" }, 1, "" }, // the third run to the end
        { "a quiet run", { "show", "--from", "last" }, 0, "" },
        { "no such run", { "show", "--from", "11-" }, 2, "korvane-report: cannot find run \"11-\"" },
        { "a prefix of several runs", { "show", "--to", "12-0" }, 2, "korvane-report: cannot choose run \"12-0\"" },
        { "an unknown option", { "show", "--colour" }, 2, "korvane-report: cannot understand the command line" },
        { "no command", {}, 2, "korvane-report: cannot understand the command line" },
        { "jsonl of a quiet run", { "show", "--from", "last", "--format", "jsonl" }, 0, "" },
        { "jsonl of the live report", { "show", "--live", "--format", "jsonl" }, 2,
            "korvane-report: cannot understand the command line" },
        { "jsonl of the run list", { "runs", "--format", "jsonl" }, 2,
            "korvane-report: cannot understand the command line" },
        { "fleet without its folder", { "fleet" }, 2, "korvane-report: cannot understand the command line" },
        { "a fleet option for show", { "show", "--path", "D:\\bin\\*" }, 2,
            "korvane-report: cannot understand the command line" },
        { "a fleet folder that is none", { "fleet", "--journal-directory", "/nonexistent/journal" }, 2,
            "korvane-report: cannot open the journal folder" },
        { "a time that is none", { "fleet", "--journal-directory", "/tmp", "--since", "12/01/2026" }, 2,
            "korvane-report: cannot read the time \"12/01/2026\"" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = run_report(machine, c.arguments);
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
        // An error must be one line on standard error with nothing on standard output, so a script
        // never takes a partial report for a whole one.
        if (*c.error) {
            EXPECT_EQ(run.err.rfind(c.error, 0), 0u) << run.err;
            EXPECT_EQ(testing_support::lines_of(run.err).size(), 1u) << run.err;
            EXPECT_EQ(run.out, "");
        } else {
            EXPECT_EQ(run.err, "");
        }
    }
}

TEST(ReportTool, WritesTheControlBytesOfADamagedReportEscaped)
{
    MachineFixture machine;
    machine.write_default_settings();
    // The records hold escape, bell and delete bytes in two file names and a turn-off time. Each
    // \x escape is followed by a character that is no hexadecimal digit; a digit there would be
    // read as part of the escape.
    machine.write("ORNEX/Report.dat",
        crlf({ "*12-01-2026 @ 08:00:00", "Dc:\\DATA\\\x1b]0;owned\x07.txt", "Ec:\\DATA\\\x1b[2Jgone\x7f.txt",
            "~12-01-2026 @ 17:00:00\x1b[2J" }));
    // Only the newline is allowed, so a carriage return in the output fails too. The cast matters
    // where char is signed: a byte such as 0xE9 would be negative and pass for a control byte.
    // 0x7F lies above 32 and needs its own test.
    auto has_control_bytes = [](std::string const& text) {
        return std::any_of(text.begin(), text.end(),
            [](char c) { return (static_cast<unsigned char>(c) < 32 && c != '\n') || c == 0x7F; });
    };
    auto show = run_report(machine, { "show" });
    EXPECT_EQ(show.status, 1) << show.err;
    EXPECT_FALSE(has_control_bytes(show.out)) << show.out;
    auto report = parse_text_report(show.out);
    ASSERT_NE(report.list("New files (asterisk at left of file name indicates file is in new directory)"), nullptr)
        << show.out;
    // Each control byte becomes its two hexadecimal digits in angle brackets; the printable rest
    // of a sequence, such as "]0;owned", stays as it is.
    EXPECT_EQ(*report.list("New files (asterisk at left of file name indicates file is in new directory)"),
        Lines { "c:\\DATA\\<1B>]0;owned<07>.txt" });

    auto runs = run_report(machine, { "runs" });
    EXPECT_EQ(runs.status, 0) << runs.err;
    EXPECT_FALSE(has_control_bytes(runs.out)) << runs.out;
    // The turn-off time is text from the report too and must be escaped in the same way.
    EXPECT_NE(runs.out.find("  Ended: 12-01-2026 @ 17:00:00<1B>[2J\n"), std::string::npos) << runs.out;

    // JSON keeps the bytes of the record, escaped as JSON escapes them.
    auto json = run_report(machine, { "--format", "json", "show" });
    // Delete is among the bytes looked for. JSON itself does not require it to be escaped, so this
    // asks for more than valid JSON.
    EXPECT_FALSE(has_control_bytes(json.out)) << json.out;
    EXPECT_EQ(nlohmann::json::parse(json.out)["deleted_files"][0], "c:\\DATA\\\x1b[2Jgone\x7f.txt");
}

TEST(ReportTool, StatesAFileItCannotReadAsOneErrorWithItsHostPath)
{
    MachineFixture machine;
    write_three_runs(machine);
    // The end of each message names the file twice, by its path in the machine and by its path on
    // the host.
    std::string const report_place = " (c:\\ORNEX\\Report.dat, " + machine.host("ORNEX/Report.dat").string() + ")\n";
    std::string random_bytes;
    // The fixed seed gives the same 4096 bytes on every run, so the outcome does not vary.
    std::mt19937 bytes(20);
    for (int i = 0; i < 4096; ++i)
        random_bytes += static_cast<char>(bytes() & 0xFF);
    struct Case {
        char const* name;
        std::function<void()> damage;
        Lines arguments;
        std::string error;
    };
    // The cases share one machine and their order matters: an empty damage reuses the state left
    // by the case before it, so "runs" is tried on the same folder or the same bytes as "show".
    Case const cases[] = {
        { "a report that is a folder",
            [&] {
                machine.remove("ORNEX/Report.dat");
                machine.make_folder("ORNEX/Report.dat");
            },
            { "show" }, "korvane-report: cannot read the report: it is a folder, not a file" + report_place },
        { "the runs of a report that is a folder", [] {}, { "runs" },
            "korvane-report: cannot read the report: it is a folder, not a file" + report_place },
        { "a report of random bytes",
            [&] {
                machine.remove("ORNEX/Report.dat");
                machine.write("ORNEX/Report.dat", random_bytes);
            },
            { "show" },
            "korvane-report: cannot read the report: it is not a Korvane report file (it begins with no run header)"
                + report_place },
        { "the runs of a report of random bytes", [] {}, { "runs" },
            "korvane-report: cannot read the report: it is not a Korvane report file (it begins with no run header)"
                + report_place },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        c.damage();
        auto run = run_report(machine, c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, c.error);
        EXPECT_EQ(run.out, "");
    }

    // Only the tool is pointed at the missing folder; the files that catch its output still go
    // under the real machine's prefix.
    auto nowhere = tools_tests::run_tool(
        machine, "korvane-report", { "show" }, std::nullopt, tools_tests::ToolOutput::File, machine.prefix() / "none");
    EXPECT_EQ(nowhere.status, 2);
    EXPECT_EQ(nowhere.err,
        "korvane-report: cannot find the machine: there is no machine at " + (machine.prefix() / "none").string()
            + " (make one with ORNSETUP, or set KORVANE_PREFIX to the folder of one)\n");
}

TEST(ReportTool, StatesAnUnreadableSnapshotAsOneError)
{
    MachineFixture machine;
    write_three_runs(machine);
    // Without a report the default span is the live one, so a plain "show" reads the snapshot as
    // well and all three commands meet the same error.
    machine.remove("ORNEX/Report.dat");
    // Done before the change of user below. Permission bits do not stop root, so the refusal can
    // only be seen as an ordinary user.
    std::filesystem::permissions(machine.host("ORNEX/Snapshot.dat"), std::filesystem::perms::none);
    testing_support::OrdinaryUser user(machine.prefix());
    if (!user.active())
        GTEST_SKIP() << user.why_not();
    // The message writes the machine path with a small s in snapshot.dat, while the host path
    // keeps the capital; both are compared exactly.
    std::string const error = "korvane-report: cannot read the snapshot: Permission denied (c:\\ORNEX\\snapshot.dat, "
        + machine.host("ORNEX/Snapshot.dat").string() + ")\n";
    for (auto const& arguments : { Lines { "show" }, Lines { "show", "--live" }, Lines { "runs" } }) {
        SCOPED_TRACE(arguments.front() + " " + arguments.back());
        auto run = run_report(machine, arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, error);
        EXPECT_EQ(run.out, "");
    }
}

// A report that could not be written must end in status 2 with the system's reason, for both
// programs and for both ways in which standard output can fail.
TEST(ReportTool, SaysWhenItCannotWriteItsOutput)
{
    MachineFixture machine;
    write_three_runs(machine);
    using tools_tests::ToolOutput;
    struct Case {
        char const* name;
        char const* program;
        Lines arguments;
        ToolOutput output;
        std::string error;
    };
    // The texts for ENOSPC, which /dev/full gives on every write, and EPIPE, which a pipe without
    // a reader gives while SIGPIPE is ignored. Each case puts the program's name in front.
    std::string const full = "cannot write to standard output: No space left on device\n";
    std::string const gone = "cannot write to standard output: Broken pipe\n";
    Case const cases[] = {
        { "the report to a full disk", "korvane-report", { "show" }, ToolOutput::FullDisk, "korvane-report: " + full },
        { "the runs to a full disk", "korvane-report", { "runs" }, ToolOutput::FullDisk, "korvane-report: " + full },
        { "JSON to a pipe nobody reads", "korvane-report", { "--format", "json", "show" }, ToolOutput::ClosedPipe,
            "korvane-report: " + gone },
        { "the drive map to a full disk", "korvane-machine", { "drives" }, ToolOutput::FullDisk,
            "korvane-machine: " + full },
        { "the drive map to a pipe nobody reads", "korvane-machine", { "drives" }, ToolOutput::ClosedPipe,
            "korvane-machine: " + gone },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = tools_tests::run_tool(machine, c.program, c.arguments, std::nullopt, c.output);
        // The three runs hold changes, so "show" would otherwise end with 1; the failed write
        // takes precedence.
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, c.error);
    }
}

TEST(ReportTool, WaitsForTheRecorderAndLeavesLeftOverMarkersAlone)
{
    MachineFixture machine;
    write_three_runs(machine);
    struct Case {
        char const* name;
        char const* marker;
        std::string date;
        Lines arguments;
        int status;
        std::string error;
    };
    // A marker dated today means that the recorder is at work, and "--wait 0" makes the tool
    // report this at once. The marker of 2001 is left over and must not hold the report back, so
    // that case gives the usual status 1 without a wait option.
    Case const cases[] = {
        { "the recorder writes the report", "ORNEX/cr.txt", common::todays_marker_date(platform::system_clock()),
            { "show", "--wait", "0" }, 2,
            "korvane-report: cannot read the report: the recorder is still writing it (c:\\ORNEX\\cr.txt)" },
        { "the recorder writes the snapshot", "ORNEX/cs.txt", common::todays_marker_date(platform::system_clock()),
            { "show", "--live", "--wait", "0" }, 2,
            "korvane-report: cannot compare since the current start: Korvane is currently creating the snapshot file. "
            "Cannot show information yet" },
        { "a marker of an earlier day", "ORNEX/cr.txt", "01-01-2001", { "show" }, 1, "" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Written and removed within each turn, so a case meets only its own marker.
        machine.write(c.marker, crlf({ c.date }));
        auto run = run_report(machine, c.arguments);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.err, c.error.empty() ? "" : c.error + "\n");
        EXPECT_TRUE(machine.exists(c.marker)); // nothing is written or deleted
        machine.remove(c.marker);
    }

    // First only the settings file goes while its folder stays, so the message names the missing
    // file. Removing the whole folder afterwards must change the message to say that Korvane is
    // not installed.
    machine.remove("ORNEX/ORNEX.ini");
    auto run = run_report(machine, { "runs" });
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
        "korvane-report: cannot read the settings: Configuration file for Korvane is missing. Unable to "
        "monitor system. (c:\\ORNEX\\ORNEX.ini, "
            + machine.host("ORNEX/ORNEX.ini").string() + ")\n");
    machine.remove("ORNEX");
    run = run_report(machine, { "runs" });
    EXPECT_EQ(run.err,
        "korvane-report: cannot read the settings: Configuration file for Korvane is missing. Unable to "
        "monitor system. (Korvane is not installed in the machine at "
            + machine.prefix().string()
            + "; ORNSETUP installs it, or set KORVANE_PREFIX to the folder of another machine)\n");
}

TEST(ReportTool, HoldsTheViewersPassword)
{
    MachineFixture machine;
    write_three_runs(machine);
    // Must follow write_three_runs, which writes the default settings and would otherwise replace
    // the password.
    viewer_tests::write_settings_with_password(machine, "Secret", true);
    std::string const refused = "korvane-report: cannot open the record: Invalid password. Please reenter.\n";
    struct Case {
        char const* name;
        Lines arguments;
        std::optional<std::string> input;
        int status;
        std::string error;
    };
    // Letter case is ignored and a line ending of "\n" or "\r\n" is not part of the password. A
    // bare "\n" is an empty password and is refused as wrong, whereas empty input holds no line at
    // all and has its own error. In the last case the right password waits on standard input but
    // is not read without the option, and the tool's session has no terminal.
    Case const cases[] = {
        { "the password in another case", { "show", "--password-stdin" }, "sECRET\n", 1, "" },
        { "the runs too", { "--password-stdin", "runs" }, "Secret\r\n", 0, "" },
        { "a wrong password", { "show", "--password-stdin" }, "secrets\n", 2, refused },
        { "a wrong password for the runs", { "runs", "--password-stdin" }, "\n", 2, refused },
        { "nothing on standard input", { "show", "--password-stdin" }, "", 2,
            "korvane-report: cannot read the password from standard input\n" },
        { "no terminal to ask on", { "show" }, "Secret\n", 2,
            "korvane-report: cannot ask for the password: no terminal to ask on (use --password-stdin)\n" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = run_report(machine, c.arguments, c.input);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.err, c.error);
        if (c.status == 2)
            EXPECT_EQ(run.out, ""); // nothing of the record without the password
        else
            EXPECT_NE(run.out, "");
    }

    // Asked on the terminal.
    struct Typed {
        char const* name;
        std::string keys;
        int status;
        std::string error;
    };
    // The keys are the bytes a terminal sends: "\r" for Enter, 3 for Ctrl-C and 4 for Ctrl-D. 130
    // is 128 plus 2, the number of SIGINT. Ctrl-C comes after three typed letters, so the
    // interruption happens in the middle of an answer.
    Typed const typed[] = {
        { "the password", "sECRET\r", 1, "" },
        { "Ctrl-C ends as an interrupted program does", "Sec\x03", 130, "" },
        { "Ctrl-D is no password", "\x04", 2,
            "korvane-report: cannot ask for the password: the input ended before the answer was typed\n" },
    };
    for (auto const& c : typed) {
        SCOPED_TRACE(c.name);
        // The keys are held back until this exact prompt shows, so they are typed as the answer
        // and not before the question.
        auto run = tools_tests::run_tool_on_terminal(machine, "korvane-report", { "show" }, "Input Password: ", c.keys);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.err, c.error);
        // Output must be present exactly when the status is 1; an interrupted or unanswered prompt
        // shows nothing of the record.
        EXPECT_EQ(run.out.empty(), c.status != 1);
    }
}

} // namespace
