#include "viewer/report_changes.h"

#include "common/dialog_wait.h"
#include "common/markers.h"
#include "common/program_files.h"
#include "platform/errors.h"
#include "platform/file_operations.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "common/file_tests.h"
#include "viewer/forms/date_range_form.h"
#include "viewer/live_change_report.h"
#include "viewer/previous_runs_report.h"
#include "viewer/viewer_state.h"

#include <memory>
#include <string>

namespace viewer {

namespace {

// A marker written on another day was left by a recorder run that did not
// finish; one of today's stays for the report routines to deal with. A marker
// that cannot be read is a failure of the whole flow.
void remove_stale_marker(std::string const& path)
{
    if (!common::file_exists(path))
        return;
    auto bytes = platform::read_whole_file(path);
    if (!bytes)
        throw OperationFailure(bytes.error());
    auto lines = platform::split_lines(*bytes);
    if (lines.empty())
        throw OperationFailure(platform::make_error(platform::kInputPastEndOfFile, path));
    if (platform::equals_ignoring_case(lines.front(), common::todays_marker_date(*viewer_state().clock)))
        return;
    throw_if_failed(platform::delete_file(path));
}

} // namespace

void report_changes()
{
    auto& state = viewer_state();
    remove_stale_marker(state.install_folder + common::kReportBusyMarker);
    remove_stale_marker(state.install_folder + common::kSnapshotBusyMarker);

    hide_main_window();
    auto form = std::make_unique<DateRangeForm>();
    form->load_report_file(state.install_folder + common::kReportFileName);
    form->show();
    common::wait_for_dialog();

    auto& flags = common::dialog_flags();
    if (flags.cancelled) {
        flags.cancelled = false;
        form.reset();
        show_main_window();
        return;
    }
    if (form->since_current_startup()) {
        form.reset();
        live_change_report();
        return;
    }
    previous_runs_report(std::move(form));
}

} // namespace viewer
