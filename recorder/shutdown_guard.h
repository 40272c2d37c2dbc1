#pragma once
// The shutdown guard: the close-request handler of the recorder's hidden
// DirectSearchForm, active from the moment the form is loaded. While a busy
// marker exists it asks whether Windows may end now (No: the SafeNow window,
// and the close is refused; Yes: the files are closed and the half-written
// file is replaced by its backup). Without a marker, and with
// RecordTurnOffTimes set, it notes the turn-off time in the SnapshotFile; a
// close from the task list is noted as illegal and refused.

#include "common/direct_search_form.h"
#include "recorder/recorder_state.h"
#include "ui/form.h"

namespace recorder {

// The handler itself: true refuses the close.
bool shutdown_guard_refuses(RecorderState&, ui::CloseReason);

// Makes the guard the form's close-request handler and the form the receiver
// of the host's close requests. A close that the guard allows ends the
// program (status 0), during the work or while resident: the interrupted
// work is not continued.
void attach_shutdown_guard(common::DirectSearchForm&, RecorderState&);

// The end of the work: the form is closed by the recorder itself (the guard
// lets that through) without ending the program from inside the close.
void close_direct_search_form(common::DirectSearchForm&, RecorderState&);

// Unloads the SafeNow window if the guard has shown it, and clears the flag.
void close_safe_now_window(RecorderState&);

// Notes, just before the work begins, whether a ReportFile exists. When none
// did, a ReportFile found while "cr.txt" exists holds nothing but this run's
// unfinished block, and a Yes to the guard's question removes it, so that the
// report is as it was before the run.
void note_report_file_before_work(RecorderState&);

} // namespace recorder
