#pragma once
// The generic binder of the Qt backend: one top-level window per shown form
// and one widget per control, kept in step with the model. Widgets follow the
// model (never the other way round): a click, a tick, typing or a choice in a
// list is handed to the control's own user-action method, whose rules (a
// disabled control does nothing) decide, and the widget is then brought back
// in step from the control. Geometry follows window_metrics.h.

#include "ui/form.h"

#include <QWidget>
#include <functional>
#include <map>
#include <set>

class QMenuBar;

namespace ui {

class TitleBar;

class FormWindow final : public QWidget {
public:
    explicit FormWindow(Form& form);
    ~FormWindow() override;

    Form* form() const { return m_form; }
    // Forgets the form (it is being unloaded); the window is deleted later.
    void detach();
    // Makes widgets for controls added since the last call.
    void bind_new_controls();
    // Brings every widget whose control changed back in step.
    void sync_changed();
    void sync_all();
    // Gives the keyboard focus to the control the program chose, if any.
    void apply_focus();

    // Runs a user action on `control` unless the form has gone, and brings
    // its widget back in step afterwards (the model may have refused it).
    void act(Control& control, std::function<void()> const& action);

    // Closes the window as the window system would, for the given reason: the
    // form's close handler decides.
    void close_for(CloseReason reason);

    // The widget (QWidget, QMenu or QAction) bound to a control; tests.
    QObject* widget_of(Control const&) const;
    // The title bar the window draws (hidden for a form without a border).
    TitleBar& title_bar() const;

    // How many user actions (and close requests) of any window are running:
    // while one is, a window may be deep in one of its own events and must
    // not be deleted.
    static int actions_running();
    // Brings forward and activates the shown, enabled window used last (the
    // dialog that disabled the window the user clicked); nullptr when none is.
    static FormWindow* raise_usable_window();
    // The window on show that was shown or activated last, other than
    // `except`; nullptr when none is.
    static FormWindow* last_shown_window(FormWindow const* except);
    // Makes the window stand over the window that opens it (a dialog over
    // its owner): the window system keeps it above that window and, with
    // most task bars, out of the task bar.
    void stand_over(FormWindow* owner);

protected:
    bool event(QEvent*) override;
    void closeEvent(QCloseEvent*) override;
    // Enter and Esc that no widget took (an open drop-down list keeps its
    // own) press the default and the cancel button.
    void keyPressEvent(QKeyEvent*) override;
    // The frame around the title bar, menu bar and client area.
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void changeEvent(QEvent*) override;

private:
    void make_menu(Control&);
    void sync_menu(Control&);
    void sync_self();
    void press_enter();
    void press_escape();
    bool has_visible_menu() const;

    Form* m_form;
    QMenuBar* m_menu_bar = nullptr;
    TitleBar* m_title = nullptr;
    QWidget* m_client = nullptr;
    std::map<Control const*, QObject*> m_widgets; // a QWidget, or a QAction/QMenu for a menu
    std::set<Control*> m_changed;
    bool m_self_changed = true;
    // What sync_self last applied, so that a change of caption does not move
    // a window the user has moved.
    QRect m_applied_geometry;
    QSize m_applied_size;
    unsigned m_applied_focus_request = 0;
    CloseReason m_close_reason = CloseReason::User;
    bool m_close_delivered = false;
};

} // namespace ui
