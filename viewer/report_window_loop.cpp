#include "viewer/report_window_loop.h"

#include "common/dialog_wait.h"
#include "common/program_files.h"
#include "ui/application.h"
#include "viewer/reports/config_change_lines.h"
#include "viewer/live_change_report.h"
#include "viewer/report_window_actions.h"
#include "viewer/forms/report_form.h"
#include "viewer/reports/size_only_filter.h"
#include "viewer/viewer_state.h"

#include <memory>
#include <optional>
#include <string>

namespace viewer {

namespace {

constexpr char const* kRed = "#FF0000";

struct Category {
    char const* heading;
    char const* live_activity; // "" where the live report sets none
};

constexpr Category kCategories[10] = {
    { "Deleted directories", "showing deleted directories" },
    { "New directories", "showing new directories" },
    { "Deleted files", "showing deleted files" },
    { "Changed files", "" },
    { "New files (asterisk at left of file name indicates file is in new directory)", "showing new files" },
    { "AUTOEXEC.BAT changes", "showing AUTOEXEC.BAT changes" },
    { "CONFIG.SYS changes", "showing CONFIG.SYS changes" },
    { "WIN.INI changes", "showing WIN.INI changes" },
    { "SYSTEM.INI changes", "showing SYSTEM.INI changes" },
    { "Internet files", "" },
};

void show_count(ui::Label& label, ui::Button& details, std::size_t count)
{
    label.set_caption(std::to_string(count));
    if (count == 0)
        return;
    details.set_visible(true);
    label.set_color(kRed);
}

void show_yes(ui::Label& label, ui::Button& details)
{
    details.set_visible(true);
    label.set_caption("Yes");
    label.set_color(kRed);
}

void add_lines(ui::ListBox& list, std::vector<std::string> const& lines)
{
    for (auto const& line : lines)
        list.add_item(line);
}

} // namespace

void fill_report_summary(ReportForm& form, ChangeLists const& lists)
{
    show_count(form.dirs_rem(), form.details(1), lists.deleted_folders.size());
    show_count(form.dirs_added(), form.details(2), lists.new_folders.size());
    show_count(form.files_rem(), form.details(3), lists.deleted_files.size());

    show_count(form.files_mod(), form.details(4), lists.changed_files.size());
    if (!lists.changed_files.empty()) {
        form.chk_size_only().set_visible(true);
        form.backup_button().set_enabled(true);
    }
    show_count(form.files_added(), form.details(5), lists.new_files.size());
    if (!lists.new_files.empty())
        form.backup_button().set_enabled(true);

    ui::Label* config_labels[4] = { &form.auto_changed(), &form.config_changed(), &form.win_changed(),
                                    &form.system_changed() };
    for (int i = 0; i < 4; ++i) {
        if (lists.config_changes[static_cast<std::size_t>(i)].changed())
            show_yes(*config_labels[i], form.details(6 + i));
    }
    if (!lists.internet_files.empty())
        show_yes(form.internet_activity(), form.details(10));
}

void show_report_category(ReportForm& form, ChangeLists const& lists, int code)
{
    auto const& category = kCategories[code - 1];
    auto& list = form.list1();
    list.clear();
    form.change_type().set_caption(category.heading);
    if (form.live_report() && *category.live_activity)
        viewer_state().current_activity = category.live_activity;

    switch (code) {
    case kShowDeletedFolders: add_lines(list, lists.deleted_folders); break;
    case kShowNewFolders: add_lines(list, lists.new_folders); break;
    case kShowDeletedFiles: add_lines(list, lists.deleted_files); break;
    case kShowChangedFiles: {
        bool size_only = form.chk_size_only().value() != 0;
        for (auto const& file : lists.changed_files) {
            if (size_only && !size_only_filter(file.details))
                continue;
            list.add_item(file.path);
            list.add_item(file.details);
        }
        break;
    }
    case kShowNewFiles: add_lines(list, lists.new_files); break;
    case kShowInternetFiles: add_lines(list, lists.internet_files); break;
    default: add_lines(list, config_change_lines(lists.config_changes[static_cast<std::size_t>(code - 6)])); break;
    }

    form.set_shown_category(code);
    form.print_button().set_enabled(true);
    // The live report leaves Backup as the summary set it.
    if (!form.live_report())
        form.backup_button().set_enabled(code == kShowChangedFiles || code == kShowNewFiles);
}

void report_window_loop(ChangeLists const& lists, bool live_report, std::function<void()> const& after_show)
{
    auto& flags = common::dialog_flags();
    // A code left by an earlier report window must not pass for the list on show.
    flags.action = kReportExit;

    auto form = std::make_unique<ReportForm>(live_report);
    PrintPrompt print_prompt;

    // A failure inside a click handler waits for the loop, which reports it.
    std::optional<OperationFailure> pending;
    auto guarded = [&pending](auto&& action) {
        try {
            action();
        } catch (OperationFailure const& failure) {
            pending = failure;
            common::press_done_only();
        }
    };
    ReportForm& report = *form;
    report.list1().on_click = [&] { guarded([&] { list_entry_clicked(report); }); };
    report.view_button().on_click = [&] { guarded([&] { view_selected_file(report); }); };

    fill_report_summary(report, lists);
    report.show();
    if (after_show)
        after_show();

    for (;;) {
        common::wait_for_dialog();
        try {
            if (pending) {
                auto failure = std::move(*pending);
                pending.reset();
                throw failure;
            }
            int code = flags.action;
            if (code == kReportExit)
                break;
            if (code >= kShowDeletedFolders && code <= kShowInternetFiles) {
                show_report_category(report, lists, code);
            } else if (code == kReportBackup) {
                run_backup(lists, report);
                report.show();
            } else if (code == kReportPrint) {
                print_shown_list(report, print_prompt, live_report);
            } else {
                ui::message_box("Not implimented yet.", ui::Buttons::Ok, ui::Icon::None, common::kProductName);
            }
        } catch (OperationFailure const& failure) {
            if (!live_report)
                throw;
            show_live_report_error(failure.error());
        }
    }

    show_main_window();
    form.reset();
}

} // namespace viewer
