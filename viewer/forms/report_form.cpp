#include "viewer/forms/report_form.h"

#include "common/dialog_wait.h"
#include "common/window_tools.h"
#include "viewer/show_help_section.h"

#include <string>

namespace viewer {

namespace {

constexpr char const* kDarkBlue = "#0000C0";
constexpr char const* kBlue = "#0000FF";
constexpr int kRowTops[5] = { 165, 645, 1125, 1605, 2085 };
constexpr double kFontPoints = 8.25;

constexpr char const* kLeftCaptions[5] = {
    "Directories Removed:", "Directories Added:", "Files removed:", "Files Modified:", "Files Added:",
};
constexpr char const* kRightCaptions[5] = {
    "AUTOEXEC.BAT changed:", "CONFIG.SYS changed:", "WIN.INI changed:", "SYSTEM.INI changed:", "Internet activity",
};

ui::Label& caption_label(ui::Form& form, int number, char const* text, int left, int top)
{
    auto& label = form.add<ui::Label>("Label" + std::to_string(number));
    label.set_caption(text);
    label.set_font(kFontPoints, true);
    label.move(left, top, left < 5160 ? 1695 : 2175, 255);
    return label;
}

ui::Label& value_label(ui::Form& form, char const* name, char const* text, int left, int top, char const* colour)
{
    auto& label = form.add<ui::Label>(name);
    label.set_caption(text);
    label.set_font(kFontPoints, false);
    label.set_color(colour);
    label.move(left, top, 735, 255);
    return label;
}

void place_bottom_button(ui::Button& button, char const* caption, int left)
{
    button.set_caption(caption);
    button.move(left, 4920, 1095, 495);
}

} // namespace

ReportForm::ReportForm(bool live_report)
    : ui::Form("ReportForm")
    , m_live_report(live_report)
    , m_dirs_rem((caption_label(*this, 1, kLeftCaptions[0], 360, kRowTops[0]),
          value_label(*this, "DirsRem", "0", 2280, kRowTops[0], kDarkBlue)))
    , m_dirs_added((caption_label(*this, 2, kLeftCaptions[1], 360, kRowTops[1]),
          value_label(*this, "DirsAdded", "0", 2280, kRowTops[1], kDarkBlue)))
    , m_files_rem((caption_label(*this, 3, kLeftCaptions[2], 360, kRowTops[2]),
          value_label(*this, "FilesRem", "0", 2280, kRowTops[2], kDarkBlue)))
    , m_files_mod((caption_label(*this, 4, kLeftCaptions[3], 360, kRowTops[3]),
          value_label(*this, "FilesMod", "0", 2280, kRowTops[3], kDarkBlue)))
    , m_files_added((caption_label(*this, 5, kLeftCaptions[4], 360, kRowTops[4]),
          value_label(*this, "FilesAdded", "0", 2280, kRowTops[4], kDarkBlue)))
    , m_auto_changed((caption_label(*this, 6, kRightCaptions[0], 5160, kRowTops[0]),
          value_label(*this, "AutoChanged", "No", 7380, kRowTops[0], kDarkBlue)))
    , m_config_changed((caption_label(*this, 7, kRightCaptions[1], 5160, kRowTops[1]),
          value_label(*this, "ConfigChanged", "No", 7380, kRowTops[1], kDarkBlue)))
    , m_win_changed((caption_label(*this, 8, kRightCaptions[2], 5160, kRowTops[2]),
          value_label(*this, "WinChanged", "No", 7380, kRowTops[2], kDarkBlue)))
    , m_system_changed((caption_label(*this, 9, kRightCaptions[3], 5160, kRowTops[3]),
          value_label(*this, "SystemChanged", "No", 7380, kRowTops[3], kDarkBlue)))
    , m_internet_activity((caption_label(*this, 10, kRightCaptions[4], 5160, kRowTops[4]),
          value_label(*this, "InternetActivity", "No", 7380, kRowTops[4], kBlue)))
    , m_size_only(add<ui::CheckBox>("chkSizeOnly"))
    , m_change_type(add<ui::Label>("ChangeType"))
    , m_list1(add<ui::ListBox>("List1"))
    , m_view_instructions(add<ui::Label>("lblViewInstructions"))
    , m_view(add<ui::Button>("ViewButton"))
    , m_help(add<ui::Button>("HelpButton"))
    , m_print(add<ui::Button>("PrintButton"))
    , m_backup(add<ui::Button>("BackupButton"))
    , m_ok(add<ui::Button>("OkButton"))
{
    set_caption("Report");
    move(0, 0, 9285, 5625);
    set_border_style(ui::BorderStyle::FixedSingle);
    set_control_box(false);
    set_min_button(false);
    set_max_button(false);

    for (int n = 1; n <= 10; ++n) {
        auto& button = add<ui::Button>("Command" + std::to_string(n));
        button.set_caption("Details");
        button.move(n <= 5 ? 3120 : 8040, kRowTops[(n - 1) % 5], 855, 375);
        button.set_visible(false);
        button.on_click = [this, n] {
            // Only the file lists offer the View button and its instruction.
            bool files = n == kShowChangedFiles || n == kShowNewFiles || n == kShowInternetFiles;
            m_view.set_visible(files);
            m_view.set_enabled(false);
            m_view_instructions.set_visible(files);
            common::press_action(n);
        };
        m_details[static_cast<std::size_t>(n - 1)] = &button;
    }

    // The box stands in the gap between the two blocks, beside the row of changed files.
    m_size_only.set_caption("Size Only");
    m_size_only.move(4020, kRowTops[3], 1095, 255);
    m_size_only.set_visible(false);
    m_size_only.on_click = [this] {
        // The loop rebuilds the changed-file list under the new setting; another list on show
        // keeps its entries and the box counts the next time the changed files are shown.
        if (common::dialog_flags().action == kShowChangedFiles) {
            m_view.set_enabled(false);
            common::press_done_only();
        }
    };

    m_change_type.move(120, 2520, 9015, 255);
    m_change_type.set_font(kFontPoints, true);

    m_list1.move(120, 2880, 9015, 1620);

    m_view_instructions.set_caption(
        "To view a file, click on the file in the list. If it can be viewed, the View button will become enabled.");
    m_view_instructions.set_color(kBlue);
    m_view_instructions.move(120, 4560, 9015, 255);
    m_view_instructions.set_visible(false);

    place_bottom_button(m_view, "&View", 1800);
    m_view.set_visible(false);
    m_view.set_enabled(false);

    place_bottom_button(m_help, "&Help", 3360);
    m_help.on_click = [] {
        show_help_section("This screen shows the number of new files, changed files, new directories, and so",
            "Check Start/Stop times");
    };

    place_bottom_button(m_print, "&Print", 4920);
    m_print.set_enabled(false);
    m_print.on_click = [] { common::press_action(kReportPrint); };

    place_bottom_button(m_backup, "&Backup", 6480);
    m_backup.set_enabled(false);
    m_backup.on_click = [] { common::press_action(kReportBackup); };

    place_bottom_button(m_ok, "E&xit", 8040);
    m_ok.on_click = [] { common::press_action(kReportExit); };
    set_cancel_button(&m_ok);

    common::centre_window(*this);
}

ReportForm::~ReportForm()
{
    unload_help_window();
}

} // namespace viewer
