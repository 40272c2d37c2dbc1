#pragma once
// The report window: the summary of one ChangeLists, a heading and a list for
// the category on show, and the View, Help, Print, Backup and Exit buttons.
// Each Details button, Backup, Print and Exit records its action code and
// ends the dialog wait; ReportWindowLoop acts on the code.

#include "ui/button.h"
#include "ui/form.h"
#include "ui/list_controls.h"
#include "ui/text_controls.h"

#include <array>

namespace viewer {

// The action codes the report window's buttons record.
enum ReportAction {
    kReportExit = 0,
    kShowDeletedFolders = 1,
    kShowNewFolders = 2,
    kShowDeletedFiles = 3,
    kShowChangedFiles = 4,
    kShowNewFiles = 5,
    kShowAutoexecBat = 6,
    kShowConfigSys = 7,
    kShowWinIni = 8,
    kShowSystemIni = 9,
    kShowInternetFiles = 10,
    kReportBackup = 50,
    kReportPrint = 51,
};

class ReportForm final : public ui::Form {
public:
    explicit ReportForm(bool live_report = false);
    ~ReportForm() override; // unloads the help window too

    bool live_report() const { return m_live_report; }
    // The action code of the list on show, 0 while none is shown.
    int shown_category() const { return m_shown_category; }
    void set_shown_category(int code) { m_shown_category = code; }

    ui::Label& dirs_rem() { return m_dirs_rem; }
    ui::Label& dirs_added() { return m_dirs_added; }
    ui::Label& files_rem() { return m_files_rem; }
    ui::Label& files_mod() { return m_files_mod; }
    ui::Label& files_added() { return m_files_added; }
    ui::Label& auto_changed() { return m_auto_changed; }
    ui::Label& config_changed() { return m_config_changed; }
    ui::Label& win_changed() { return m_win_changed; }
    ui::Label& system_changed() { return m_system_changed; }
    ui::Label& internet_activity() { return m_internet_activity; }

    // Command1..Command10, the Details buttons: details(1) is Command1.
    ui::Button& details(int n) { return *m_details.at(static_cast<std::size_t>(n - 1)); }

    ui::CheckBox& chk_size_only() { return m_size_only; }
    ui::Label& change_type() { return m_change_type; }
    ui::ListBox& list1() { return m_list1; }
    ui::Label& lbl_view_instructions() { return m_view_instructions; }
    ui::Button& view_button() { return m_view; }
    ui::Button& help_button() { return m_help; }
    ui::Button& print_button() { return m_print; }
    ui::Button& backup_button() { return m_backup; }
    ui::Button& ok_button() { return m_ok; }

private:
    bool m_live_report;
    int m_shown_category = 0;

    ui::Label& m_dirs_rem;
    ui::Label& m_dirs_added;
    ui::Label& m_files_rem;
    ui::Label& m_files_mod;
    ui::Label& m_files_added;
    ui::Label& m_auto_changed;
    ui::Label& m_config_changed;
    ui::Label& m_win_changed;
    ui::Label& m_system_changed;
    ui::Label& m_internet_activity;
    std::array<ui::Button*, 10> m_details {};
    ui::CheckBox& m_size_only;
    ui::Label& m_change_type;
    ui::ListBox& m_list1;
    ui::Label& m_view_instructions;
    ui::Button& m_view;
    ui::Button& m_help;
    ui::Button& m_print;
    ui::Button& m_backup;
    ui::Button& m_ok;
};

} // namespace viewer
