#include "viewer/forms/report_form.h"

#include "common/dialog_wait.h"
#include "common/window_tools.h"

#include <string>

namespace viewer {

namespace {

constexpr char const* kDarkBlue = "#0000C0";
constexpr char const* kBlue = "#0000FF";
constexpr int kRowTops[5] = { 165, 645, 1125, 1605, 2085 };
constexpr int kRowHeight = 255;
constexpr int kDetailsHeight = 375;
constexpr int kDetailsAboveRow = (kDetailsHeight - kRowHeight) / 2;
constexpr double kFontPoints = 8.25;

struct SummaryRow {
    char const* value_name;
    char const* initial;
    char const* colour;
};

// In the order of ReportCategory: the left column, then the right.
constexpr SummaryRow kSummaryRows[] = {
    { "DirsRem", "0", kDarkBlue },
    { "DirsAdded", "0", kDarkBlue },
    { "FilesRem", "0", kDarkBlue },
    { "FilesMod", "0", kDarkBlue },
    { "FilesAdded", "0", kDarkBlue },
    { "AutoChanged", "No", kDarkBlue },
    { "ConfigChanged", "No", kDarkBlue },
    { "WinChanged", "No", kDarkBlue },
    { "SystemChanged", "No", kDarkBlue },
    { "InternetActivity", "No", kBlue },
};

// Each row's caption (Label1..Label10) and the value beside it.
std::array<ui::Label*, kReportCategories.size()> add_summary_labels(ui::Form& form)
{
    std::array<ui::Label*, kReportCategories.size()> values {};
    for (std::size_t i = 0; i < values.size(); ++i) {
        auto const& row = kSummaryRows[i];
        bool const left_column = i < 5;
        int const top = kRowTops[i % 5];

        auto& caption = form.add<ui::Label>("Label" + std::to_string(i + 1));
        caption.set_caption(category_info(kReportCategories[i]).summary_caption);
        caption.set_font(kFontPoints, true);
        caption.move(left_column ? 360 : 5160, top, left_column ? 1695 : 2175, kRowHeight);

        auto& value = form.add<ui::Label>(row.value_name);
        value.set_caption(row.initial);
        value.set_font(kFontPoints, false);
        value.set_color(row.colour);
        value.move(left_column ? 2280 : 7380, top, 735, kRowHeight);
        values[i] = &value;
    }
    return values;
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
    , m_summary(add_summary_labels(*this))
    , m_size_only(add<ui::CheckBox>("chkSizeOnly"))
    , m_list_heading(add<ui::Label>("ChangeType"))
    , m_list(add<ui::ListBox>("List1"))
    , m_view_instructions(add<ui::Label>("lblViewInstructions"))
    , m_view_button(add<ui::Button>("ViewButton"))
    , m_help(add<ui::Button>("HelpButton"))
    , m_print_button(add<ui::Button>("PrintButton"))
    , m_backup_button(add<ui::Button>("BackupButton"))
    , m_exit(add<ui::Button>("OkButton"))
{
    set_caption("Report");
    move(0, 0, 9285, 5625);
    set_border_style(ui::BorderStyle::FixedSingle);
    set_control_box(false);
    set_min_button(false);
    set_max_button(false);

    for (auto category : kReportCategories) {
        int const n = details_number(category);
        auto& button = add<ui::Button>("Command" + std::to_string(n));
        button.set_caption("Details");
        // Centred on its row's caption, which is less high than the button.
        button.move(n <= 5 ? 3120 : 8040, kRowTops[(n - 1) % 5] - kDetailsAboveRow, 855, kDetailsHeight);
        button.set_visible(false);
        button.on_click = [this, category] {
            // Only the file lists offer the View button and its instruction.
            bool files = category_info(category).lists_files;
            m_view_button.set_visible(files);
            m_view_button.set_enabled(false);
            m_view_instructions.set_visible(files);
            m_requested_list = category;
            press(ReportAction::ShowList);
        };
        m_details[index_of(category)] = &button;
    }

    // The box stands in the gap between the two blocks, beside the row of changed files.
    m_size_only.set_caption("Size Only");
    m_size_only.move(4020, kRowTops[3], 1095, 255);
    m_size_only.set_visible(false);
    m_size_only.on_click = [this] {
        // The loop rebuilds the changed-file list under the new setting; another list on show
        // keeps its entries and the box counts the next time the changed files are shown.
        if (m_action == ReportAction::ShowList && m_requested_list == ReportCategory::ChangedFiles) {
            m_view_button.set_enabled(false);
            m_dialog.end_wait();
        }
    };

    m_list_heading.move(120, 2520, 9015, 255);
    m_list_heading.set_font(kFontPoints, true);

    m_list.move(120, 2880, 9015, 1620);

    m_view_instructions.set_caption(
        "To view a file, click on the file in the list. If it can be viewed, the View button will become enabled.");
    m_view_instructions.set_color(kBlue);
    m_view_instructions.move(120, 4560, 9015, 255);
    m_view_instructions.set_visible(false);

    place_bottom_button(m_view_button, "&View", 1800);
    m_view_button.set_visible(false);
    m_view_button.set_enabled(false);

    place_bottom_button(m_help, "&Help", 3360);
    m_help.on_click = [this] {
        help.show("This screen shows the number of new files, changed files, new directories, and so",
            "Check Start/Stop times");
    };

    place_bottom_button(m_print_button, "&Print", 4920);
    m_print_button.set_enabled(false);
    m_print_button.on_click = [this] { press(ReportAction::Print); };

    place_bottom_button(m_backup_button, "&Backup", 6480);
    m_backup_button.set_enabled(false);
    m_backup_button.on_click = [this] { press(ReportAction::Backup); };

    place_bottom_button(m_exit, "E&xit", 8040);
    m_exit.on_click = [this] { press(ReportAction::Exit); };
    set_cancel_button(&m_exit);

    common::centre_window(*this);
}

ReportForm::~ReportForm()
{
    help.unload_window();
}

void ReportForm::press(ReportAction action)
{
    m_action = action;
    m_dialog.end_wait();
}

// The action stays until the next button: a wait that ends without one (a
// failure in a click handler, or Size Only) reads the last again.
ReportAction ReportForm::wait_for_action()
{
    // The action says how the wait ended.
    static_cast<void>(m_dialog.wait());
    return m_action;
}

} // namespace viewer
