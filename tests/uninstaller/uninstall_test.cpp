/*
 * Runs the installer and the uninstaller as programs against a machine folder, then judges the
 * uninstaller by its exit status, its log and the files left behind. Most cases start from a
 * machine set up by the real setup run and pass a script of answers, one for each box or form they
 * expect. The marker case also needs a second thread, which watches the log and the files while
 * the uninstaller runs and then lets it go on. Setup and uninstaller must get the same host
 * folders, or the uninstaller would look for desktop entries where setup put none.
 */
#include "common/markers.h"
#include "common/password.h"
#include "tests/support/eventually.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/program_checks.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

using testing_support::MachineFixture;

namespace {

// A machine with the system installed by the setup, host entries kept inside it.
class InstalledMachine : public MachineFixture {
public:
    InstalledMachine()
    {
        auto setup = run("ORNSETUP", {}, host_env());
        // EXPECT and not ASSERT, because ASSERT returns from the function and a constructor does
        // not allow that. After a failed setup the test body therefore still runs.
        EXPECT_EQ(setup.status, 0) << setup.output;
    }

    // Points both XDG folders below the prefix, so that host entries are written to and looked for
    // in places a test can inspect, such as host-data/applications.
    std::map<std::string, std::string> host_env() const
    {
        return { { "XDG_CONFIG_HOME", (prefix() / "host-config").string() },
            { "XDG_DATA_HOME", (prefix() / "host-data").string() } };
    }

    testing_support::ProgramRun uninstall(std::vector<std::string> const& script) const
    {
        return run("ORNUNI", script, host_env(), 30);
    }

    // Rewrites the settings file with a password record as its thirteenth line (index 12). The
    // resize pads a shorter file with " 0 " lines, so the index is valid, and cuts a longer one to
    // 14 lines.
    void set_password(std::string const& password) const
    {
        auto settings = testing_support::lines_of(read("ORNEX/ORNEX.ini"));
        settings.resize(14, " 0 ");
        settings[12] = common::PasswordRecord::from_password(password).line();
        write_settings(settings);
    }
};

constexpr char kStartup[] = "WINDOWS/Start Menu/Programs/StartUp/ORNREC.exe";
constexpr char kShortcut[] = "WINDOWS/Start Menu/Programs/Korvane.lnk";

TEST(Uninstaller, RemovesTheWholeSystem)
{
    InstalledMachine machine;
    ASSERT_TRUE(machine.exists(kStartup));
    auto menu_entries = machine.prefix() / "host-data" / "applications";
    // Without entries here beforehand, the emptiness check after the uninstall would prove
    // nothing.
    ASSERT_FALSE(std::filesystem::is_empty(menu_entries));
    // The record with the notes on its runs goes too.
    machine.write("ORNEX/Report.dat", "*12-21-2026 @ 06:07:01\r\n");
    machine.write("ORNEX/Notes.dat", "12-21-2026 @ 06:07:01\tmake install\r\n");

    auto result = machine.uninstall({ "answer Yes" });
    EXPECT_EQ(result.status, 0) << result.log;
    EXPECT_NE(result.log.find("title=\"*** WARNING ***\" icon=question buttons=yesno"), std::string::npos)
        << result.log;
    EXPECT_FALSE(machine.exists("ORNEX"));
    EXPECT_FALSE(machine.exists(kStartup));
    EXPECT_FALSE(machine.exists(kShortcut));
    EXPECT_TRUE(std::filesystem::is_empty(menu_entries));
    // is_empty throws when the path does not exist, so this also requires the autostart folder
    // itself to remain.
    EXPECT_TRUE(std::filesystem::is_empty(machine.prefix() / "host-config" / "autostart"));
    EXPECT_EQ(result.log.find("Trouble deleting"), std::string::npos) << result.log;
}

TEST(Uninstaller, NoAtTheConfirmationRemovesNothing)
{
    InstalledMachine machine;
    auto result = machine.uninstall({ "answer No" });
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(machine.exists("ORNEX/ORNEX.ini"));
    EXPECT_TRUE(machine.exists(kStartup));
}

TEST(Uninstaller, PasswordMustMatchExactly)
{
    InstalledMachine machine;
    // The first attempt differs only in the case of one letter, "secret" against "Secret". It must
    // leave the installation in place, since the second attempt runs on the same machine.
    machine.set_password("Secret");
    auto refused = machine.uninstall({ "answer Yes", "type PasswordForm.txtPassword secret",
        "click PasswordForm.Command1", "answer OK", "click PasswordForm.Command2" });
    EXPECT_EQ(refused.status, 0) << refused.log;
    EXPECT_NE(refused.log.find("msgbox title=\"No good\" icon=critical buttons=ok text=\"Invalid password!\""),
        std::string::npos)
        << refused.log;
    EXPECT_TRUE(machine.exists(kStartup));

    auto accepted
        = machine.uninstall({ "answer Yes", "type PasswordForm.txtPassword Secret", "key PasswordForm enter" });
    EXPECT_EQ(accepted.status, 0) << accepted.log;
    EXPECT_FALSE(machine.exists(kStartup));
    EXPECT_FALSE(machine.exists("ORNEX"));
}

TEST(Uninstaller, WaitsForTodaysMarkerAndDeletesAnOldOne)
{
    InstalledMachine machine;
    machine.write("ORNEX/cs.txt", "01-02-1999\r\n");
    machine.write("ORNEX/cr.txt", common::todays_marker_date(platform::system_clock()) + "\r\n");
    // The uninstaller's log is read while it runs: its wait form shows when it begins to wait.
    auto const log = machine.prefix() / "uninstaller-log.txt";
    auto env = machine.host_env();
    env["KORVANE_UI_LOG"] = log.string();
    // Opens the log afresh on each call to see what has been written so far; a log that does not
    // exist yet reads as empty text.
    auto log_has = [&log](std::string const& line) {
        std::ifstream in(log);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return testing_support::has_line(text, line);
    };
    std::atomic<bool> finished { false };
    std::thread recorder_finishes([&] {
        // A failed ASSERT here leaves only this lambda, not the test, so today's marker would then
        // stay in place.
        ASSERT_TRUE(testing_support::eventually([&] { return log_has("show WaitForm"); }));
        // The old marker went before the wait; today's one holds it however long
        // the recorder takes. An uninstaller that did not wait would go on now.
        EXPECT_FALSE(machine.exists("ORNEX/cs.txt")) << "an old marker is deleted at once";
        // Polls for something that must not happen: any sign of progress ends the wait early with
        // true, and 500 ms without one gives the expected false.
        bool const went_on = testing_support::eventually(
            [&] { return finished || !machine.exists("ORNEX/ORNEX.ini") || !machine.exists("ORNEX/cr.txt"); },
            std::chrono::milliseconds(500));
        EXPECT_FALSE(went_on) << "the uninstaller must wait for today's marker and leave it alone";
        machine.remove("ORNEX/cr.txt");
    });
    auto result = machine.run("ORNUNI", { "answer Yes" }, env, 30);
    finished = true;
    // The thread uses locals by reference, so it has to be joined before they go out of scope.
    recorder_finishes.join();
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_FALSE(machine.exists("ORNEX"));
}

TEST(Uninstaller, AbortsWithTheBareNameWithoutAnyStartMenu)
{
    // A plain fixture with settings only: setup never ran, so there is no StartUp folder to name,
    // and the message is expected to show ORNREC.exe without a path.
    MachineFixture machine;
    machine.write_default_settings();
    auto result = machine.run("ORNUNI", { "answer Yes", "answer OK", "answer OK" });
    EXPECT_EQ(result.status, 0) << result.log;
    EXPECT_NE(result.log.find("title=\"Error occuurred.\" icon=none buttons=ok text=\"Error 53. File not found\""),
        std::string::npos)
        << result.log;
    EXPECT_NE(result.log.find("text=\"ORNREC.exe not found. Unable to uninstall Korvane Report Generator.\""),
        std::string::npos)
        << result.log;
    EXPECT_TRUE(machine.exists("ORNEX/ORNEX.ini"));
}

TEST(Uninstaller, AllUsersMenuWinsOverThePerUserOne)
{
    InstalledMachine machine;
    // Setup already made the per-user copies, so both menus now hold the recorder and the
    // shortcut, and only the All Users pair may go.
    machine.write("WINDOWS/All Users/Start Menu/Programs/Startup/ORNREC.exe", "recorder");
    machine.write("WINDOWS/All Users/Start Menu/Programs/Korvane.lnk", "C:\\ORNEX\\ORNEX.exe\r\n");
    auto result = machine.uninstall({ "answer Yes" });
    EXPECT_EQ(result.status, 0) << result.log;
    EXPECT_FALSE(machine.exists("WINDOWS/All Users/Start Menu/Programs/Startup/ORNREC.exe"));
    EXPECT_FALSE(machine.exists("WINDOWS/All Users/Start Menu/Programs/Korvane.lnk"));
    EXPECT_TRUE(machine.exists(kStartup));
    EXPECT_TRUE(machine.exists(kShortcut));
}

TEST(Uninstaller, ReportsASubfolderOfTheInstallFolder)
{
    InstalledMachine machine;
    machine.write("ORNEX/Backup/old.txt", "kept");
    // Writing the shortcut first gives the removal a file to take away, whether or not setup left
    // one.
    machine.write("WINDOWS/Start Menu/Programs/Korvane.lnk", "");
    machine.remove("WINDOWS/Start Menu/Programs/Korvane.lnk");
    // One OK is for the missing shortcut, the other for the install folder that cannot be deleted
    // while Backup is in it.
    auto result = machine.uninstall({ "answer Yes", "answer OK", "answer OK" });
    EXPECT_EQ(result.status, 0) << result.log;
    // The log doubles backslashes and the C++ literal doubles them again, so four here stand for
    // one in the path.
    EXPECT_NE(result.log.find("title=\"Problem\" icon=none buttons=ok text=\"C:\\\\WINDOWS\\\\Start "
                              "Menu\\\\Programs\\\\Korvane.lnk not found."),
        std::string::npos)
        << result.log;
    EXPECT_NE(result.log.find("text=\"Trouble deleting c:\\\\ORNEX\\\\\""), std::string::npos) << result.log;
    EXPECT_TRUE(machine.exists("ORNEX/Backup/old.txt"));
    EXPECT_FALSE(machine.exists("ORNEX/ORNEX.ini"));
}

} // namespace
