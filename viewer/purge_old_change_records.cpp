// Files > Purge Old Change Records: removes every run before the one the
// user picks.

#include "common/data_files_lock.h"
#include "common/dialog_wait.h"
#include "common/file_tests.h"
#include "common/markers.h"
#include "common/program_files.h"
#include "platform/text.h"
#include "survey/run_notes.h"
#include "ui/application.h"
#include "viewer/forms/purge_form.h"
#include "viewer/menu_dialogs.h"
#include "viewer/reports/purge_runs.h"
#include "viewer/viewer_state.h"

#include <memory>

namespace viewer {

namespace {

// The recorder is appending to the ReportFile while its marker carries
// today's date; a marker from an earlier day is a leftover.
bool recorder_is_writing(ViewerState const& state)
{
    auto line = common::read_marker(state.path_of(common::kReportBusyMarker));
    return line && platform::equals_ignoring_case(*line, common::todays_marker_date(*state.clock));
}

void say_recorder_is_writing()
{
    ui::message_box("Korvane Recorder is currently updating the report. Please try again later.", ui::Buttons::Ok,
        ui::Icon::Critical, "Sorry");
}

void say_purge_failed(korvane::Error const& error)
{
    ui::message_box(
        "Unable to purge change records. " + error.description + ".", ui::Buttons::Ok, ui::Icon::Critical, "Problem.");
}

} // namespace

void run_manual_purge(ViewerState& state)
{
    std::string const report = state.path_of(common::kReportFileName);
    if (!common::file_exists(std::string_view(report))) {
        ui::message_box("No reports have been generated yet.", ui::Buttons::Ok, ui::Icon::Critical, "Sorry");
        return;
    }
    if (recorder_is_writing(state)) {
        say_recorder_is_writing();
        return;
    }

    auto reader = survey::ReportFileReader::open(report);
    if (!reader) {
        say_purge_failed(reader.error());
        return;
    }
    std::vector<std::string> entries;
    for (auto& run : list_purge_runs(reader.value()))
        entries.push_back(std::move(run.entry));
    reader->text().close();

    hide_main_window(state);
    auto form = std::make_unique<PurgeForm>();
    form->set_runs(entries);
    form->show();
    auto const end = form->wait_for_dialog();
    // A file without runs offers nothing to choose, and Purge then does nothing.
    bool const chosen_any = form->runs().index() >= 0;
    std::string const chosen = form->runs().text();
    show_main_window(state);
    form.reset();

    if (end == common::DialogEnd::Cancelled)
        return;
    if (!chosen_any)
        return;
    // The recorder may have started while the dialog was open. Its lock is
    // held for the whole of its work, so while it holds it the purge waits a
    // moment and then says so; with the lock the purge is the one writer.
    auto lock = common::DataFilesLock::take(state.install_lock);
    if (!lock || recorder_is_writing(state)) {
        say_recorder_is_writing();
        return;
    }
    auto purged = purge_report_file(report, state.path_of(common::kReportPurgeName), chosen);
    if (!purged)
        say_purge_failed(purged.error());
    else if (*purged == PurgeOutcome::Purged)
        (void)survey::drop_notes_of_purged_runs(state.install_folder); // the runs' notes go with them
}

} // namespace viewer
