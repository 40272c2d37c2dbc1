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
    show_count(form.summary(ReportCategory::RemovedFolders), form.details(ReportCategory::RemovedFolders),
               lists.deleted_folders.size());
    show_count(form.summary(ReportCategory::NewFolders), form.details(ReportCategory::NewFolders), lists.new_folders.size());
    show_count(form.summary(ReportCategory::RemovedFiles), form.details(ReportCategory::RemovedFiles),
               lists.deleted_files.size());

    show_count(form.summary(ReportCategory::ChangedFiles), form.details(ReportCategory::ChangedFiles),
               lists.changed_files.size());
    if (!lists.changed_files.empty()) {
        form.size_only().set_visible(true);
        form.backup_button().set_enabled(true);
    }
    show_count(form.summary(ReportCategory::NewFiles), form.details(ReportCategory::NewFiles), lists.new_files.size());
    if (!lists.new_files.empty())
        form.backup_button().set_enabled(true);

    for (auto category : { ReportCategory::AutoexecBat, ReportCategory::ConfigSys, ReportCategory::WinIni,
                           ReportCategory::SystemIni }) {
        if (lists.config_changes[config_file_index(category)].changed())
            show_yes(form.summary(category), form.details(category));
    }
    if (!lists.internet_files.empty())
        show_yes(form.summary(ReportCategory::InternetFiles), form.details(ReportCategory::InternetFiles));
}

void show_report_category(ReportForm& form, ChangeLists const& lists, ReportCategory category)
{
    auto const& info = category_info(category);
    auto& list = form.list();
    list.clear();
    form.list_heading().set_caption(info.heading);
    if (form.live_report() && *info.live_activity)
        viewer_state().current_activity = info.live_activity;

    switch (category) {
    case ReportCategory::RemovedFolders: add_lines(list, lists.deleted_folders); break;
    case ReportCategory::NewFolders: add_lines(list, lists.new_folders); break;
    case ReportCategory::RemovedFiles: add_lines(list, lists.deleted_files); break;
    case ReportCategory::ChangedFiles: {
        bool size_only = form.size_only().value() != 0;
        for (auto const& file : lists.changed_files) {
            if (size_only && !size_only_filter(file.details))
                continue;
            list.add_item(file.path);
            list.add_item(file.details);
        }
        break;
    }
    case ReportCategory::NewFiles: add_lines(list, lists.new_files); break;
    case ReportCategory::InternetFiles: add_lines(list, lists.internet_files); break;
    case ReportCategory::AutoexecBat:
    case ReportCategory::ConfigSys:
    case ReportCategory::WinIni:
    case ReportCategory::SystemIni:
        add_lines(list, config_change_lines(lists.config_changes[config_file_index(category)]));
        break;
    }

    form.set_shown_list(category);
    form.print_button().set_enabled(true);
    // The live report leaves Backup as the summary set it.
    if (!form.live_report())
        form.backup_button().set_enabled(category == ReportCategory::ChangedFiles || category == ReportCategory::NewFiles);
}

void report_window_loop(ChangeLists const& lists, bool live_report, std::function<void()> const& after_show)
{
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
    report.list().on_click = [&] { guarded([&] { list_entry_clicked(report); }); };
    report.view_button().on_click = [&] { guarded([&] { view_selected_file(report); }); };

    fill_report_summary(report, lists);
    report.show();
    if (after_show)
        after_show();

    for (;;) {
        auto const action = report.wait_for_action();
        try {
            if (pending) {
                auto failure = std::move(*pending);
                pending.reset();
                throw failure;
            }
            if (action == ReportAction::Exit)
                break;
            switch (action) {
            case ReportAction::ShowList: show_report_category(report, lists, report.requested_list()); break;
            case ReportAction::Backup:
                run_backup(lists, report);
                report.show();
                break;
            case ReportAction::Print: print_shown_list(report, print_prompt, live_report); break;
            case ReportAction::Exit: break;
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
