// Printing the list on show in the report window, under its heading.

#include "platform/printer.h"
#include "ui/application.h"
#include "viewer/forms/report_form.h"
#include "viewer/report_window_actions.h"

namespace viewer {

korvane::Result<void> print_shown_list(
    std::string& current_activity, ReportForm& report, PrintPrompt& prompt, bool live_report)
{
    // The prompt comes once per report window; its answer stands until the window closes.
    if (!prompt.asked) {
        auto answer = ui::message_box(
            "Make sure printer is on and ready to print.", ui::Buttons::OkCancel, ui::Icon::None, "Prepare Printer");
        prompt.asked = true;
        prompt.cancelled = answer != ui::Answer::Ok;
    }
    if (prompt.cancelled)
        return {};

    std::string const& heading = report.list_heading().caption();
    if (live_report)
        current_activity = "printing " + heading;

    // The printout equals the screen: the heading label and List1 as they stand.
    platform::PrintJob job;
    job.print_line(heading);
    job.print_line("");
    for (auto const& line : report.list().items())
        job.print_line(line);
    return job.end_document();
}

} // namespace viewer
