// Opening a file of the list on show with the program associated with it.

#include "common/file_tests.h"
#include "common/program_files.h"
#include "platform/shell.h"
#include "ui/application.h"
#include "viewer/forms/report_form.h"
#include "viewer/report_window_actions.h"
#include "viewer/reports/listed_file.h"

namespace viewer {

namespace {

std::string selected_file(ReportForm& report)
{
    auto& list = report.list();
    if (list.index() < 0 || list.index() >= list.count())
        return {};
    return listed_file_path(list.item(list.index()));
}

} // namespace

std::string view_failure_message(platform::ShellCode code)
{
    // 8 and 14 are the older numbers for no memory and an unknown type.
    std::string message = "Unable to view file.";
    switch (code.value()) {
    case platform::ShellCode::kOutOfResources:
    case 8:
        return message + " Insuffient memory.";
    case platform::ShellCode::kFileNotFound:
        return message + " File not found.";
    case platform::ShellCode::kPathNotFound:
        return message + " Invalid path.";
    case platform::ShellCode::kBadFormat:
        return message + " Invalid program being used to view document.";
    case 14:
    case platform::ShellCode::kNoAssociation:
        return message + " Unknown file type.";
    default:
        return message;
    }
}

void list_entry_clicked(ReportForm& report)
{
    auto& view = report.view_button();
    // The category is that of the list on show, which the Details buttons set;
    // Print and Backup leave it as it was.
    auto const shown = report.shown_list();
    if (!shown || !category_info(*shown).lists_files) {
        view.set_visible(false);
        return;
    }
    std::string file = selected_file(report);
    bool viewable = !file.empty() && platform::find_executable(file).code.succeeded() && common::file_exists(file);
    view.set_enabled(viewable);
}

void view_selected_file(ReportForm& report)
{
    std::string file = selected_file(report);
    auto const code = platform::shell_execute_open(file);
    if (code.succeeded())
        return;
    ui::message_box(view_failure_message(code), ui::Buttons::Ok, ui::Icon::None, common::kProductName);
}

} // namespace viewer
