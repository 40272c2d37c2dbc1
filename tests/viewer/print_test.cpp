// Printing the list on show in the report window, to a printer that writes
// a text file (machine.ini printer = file:HOSTPATH), and to a real CUPS queue
// when one is running.

#include "tests/support/machine_fixture.h"
#include "tests/viewer/log_reading.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using testing_support::crlf;
using testing_support::MachineFixture;
using namespace viewer_tests;
namespace fs = std::filesystem;

namespace {

// Raw record lines as they stand in the report file; the window and the printout show them without
// the leading G, hence substr(1) in the expectations. Here the size goes from 5 to 6, so the file
// stays listed under Size Only.
std::string const kSizeChanged = "GSize: 5 => 6      Date: 03/27/2001 08:15:42 UTC => 03/28/2001 08:00:00 UTC";
// The size is 7 before and after and only the date differs, so Size Only hides this file.
std::string const kDateChanged = "GSize: 7 => 7      Date: 03/27/2001 08:15:42 UTC => 03/28/2001 08:00:00 UTC";
std::string const kNewFilesHeading = "New files (asterisk at left of file name indicates file is in new directory)";
// Compared whole with the boxes in the log, so title, icon, buttons and text all have to match.
LoggedBox const kPrompt { "Prepare Printer", "none", "okcancel", "Make sure printer is on and ready to print." };

// The report holds one new file in a new folder and two changed files, one by size and one by date
// alone. Printing goes to a text file, which documents() reads back.
class PrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        machine.write_default_settings();
        machine.write("ORNEX/Report.dat",
            crlf({ "*03-27-2001 @ 08:15:42", "AC:\\NEWAPP\\", "CC:\\NEWAPP\\A.TXT", "FC:\\WORK\\C.TXT", kSizeChanged,
                "FC:\\WORK\\D.TXT", kDateChanged }));
        printout = machine.prefix() / "printout.txt";
        machine.set_machine_lines({ "printer = file:" + printout.string() });
    }

    // The documents printed, each as its lines.
    std::vector<std::vector<std::string>> documents() const
    {
        std::ifstream in(printout, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::vector<std::string>> docs;
        std::vector<std::string> doc;
        for (auto const& line : testing_support::lines_of(text)) {
            if (line == "\f") {
                docs.push_back(doc);
                doc.clear();
            } else {
                doc.push_back(line);
            }
        }
        EXPECT_TRUE(doc.empty()) << "a document without its end";
        return docs;
    }

    MachineFixture machine;
    fs::path printout;
};

} // namespace

TEST_F(PrintTest, PrintsTheHeadingAnEmptyLineAndTheListAsShown)
{
    struct Case {
        char const* name;
        std::vector<std::string> steps;
        std::vector<LoggedBox> boxes;
        std::vector<std::vector<std::string>> documents;
    };
    // The answer to the prompt is kept for as long as the report window is open. After OK the
    // second print adds a document without a prompt; after Cancel two more clicks on print bring
    // neither a prompt nor a document, even with another list on show.
    std::vector<Case> const cases {
        { "the prompt comes once; the second print follows at once",
            { "click ReportForm.Command4", "click ReportForm.PrintButton", "answer OK", "click ReportForm.Command5",
                "click ReportForm.PrintButton" },
            { kPrompt },
            { { "Changed files", "", "C:\\WORK\\C.TXT", kSizeChanged.substr(1), "C:\\WORK\\D.TXT",
                  kDateChanged.substr(1) },
                { kNewFilesHeading, "", "*C:\\NEWAPP\\A.TXT" } } },
        { "Size Only is printed as shown",
            { "click ReportForm.Command4", "click ReportForm.chkSizeOnly", "click ReportForm.PrintButton",
                "answer OK" },
            { kPrompt }, { { "Changed files", "", "C:\\WORK\\C.TXT", kSizeChanged.substr(1) } } },
        { "Cancel at the prompt sticks for the window",
            { "click ReportForm.Command4", "click ReportForm.PrintButton", "answer Cancel",
                "click ReportForm.PrintButton", "click ReportForm.Command5", "click ReportForm.PrintButton" },
            { kPrompt }, {} },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Prints of an earlier case would otherwise be counted in this one. Removing a file that
        // isn't there is no error.
        fs::remove(printout);
        auto result = machine.run("ORNEX", report_script(c.steps));
        ASSERT_EQ(result.status, 0) << result.log;
        EXPECT_EQ(message_boxes(result.log), c.boxes);
        EXPECT_EQ(documents(), c.documents);
    }
}

TEST_F(PrintTest, AnEmptyListPrintsTheHeadingAndOneEmptyLine)
{
    // Every changed file kept only its size: with Size Only none is listed.
    machine.write("ORNEX/Report.dat", crlf({ "*03-27-2001 @ 08:15:42", "FC:\\WORK\\D.TXT", kDateChanged }));
    auto result = machine.run("ORNEX",
        report_script({ "click ReportForm.chkSizeOnly", "click ReportForm.Command4", "click ReportForm.PrintButton",
            "answer OK" }));
    ASSERT_EQ(result.status, 0) << result.log;
    EXPECT_EQ(documents(), (std::vector<std::vector<std::string>> { { "Changed files", "" } }));
}

// Both windows are opened in one run of the viewer, so an answer kept beyond the window would
// show: the Cancel would suppress the second prompt and the document.
TEST_F(PrintTest, ANewReportWindowAsksAgain)
{
    // Written out by hand because this first part must leave the viewer running; it closes only
    // the report window, and the steps added below open a new one.
    std::vector<std::string> script { "click MainForm.Command2", "click DateRangeForm.Command1",
        "click ReportForm.Command5", "click ReportForm.PrintButton", "answer Cancel", "click ReportForm.OkButton" };
    auto again = report_script({ "click ReportForm.Command5", "click ReportForm.PrintButton", "answer OK" });
    script.insert(script.end(), again.begin(), again.end());
    auto result = machine.run("ORNEX", script);
    ASSERT_EQ(result.status, 0) << result.log;
    EXPECT_EQ(message_boxes(result.log), (std::vector<LoggedBox> { kPrompt, kPrompt }));
    EXPECT_EQ(documents(), (std::vector<std::vector<std::string>> { { kNewFilesHeading, "", "*C:\\NEWAPP\\A.TXT" } }));
}

// No printer installed: the failure ends the report through the main
// window's error trap.
TEST_F(PrintTest, NoPrinterReachesTheErrorTrap)
{
    machine.set_machine_lines({ "printer = none" });
    auto result = machine.run("ORNEX",
        { "click MainForm.Command2", "click DateRangeForm.Command1", "click ReportForm.Command5",
            "click ReportForm.PrintButton", "answer OK", "answer OK", "click MainForm.Command3" });
    ASSERT_EQ(result.status, 0) << result.log;
    auto boxes = message_boxes(result.log);
    ASSERT_EQ(boxes.size(), 2u) << result.log;
    // rfind with position 0 can match only at the start, so this tests that the text begins with
    // these words.
    EXPECT_EQ(boxes[1].text.rfind("Printer error occurred in Korvane", 0), 0u) << boxes[1].text;
    EXPECT_NE(boxes[1].text.find("Reporting Changes has been cancelled to avoid program crash."), std::string::npos);
}

namespace {

// Runs the command through the shell and returns its standard output. A pipe that can't be opened
// gives an empty string, the same as a command that prints nothing. Lines longer than the buffer
// arrive in pieces and are joined again.
std::string command_output(char const* command)
{
    std::string out;
    if (FILE* pipe = popen(command, "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    return out;
}

} // namespace

// Needs the lp command, a running scheduler and a default destination, and is skipped when one is
// missing. No printer line is set for the machine, and the print goes to a real queue of the host.
// Only the viewer's side is checked: status 0 and the prompt as the sole message box, so an error
// message would fail the test.
TEST(PrintCups, PrintsToTheDefaultQueue)
{
    if (command_output("command -v lp 2>/dev/null").empty())
        GTEST_SKIP() << "no lp command on this host";
    if (command_output("lpstat -r 2>/dev/null").find("scheduler is running") == std::string::npos)
        GTEST_SKIP() << "no running CUPS scheduler on this host";
    if (command_output("lpstat -d 2>/dev/null").find("system default destination:") == std::string::npos)
        GTEST_SKIP() << "CUPS has no default destination";
    MachineFixture machine;
    machine.write_default_settings();
    machine.write("ORNEX/Report.dat", crlf({ "*03-27-2001 @ 08:15:42", "DC:\\WORK\\NEW.TXT" }));
    auto result = machine.run(
        "ORNEX", report_script({ "click ReportForm.Command5", "click ReportForm.PrintButton", "answer OK" }));
    ASSERT_EQ(result.status, 0) << result.log;
    EXPECT_EQ(message_boxes(result.log), (std::vector<LoggedBox> { kPrompt }));
}
