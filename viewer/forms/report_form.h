#pragma once
// The report window: the summary of one ChangeLists, a heading and a list for
// the category on show, and the View, Help, Print, Backup and Exit buttons.
// Each Details button, Backup, Print and Exit ends the window's wait with its
// ReportAction; report_window_loop acts on it.

#include "common/dialog_wait.h"
#include "ui/button.h"
#include "ui/form.h"
#include "ui/list_controls.h"
#include "ui/text_controls.h"
#include "viewer/forms/help_form.h"
#include "viewer/reports/report_categories.h"

#include <array>
#include <optional>

namespace viewer {

// What ended the report window's wait.
enum class ReportAction {
    Exit,
    ShowList, // a Details button, or Size Only while the changed files are on show
    Backup,
    Print,
};

class ReportForm final : public ui::Form {
public:
    explicit ReportForm(bool live_report = false);
    ~ReportForm() override; // unloads the help window too

    bool live_report() const { return m_live_report; }

    // Waits for the next button; after ShowList, requested_list() names the list.
    [[nodiscard]] ReportAction wait_for_action();
    // Ends the wait without a button; the wait reads the last action again.
    void end_wait() { m_dialog.end_wait(); }
    ReportCategory requested_list() const { return m_requested_list; }

    // The list on show, nothing while none is shown.
    std::optional<ReportCategory> shown_list() const { return m_shown_list; }
    void set_shown_list(ReportCategory category) { m_shown_list = category; }

    // The count or "Yes"/"No" beside a category, and its Details button.
    ui::Label& summary(ReportCategory category) { return *m_summary.at(index_of(category)); }
    ui::Button& details(ReportCategory category) { return *m_details.at(index_of(category)); }

    ui::CheckBox& size_only() { return m_size_only; }
    ui::Label& list_heading() { return m_list_heading; }
    ui::ListBox& list() { return m_list; }
    ui::Button& view_button() { return m_view_button; }
    ui::Button& print_button() { return m_print_button; }
    ui::Button& backup_button() { return m_backup_button; }

    // Connected by the flow that loads the form.
    HelpHooks help;

private:
    static std::size_t index_of(ReportCategory category)
    {
        return static_cast<std::size_t>(details_number(category) - 1);
    }
    void press(ReportAction action);

    common::DialogWait m_dialog;
    bool m_live_report;
    ReportAction m_action = ReportAction::Exit;
    ReportCategory m_requested_list = ReportCategory::RemovedFolders;
    std::optional<ReportCategory> m_shown_list;

    std::array<ui::Label*, kReportCategories.size()> m_summary {};
    std::array<ui::Button*, kReportCategories.size()> m_details {};
    ui::CheckBox& m_size_only;
    ui::Label& m_list_heading;
    ui::ListBox& m_list;
    ui::Label& m_view_instructions;
    ui::Button& m_view_button;
    ui::Button& m_help;
    ui::Button& m_print_button;
    ui::Button& m_backup_button;
    ui::Button& m_exit;
};

} // namespace viewer
