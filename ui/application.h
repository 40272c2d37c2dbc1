#pragma once
// The application: the loaded forms, the event pump, message boxes, the
// screen, and the backend behind them, chosen by KORVANE_UI:
//   qt            real windows (default when DISPLAY or WAYLAND_DISPLAY is set);
//                 with KORVANE_UI_SCRIPT=FILE driven by a script of user
//                 actions through the widgets, KORVANE_UI_SHOTS=FOLDER saving
//                 a picture of the window at each dump
//   headless      no windows; message boxes logged and answered with their default
//   script:FILE   headless, driven by a script of user actions
// The log goes to KORVANE_UI_LOG, else standard output under script:,
// nowhere under qt and standard error otherwise.

#include "ui/form.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

enum class Buttons { Ok, OkCancel, YesNo };
enum class Icon { None, Critical, Question, Exclamation };
enum class Answer { Ok, Cancel, Yes, No };

// Exit statuses of a scripted (or headless) program that cannot go on.
inline constexpr int kExitScriptEnded = 3;
inline constexpr int kExitScriptError = 4;

class Backend {
public:
    virtual ~Backend() = default;
    virtual void form_loaded(Form&) { }
    virtual void form_unloaded(Form&) { }
    virtual void form_shown(Form&) { }
    virtual void form_hidden(Form&) { }
    virtual Answer message_box(std::string_view text, Buttons, Icon, std::string_view title) = 0;
    // Lets pending events run. When `waiting_for_user`, the program has
    // nothing to do until the user acts: a backend may block until an event
    // arrives, and ends the program (status 3) when none ever can.
    virtual void pump(bool waiting_for_user) = 0;
    // Lets pending events run while the program idles without waiting for the
    // user (idle_until): blocks at most `milliseconds` when nothing is pending,
    // and never ends the program. The default pumps once, then waits for a
    // host signal.
    virtual void idle(int milliseconds);
    virtual int screen_width_twips() const { return 15360; }
    virtual int screen_height_twips() const { return 11520; }
};

// Chooses the backend from KORVANE_UI, and starts watching the host's close
// requests. Real windows start when the program first needs one (at once
// when a script drives them). Call once, early in main().
void start_application();
// Uses the given backend (tests).
void set_backend(std::unique_ptr<Backend>);
// The backend in use; a headless one until start_application or set_backend.
Backend& backend();

class ScriptRunner;

// What a window backend is started with: the script that drives it (nullptr
// for none) and the host folder its dumps save pictures in ("" none).
struct WindowBackendOptions {
    std::unique_ptr<ScriptRunner> script;
    std::string shots_folder;
};

// The real window backend (Qt) is loaded from its module when the program
// first needs a window (ui/window_backend_module.h); a backend linked into a
// program (tests) may be set here instead. The maker returns nothing when it
// cannot open a display; it then leaves the script in the options untouched.
using BackendFactory = std::unique_ptr<Backend> (*)(WindowBackendOptions&);
void set_window_backend_factory(BackendFactory);

// The loaded forms, in load order.
std::vector<Form*> const& loaded_forms();
Form* find_form(std::string_view name);
void register_form(Form&);
void unregister_form(Form&);

// The form that receives the host's close requests (SIGTERM/SIGHUP as
// Windows ending, SIGINT as task list). Without one, a request ends the
// program with status 0, as a program whose windows all agree to close.
void set_host_close_target(Form*);

// Routes the host's pending close requests to the host close target (or ends
// the program with status 0 when there is none); true when one was taken.
bool take_host_close_requests();

// Lets pending events run once: host close requests, one script action,
// the backend's own events.
void do_events();
// A wait for the user: runs events until done() is true. Headless, it ends
// the program ("script ended", status 3); under a script it runs the actions
// one by one and ends the program the same way when they are used up.
void wait_until(std::function<bool()> const& done);
// Idles without waiting for the user (the resident recorder): runs events,
// blocking between them, until done() is true. Never ends as a used-up script.
void idle_until(std::function<bool()> const& done);

// Every backend logs the box as `msgbox title="T" icon=... buttons=... text="..."`.
// Headless answers the default (Ok, or Yes); a script answers with its next line.
Answer message_box(std::string_view text, Buttons = Buttons::Ok, Icon = Icon::None, std::string_view title = "");

int screen_width_twips();
int screen_height_twips();

// One line to the log.
void log_line(std::string_view line);

// Ends the program with the status, flushing the log.
[[noreturn]] void end_program(int status);

// Tests: sends the log to `stream` (nullptr: back to the log start_application chose).
void set_log_stream(std::ostream* stream);
// Tests: end_program calls `hook` first; a hook that throws keeps the process
// alive. An empty hook restores the plain exit.
void set_end_program_hook(std::function<void(int status)> hook);

} // namespace ui
