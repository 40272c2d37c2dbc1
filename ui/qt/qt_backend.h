#pragma once
// Real windows through Qt 6 Widgets. The programs load it as a module of its
// own when they first need a window (ui/window_backend_module.h); the tests
// of the binder link its objects (korvane_ui_qt). A wait for the user blocks in Qt's event loop; it wakes
// for the window system's events, for a close request from the host (the
// signal pipe is watched) and a few times a second so that a wait on a file
// (the recorder's busy markers) sees it change. Driven by a script, it runs
// one step at each pump through the widgets (widget_script_performer.h) and
// never blocks waiting for a user who will not come.

#include "ui/application.h"
#include "ui/script_runner.h"

#include <QPointer>
#include <map>
#include <memory>
#include <vector>

class QSocketNotifier;
class QTimer;

namespace ui {

class FormWindow;
class WidgetScriptPerformer;

class QtBackend final : public Backend {
public:
    explicit QtBackend(WindowBackendOptions options = {});
    ~QtBackend() override;

    // Nothing when no window system can be reached (the program then runs
    // headless instead of aborting).
    static std::unique_ptr<Backend> make(WindowBackendOptions&);

    void form_unloaded(Form&) override;
    void form_shown(Form&) override;
    void form_hidden(Form&) override;
    Answer message_box(std::string_view text, Buttons, Icon, std::string_view title) override;
    void pump(bool waiting_for_user) override;
    void idle(int milliseconds) override;
    int screen_width_twips() const override;
    int screen_height_twips() const override;

    // The window of a loaded form that has been shown; tests.
    FormWindow* window_of(Form const&) const;

    // Lets window events run, blocking at most `block_milliseconds` when none
    // is pending.
    void process_events(int block_milliseconds);

private:
    // Notices the display's loss: from then on no Qt event runs (Qt would
    // end the process), the windows are gone, message boxes are answered as
    // without a display, and the program hears a session end.
    bool lost_display();
    // Waits outside Qt's loop for the display's connection or a host close
    // request, at most `milliseconds`.
    void wait_outside_qt(int milliseconds);
    void sync_windows();
    void watch_host_signals();
    void delete_unloaded_windows();
    void paint_now(FormWindow&);

    std::map<Form const*, FormWindow*> m_windows;
    // Windows of unloaded forms, hidden, waiting to be deleted.
    std::vector<QPointer<FormWindow>> m_unloaded;
    QTimer* m_slice = nullptr;
    QSocketNotifier* m_host_signals = nullptr;
    int m_boxes_up = 0; // message boxes on show, one inside another
    bool m_display_lost = false;
    std::unique_ptr<ScriptRunner> m_script;
    std::unique_ptr<WidgetScriptPerformer> m_performer;
};

} // namespace ui
