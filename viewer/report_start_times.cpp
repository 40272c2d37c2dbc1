/*
 * Shows the start times of past runs and of the current one in a window and prints them on
 * request. The report file gives the past entries, and the first line of the snapshot file gives
 * the current run. The window itself just records that Print was pressed and ends its wait; the
 * operation outside it then prints and waits again until Close. The main window stays disabled
 * meanwhile.
 */
#include "viewer/report_start_times.h"

#include "common/dialog_wait.h"
#include "common/file_tests.h"
#include "common/program_files.h"
#include "common/window_tools.h"
#include "platform/errors.h"
#include "platform/printer.h"
#include "platform/text_file.h"
#include "survey/report_file.h"
#include "ui/application.h"
#include "viewer/reports/start_time_list.h"
#include "viewer/viewer_state.h"

#include <memory>

namespace viewer {

StartDisplay::StartDisplay()
    : Form("StartDisplay")
    , m_times(add<ui::ListBox>("List1"))
    , m_print(add<ui::Button>("Command1"))
    , m_close(add<ui::Button>("Command2"))
{
    set_caption("Computer start times");
    set_border_style(ui::BorderStyle::FixedDialog);
    set_control_box(false);
    set_min_button(false);
    set_max_button(false);
    set_show_in_taskbar(false);
    move(0, 0, 5235, 4650);

    m_times.move(120, 120, 4875, 3375);
    m_times.set_font(0, true);

    m_print.set_caption("&Print");
    m_print.move(960, 3660, 1215, 495);
    // The flag is set before the wait ends, because wait_for_print_request reads it as soon as the
    // wait returns.
    m_print.on_click = [this] {
        m_print_requested = true;
        m_dialog.end_wait();
    };

    m_close.set_caption("&Close");
    m_close.move(3000, 3660, 1215, 495);
    m_close.on_click = [this] { m_dialog.confirm(); };

    // A close asked for by the user just gets true; for any other reason the program ends with
    // code 0.
    on_close_request = [](ui::CloseReason reason) {
        if (reason == ui::CloseReason::User)
            return true;
        ui::end_program(0);
    };

    common::centre_window(*this);
}

bool StartDisplay::wait_for_print_request()
{
    // Print and Close both end the wait as Confirmed; the request tells them apart.
    static_cast<void>(m_dialog.wait());
    bool requested = m_print_requested;
    // Cleared for the next round; left set, a later Close would be taken for another Print.
    m_print_requested = false;
    return requested;
}

namespace {

korvane::Result<std::vector<std::string>> read_start_times(
    std::string const& report_path, std::string const& snapshot_path)
{
    auto report = survey::ReportFileReader::open(report_path);
    if (!report.ok())
        return report.error();
    auto entries = start_time_entries(report.value());

    auto snapshot = platform::TextReader::open(snapshot_path);
    if (!snapshot.ok())
        return snapshot.error();
    auto first_line = snapshot->read_line();
    // An empty snapshot file is an error, since there is no line to describe the current run.
    if (!first_line)
        return platform::make_error(platform::kInputPastEndOfFile, snapshot_path);
    add_current_run(entries, *first_line);
    return entries;
}

// Enables the main window again however the operation ends.
struct MainWindowDisabled {
    explicit MainWindowDisabled(ui::Form* main)
        : main(main)
    {
        // With a null pointer both the constructor and the destructor leave the windows alone.
        if (main)
            main->set_enabled(false);
    }
    ~MainWindowDisabled()
    {
        if (main)
            main->set_enabled(true);
    }
    ui::Form* main;
};

} // namespace

// Asks on every call, unlike the report window's prompt. Declining returns success with nothing
// printed, so the caller goes back to waiting.
korvane::Result<void> print_start_times(std::vector<std::string> const& entries)
{
    auto answer = ui::message_box(
        "Make sure printer is on and ready to print.", ui::Buttons::OkCancel, ui::Icon::None, "Prepare Printer");
    if (answer != ui::Answer::Ok)
        return {};
    platform::PrintJob job;
    for (auto const& entry : entries)
        job.print_line(entry);
    return job.end_document();
}

korvane::Result<void> report_start_times(ViewerState const& state)
{
    std::string report_path = state.path_of(common::kReportFileName);
    if (!common::file_exists(report_path)) {
        ui::message_box("No reports have been generated yet.", ui::Buttons::Ok, ui::Icon::Critical, "Sorry");
        return {};
    }
    auto entries = read_start_times(report_path, state.path_of(state.snapshot_file_name));
    if (!entries)
        return entries.error();

    // The window is loaded only once the list is known, so a failure above
    // leaves nothing of it behind.
    auto display = std::make_unique<StartDisplay>();
    for (auto& entry : entries.value())
        display->times().add_item(entry);

    // Declared after display, so on a failed print it is destroyed first: the main window is
    // enabled again before the start times window goes.
    MainWindowDisabled main_disabled(state.main_window);
    display->show();
    while (display->wait_for_print_request()) {
        // A failed print ends the window; the error trap reports it.
        if (auto printed = print_start_times(display->times().items()); !printed)
            return printed;
    }
    display.reset();
    return {};
}

} // namespace viewer
