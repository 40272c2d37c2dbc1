// Opening a listed file from the report window with its associated program,
// against a private file-type database that holds one association: text/plain
// opens with a tiny script that notes the file it was given.

#include "common/program_files.h"
#include "tests/common/fake_backend.h"
#include "tests/support/eventually.h"
#include "tests/support/machine_fixture.h"
#include "tests/viewer/log_reading.h"
#include "viewer/forms/report_form.h"
#include "viewer/report_window_actions.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

using testing_support::crlf;
using testing_support::MachineFixture;
using namespace viewer_tests;
namespace fs = std::filesystem;

namespace {

void write_host_file(fs::path const& path, std::string_view text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// XDG data and config folders with text/plain (*.txt) opened by a script,
// and a type of its own (*.zzq) that no program opens.
struct FileTypes {
    explicit FileTypes(fs::path root)
        : root(std::move(root))
    {
        write_host_file(data() / "mime" / "packages" / "korvane-test.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
            "  <mime-type type=\"text/plain\"><comment>text</comment><glob pattern=\"*.txt\"/></mime-type>\n"
            "  <mime-type type=\"application/x-korvane-orphan\"><comment>orphan</comment>"
            "<glob pattern=\"*.zzq\"/></mime-type>\n"
            "</mime-info>\n");
        std::string command = "update-mime-database " + (data() / "mime").string() + " >/dev/null 2>&1";
        built = std::system(command.c_str()) == 0;

        auto opener = this->root / "opener.sh";
        write_host_file(opener, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + marker().string() + "'\n");
        fs::permissions(opener, fs::perms::owner_all);
        write_host_file(data() / "applications" / "korvane-test-viewer.desktop",
            "[Desktop Entry]\nType=Application\nName=Korvane test viewer\nExec=" + opener.string()
                + " %f\nMimeType=text/plain;\nNoDisplay=true\n");
        write_host_file(config() / "mimeapps.list", "[Default Applications]\ntext/plain=korvane-test-viewer.desktop\n");
    }

    fs::path data() const { return root / "data"; }
    fs::path config() const { return root / "config"; }
    fs::path marker() const { return root / "opened.txt"; }

    std::map<std::string, std::string> environment() const
    {
        return { { "XDG_DATA_HOME", data().string() }, { "XDG_DATA_DIRS", data().string() },
            { "XDG_CONFIG_HOME", config().string() }, { "XDG_CONFIG_DIRS", config().string() } };
    }

    // The files the script was given; it runs on its own, so it is waited
    // for (on a loaded machine a started program may take a while), and only
    // whole lines count.
    std::vector<std::string> opened(std::size_t expected) const
    {
        std::vector<std::string> lines;
        bool const complete = testing_support::eventually(
            [&] {
                std::ifstream in(marker());
                std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                lines = testing_support::lines_of(text);
                return lines.size() >= expected && text.back() == '\n';
            },
            std::chrono::seconds(60));
        return complete ? lines : std::vector<std::string> {};
    }

    fs::path root;
    bool built = false;
};

std::string const kDetails = "GSize: 5 => 6      Date: 03/27/2001 08:15:42 UTC => 03/28/2001 08:00:00 UTC";
std::string const kOddName = "odd; $(touch PWNED) & 'x' `y`.txt";

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!types.built)
            GTEST_SKIP() << "update-mime-database is not available";
        machine.write_default_settings();
        machine.write("NEWAPP/A.TXT", "a");
        machine.write("WORK/PLAIN.TXT", "plain");
        machine.write("WORK/DATA.ZZQ", "no program opens this");
        machine.write("WORK/CHANGED.TXT", "changed");
        machine.write("WORK/" + kOddName, "odd");
        machine.write("WINDOWS/Temporary Internet Files/page.txt", "page");
        machine.write("ORNEX/Report.dat",
            crlf({ "*03-27-2001 @ 08:15:42", "AC:\\NEWAPP\\", "BC:\\GONE\\", "CC:\\NEWAPP\\A.TXT",
                "DC:\\WORK\\PLAIN.TXT", "D**C:\\WORK\\PLAIN.TXT", "D  C:\\WORK\\PLAIN.TXT", "DC:\\WORK\\DATA.ZZQ",
                "DC:\\WORK\\DELETED.TXT", "DC:\\WORK\\" + kOddName, "DC:\\WINDOWS\\Temporary Internet Files\\page.txt",
                "FC:\\WORK\\CHANGED.TXT", kDetails }));
    }

    MachineFixture machine;
    FileTypes types { machine.prefix() / "xdg" };
};

} // namespace

// A click enables View for an existing file with a program, in the changed,
// new and Internet file lists; it hides View in the other lists.
TEST_F(ViewTest, ClickDecidesTheViewButton)
{
    struct Case {
        char const* category;
        int entry;
        char const* what;
        char const* visible;
        char const* enabled;
        std::vector<std::string> between = {};
    };
    std::vector<Case> const cases {
        { "Command5", 0, "a file in a new folder, one mark", "1", "1" },
        { "Command5", 1, "a file with a program", "1", "1" },
        { "Command5", 2, "two marks in front", "1", "1" },
        { "Command5", 3, "blanks in front", "1", "1" },
        { "Command5", 4, "no program for its type", "1", "0" },
        { "Command5", 5, "deleted since the run", "1", "0" },
        { "Command5", 6, "a name full of shell characters", "1", "1" },
        { "Command4", 0, "a changed file", "1", "1" },
        { "Command4", 1, "the details line under it", "1", "0" },
        { "Command10", 0, "an Internet file", "1", "1" },
        { "Command2", 0, "the new folders", "0", "0" },
        { "Command1", 0, "the deleted folders", "0", "0" },
        // Print leaves the list on show, and so the rule of its category.
        { "Command5", 1, "a file of the list on show after Print", "1", "1",
            { "click ReportForm.PrintButton", "answer Cancel" } },
    };
    std::vector<std::string> steps;
    for (auto const& c : cases) {
        steps.push_back(std::string("click ReportForm.") + c.category);
        steps.insert(steps.end(), c.between.begin(), c.between.end());
        steps.insert(steps.end(), { "select ReportForm.List1 " + std::to_string(c.entry), "dump ReportForm" });
    }
    auto result = machine.run("ORNEX", report_script(steps), types.environment());
    ASSERT_EQ(result.status, 0) << result.log;
    auto views = dumped_controls(result.log, "ReportForm.ViewButton");
    ASSERT_EQ(views.size(), cases.size()) << result.log;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(log_field(views[i], "visible"), cases[i].visible);
        EXPECT_EQ(log_field(views[i], "enabled"), cases[i].enabled);
    }
    EXPECT_EQ(message_boxes(result.log).size(), 1u); // the printer prompt
}

// View hands the file to its program as one argument: marks and blanks
// dropped, shell characters taken as part of the name.
TEST_F(ViewTest, ViewOpensTheFileWithItsProgram)
{
    auto result = machine.run("ORNEX",
        report_script({ "click ReportForm.Command5", "select ReportForm.List1 3", "click ReportForm.ViewButton",
            "select ReportForm.List1 6", "click ReportForm.ViewButton", "click ReportForm.Command4",
            "select ReportForm.List1 0", "click ReportForm.ViewButton" }),
        types.environment());
    ASSERT_EQ(result.status, 0) << result.log;
    EXPECT_TRUE(message_boxes(result.log).empty());
    auto opened = types.opened(3);
    std::sort(opened.begin(), opened.end());
    std::vector<std::string> expected { machine.host("WORK/PLAIN.TXT").string(),
        machine.host("WORK/" + kOddName).string(), machine.host("WORK/CHANGED.TXT").string() };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(opened, expected);
    EXPECT_FALSE(fs::exists(machine.prefix() / "PWNED"));
    EXPECT_FALSE(fs::exists(types.root / "PWNED"));
}

TEST(ViewMessages, EachReturnValueHasItsMessage)
{
    struct Case {
        int code;
        char const* message;
    };
    for (auto [code, message] : {
             Case { 0, "Unable to view file. Insuffient memory." },
             Case { 8, "Unable to view file. Insuffient memory." },
             Case { 2, "Unable to view file. File not found." },
             Case { 3, "Unable to view file. Invalid path." },
             Case { 11, "Unable to view file. Invalid program being used to view document." },
             Case { 14, "Unable to view file. Unknown file type." },
             Case { 31, "Unable to view file. Unknown file type." },
             Case { 5, "Unable to view file." },
             Case { 32, "Unable to view file." },
         }) {
        SCOPED_TRACE(code);
        EXPECT_EQ(viewer::view_failure_message(platform::ShellCode(code)), message);
    }
}

// A file that went away, a folder that went away, a type that lost its
// program after the click: View tells which, under the program's name.
TEST(ViewMessages, FailedOpensAreTold)
{
    MachineFixture machine;
    FileTypes types(machine.prefix() / "xdg");
    if (!types.built)
        GTEST_SKIP() << "update-mime-database is not available";
    for (auto const& [key, value] : types.environment())
        setenv(key.c_str(), value.c_str(), 1);
    machine.write("WORK/DATA.ZZQ", "no program opens this");
    // A link is listed like a file, but never opened: its target lies outside the drive.
    std::ofstream(machine.prefix() / "outside.txt") << "outside";
    std::filesystem::create_symlink(machine.prefix() / "outside.txt", machine.host("WORK/LINK.TXT"));

    auto& backend = testing_support::FakeBackend::install();
    viewer::ReportForm report;
    report.list().add_item("C:\\WORK\\GONE.TXT");
    report.list().add_item("C:\\NOFOLDER\\GONE.TXT");
    report.list().add_item("*C:\\WORK\\DATA.ZZQ");
    report.list().add_item("C:\\WORK\\LINK.TXT");
    for (int i = 0; i < 4; ++i) {
        report.list().set_index(i);
        viewer::view_selected_file(report);
    }
    ASSERT_EQ(backend.boxes.size(), 4u);
    EXPECT_EQ(backend.boxes[0].text, "Unable to view file. File not found.");
    EXPECT_EQ(backend.boxes[1].text, "Unable to view file. Invalid path.");
    EXPECT_EQ(backend.boxes[2].text, "Unable to view file. Unknown file type.");
    EXPECT_EQ(backend.boxes[3].text, "Unable to view file. File not found.");
    for (auto const& box : backend.boxes) {
        EXPECT_EQ(box.title, common::kProductName);
        EXPECT_EQ(box.buttons, ui::Buttons::Ok);
        EXPECT_EQ(box.icon, ui::Icon::None);
    }
}
