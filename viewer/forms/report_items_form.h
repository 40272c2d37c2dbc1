#pragma once
// The report item dialog: what the recorder records and reports, turn-off
// times, temporary files, and which drives it monitors. The drive boxes are
// made at run time from a drive list: DriveCheckBox(0) is drive C, the
// further elements DriveCheckBox(1), DriveCheckBox(2), ... follow in list order.

#include "common/dialog_wait.h"
#include "common/settings.h"
#include "ui/button.h"
#include "ui/file_controls.h"
#include "ui/form.h"
#include "ui/list_controls.h"
#include "ui/text_controls.h"
#include "viewer/forms/help_form.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace viewer {

class ReportItemsForm final : public ui::Form {
public:
    ReportItemsForm();
    ~ReportItemsForm() override; // unloads the help window too

    // Waits for the confirming button (Confirmed) or Cancel.
    [[nodiscard]] common::DialogEnd wait_for_dialog() { return m_dialog.wait(); }

    // Check1 to Check8, the report items: check(1) is Check1.
    ui::CheckBox& check(int n) { return *m_checks.at(static_cast<std::size_t>(n - 1)); }
    std::vector<ui::CheckBox*> const& drive_boxes() const { return m_drive_boxes; }

    // Makes a box for drive C and for every later drive of `drives` that can
    // be written to; A and B are never offered. A box is captioned with the
    // drive's list entry and checked when its letter occurs in `monitored`
    // (ignoring case) or when `settings_exist` is false. Lays the window out
    // for the boxes made.
    void add_drive_boxes(std::vector<ui::ListedDrive> const& drives, std::string_view monitored, bool settings_exist);
    // The ten item boxes from the settings.
    void show_settings(common::Settings const&);
    // The boxes' choices written into the settings (MonitoredDrives rebuilt
    // from the letters of the checked drive boxes, in the drive list's letter case).
    void take_choices(common::Settings&) const;

    // Connected by the flow that loads the form.
    HelpHooks help;

private:
    common::DialogWait m_dialog;
    ui::CheckBox& m_turn_off;
    ui::CheckBox& m_ignore_temp;
    ui::Frame& m_frame2;
    std::array<ui::CheckBox*, 8> m_checks {};
    ui::Label& m_label1;
    std::vector<ui::CheckBox*> m_drive_boxes;
    std::vector<char> m_drive_letters; // of each drive box, lower case
    ui::Button& m_ok;
    ui::Button& m_help;
    ui::Button& m_cancel;
};

} // namespace viewer
