#pragma once
// The generic binder of the Qt backend: one top-level window per shown form
// and one widget per control, kept in step with the model. Widgets follow the
// model (never the other way round): a click, a tick, typing or a choice in a
// list is handed to the control's own user-action method, whose rules (a
// disabled control does nothing) decide, and the widget is then brought back
// in step from the control. Sizes are twips / 15 = pixels.

#include "ui/form.h"

#include <QPointer>
#include <QWidget>

#include <map>
#include <set>

class QMenuBar;

namespace ui {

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

protected:
    void closeEvent(QCloseEvent*) override;

private:
    QWidget* make_widget(Control&);
    void make_menu(Control&);
    void sync(Control&);
    void sync_self();
    void note_changed(Control&);

    Form* m_form;
    QMenuBar* m_menu_bar = nullptr;
    QWidget* m_client = nullptr;
    std::map<Control*, QObject*> m_widgets; // a QWidget, or a QAction/QMenu for a menu
    std::set<Control*> m_changed;
    bool m_self_changed = true;
};

} // namespace ui
