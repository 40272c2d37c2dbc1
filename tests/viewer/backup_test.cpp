// The backup of new and changed files from the report window, run through
// the viewer's script interface.

#include "tests/platform/scratch_mount.h"
#include "tests/support/machine_fixture.h"
#include "tests/viewer/live_snapshot_builder.h"
#include "tests/viewer/log_reading.h"
#include "viewer/backup_pass.h"
#include "viewer/help_section_text.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

using testing_support::crlf;
using testing_support::MachineFixture;
using namespace viewer_tests;
namespace fs = std::filesystem;

namespace {

// Detail line that follows each changed-file record in the report below. Both runs reuse it, so
// the two changes of C.TXT differ only in how the path is spelled.
std::string const kDetails = "GSize: 5 => 6      Date: 03/27/2001 08:15:42 UTC => 03/28/2001 08:00:00 UTC";

// Two runs: a new folder with a file, a new file in an old folder, and one
// file changed in both runs (offered once).
class BackupTest : public ::testing::Test {
protected:
    // The source files must really exist on drive C, because the backup reads them. The report is
    // not written here, so that each test can first choose its extra records.
    void SetUp() override
    {
        machine.write_default_settings();
        machine.write("NEWAPP/A.TXT", "new app file");
        machine.write("WORK/NOTES/B.TXT", "notes");
        machine.write("WORK/C.TXT", "changed");
        // The returned path is the host folder standing for drive F, and the tests look there for
        // what was copied.
        f_root = machine.add_drive('f', { "type = removable" });
    }

    // The first letter of a record is its kind and the rest is the path. The dialog lists C
    // records with "*", F records with "**" and D records with no mark.
    void write_report(std::vector<std::string> extra_records = {})
    {
        std::vector<std::string> lines { "*03-27-2001 @ 08:15:42", "AC:\\NEWAPP\\", "CC:\\NEWAPP\\A.TXT",
            "DC:\\WORK\\NOTES\\B.TXT", "FC:\\WORK\\C.TXT", kDetails };
        // Extra records go into the first run, ahead of the second header. Their place in the
        // dialog's list comes from sorting, not from this position, so a test must work out its
        // entry numbers from the sorted list.
        lines.insert(lines.end(), extra_records.begin(), extra_records.end());
        // The second run names C.TXT in lower case. It is still offered once, in the first run's
        // spelling, so the tests that read the list also cover matching without regard to case.
        lines.insert(lines.end(), { "*03-28-2001 @ 08:00:00", "Fc:\\work\\c.txt", kDetails });
        machine.write("ORNEX/Report.dat", crlf(lines));
    }

    // Opens the backup dialog from the report window and dumps it before the caller's steps run.
    // The entries read from the log are therefore the list as first offered, not what is left
    // after marking or removing.
    testing_support::ProgramRun run(std::vector<std::string> backup_steps)
    {
        std::vector<std::string> steps { "click ReportForm.BackupButton", "dump BackupForm" };
        steps.insert(steps.end(), backup_steps.begin(), backup_steps.end());
        return machine.run("ORNEX", report_script(steps));
    }

    // fs::exists follows links, so a link with a missing target counts as absent here. A test that
    // must rule out the link itself has to ask for symlink_status.
    bool on_f(std::string const& relative) const { return fs::exists(f_root / relative); }

    // GoogleTest builds a new fixture object for each test, so no machine is shared between tests.
    // Within one test, repeated calls of run() do share it, and drive F keeps what earlier runs
    // copied.
    MachineFixture machine;
    fs::path f_root;
};

// Fields are title, icon, buttons and text. Whole boxes are compared, so a changed icon or a
// single changed character in the text fails the tests.
LoggedBox const kCannotWrite { "ATTENTION!", "critical", "okcancel",
    "Unable to write to destination drive. Select Ok to change destination drive, Cancel to abort backup." };
LoggedBox const kSameDrive { "ATTENTION!", "critical", "okcancel",
    "You have selected as the destination the same drive that some of the files are already on. "
    "This is not allowed. Select Ok to change destination drive, Cancel to abort backup." };
LoggedBox const kAnotherPass { "Korvane", "question", "yesno",
    "Do you want to make another pass to backup the remaining item(s) onto another disk?" };

} // namespace

// Byte order decides the list: "*" sorts before letters, so "**C:" comes before "*C:", which comes
// before "C:". With the plain report, entry 0 is C.TXT, entry 1 is A.TXT and entry 2 is B.TXT, and
// the other tests mark entries by these numbers.
TEST_F(BackupTest, OffersEachFileOnceSortedAndProposesTheRemovableDrive)
{
    write_report();
    // Command2 is the dialog's Cancel. Leaving at once shows the state the dialog opens with, and
    // that opening it copies nothing.
    auto result = run({ "click BackupForm.Command2" });
    ASSERT_EQ(result.status, 0) << result.log;
    EXPECT_EQ(dumped_entries(result.log, "BackupForm.List1"),
        (std::vector<std::string> { "**C:\\WORK\\C.TXT", "*C:\\NEWAPP\\A.TXT", "C:\\WORK\\NOTES\\B.TXT" }));
    EXPECT_EQ(log_field(dump_line(result.log, "BackupForm.Drive1"), "index"), "1"); // c:, f:
    // Both check boxes start ticked, so in later tests a single click on one clears it.
    EXPECT_EQ(log_field(dump_line(result.log, "BackupForm.Check1"), "value"), "1");
    EXPECT_EQ(log_field(dump_line(result.log, "BackupForm.Check2"), "value"), "1");
    EXPECT_EQ(log_field(dump_line(result.log, "BackupForm"), "caption"), "Backup form");
    EXPECT_TRUE(message_boxes(result.log).empty());
    EXPECT_FALSE(fs::exists(f_root / "WORK"));
}

// Each case runs the dialog with its steps and states which files reach
// drive F and which messages come, in order.
TEST_F(BackupTest, ChecksAndPasses)
{
    // Entries of `copied` have the form drive letter, colon, path with forward slashes. They must
    // be written in sorted order, because they are compared with a sorted list. The last two
    // members have defaults so that most rows can leave them out.
    struct Case {
        char const* name;
        std::vector<std::string> steps;
        std::vector<std::string> copied;
        std::vector<LoggedBox> boxes;
        std::vector<std::string> extra_records = {};
        std::vector<std::string> drives = {};
    };
    // Entry numbers follow the list as it stands at that step. After the double click on 1 removes
    // A.TXT, B.TXT moves from 2 to 1. F:\ON_F.TXT sorts last, as entry 3; after the same-drive
    // refusal only the two marked entries remain, so it becomes entry 1. Drives count from c: as
    // 0, so f: is 1 and g: is 2. In the read-only rows no drive is selected first, yet the write
    // refusal comes, so the dialog proposed the removable G rather than F.
    std::vector<Case> const cases {
        { "marked entries are copied under their folder paths",
            { "mark BackupForm.List1 0", "mark BackupForm.List1 2", "click BackupForm.Command1" },
            { "f:WORK/C.TXT", "f:WORK/NOTES/B.TXT" }, {} },
        { "no entry marked copies nothing", { "click BackupForm.Command1" }, {}, {} },
        { "a double click removes the entry before Proceed",
            { "dblclick BackupForm.List1 1", "mark BackupForm.List1 0", "mark BackupForm.List1 1",
                "click BackupForm.Command1" },
            { "f:WORK/C.TXT", "f:WORK/NOTES/B.TXT" }, {} },
        { "Cancel during a pass stops after the current file",
            { "mark BackupForm.List1 0", "mark BackupForm.List1 1", "mark BackupForm.List1 2",
                "click BackupForm.Command1", "on F:\\WORK\\C.TXT click BackupForm.Command2" },
            { "f:WORK/C.TXT" }, {} },
        { "a file on the destination drive refuses the whole backup",
            { "mark BackupForm.List1 0", "mark BackupForm.List1 3", "click BackupForm.Command1", "answer Cancel" }, {},
            { kSameDrive }, { "DF:\\ON_F.TXT" } },
        { "OK after the same-drive refusal lets the user choose again, the kept entries unmarked",
            { "mark BackupForm.List1 0", "mark BackupForm.List1 3", "click BackupForm.Command1", "answer OK",
                "select BackupForm.Drive1 2", "mark BackupForm.List1 0", "mark BackupForm.List1 1",
                "click BackupForm.Command1" },
            { "g:ON_F.TXT", "g:WORK/C.TXT" }, { kSameDrive }, { "DF:\\ON_F.TXT" }, { "g-fixed" } },
        { "a read-only drive is refused; another drive is then chosen",
            { "mark BackupForm.List1 0", "click BackupForm.Command1", "answer OK", "select BackupForm.Drive1 1",
                "mark BackupForm.List1 0", "click BackupForm.Command1" },
            { "f:WORK/C.TXT" }, { kCannotWrite }, {}, { "g-readonly" } },
        { "Cancel after the write refusal ends the backup",
            { "mark BackupForm.List1 0", "click BackupForm.Command1", "answer Cancel" }, {}, { kCannotWrite }, {},
            { "g-readonly" } },
    };

    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // This machine hides the fixture's member of the same name. Each case needs its own, since
        // files copied by one case would otherwise be counted in the next.
        MachineFixture machine;
        machine.write_default_settings();
        machine.write("NEWAPP/A.TXT", "new app file");
        machine.write("WORK/NOTES/B.TXT", "notes");
        machine.write("WORK/C.TXT", "changed");
        auto f = machine.add_drive('f', { "type = removable" });
        // Stays empty when the case adds no drive G, and the search for copied files skips an
        // empty root.
        fs::path g;
        for (auto const& drive : c.drives) {
            if (drive == "g-fixed")
                g = machine.add_drive('g', { "type = fixed" });
            if (drive == "g-readonly")
                g = machine.add_drive('g', { "type = removable", "readonly = yes" });
        }
        {
            // The temporary stream is closed at the end of the statement, so the file is complete
            // before the program starts. It is there in every case, though only the rows with an
            // extra record list it in the report.
            std::ofstream(f / "ON_F.TXT") << "already on f";
        }
        std::vector<std::string> lines { "*03-27-2001 @ 08:15:42", "AC:\\NEWAPP\\", "CC:\\NEWAPP\\A.TXT",
            "DC:\\WORK\\NOTES\\B.TXT", "FC:\\WORK\\C.TXT", kDetails };
        lines.insert(lines.end(), c.extra_records.begin(), c.extra_records.end());
        lines.insert(lines.end(), { "*03-28-2001 @ 08:00:00", "Fc:\\work\\c.txt", kDetails });
        machine.write("ORNEX/Report.dat", crlf(lines));

        std::vector<std::string> steps { "click ReportForm.BackupButton" };
        steps.insert(steps.end(), c.steps.begin(), c.steps.end());
        // The fixture's run() would use the fixture's own machine, so the script is built and
        // started here on the local one.
        auto result = machine.run("ORNEX", report_script(steps));
        ASSERT_EQ(result.status, 0) << result.log;
        EXPECT_EQ(message_boxes(result.log), c.boxes);

        std::vector<std::string> found;
        for (auto const& [letter, root] : { std::pair { 'f', f }, std::pair { 'g', g } }) {
            if (root.empty())
                continue;
            // Only regular files count, so folders alone do not show up. The file placed on F
            // beforehand is left out by its full path, which means a copy of it on G is still
            // reported as "g:ON_F.TXT".
            for (auto const& entry : fs::recursive_directory_iterator(root))
                if (entry.is_regular_file() && entry.path() != f / "ON_F.TXT")
                    found.push_back(letter + std::string(":") + fs::relative(entry.path(), root).generic_string());
        }
        // Directory iteration has no defined order, so the names are sorted before the comparison.
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, c.copied);
        // The report window comes back when the backup ends.
        EXPECT_NE(result.log.find("unload BackupForm"), std::string::npos);
    }
}

TEST_F(BackupTest, HelpShowsTheBackupSection)
{
    write_report();
    // Read in binary so that the machine gets the same bytes, line ends included, that the
    // expected text is cut from below.
    std::ifstream in(std::string(KORVANE_SOURCE_DIR) + "/viewer/ORNEX.txt", std::ios::binary);
    std::string const file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    machine.write("ORNEX/ORNEX.txt", file);
    // None of these steps closes the help window. The last one cancels the backup dialog while
    // help is still open, and the log must nevertheless show HelpForm unloaded.
    auto result = run({ "click BackupForm.Command3", "dump HelpForm", "click BackupForm.Command2" });
    ASSERT_EQ(result.status, 0) << result.log;
    auto shown = viewer::help_section_text(file,
        " The Backup screen shows a list of all new or modified files within the time period specified by",
        "Check Start/Stop times");
    // Guards the next check: an empty or very short section would make a match with the text box
    // prove little.
    EXPECT_GT(shown.size(), 200u);
    EXPECT_TRUE(has_text_field(dump_line(result.log, "HelpForm.Text1"), "text", shown));
    EXPECT_TRUE(has_line(result.log, "unload HelpForm"));
}

// From the live report: no progress window, and the "* " mark of a file in
// a new folder is dropped like the other marks.
TEST(BackupLiveReport, CopiesFromTheLiveReport)
{
    MachineFixture machine;
    machine.write_default_settings();
    // The snapshot has to be taken before NEW/a.txt is written. Only a file that the snapshot does
    // not hold is reported as new.
    live_tests::take_snapshot(machine);
    machine.write("NEW/a.txt", "a");
    auto f = machine.add_drive('f', { "type = removable" });
    // The live report is reached from the main window through the date range dialog, so this test
    // builds its whole script itself instead of using report_script.
    std::vector<std::string> script { "click MainForm.Command2", "click DateRangeForm.Option1",
        "click DateRangeForm.Command1" };
    script.insert(script.end(),
        { "click ReportForm.BackupButton", "dump BackupForm", "mark BackupForm.List1 0", "click BackupForm.Command1" });
    script.insert(script.end(), { "click ReportForm.OkButton", "click MainForm.Command3" });
    auto result = machine.run("ORNEX", script);
    ASSERT_EQ(result.status, 0) << result.log;
    // The mark here is "* " with a blank, unlike the "*" of a stored report. If the blank stayed
    // on the path, the file would not arrive at NEW/a.txt on drive F.
    EXPECT_EQ(dumped_entries(result.log, "BackupForm.List1"), (std::vector<std::string> { "* C:\\NEW\\a.txt" }));
    EXPECT_TRUE(fs::exists(f / "NEW" / "a.txt"));
    // The search for WaitForm starts here, so a progress window shown earlier, while the report
    // was being made, does not count.
    auto backup_starts = result.log.find("hide ReportForm");
    // Without this stop, npos would be the start position of the later searches. They would find
    // nothing, and the check that WaitForm is absent would pass without proving anything.
    ASSERT_NE(backup_starts, std::string::npos);
    EXPECT_NE(result.log.find("show BackupForm", backup_starts), std::string::npos);
    EXPECT_EQ(result.log.find("show WaitForm", backup_starts), std::string::npos);
}

TEST_F(BackupTest, CopiesKeepTheSourceBytes)
{
    write_report();
    auto result = run({ "mark BackupForm.List1 1", "click BackupForm.Command1" });
    ASSERT_EQ(result.status, 0) << result.log;
    std::ifstream in(f_root / "NEWAPP" / "A.TXT", std::ios::binary);
    std::string copied((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(copied, "new app file");
}

// The folders and files a backup makes follow the user's creation mask, as
// any program's do; a copy never has more permission bits than its source.
TEST_F(BackupTest, CopiesAndFoldersFollowTheCreationMask)
{
    write_report();
    // Fixes the source's permission bits, so the expected values do not depend on the mask the
    // tests were started with.
    fs::permissions(machine.host("NEWAPP/A.TXT"), static_cast<fs::perms>(0664));
    struct Case {
        mode_t mask;
        unsigned folder, file;
    };
    // Folders start from 0777 and the copy from the source's 0664, each less the mask. Mask 022
    // gives 0755 and 0644, 077 gives 0700 and 0600, and 002 gives 0775 and 0664.
    for (auto [mask, folder, file] : { Case { 022, 0755, 0644 }, Case { 077, 0700, 0600 }, Case { 002, 0775, 0664 } }) {
        // The trace prints the mask in decimal: 022 appears as 18 and 077 as 63.
        SCOPED_TRACE(mask);
        // A folder left by the previous mask would keep its old permissions, so it is removed to
        // have the program make it again.
        fs::remove_all(f_root / "NEWAPP");
        // The mask belongs to the whole process and is inherited by the programs it starts. It is
        // put back right after the run and before the first ASSERT, which would leave the test
        // early with the wrong mask still set.
        mode_t before = ::umask(mask);
        auto result = run({ "mark BackupForm.List1 1", "click BackupForm.Command1" });
        ::umask(before);
        ASSERT_EQ(result.status, 0) << result.log;
        struct stat made { };
        ASSERT_EQ(::stat((f_root / "NEWAPP").c_str(), &made), 0);
        // The mask 0777 drops the file type bits that stat returns in the same field.
        EXPECT_EQ(made.st_mode & 0777, folder);
        ASSERT_EQ(::stat((f_root / "NEWAPP" / "A.TXT").c_str(), &made), 0);
        EXPECT_EQ(made.st_mode & 0777, file);
    }
}

// A report path that climbs out of its drive is refused by the platform and
// skipped with a message; nothing is written outside drive F. The destination
// letter is the drive list's, in lower case.
TEST_F(BackupTest, PathsThatLeaveTheDriveAreSkipped)
{
    // Both paths sort before B.TXT because "." comes before letters: the OUTSIDE path is entry 2,
    // C:\WORK\.. is entry 3 and B.TXT moves to 4.
    write_report({ "DC:\\..\\..\\OUTSIDE.TXT", "DC:\\WORK\\.." });
    machine.write("OUTSIDE.TXT", "a file of drive C");
    LoggedBox const no_folder { "Korvane", "none", "ok", "Unable to create directory for f:\\..\\..\\OUTSIDE.TXT" };
    // The three dots are the path C:\WORK\.. followed by the full stop of the sentence.
    LoggedBox const bad_name { "Problem.", "none", "ok",
        "Unable to backup C:\\WORK\\... Bad file name or number error occurred." };
    struct Case {
        char const* name;
        std::vector<std::string> steps;
        std::vector<LoggedBox> boxes;
    };
    // A folder that cannot be made is told whatever the boxes say; other
    // failures only with Check2 ticked.
    for (auto const& c : { Case { "Check2 ticked", { "answer OK", "answer OK" }, { no_folder, bad_name } },
             Case { "Check2 clear", { "answer OK" }, { no_folder } } }) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> steps;
        // The case with one expected box is the one with Check2 clear. The box starts ticked, so
        // one click clears it.
        if (c.boxes.size() == 1)
            steps.push_back("click BackupForm.Check2");
        steps.insert(
            steps.end(), { "mark BackupForm.List1 2", "mark BackupForm.List1 3", "click BackupForm.Command1" });
        // One answer is given for each expected box, after the click that starts the copying.
        steps.insert(steps.end(), c.steps.begin(), c.steps.end());
        auto result = run(steps);
        ASSERT_EQ(result.status, 0) << result.log;
        auto offered = dumped_entries(result.log, "BackupForm.List1");
        // Must stop the test on a wrong size, because entry 2 is read next.
        ASSERT_EQ(offered.size(), 5u);
        EXPECT_EQ(offered[2], "C:\\..\\..\\OUTSIDE.TXT");
        EXPECT_EQ(message_boxes(result.log), c.boxes);
        for (auto const& place : { machine.prefix() / "OUTSIDE.TXT", machine.prefix().parent_path() / "OUTSIDE.TXT",
                 machine.prefix() / "WORK" })
            EXPECT_FALSE(fs::exists(place)) << place;
    }
}

// A name with the characters a Linux tree allows is copied as it is; a link
// is listed like a file but never read: its backup fails as for a file that
// is not found, and nothing of its target reaches drive F.
TEST_F(BackupTest, OddNamesAreCopiedAndLinksRefused)
{
    // The link's target lies in the machine's prefix, outside the folder of drive C. Its contents
    // reaching F would mean that the link had been followed.
    std::ofstream(machine.prefix() / "outside.txt") << "outside";
    fs::create_symlink(machine.prefix() / "outside.txt", machine.host("WORK/LINK.TXT"));
    machine.write("WORK/Text::CharWidth.3pm.gz", "man page");
    write_report({ "DC:\\WORK\\LINK.TXT", "DC:\\WORK\\Text::CharWidth.3pm.gz" });
    // Entry 2 is LINK.TXT and entry 4 the name with "::", with NOTES\B.TXT between them. The
    // single answer belongs to the link's message, and the copying then goes on to the second
    // file.
    auto result
        = run({ "mark BackupForm.List1 2", "mark BackupForm.List1 4", "click BackupForm.Command1", "answer OK" });
    ASSERT_EQ(result.status, 0) << result.log;
    EXPECT_EQ(dumped_entries(result.log, "BackupForm.List1"),
        (std::vector<std::string> { "**C:\\WORK\\C.TXT", "*C:\\NEWAPP\\A.TXT", "C:\\WORK\\LINK.TXT",
            "C:\\WORK\\NOTES\\B.TXT", "C:\\WORK\\Text::CharWidth.3pm.gz" }));
    EXPECT_EQ(message_boxes(result.log),
        (std::vector<LoggedBox> {
            { "Problem.", "none", "ok", "Unable to backup C:\\WORK\\LINK.TXT. File not found error occurred." } }));
    EXPECT_TRUE(on_f("WORK/Text::CharWidth.3pm.gz"));
    // symlink_status looks at the entry itself, so this fails for a copied file and also for a
    // link made on F, even one whose target is missing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(f_root / "WORK" / "LINK.TXT")));
}

// Drive F is a 64 KiB tmpfs: the large file does not fit, the small one does.
// The failed copy leaves neither a partial file nor a changed old copy.
TEST(BackupFullDisk, MessagesAndFurtherPasses)
{
    struct Case {
        char const* name;
        bool untick_check1;
        std::vector<std::string> answers;
        std::vector<LoggedBox> boxes;
    };
    LoggedBox const no_room { "Problem.", "none", "ok",
        "Unable to backup C:\\WORK\\A_BIG.TXT. Not enough room on destination disk." };
    std::vector<Case> const cases {
        { "Check1 ticked: the message, then the question; No ends", false, { "answer OK", "answer No" },
            { no_room, kAnotherPass } },
        { "Check1 clear: no message, the question still comes; Yes runs another pass", true,
            { "answer Yes", "answer No" }, { kAnotherPass, kAnotherPass } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        MachineFixture machine;
        machine.write_default_settings();
        // 200 * 1024 is 204800 bytes, against the 65536 that the disk holds.
        machine.write("WORK/A_BIG.TXT", std::string(200 * 1024, 'x'));
        machine.write("WORK/B_SMALL.TXT", "small");
        auto f = machine.add_drive('f', { "type = removable" });
        // The mount must follow add_drive, which supplies the folder, and come before anything is
        // written there, since a mount hides what the folder held. Declared after the machine, it
        // is also destroyed before it.
        platform_tests::ScratchMount disk(f, "64k");
        SKIP_UNLESS_MOUNTED(disk);
        fs::create_directories(f / "WORK");
        // An earlier copy under the same name, so that the failed backup has something it could
        // spoil.
        std::ofstream(f / "WORK" / "A_BIG.TXT") << "old copy";
        machine.write(
            "ORNEX/Report.dat", crlf({ "*03-27-2001 @ 08:15:42", "DC:\\WORK\\A_BIG.TXT", "DC:\\WORK\\B_SMALL.TXT" }));

        std::vector<std::string> steps { "click ReportForm.BackupButton" };
        if (c.untick_check1)
            steps.push_back("click BackupForm.Check1");
        // The large file is entry 0 and fails first. B_SMALL.TXT must still arrive, which shows
        // that a full disk does not end the pass.
        steps.insert(
            steps.end(), { "mark BackupForm.List1 0", "mark BackupForm.List1 1", "click BackupForm.Command1" });
        // After "answer Yes" no entry is marked and no button clicked again. The next pass starts
        // by itself with the remaining file, fails in the same way and asks once more.
        steps.insert(steps.end(), c.answers.begin(), c.answers.end());
        auto result = machine.run("ORNEX", report_script(steps));
        ASSERT_EQ(result.status, 0) << result.log;
        EXPECT_EQ(message_boxes(result.log), c.boxes);

        std::vector<std::string> names;
        for (auto const& entry : fs::directory_iterator(f / "WORK"))
            names.push_back(entry.path().filename().string());
        // A partial file left under another name would appear as a third entry here, and one left
        // under the final name would fail the check of the contents.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string> { "A_BIG.TXT", "B_SMALL.TXT" }));
        std::ifstream old(f / "WORK" / "A_BIG.TXT");
        std::string kept((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
        EXPECT_EQ(kept, "old copy");
    }
}

// Folders are made below the root; one that cannot be made is made with its
// blanks as "_", and the deeper folders and the file follow it there.
TEST(BackupFolders, MadeBelowTheRootWithTheUnderscoreRetry)
{
    struct Case {
        char const* name;
        std::string destination;
        std::vector<std::string> refused; // folders whose creation fails
        std::optional<std::string> copy_to;
        std::vector<std::string> made;
    };
    // In the third row F:\MY DOCS is refused and F:\MY_DOCS is made. SUB DIR is then accepted as
    // it is, so its blank and the blank in the file name stay: only the refused folder is renamed.
    // When the underscore form is refused too, there is no path to copy to.
    std::vector<Case> const cases {
        { "every folder made in order", "F:\\A\\B\\X.TXT", {}, "F:\\A\\B\\X.TXT", { "F:\\A", "F:\\A\\B" } },
        { "a file at the root needs no folder", "F:\\X.TXT", {}, "F:\\X.TXT", {} },
        { "blanks replaced when refused", "F:\\MY DOCS\\SUB DIR\\X Y.TXT", { "F:\\MY DOCS" },
            "F:\\MY_DOCS\\SUB DIR\\X Y.TXT", { "F:\\MY_DOCS", "F:\\MY_DOCS\\SUB DIR" } },
        { "refused both ways", "F:\\A B\\X.TXT", { "F:\\A B", "F:\\A_B" }, std::nullopt, {} },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> made;
        viewer::FolderMaker folders {
            [&](std::string const& folder) { return std::find(made.begin(), made.end(), folder) != made.end(); },
            [&](std::string const& folder) {
                if (std::find(c.refused.begin(), c.refused.end(), folder) != c.refused.end())
                    return false;
                made.push_back(folder);
                return true;
            },
        };
        // This call fills `made`, so it has to come before the comparison of that list.
        EXPECT_EQ(viewer::make_destination_folders(c.destination, folders), c.copy_to);
        EXPECT_EQ(made, c.made);
    }
}

// A report line whose path has no drive (damaged, or written by hand) would
// give a destination without a drive, which lands on the current drive C. Such
// entries are refused with the message for other problems; nothing is made for
// them on any drive, and the other marked files are copied.
TEST_F(BackupTest, EntriesWithoutAFullDrivePathAreRefused)
{
    write_report({ "DWORK\\a.txt", "DD\\WORK\\a.txt", "D/tmp/x.txt" });
    // These two files are what the first two paths would name if read from the root of drive C.
    // Their sources can thus be found there, and a refusal does not come merely from a missing
    // file.
    machine.write("WORK/a.txt", "a");
    machine.write("D/WORK/a.txt", "a");
    // Entry 3 is the valid NOTES\B.TXT, placed between the refused ones, so the copying has to go
    // on after a refusal. The three answers match the three messages.
    auto result = run({ "mark BackupForm.List1 2", "mark BackupForm.List1 3", "mark BackupForm.List1 4",
        "mark BackupForm.List1 5", "click BackupForm.Command1", "answer OK", "answer OK", "answer OK" });
    ASSERT_EQ(result.status, 0) << result.log;
    auto offered = dumped_entries(result.log, "BackupForm.List1");
    // "/" sorts before "C", which is why /tmp/x.txt comes ahead of the entries with a drive. A
    // wrong order stops the test here, since the marks above would then mean other files.
    ASSERT_EQ(offered,
        (std::vector<std::string> { "**C:\\WORK\\C.TXT", "*C:\\NEWAPP\\A.TXT", "/tmp/x.txt", "C:\\WORK\\NOTES\\B.TXT",
            "D\\WORK\\a.txt", "WORK\\a.txt" }));
    auto refused = [](std::string const& path) {
        return LoggedBox { "Problem.", "none", "ok",
            "Unable to backup " + path + ". Bad file name or number error occurred." };
    };
    EXPECT_EQ(message_boxes(result.log),
        (std::vector<LoggedBox> { refused("/tmp/x.txt"), refused("D\\WORK\\a.txt"), refused("WORK\\a.txt") }));
    EXPECT_TRUE(on_f("WORK/NOTES/B.TXT"));
    std::vector<std::string> on_c;
    for (auto const& entry : fs::directory_iterator(machine.drive_root('c')))
        on_c.push_back(entry.path().filename().string());
    std::sort(on_c.begin(), on_c.end());
    // D, NEWAPP and WORK come from the test's own files. A destination folder made on C by mistake
    // would add a name to this list.
    EXPECT_EQ(on_c, (std::vector<std::string> { "D", "NEWAPP", "ORNEX", "WINDOWS", "WORK" }));
    std::vector<std::string> on_f_root;
    for (auto const& entry : fs::directory_iterator(f_root))
        on_f_root.push_back(entry.path().filename().string());
    EXPECT_EQ(on_f_root, std::vector<std::string> { "WORK" });
}
