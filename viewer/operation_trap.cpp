#include "viewer/operation_trap.h"

#include "common/program_files.h"
#include "ui/application.h"
#include "viewer/viewer_state.h"

#include <exception>
#include <new>

namespace viewer {

std::string operation_failure_message(std::string_view description, std::string_view source,
    std::string_view current_activity, std::string_view operation_name)
{
    std::string text(description);
    text += " occurred in ";
    text += source;
    if (!current_activity.empty()) {
        text += " while ";
        text += current_activity;
    }
    text += ". ";
    text += operation_name;
    text += " has been cancelled to avoid program crash.";
    return text;
}

namespace {

void report_failure(
    ViewerState& state, std::string_view operation_name, std::string_view description, std::string_view source)
{
    // The operation's files were closed as its steps unwound; what remains on
    // the screen of it is the progress window.
    unload_wait_form(state);
    if (auto* left_over = ui::find_form("WaitForm"))
        left_over->hide();

    auto text = operation_failure_message(description, source, state.current_activity, operation_name);
    ui::message_box(text, ui::Buttons::Ok, ui::Icon::None, kTrapMessageTitle);

    // An operation that failed while the main window was disabled would
    // otherwise leave the viewer with no window the user can reach.
    if (auto* main = state.main_window)
        main->set_enabled(true);
    show_main_window(state);
}

} // namespace

void operation_trap(
    ViewerState& state, std::string_view operation_name, std::function<korvane::Result<void>()> const& operation)
{
    try {
        auto done = operation();
        if (!done) {
            auto const& error = done.error();
            report_failure(
                state, operation_name, error.description, error.source.empty() ? common::kProductName : error.source);
        }
    } catch (std::bad_alloc const&) {
        report_failure(state, operation_name, "Out of memory", common::kProductName);
    } catch (std::exception const& failure) {
        report_failure(state, operation_name, failure.what(), common::kProductName);
    }
}

} // namespace viewer
