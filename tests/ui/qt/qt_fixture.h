/*
 * Gives the Qt tests a ready form and the means to look at its widgets and act on them as a user
 * would. A test builds a SampleForm, shows it and pumps events; the fixture's lookups then lead
 * from a control to the widget that mirrors it through the form's window. Clicks and keys are sent
 * to those widgets, and the counters in the form tell which handlers ran. The lookups need a
 * window, so they are for forms that have been shown.
 */
#pragma once
// The Qt binder's tests: a form with every control kind, and a fixture that
// puts the Qt backend (offscreen platform) in place of the headless one.

#include "tests/ui/ui_fixture.h"
#include "ui/list_controls.h"
#include "ui/qt/form_window.h"
#include "ui/qt/list_model.h"
#include "ui/qt/qt_backend.h"
#include "ui/text_controls.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace qt_testing {

// Every control kind the binder knows, laid out as the programs do.
struct SampleForm : ui::Form {
    // The controls are added in the order the members are declared, because C++ initialises
    // members in that order whatever the list here says. Moving a field therefore changes the
    // order of the controls in the form.
    SampleForm()
        : ui::Form("SampleForm")
        , label(add<ui::Label>("Label1"))
        , ok(add<ui::Button>("Command1"))
        , cancel(add<ui::Button>("Command2"))
        , check(add<ui::CheckBox>("Check1"))
        , password(add<ui::TextBox>("Text1"))
        , notes(add<ui::TextBox>("Text2"))
        , list(add<ui::ListBox>("List1"))
        , combo(add<ui::ComboBox>("Combo1"))
        , hidden(add<ui::Button>("Command3"))
        , top(add<ui::MenuItem>("HelpTop"))
        , separator(add<ui::MenuItem>("Dummy1", "HelpTop"))
        , help(add<ui::MenuItem>("InstructionFunc", "HelpTop"))
    {
        set_caption("Sample");
        set_control_box(false);
        // Positions and sizes are in twips, 15 to a pixel, so this is a form of 400 x 300 pixels
        // at 100, 50.
        move(1500, 750, 6000, 4500);
        // The tags are there to show whether a caption is wrongly read as markup.
        label.set_caption("A <b>plain</b> text");
        label.set_color("#FF0000");
        label.set_font(9.75, true);
        label.set_centred(true);
        label.move(120, 120, 5000, 255);
        ok.set_caption("&Ok");
        ok.move(120, 3000, 1215, 495);
        ok.on_click = [this] { ++ok_clicks; };
        set_default_button(&ok);
        cancel.set_caption("&Cancel");
        cancel.move(1500, 3000, 1215, 495);
        cancel.on_click = [this] { ++cancel_clicks; };
        set_cancel_button(&cancel);
        check.set_caption("Tick");
        check.set_value(1);
        check.move(120, 480, 2000, 255);
        password.set_password_char('*');
        password.set_text("secret");
        password.set_enabled(false);
        password.move(120, 840, 2000, 315);
        notes.set_multi_line(true);
        notes.set_read_only(true);
        notes.set_text("line one\r\nline two");
        notes.move(3000, 840, 2500, 1200);
        // With sorting on, the three entries below end up as Apple, fig, pear, and tests that name
        // a row count on that order.
        list.set_sorted(true);
        list.set_multi_select(true);
        for (char const* entry : { "pear", "Apple", "fig" })
            list.add_item(entry);
        list.move(120, 1320, 2000, 1200);
        list.on_click = [this] { ++list_clicks; };
        combo.add_item("one");
        combo.add_item("two");
        combo.set_index(1);
        combo.move(3000, 2160, 2000, 315);
        hidden.set_visible(false);
        top.set_caption("&Help");
        separator.set_caption("-");
        help.set_caption("&Instructions");
        help.set_shortcut("F1");
        help.on_click = [this] { ++help_clicks; };
    }
    ui::Label& label;
    ui::Button& ok;
    ui::Button& cancel;
    ui::CheckBox& check;
    ui::TextBox& password;
    ui::TextBox& notes;
    ui::ListBox& list;
    ui::ComboBox& combo;
    ui::Button& hidden;
    ui::MenuItem& top;
    ui::MenuItem& separator;
    ui::MenuItem& help;
    int ok_clicks = 0;
    int cancel_clicks = 0;
    int list_clicks = 0;
    int help_clicks = 0;
};

// Each test gets a fresh fixture, and so a fresh Qt backend. Tests can still swap in a backend of
// their own, but must then point m_backend at it, since the lookups go through that pointer.
class QtBackendTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Qt reads the variable when the application object is made, so it has to be set before
        // the first backend is. A value already in the environment wins, which lets a run use real
        // windows.
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }

    QtBackendTest()
    {
        // Members are built before this body runs, so m_ui is in place first and the Qt backend
        // then replaces what it set up. The raw pointer is taken before the move, which hands
        // ownership away.
        auto backend = std::make_unique<ui::QtBackend>();
        m_backend = backend.get();
        ui::set_backend(std::move(backend));
    }

    ui::FormWindow& window_of(ui::Form const& form)
    {
        auto* window = m_backend->window_of(form);
        EXPECT_NE(window, nullptr);
        return *window;
    }

    template<typename Widget>
    Widget* widget(ui::Form const& form, ui::Control const& control)
    {
        // qobject_cast gives null when the widget is missing or of another class, and the failure
        // then names the control. It works for a QAction too, which is a QObject but no QWidget.
        auto* found = qobject_cast<Widget*>(window_of(form).widget_of(control));
        EXPECT_NE(found, nullptr) << control.name();
        return found;
    }

    // The view of a list control (a ListView is no Q_OBJECT of its own).
    ui::ListView* list_view(ui::Form const& form, ui::Control const& control)
    {
        auto* found = dynamic_cast<ui::ListView*>(window_of(form).widget_of(control));
        EXPECT_NE(found, nullptr) << control.name();
        return found;
    }
    // Reads the model's display text, which is what the view draws, so no painting is needed.
    static QString row_text(QListView const& view, int row) { return view.model()->index(row, 0).data().toString(); }
    static QString tooltip(QListView const& view, int row)
    {
        return view.model()->index(row, 0).data(Qt::ToolTipRole).toString();
    }

    // A click near the left edge: on a check box's indicator, inside a button.
    static void click(QWidget& target)
    {
        // The point is 6 pixels from the left edge and halfway down.
        QPointF centre(6, target.height() / 2.0);
        QPointF global = target.mapToGlobal(centre);
        // The last two button arguments differ between the events: the left button is held during
        // the press, and none is held once it is released.
        QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        // sendEvent() delivers at once, so the click's direct effects are there when this returns.
        // A disabled widget drops both events.
        QApplication::sendEvent(&target, &press);
        QApplication::sendEvent(&target, &release);
    }

    // A key as the window system delivers it: to the widget with the focus,
    // shortcuts first.
    static void press_key(QWidget& window, Qt::Key key)
    {
        QWidget* focused = QApplication::focusWidget();
        // Without a focused widget in this window the key goes to the window itself, so a focus
        // left in another window cannot take it.
        QTest::keyClick(focused && focused->window() == &window ? focused : &window, key);
    }

    ui_testing::UiFixture m_ui; // log to a string, end_program throws
    // Not owned: the pointer is good as long as the backend stays installed.
    ui::QtBackend* m_backend = nullptr;
};

} // namespace qt_testing
