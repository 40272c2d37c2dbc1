#include "viewer/previous_runs_report.h"

#include "common/file_tests.h"
#include "common/program_files.h"
#include "survey/report_file.h"
#include "ui/application.h"
#include "viewer/forms/date_range_form.h"
#include "viewer/forms/wait_with_cancel_form.h"
#include "viewer/report_window_loop.h"
#include "viewer/reports/period_reading.h"
#include "viewer/viewer_state.h"

#include <string>

namespace viewer {

bool wait_for_recorder(std::string const& marker_path)
{
    if (!common::file_exists(marker_path))
        return true;
    auto form = std::make_unique<WaitWithCancelForm>();
    form->show();
    // Cancel counts when it was pressed before the marker was tested, even if
    // the marker vanished at the same moment.
    bool cancelled = false;
    ui::wait_until([&] {
        cancelled = form->cancelled();
        return cancelled || !common::file_exists(marker_path);
    });
    form.reset();
    return !cancelled;
}

korvane::Result<void> previous_runs_report(
    ViewerState& state, std::unique_ptr<DateRangeForm> date_range, OfferedRuns offered)
{
    std::string const report_path = state.install_folder + common::kReportFileName;
    std::string start_text = date_range->start_text();
    std::string stop_text = date_range->stop_text();
    // The date range window read the default span on its pass over the file.
    auto prepared = offered.take_default_span(report_path, date_range->default_span_chosen());
    date_range.reset();

    std::string const marker = state.install_folder + common::kReportBusyMarker;
    if (common::file_exists(marker)) {
        // The recorder is adding a run: what the window read is out of date.
        prepared.reset();
        if (!wait_for_recorder(marker)) {
            show_main_window(state);
            return {};
        }
    }

    ChangeLists lists;
    if (prepared) {
        lists = std::move(*prepared);
    } else {
        auto reader = survey::ReportFileReader::open(report_path);
        if (!reader)
            return reader.error();
        auto period = read_period(*reader, start_text, stop_text);
        if (!period)
            return period.error();
        lists = std::move(period.value());
    } // the ReportFile is closed before the window opens

    return report_window_loop(state, lists, false);
}

} // namespace viewer
