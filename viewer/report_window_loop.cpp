/*
 * Drives the report window from loading to Exit. The summary is filled in before the window is
 * shown; after that each pass waits for one action, carries it out and checks its result. The same
 * ChangeLists serves the summary, the category lists and the backup, and it is not altered here.
 */
#include "viewer/report_window_loop.h"

#include "common/program_files.h"
#include "ui/application.h"
#include "viewer/forms/report_form.h"
#include "viewer/live_change_report.h"
#include "viewer/report_window_actions.h"
#include "viewer/reports/report_content.h"
#include "viewer/show_help_section.h"
#include "viewer/viewer_state.h"

#include <memory>
#include <string>

namespace viewer {

namespace {

constexpr char const* kRed = "#FF0000";

} // namespace

void fill_report_summary(ReportForm& form, ChangeLists const& lists)
{
    for (auto const& row : report_summary(lists)) {
        if (!row.changed)
            continue; // the label keeps its first text and colour
        form.summary(row.category).set_caption(row.value);
        form.summary(row.category).set_color(kRed);
        form.details(row.category).set_visible(true);
    }
    // With 0 changed and 3 new files, Backup is enabled but the size-only box is not made visible
    // here.
    if (!lists.changed_files.empty()) {
        form.size_only().set_visible(true);
        form.backup_button().set_enabled(true);
    }
    if (!lists.new_files.empty())
        form.backup_button().set_enabled(true);
}

void show_report_category(
    std::string& current_activity, ReportForm& form, ChangeLists const& lists, ReportCategory category)
{
    auto const& info = category_info(category);
    auto& list = form.list();
    list.clear();
    form.list_heading().set_caption(info.heading);
    // An empty live_activity leaves the text of the previous activity in place.
    if (form.live_report() && *info.live_activity)
        current_activity = info.live_activity;

    auto size_only = form.size_only().value() != 0 ? SizeOnly::Yes : SizeOnly::No;
    for_each_category_line(lists, category, size_only, [&list](std::string const& line) { list.add_item(line); });

    form.set_shown_list(category);
    form.print_button().set_enabled(true);
    // The live report leaves Backup as the summary set it.
    if (!form.live_report())
        form.backup_button().set_enabled(
            category == ReportCategory::ChangedFiles || category == ReportCategory::NewFiles);
}

korvane::Result<void> report_window_loop(
    ViewerState& state, ChangeLists const& lists, bool live_report, std::function<void()> const& after_show)
{
    auto form = std::make_unique<ReportForm>(live_report);
    form->help = help_hooks(state.install_folder);
    PrintPrompt print_prompt;
    ReportForm& report = *form;
    // The handlers capture the form by reference, which holds because the unique_ptr keeps it at
    // one address until the loop has ended.
    report.list().on_click = [&report] { list_entry_clicked(report); };
    report.view_button().on_click = [&report] { view_selected_file(report); };

    fill_report_summary(report, lists);
    report.show();
    // The default is an empty function, and calling one would throw.
    if (after_show)
        after_show();

    for (;;) {
        auto const action = report.wait_for_action();
        // Tested before the switch, because a break inside the switch would leave only the switch
        // and not the loop.
        if (action == ReportAction::Exit)
            break;
        // Starts as success, so actions that return no result pass the check below.
        korvane::Result<void> done;
        switch (action) {
        case ReportAction::ShowList:
            show_report_category(state.current_activity, report, lists, report.requested_list());
            break;
        case ReportAction::Backup:
            run_backup(state, lists, report);
            report.show();
            break;
        case ReportAction::Print:
            done = print_shown_list(state.current_activity, report, print_prompt, live_report);
            break;
        case ReportAction::Exit:
            break;
        }
        if (!done) {
            // The report window goes with the failure, before the trap reports it.
            if (!live_report)
                return done;
            show_live_report_error(done.error());
        }
    }

    // The failure return above skips this: there the form is unloaded by its unique_ptr and the
    // main window is not shown here.
    show_main_window(state);
    form.reset();
    return {};
}

} // namespace viewer
