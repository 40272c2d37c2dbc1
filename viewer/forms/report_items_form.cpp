/*
 * Lets the user choose what is monitored and reported, and converts between common::Settings and
 * check boxes. The constructor creates the fixed boxes and one for drive C, add_drive_boxes adds a
 * box for each further writable drive, and show_settings sets the remaining boxes from the
 * settings. After the wait, take_choices writes the state of the boxes back. Two pairings hold
 * this together: m_checks follows the order of kItemBoxes, and m_drive_letters runs parallel to
 * m_drive_boxes.
 */
#include "viewer/forms/report_items_form.h"

#include "common/dialog_wait.h"
#include "common/file_tests.h"
#include "platform/text.h"

#include <cmath>

namespace viewer {

namespace {

constexpr int kDesignHeight = 4770;

struct ItemBox {
    char const* caption;
    int left, top;
};

// The order is a contract: entry i becomes m_checks[i], and show_settings and take_choices use the
// same positions, so index 4 is file size changes in all three. Moving a row here means moving it
// there too. Positions are relative to the window, not to the frame drawn around the boxes.
constexpr std::array<ItemBox, 8> kItemBoxes { {
    { "Directories added", 240, 1140 },
    { "Directories removed", 240, 1500 },
    { "Files added", 240, 1860 },
    { "Files removed", 240, 2220 },
    { "File size changes", 2280, 1140 },
    { "File date changes", 2280, 1500 },
    { "Configuration file changes", 2280, 1860 },
    { "Internet activity", 2280, 2220 },
} };

int value_of(bool flag)
{
    return flag ? 1 : 0;
}

// Twips are whole numbers; a half goes to the even neighbour, as the
// toolkit's own rounding does.
int whole_twips(double twips)
{
    return static_cast<int>(std::nearbyint(twips));
}

} // namespace

ReportItemsForm::ReportItemsForm()
    : Form("ConfigureSearchForm")
    , m_turn_off(add<ui::CheckBox>("chkTurnOff"))
    , m_ignore_temp(add<ui::CheckBox>("chkIgnoreTemp"))
    , m_frame2(add<ui::Frame>("Frame2"))
    , m_label1(add<ui::Label>("Label1"))
    , m_ok(add<ui::Button>("Command1"))
    , m_help(add<ui::Button>("Command3"))
    , m_cancel(add<ui::Button>("Command2"))
{
    set_caption("Configure change information to monitor");
    move(0, 0, 6375, kDesignHeight);
    set_border_style(ui::BorderStyle::FixedSingle);
    set_control_box(false);
    set_min_button(false);
    set_max_button(false);

    m_turn_off.set_caption("Record computer turn off times");
    m_turn_off.move(240, 120, 3975, 255);
    m_ignore_temp.set_caption("Ignore temporary files");
    m_ignore_temp.move(240, 480, 3975, 255);

    m_frame2.set_caption("Report on");
    m_frame2.move(120, 840, 4335, 1815);
    for (std::size_t i = 0; i < kItemBoxes.size(); ++i) {
        auto& box = add<ui::CheckBox>("Check" + std::to_string(i + 1));
        box.set_caption(kItemBoxes[i].caption);
        box.move(kItemBoxes[i].left, kItemBoxes[i].top, 2055, 255);
        m_checks[i] = &box;
    }

    m_label1.set_caption("Check all drives you want to monitor.");
    m_label1.move(240, 3000, 3975, 255);

    auto& drive_c = add<ui::CheckBox>("DriveCheckBox(0)");
    drive_c.set_caption("C:");
    drive_c.move(480, 3360, 3735, 255);
    // Index 0 is drive C from here on: add_drive_boxes updates this box through front() and places
    // later boxes below it.
    m_drive_boxes.push_back(&drive_c);

    // At design time every box is checked.
    m_turn_off.set_value(1);
    m_ignore_temp.set_value(1);
    for (auto* box : m_checks)
        box->set_value(1);
    drive_c.set_value(1);
    // The design-time caption's letter, until the drive list names drive C.
    m_drive_letters.push_back('C');

    m_ok.set_caption("&Ok");
    m_ok.move(4680, 960, 1455, 375);
    m_ok.on_click = [this] { m_dialog.confirm(); };
    set_default_button(&m_ok);

    m_help.set_caption("&Help");
    m_help.move(4680, 1440, 1455, 375);
    m_help.on_click
        = [this] { help.show("This configuration screen has various check boxes that", "Additional configurations"); };

    m_cancel.set_caption("&Cancel");
    m_cancel.move(4680, 1920, 1455, 375);
    m_cancel.on_click = [this] { m_dialog.cancel(); };
    set_cancel_button(&m_cancel);
}

// Takes the help window along when this form goes; with no hook connected this does nothing.
ReportItemsForm::~ReportItemsForm()
{
    help.unload_window();
}

void ReportItemsForm::add_drive_boxes(
    std::vector<ui::ListedDrive> const& drives, std::string_view monitored, bool settings_exist)
{
    // Without existing settings every offered drive starts checked. Otherwise a drive is checked
    // if its letter occurs in monitored in either case, so "CD" checks c and d but not e.
    auto checked_for = [&](ui::ListedDrive const& drive) {
        return !settings_exist
            || platform::find_ignoring_case(monitored, std::string_view(&drive.letter, 1)) != std::string::npos;
    };
    // The comparisons below expect lower-case letters. Boxes from an earlier call are not removed,
    // so calling this twice on one form would offer the added drives twice.
    for (auto const& drive : drives) {
        // Drives A and B are never offered.
        if (drive.letter < 'c')
            continue;
        if (drive.letter == 'c') {
            // Drive C is always offered, writable or not.
            auto& box = *m_drive_boxes.front();
            box.set_caption(drive.entry());
            // Replaces the constructor's 'C', so take_choices returns the letter as the drive list
            // spells it. If the list has no drive C, the box keeps its caption, its check and the
            // 'C'.
            m_drive_letters.front() = drive.letter;
            box.set_value(value_of(checked_for(drive)));
            continue;
        }
        // No medium, a read-only medium, an unreachable drive: left out without a word.
        if (!common::drive_is_writable(std::string_view(&drive.letter, 1)))
            continue;
        // Refers to the box itself, not to the vector's slot, so the push_back further down cannot
        // leave it dangling.
        auto const& previous = *m_drive_boxes.back();
        auto& box = add<ui::CheckBox>("DriveCheckBox(" + std::to_string(m_drive_boxes.size()) + ")");
        int height = m_drive_boxes.front()->height();
        // Each row starts 1.1 box heights below the last. With a height of 255 the first added box
        // lands at 3360 + 280.5 = 3640.5, which rounds to the even 3640; the next gets 3920.5 and
        // lands at 3920.
        int top = whole_twips(previous.top() + 1.1 * height);
        box.move(previous.left(), top, previous.width(), height);
        // The window's height follows the newest row, leaving two box heights below that box.
        self().move(self().left(), self().top(), self().width(), top + 3 * height);
        box.set_visible(true);
        box.set_caption(drive.entry());
        box.set_value(value_of(checked_for(drive)));
        // Both vectors grow together, and only for boxes really created, so a skipped drive leaves
        // no gap between box and letter.
        m_drive_boxes.push_back(&box);
        m_drive_letters.push_back(drive.letter);
    }
}

void ReportItemsForm::show_settings(common::Settings const& settings)
{
    m_turn_off.set_value(value_of(settings.record_turn_off_times));
    m_ignore_temp.set_value(value_of(settings.ignore_temp_files));
    // Listed in the order of kItemBoxes, since the loop below pairs items[i] with m_checks[i].
    // Drive boxes are not touched here; add_drive_boxes sets them.
    bool const items[8] = {
        settings.report_dirs_added,
        settings.report_dirs_removed,
        settings.report_files_added,
        settings.report_files_removed,
        settings.report_size_changes,
        settings.report_date_changes,
        settings.report_config_changes,
        settings.report_internet_activity,
    };
    for (std::size_t i = 0; i < m_checks.size(); ++i)
        m_checks[i]->set_value(value_of(items[i]));
}

void ReportItemsForm::take_choices(common::Settings& settings) const
{
    // Collects one letter for each checked drive in box order: with c and e checked and d clear,
    // the result is "ce". No checked drive gives an empty string, which replaces the earlier value
    // all the same.
    std::string drives;
    for (std::size_t i = 0; i < m_drive_boxes.size(); ++i)
        if (m_drive_boxes[i]->value() != 0)
            drives += m_drive_letters[i];
    settings.monitored_drives = drives;
    settings.record_turn_off_times = m_turn_off.value() != 0;
    settings.ignore_temp_files = m_ignore_temp.value() != 0;
    settings.report_dirs_added = m_checks[0]->value() != 0;
    settings.report_dirs_removed = m_checks[1]->value() != 0;
    settings.report_files_added = m_checks[2]->value() != 0;
    settings.report_files_removed = m_checks[3]->value() != 0;
    settings.report_size_changes = m_checks[4]->value() != 0;
    settings.report_date_changes = m_checks[5]->value() != 0;
    settings.report_config_changes = m_checks[6]->value() != 0;
    settings.report_internet_activity = m_checks[7]->value() != 0;
}

} // namespace viewer
