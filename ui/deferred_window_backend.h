#pragma once
// Real windows, started the first time the program needs one: a form shown,
// a message box, a wait for the user, or the screen's size (asked to place a
// window about to be shown). Until then no window exists and an event pump
// has nothing to run, so a program that never shows a window (the recorder
// without a question at shut-down) never starts the window backend. While
// it idles so, it watches the display itself: the display's end is the
// session's end for it, as it is for a program with windows.

#include "platform/display_watch.h"
#include "ui/application.h"

#include <functional>
#include <memory>

namespace ui {

class DeferredWindowBackend final : public Backend {
public:
    // Gives the backend to use from the first need on: the real windows, or
    // a headless backend when they cannot be had. Called at most once.
    using Starter = std::function<std::unique_ptr<Backend>()>;
    explicit DeferredWindowBackend(Starter);

    bool started() const { return m_backend != nullptr; }

    void form_loaded(Form&) override;
    void form_unloaded(Form&) override;
    void form_shown(Form&) override;
    void form_hidden(Form&) override;
    Answer message_box(std::string_view text, Buttons, Icon, std::string_view title) override;
    void pump(bool waiting_for_user) override;
    void idle(int milliseconds) override;
    int screen_width_twips() const override;
    int screen_height_twips() const override;

private:
    // Starts the windows now (once); nullptr when the display has gone, after
    // which no window is ever started.
    Backend* windows() const;
    // Notices the display's end while no window is up.
    bool lost_display();

    Starter m_starter;
    mutable std::unique_ptr<Backend> m_backend;
    mutable platform::DisplayWatch m_display;
    bool m_display_watched = false;
    bool m_display_lost = false;
};

} // namespace ui
