/*
 * Checks reading, judging and saving the settings file, a text of twelve to fourteen lines: the
 * drives, the purge days, ten flags, the password and the conceal flag. Tests write the file
 * through the machine fixture, read it as the viewer, recorder or uninstaller, and compare the
 * fields, the message boxes and the bytes on disk. The three readers take different parts of the
 * file, so the same text can be damaged for one and usable for another. Saves must give stable
 * bytes and leave the old file whole when they fail.
 */
#include "common/settings.h"

#include "common/explain_settings.h"
#include "common/password.h"
#include "platform/text.h"
#include "tests/common/fake_backend.h"
#include "tests/support/machine_fixture.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>

using common::SettingsProblem;
using common::SettingsReader;
using testing_support::crlf;
using testing_support::FakeBackend;
using testing_support::lines_of;
using testing_support::MachineFixture;

namespace {

// Ends in a backslash, the form in which the install folder is handed around; the tests find the
// settings at ORNEX/ORNEX.ini under drive C.
constexpr char kInstall[] = "C:\\ORNEX\\";
constexpr SettingsReader kAllReaders[]
    = { SettingsReader::Viewer, SettingsReader::Recorder, SettingsReader::Uninstaller };

std::vector<std::string> twelve_lines()
{
    return { "cd", " 7 ", "-1 ", " 0 ", "-1 ", " 0 ", "-1 ", " 0 ", "-1 ", " 0 ", "-1 ", " 0 " };
}

std::string scrambled(std::string text)
{
    common::scramble_password(text);
    return text;
}

class SettingsFile : public ::testing::Test {
protected:
    SettingsFile() { ui::set_log_stream(&log); }
    // The log stream is a member of this fixture, so it has to be unhooked before the members are
    // destroyed; otherwise the ui code would keep a dangling pointer.
    ~SettingsFile() override { ui::set_log_stream(nullptr); }

    common::SettingsReadResult read(SettingsReader reader = SettingsReader::Viewer)
    {
        return common::read_settings(kInstall, reader);
    }
    std::vector<std::string> stored_lines() const { return lines_of(machine.read("ORNEX/ORNEX.ini")); }

    std::ostringstream log;
    MachineFixture machine;
    FakeBackend& backend = FakeBackend::install();
};

} // namespace

TEST_F(SettingsFile, ReadsEveryField)
{
    auto lines = twelve_lines();
    lines.push_back(scrambled("Secret"));
    lines.push_back("-1 ");
    machine.write_settings(lines);

    auto result = read();
    ASSERT_EQ(result.problem, SettingsProblem::None);
    auto const& s = result.settings;
    EXPECT_EQ(s.monitored_drives, "cd");
    EXPECT_EQ(s.auto_purge_days, 7);
    bool flags[] = { s.report_dirs_added, s.report_dirs_removed, s.report_files_added, s.report_files_removed,
        s.report_size_changes, s.report_date_changes, s.report_config_changes, s.report_internet_activity,
        s.record_turn_off_times, s.ignore_temp_files };
    for (std::size_t i = 0; i < std::size(flags); ++i)
        EXPECT_EQ(flags[i], i % 2 == 0) << "line " << i + 3;
    EXPECT_TRUE(s.password.is_set());
    EXPECT_TRUE(s.password.matches_ignoring_case("SECRET"));
    EXPECT_TRUE(s.conceal_password);
    EXPECT_FALSE(result.password_problem);

    // The recorder leaves the password alone; the uninstaller takes only the password.
    auto recorder = read(SettingsReader::Recorder);
    EXPECT_EQ(recorder.settings.monitored_drives, "cd");
    EXPECT_FALSE(recorder.settings.password.is_set());
    EXPECT_TRUE(recorder.settings.conceal_password);
    auto uninstaller = read(SettingsReader::Uninstaller);
    EXPECT_TRUE(uninstaller.settings.password.matches_exactly("Secret"));
    EXPECT_FALSE(uninstaller.settings.password.matches_exactly("secret"));
    // Fields that the uninstaller does not take stay at their defaults, although the file has
    // values for them.
    EXPECT_EQ(uninstaller.settings.monitored_drives, "");
    EXPECT_FALSE(uninstaller.settings.conceal_password);
}

TEST_F(SettingsFile, TwelveLinesMeanNoPasswordAndASaveWritesFourteen)
{
    machine.write_settings(twelve_lines());
    auto result = read();
    ASSERT_EQ(result.problem, SettingsProblem::None);
    EXPECT_FALSE(result.settings.password.is_set());
    EXPECT_FALSE(result.settings.conceal_password);

    ASSERT_TRUE(common::write_settings(kInstall, result.settings).ok());
    auto expected = twelve_lines();
    expected.push_back("");
    expected.push_back(" 0 ");
    EXPECT_EQ(machine.read("ORNEX/ORNEX.ini"), crlf(expected));
    // No temporary file may be left beside the settings after a successful save.
    EXPECT_FALSE(machine.exists("ORNEX/ORNEX.tmp"));
    // The mask keeps just the group and other bits; none may be set, so only the owner can reach
    // the file with the password in it.
    auto perms = std::filesystem::status(machine.host("ORNEX/ORNEX.ini")).permissions();
    EXPECT_EQ(
        perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all), std::filesystem::perms::none);
}

TEST_F(SettingsFile, NumbersAndFlags)
{
    struct Case {
        std::string line2, line3, line14;
        int purge;
        bool flag, conceal;
    };
    Case cases[] = {
        { "7", "-1", "-1", 7, true, true },
        { "   12  ", "\t0\t", " 0 ", 12, false, false },
        { "+3", " 1 ", "5", 3, true, true },          // any non-zero flag is true
        { "-32768", "-5", "x", -32768, true, false }, // line 14 not a number: not concealed
        { "32767", "0", "", 32767, false, false },
        { "0000030", "-0", "-00001", 30, false, true },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.line2 + "|" + c.line3 + "|" + c.line14);
        auto lines = twelve_lines();
        lines[1] = c.line2;
        lines[2] = c.line3;
        lines.push_back("");
        lines.push_back(c.line14);
        machine.write_settings(lines);
        auto result = read();
        ASSERT_EQ(result.problem, SettingsProblem::None);
        EXPECT_EQ(result.settings.auto_purge_days, c.purge);
        EXPECT_EQ(result.settings.report_dirs_added, c.flag);
        EXPECT_EQ(result.settings.conceal_password, c.conceal);

        ASSERT_TRUE(common::write_settings(kInstall, result.settings).ok());
        auto stored = stored_lines();
        ASSERT_EQ(stored.size(), 14u);
        // Saving brings every accepted spelling to one form: "+3" comes back as " 3 ", and a flag
        // read from "5" comes back as "-1 ".
        EXPECT_EQ(stored[1], common::settings_number(c.purge));
        EXPECT_EQ(stored[2], c.flag ? "-1 " : " 0 ");
        EXPECT_EQ(stored[13], c.conceal ? "-1 " : " 0 ");
    }
}

TEST_F(SettingsFile, PrintForm)
{
    // A blank takes the place of the sign for zero and positive numbers, and one blank always
    // follows the digits.
    EXPECT_EQ(common::settings_number(0), " 0 ");
    EXPECT_EQ(common::settings_number(-1), "-1 ");
    EXPECT_EQ(common::settings_number(7), " 7 ");
    EXPECT_EQ(common::settings_number(-3), "-3 ");
    EXPECT_EQ(common::settings_number(32767), " 32767 ");
}

TEST_F(SettingsFile, DamagedFiles)
{
    struct Case {
        char const* name;
        std::string bytes;
        bool damaged_for_uninstaller;
    };
    auto with = [](std::size_t index, std::string text) {
        auto lines = twelve_lines();
        lines[index] = std::move(text);
        return crlf(lines);
    };
    // One line short of the minimum, which is damage to every reader, whatever the lines hold.
    auto eleven = twelve_lines();
    eleven.pop_back();
    Case cases[] = {
        { "empty", "", true },
        { "eleven lines", crlf(eleven), true },
        { "letters on line 5", with(4, "yes"), false },
        { "number and letters", with(4, "-1x"), false },
        { "huge number", with(1, "99999999999999999999"), false },
        { "just past 16 bits", with(1, "32768"), false },
        { "below 16 bits", with(2, "-32769"), false },
        { "fraction", with(1, "7.0"), false },
        { "empty number line", with(3, ""), false },
        { "sign alone", with(3, "-"), false },
        { "two numbers", with(3, "1 2"), false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto reader : kAllReaders) {
            // The viewer and recorder refuse every case here. The uninstaller does not read the
            // numbers, so for it only a file with too few lines is damaged.
            bool damaged = reader != SettingsReader::Uninstaller || c.damaged_for_uninstaller;
            EXPECT_EQ(common::parse_settings_text(c.bytes, reader).problem,
                damaged ? SettingsProblem::Damaged : SettingsProblem::None);
        }
    }
}

TEST_F(SettingsFile, MissingOrDamagedEndsTheProgramWithItsMessage)
{
    struct Case {
        bool present;
        char const* text;
    };
    for (auto c : { Case { false, "Configuration file for Korvane is missing. Unable to monitor system." },
             Case { true, "Configuration file for Korvane is damaged. Unable to monitor system." } }) {
        SCOPED_TRACE(c.text);
        machine.remove("ORNEX/ORNEX.ini");
        // Two lines are too few for any of the readers, so this file gives the damaged message in
        // all three rounds.
        if (c.present)
            machine.write("ORNEX/ORNEX.ini", "c\r\n 0 \r\n");
        for (auto reader : kAllReaders) {
            backend.boxes.clear();
            common::Settings settings;
            // A marker value: a failed read must leave the caller's settings as they were and not
            // reset them.
            settings.monitored_drives = "untouched";
            EXPECT_FALSE(common::read_settings_or_explain(kInstall, reader, settings));
            EXPECT_EQ(settings.monitored_drives, "untouched");
            ASSERT_EQ(backend.boxes.size(), 1u);
            EXPECT_EQ(backend.boxes[0].text, c.text);
            EXPECT_EQ(backend.boxes[0].title, "ATTENTION");
            EXPECT_EQ(backend.boxes[0].icon, ui::Icon::Critical);
            EXPECT_EQ(backend.boxes[0].buttons, ui::Buttons::Ok);
        }
        EXPECT_EQ(machine.exists("ORNEX/ORNEX.ini"), c.present);
        // Counts the entries in the folder to show that a failed read creates nothing: no entry if
        // the file was missing, one if it was there.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(machine.host("ORNEX")), {}), c.present ? 1 : 0);
    }
    // The boxes are also written to the log, one line each, which is how the captured stream can
    // show them.
    EXPECT_NE(log.str().find("msgbox title=\"ATTENTION\" icon=critical buttons=ok text=\"Configuration file for "
                             "Korvane is missing. Unable to monitor system.\""),
        std::string::npos);
}

TEST_F(SettingsFile, PasswordThatCannotBeUnscrambledIsDeletedInTheViewer)
{
    auto lines = twelve_lines();
    lines.push_back(scrambled("ab") + "\x01"); // unscrambles to a control character
    lines.push_back("-1 ");
    machine.write_settings(lines);
    auto before = machine.read("ORNEX/ORNEX.ini");

    common::Settings settings;
    ASSERT_TRUE(common::read_settings_or_explain(kInstall, SettingsReader::Viewer, settings));
    EXPECT_FALSE(settings.password.is_set());
    // Only the password is dropped; the conceal flag after it is still read as true.
    EXPECT_TRUE(settings.conceal_password);
    ASSERT_EQ(backend.boxes.size(), 1u);
    EXPECT_EQ(backend.boxes[0].text,
        "There is a problem with the password. Password has been deleted. Please use another password.");
    EXPECT_EQ(backend.boxes[0].title, "Warning");
    EXPECT_EQ(backend.boxes[0].icon, ui::Icon::None);
    EXPECT_EQ(backend.boxes[0].buttons, ui::Buttons::Ok);
    EXPECT_EQ(machine.read("ORNEX/ORNEX.ini"), before); // deleted in memory; the next save stores it

    // The uninstaller runs without a password and without the viewer's warning.
    backend.boxes.clear();
    ASSERT_TRUE(common::read_settings_or_explain(kInstall, SettingsReader::Uninstaller, settings));
    EXPECT_FALSE(settings.password.is_set());
    EXPECT_TRUE(backend.boxes.empty());

    // Read as the viewer again before saving, because the uninstaller's read does not supply the
    // drives, numbers and flags that a save writes.
    ASSERT_TRUE(common::read_settings_or_explain(kInstall, SettingsReader::Viewer, settings));
    ASSERT_TRUE(common::write_settings(kInstall, settings).ok());
    EXPECT_EQ(stored_lines().at(12), "");
}

TEST_F(SettingsFile, PasswordSurvivesSavesAndIsStoredHashed)
{
    // The samples cover plain letters, a leading blank with a comma and quotes, and a character of
    // two bytes, none of which may be trimmed or split on the way through the file.
    for (std::string password : { "Secret", " lead, \"quoted\"", "caf\xC3\xA9" }) {
        SCOPED_TRACE(password);
        machine.write_settings(twelve_lines());
        auto settings = read().settings;
        settings.password = common::PasswordRecord::from_password(password);
        ASSERT_TRUE(common::write_settings(kInstall, settings).ok());
        auto first = machine.read("ORNEX/ORNEX.ini");
        // A second save from the same record must give the same bytes, so the salt is drawn once
        // and not at each save.
        ASSERT_TRUE(common::write_settings(kInstall, settings).ok());
        EXPECT_EQ(machine.read("ORNEX/ORNEX.ini"), first);
        auto stored = stored_lines();
        ASSERT_EQ(stored.size(), 14u);
        EXPECT_EQ(stored[12].rfind(common::kPasswordRecordTag, 0), 0u);
        // The file may hold neither the typed password nor its scrambled form, since scrambling
        // can be undone by anyone who has the routine.
        EXPECT_EQ(stored[12].find(password), std::string::npos);
        EXPECT_EQ(stored[12].find(scrambled(password)), std::string::npos);

        auto viewer = read(SettingsReader::Viewer).settings.password;
        EXPECT_TRUE(viewer.matches_ignoring_case(password));
        // Only ASCII letters are raised here, so the two bytes of the accented character stay the
        // same and must still match.
        EXPECT_TRUE(viewer.matches_ignoring_case(platform::to_upper_ascii(password)));
        EXPECT_FALSE(viewer.matches_ignoring_case(password + "x"));
        auto uninstaller = read(SettingsReader::Uninstaller).settings.password;
        EXPECT_TRUE(uninstaller.matches_exactly(password));
        EXPECT_FALSE(uninstaller.matches_exactly("SECRET"));
    }
}

TEST_F(SettingsFile, ScrambledPasswordOpensAndTheFirstSaveHashesItOnce)
{
    auto lines = twelve_lines();
    lines.push_back(scrambled(" Old, \"pw\""));
    machine.write_settings(lines); // 13 lines: line 14 missing means not concealed
    auto settings = read().settings;
    EXPECT_FALSE(settings.conceal_password);
    EXPECT_TRUE(settings.password.matches_ignoring_case(" OLD, \"PW\""));

    // The report item dialog and then the purge dialog save from copies of the settings.
    auto copy = settings;
    ASSERT_TRUE(common::write_settings(kInstall, settings).ok());
    auto first = machine.read("ORNEX/ORNEX.ini");
    ASSERT_TRUE(common::write_settings(kInstall, copy).ok());
    EXPECT_EQ(machine.read("ORNEX/ORNEX.ini"), first);
    EXPECT_EQ(stored_lines().at(12).rfind(common::kPasswordRecordTag, 0), 0u);

    EXPECT_TRUE(read(SettingsReader::Viewer).settings.password.matches_ignoring_case(" old, \"PW\""));
    // The exact hash is made from the password as it stood in the old file, so the first save does
    // not lose its case, leading blank or quotes.
    EXPECT_TRUE(read(SettingsReader::Uninstaller).settings.password.matches_exactly(" Old, \"pw\""));
    EXPECT_FALSE(read(SettingsReader::Uninstaller).settings.password.matches_exactly(" old, \"pw\""));
}

TEST_F(SettingsFile, FailedWriteKeepsTheOldSettings)
{
    machine.add_drive('d', { "readonly = yes" });
    // The folder and file are made directly on the host, since drive D is read-only to the
    // programs under test.
    std::filesystem::create_directories(machine.drive_root('d') / "ORNEX");
    auto old_settings = crlf(twelve_lines());
    {
        // Binary mode keeps the CR LF pairs as they are, and the inner block closes the stream so
        // that the text is on disk before it is read.
        std::ofstream out(machine.drive_root('d') / "ORNEX" / "ORNEX.ini", std::ios::binary);
        out << old_settings;
    }
    auto result = common::read_settings("D:\\ORNEX\\", SettingsReader::Viewer);
    ASSERT_EQ(result.problem, SettingsProblem::None);
    // A changed value makes sure that a save which got through would alter the bytes compared
    // below.
    result.settings.auto_purge_days = 30;
    EXPECT_FALSE(common::write_settings("D:\\ORNEX\\", result.settings).ok());
    std::ifstream in(machine.drive_root('d') / "ORNEX" / "ORNEX.ini", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), old_settings);
    // One entry means that the failed save left no temporary file next to ORNEX.ini.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(machine.drive_root('d') / "ORNEX"), {}), 1);
}
