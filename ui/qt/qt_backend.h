#pragma once
// Real windows through Qt 6 Widgets. Linked into the programs only (the
// object library korvane_ui_qt), it offers itself to start_application when
// the program starts. A wait for the user blocks in Qt's event loop; it wakes
// for the window system's events, for a close request from the host (the
// signal pipe is watched) and a few times a second so that a wait on a file
// (the recorder's busy markers) sees it change.

#include "ui/application.h"

#include <QPointer>

#include <map>
#include <memory>
#include <vector>

class QSocketNotifier;
class QTimer;

namespace ui {

class FormWindow;

class QtBackend final : public Backend {
public:
    QtBackend();
    ~QtBackend() override;

    // Nothing when no window system can be reached (the program then runs
    // headless instead of aborting).
    static std::unique_ptr<Backend> make();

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

private:
    void sync_windows();
    void process_events(int block_milliseconds);
    void watch_host_signals();
    void delete_unloaded_windows();
    void paint_now(FormWindow&);

    std::map<Form const*, FormWindow*> m_windows;
    // Windows of unloaded forms, hidden, waiting to be deleted.
    std::vector<QPointer<FormWindow>> m_unloaded;
    QTimer* m_slice = nullptr;
    QSocketNotifier* m_host_signals = nullptr;
};

} // namespace ui
