// Every form of the three programs on real windows: the same script gives the
// same log as headless, line for line, and each dump leaves a picture of its
// window the size its twips give, not blank.

#include "common/password.h"
#include "platform/clock.h"
#include "tests/desktop/desktop_fixture.h"
#include "tests/recorder/frame_fixture.h"

#include <QImage>
#include <array>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <regex>
#include <string>

namespace {

using desktop_testing::Lines;
using testing_support::crlf;
using testing_support::MachineFixture;

Lines const kTwoRuns = {
    "*01-01-2024 @ 08:00:00",
    "AC:\\NEW\\",
    "BC:\\GONE\\",
    "CC:\\NEW\\a-file-with-a-long-name.txt",
    "DC:\\OLD\\b.txt",
    "*01-02-2024 @ 08:00:00",
    "EC:\\OLD\\c.txt",
};

void viewer_machine(MachineFixture& machine)
{
    machine.write_default_settings();
    std::ifstream instructions(std::string(KORVANE_SOURCE_DIR) + "/viewer/ORNEX.txt", std::ios::binary);
    machine.write("ORNEX/ORNEX.txt", std::string(std::istreambuf_iterator<char>(instructions), {}));
    machine.write("ORNEX/Report.dat", crlf(kTwoRuns));
    machine.write("ORNEX/Snapshot.dat", crlf({ "01-03-2024 @ 08:00:00", "***" }));
}

// A dumped form: its outer size in twips and how far its controls reach in
// pixels (those that start inside it), and whether it shows a menu bar.
struct Shot {
    std::string form;
    int width_twips = 0;
    int height_twips = 0;
    std::vector<std::array<int, 4>> controls; // left, top, right, bottom in pixels
    bool menu = false;
};

std::vector<Shot> dumped_forms(std::string const& log)
{
    static std::regex const form_line(R"(^(\w+) kind=form .* width=(\d+) height=(\d+))");
    static std::regex const control_line(
        R"(^\w+\.\S+ kind=(\w+) .*visible=(\d) .*left=(-?\d+) top=(-?\d+) width=(\d+) height=(\d+))");
    std::vector<Shot> shots;
    for (auto const& line : testing_support::lines_of(log)) {
        std::smatch match;
        if (std::regex_search(line, match, form_line)) {
            Shot shot;
            shot.form = match[1];
            shot.width_twips = std::stoi(match[2]);
            shot.height_twips = std::stoi(match[3]);
            shots.push_back(shot);
        } else if (!shots.empty() && line.rfind(shots.back().form + ".", 0) == 0
            && std::regex_search(line, match, control_line)) {
            auto& shot = shots.back();
            if (match[1] == "menu") {
                // A top menu has no dot in its parent; every visible top menu shows the bar.
                shot.menu = shot.menu || match[2] == "1";
                continue;
            }
            int left = std::stoi(match[3]) / 15, top = std::stoi(match[4]) / 15;
            shot.controls.push_back({ left, top, left + std::stoi(match[5]) / 15, top + std::stoi(match[6]) / 15 });
        }
    }
    return shots;
}

// The frame the forms' layout allows for around the client area: borders
// and caption, in pixels. The picture is of the whole window: the frame and
// title bar it draws, the menu bar and the client area.
struct Chrome {
    int sides;
    int top_and_bottom;
};
Chrome const kFixed { 6, 6 + 19 };
Chrome const kSizable { 8, 8 + 19 };
constexpr int kMenuBar = 19;
constexpr int kGrowthMargin = 8;

// The picture of each dump: as wide and high as the form's twips / 15 (its
// client area grown where a control reaches beyond, so that none is cut
// off), with the menu bar's own height, and not blank.
void expect_pictures(
    std::filesystem::path const& folder, std::string const& log, std::map<std::string, Chrome> const& chrome)
{
    std::map<std::string, int> taken;
    for (auto const& shot : dumped_forms(log)) {
        int number = ++taken[shot.form];
        auto path = folder / (shot.form + "-" + std::to_string(number) + ".png");
        SCOPED_TRACE(path.string());
        QImage picture(QString::fromStdString(path.string()));
        ASSERT_FALSE(picture.isNull());
        auto found = chrome.find(shot.form);
        ASSERT_NE(found, chrome.end()) << shot.form;
        int width = shot.width_twips / 15 - found->second.sides;
        int height = shot.height_twips / 15 - found->second.top_and_bottom - (shot.menu ? kMenuBar : 0);
        int grown_width = width, grown_height = height;
        for (auto const& [left, top, right, bottom] : shot.controls) {
            if (left < 0 || top < 0 || left >= width || top >= height)
                continue; // parked outside the window
            if (right > width)
                grown_width = std::max(grown_width, right + kGrowthMargin);
            if (bottom > height)
                grown_height = std::max(grown_height, bottom + kGrowthMargin);
        }
        // The window draws its frame and title bar around the client area.
        width = grown_width + found->second.sides;
        height = grown_height + found->second.top_and_bottom;
        EXPECT_EQ(picture.width(), width);
        if (shot.menu) {
            EXPECT_GE(picture.height(), height + 16);
            EXPECT_LE(picture.height(), height + 30);
        } else {
            EXPECT_EQ(picture.height(), height);
        }
        EXPECT_GE(desktop_testing::colour_count(picture), 3) << "a blank picture";
    }
}

void expect_same_logs(desktop_testing::TwoRuns const& runs)
{
    EXPECT_EQ(runs.headless.status, runs.windows.status) << runs.windows.output;
    EXPECT_EQ(testing_support::lines_of(runs.windows.log), testing_support::lines_of(runs.headless.log))
        << runs.windows.output;
}

TEST(EveryForm, TheViewersWindows)
{
    auto shots = desktop_testing::shots_folder("ORNEX");
    Lines script = {
        "dump MainForm",
        "click MainForm.AboutFunc",
        "dump AboutBox",
        "click AboutBox.Command1",
        "click MainForm.InstructionFunc",
        "dump HelpForm",
        "click HelpForm.Command1",
        "click MainForm.mnuSetPassword",
        "dump PasswordForm",
        "click PasswordForm.Command2",
        "click MainForm.mnuSearchConfiguration",
        "dump ConfigureSearchForm",
        "click ConfigureSearchForm.Command2",
        "click MainForm.mnuSetAutoPurge",
        "dump AutoPurgeForm",
        "click AutoPurgeForm.Command3",
        "click MainForm.mnuPurgeChanges",
        "dump PurgeForm",
        "click PurgeForm.Command2",
        "click MainForm.Command1",
        "dump StartDisplay",
        "click StartDisplay.Command2",
        "click MainForm.Command2",
        "dump DateRangeForm",
        "click DateRangeForm.Command1",
        "dump ReportForm",
        "click ReportForm.BackupButton",
        "dump BackupForm",
        "click BackupForm.Command2",
        "click ReportForm.OkButton",
        "click MainForm.Command3",
    };
    auto runs = desktop_testing::run_both("ORNEX", script, viewer_machine, shots);
    EXPECT_EQ(runs.headless.status, 0) << runs.headless.log;
    expect_same_logs(runs);
    // AboutBox stands on the window colour, the other windows on the dialog face.
    QImage about(QString::fromStdString((shots / "AboutBox-1.png").string()));
    QImage main(QString::fromStdString((shots / "MainForm-1.png").string()));
    ASSERT_FALSE(about.isNull() || main.isNull());
    // A point of the client area just inside the frame.
    int const inside = kFixed.sides / 2 + 2;
    auto client_point
        = [inside](QImage const& picture) { return picture.pixelColor(inside, picture.height() - inside); };
    EXPECT_NE(client_point(about), client_point(main));
    EXPECT_GT(client_point(about).lightness(), client_point(main).lightness());
    expect_pictures(shots, runs.windows.log,
        { { "MainForm", kFixed }, { "AboutBox", kFixed }, { "HelpForm", kFixed }, { "PasswordForm", kFixed },
            { "ConfigureSearchForm", kFixed }, { "AutoPurgeForm", kFixed }, { "PurgeForm", kFixed },
            { "StartDisplay", kFixed }, { "DateRangeForm", kFixed }, { "ReportForm", kFixed },
            { "BackupForm", kFixed } });
}

TEST(EveryForm, TheViewersWaitWindows)
{
    // While the recorder adds a run, the report waits with a Cancel button.
    auto shots = desktop_testing::shots_folder("ORNEX-waiting");
    auto busy = desktop_testing::run_both(
        "ORNEX",
        { "click MainForm.Command2", "click DateRangeForm.Command1", "dump WaitWithCancel",
            "click WaitWithCancel.Command1", "click MainForm.Command3" },
        [](MachineFixture& machine) {
            viewer_machine(machine);
            machine.write("ORNEX/cr.txt", crlf({ platform::marker_date(platform::system_clock().now()) }));
        },
        shots);
    EXPECT_EQ(busy.headless.status, 0) << busy.headless.log;
    expect_same_logs(busy);
    expect_pictures(shots, busy.windows.log, { { "WaitWithCancel", kSizable } });

    // The report of today's changes compares the disks while its wait window is up.
    auto live = desktop_testing::run_both(
        "ORNEX",
        { "click MainForm.Command2", "click DateRangeForm.Option1", "click DateRangeForm.Command1", "dump WaitForm",
            "click ReportForm.OkButton", "click MainForm.Command3" },
        [](MachineFixture& machine) {
            frame_testing::first_run(machine);
            machine.write("DATA/new.txt", "new");
        },
        shots);
    EXPECT_EQ(live.headless.status, 0) << live.headless.log;
    expect_same_logs(live);
    expect_pictures(shots, live.windows.log, { { "WaitForm", kFixed } });
}

TEST(EveryForm, TheRecordersWindow)
{
    // Windows ends while the recorder writes the report file: SafeNow stays
    // up until the file is whole.
    auto shots = desktop_testing::shots_folder("ORNREC");
    auto runs = desktop_testing::run_both(
        "ORNREC", { "on C:\\ORNEX\\cr.txt close DirectSearchForm windows", "answer No", "dump SafeNow" },
        [](MachineFixture& machine) {
            frame_testing::first_run(machine);
            machine.write("DATA/new.txt", "new");
        },
        shots);
    EXPECT_EQ(runs.headless.status, 0) << runs.headless.log;
    expect_same_logs(runs);
    expect_pictures(shots, runs.windows.log, { { "SafeNow", kFixed } });
}

TEST(EveryForm, TheUninstallersWindows)
{
    auto shots = desktop_testing::shots_folder("ORNUNI");
    auto install = [](MachineFixture& machine) {
        auto setup = machine.run_command("ORNSETUP", {},
            { { "XDG_CONFIG_HOME", (machine.prefix() / "host-config").string() },
                { "XDG_DATA_HOME", (machine.prefix() / "host-data").string() } });
        EXPECT_EQ(setup.status, 0) << setup.output;
    };
    auto removed = desktop_testing::run_both("ORNUNI", { "answer Yes", "dump WaitForm" }, install, shots);
    EXPECT_EQ(removed.headless.status, 0) << removed.headless.log;
    expect_same_logs(removed);

    auto guarded = desktop_testing::run_both(
        "ORNUNI", { "answer Yes", "dump PasswordForm", "click PasswordForm.Command2" },
        [&install](MachineFixture& machine) {
            install(machine);
            auto settings = testing_support::lines_of(machine.read("ORNEX/ORNEX.ini"));
            settings.resize(14, " 0 ");
            settings[12] = common::PasswordRecord::from_password("secret").line();
            machine.write_settings(settings);
        },
        shots);
    expect_same_logs(guarded);
    expect_pictures(
        shots, removed.windows.log + guarded.windows.log, { { "WaitForm", kFixed }, { "PasswordForm", kFixed } });
}

} // namespace
