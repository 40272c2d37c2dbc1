#include "viewer/report_changes.h"

#include "common/dialog_wait.h"
#include "common/program_files.h"
#include "platform/file_operations.h"
#include "viewer/forms/date_range_form.h"
#include "viewer/live_change_report.h"
#include "viewer/previous_runs_report.h"
#include "viewer/reports/busy_marker.h"
#include "viewer/reports/offered_runs.h"
#include "viewer/show_help_section.h"
#include "viewer/viewer_state.h"

#include <memory>
#include <string>

namespace viewer {

namespace {

// A marker written on another day was left by a recorder run that did not
// finish; one of today's stays for the report routines to deal with. A marker
// that cannot be read is a failure of the whole flow.
korvane::Result<void> remove_stale_marker(std::string const& path, platform::Clock const& clock)
{
    auto marker = busy_marker_state(path, clock);
    if (!marker)
        return marker.error();
    if (*marker == MarkerState::LeftOver)
        return platform::delete_file(path);
    return {};
}

} // namespace

korvane::Result<void> report_changes(ViewerState& state)
{
    for (char const* marker : { common::kReportBusyMarker, common::kSnapshotBusyMarker })
        if (auto removed = remove_stale_marker(state.install_folder + marker, *state.clock); !removed)
            return removed;

    hide_main_window(state);
    auto form = std::make_unique<DateRangeForm>();
    form->help = help_hooks(state.install_folder);
    auto offered = OfferedRuns::read(state.install_folder + common::kReportFileName);
    if (!offered)
        return offered.error();
    form->load(offered->runs());
    form->show();
    if (form->wait_for_dialog() == common::DialogEnd::Cancelled) {
        form.reset();
        show_main_window(state);
        return {};
    }
    if (form->since_current_startup()) {
        form.reset();
        return live_change_report(state);
    }
    return previous_runs_report(state, std::move(form), std::move(offered.value()));
}

} // namespace viewer
