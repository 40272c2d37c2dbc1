// The Qt binder under the offscreen platform: widgets mirror their controls,
// model changes reach the widgets at the next pump, and what the user does to
// a widget reaches the model through its own rules.

#include "ui/qt/qt_backend.h"

#include "tests/ui/qt/qt_fixture.h"
#include "tests/ui/ui_fixture.h"
#include "ui/list_controls.h"
#include "ui/qt/form_font.h"
#include "ui/qt/form_window.h"
#include "ui/qt/list_model.h"
#include "ui/qt/title_bar.h"
#include "ui/qt/window_metrics.h"
#include "ui/text_controls.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

// Fontconfig keeps its caches for the life of the process; a leak check of
// a sanitizer build is not about them.
extern "C" char const* __lsan_default_suppressions()
{
    // The text is a list of patterns, one to a line, for the leak checker's runtime. It drops a
    // leak when a frame of its allocation stack lies in the named library, so leaks whose stacks
    // do not pass through that library still fail the run.
    return "leak:libfontconfig.so\n";
}

namespace {

using qt_testing::QtBackendTest;
using qt_testing::SampleForm;

TEST_F(QtBackendTest, WidgetsMirrorTheirControls)
{
    // The window is made for a form that has been shown, and the pump after show() lets pending
    // work finish, so the test shows, pumps and then looks.
    SampleForm form;
    form.show();
    ui::do_events();
    auto& window = window_of(form);

    EXPECT_EQ(window.windowTitle(), "Sample");
    EXPECT_EQ(window.title_bar().close_button(), nullptr) << "a form without a control box has no close button";
    // The outer 6000 x 4500 twips less a fixed border, the caption and the menu bar.
    auto client = ui::client_size(ui::BorderStyle::FixedSingle, true, 6000, 4500);
    EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "a fixed border is not resizable";
    // At 15 twips to a pixel the 6000 twips are 400 pixels. This border takes 3 pixels on each
    // side, so the client is 394 wide and 394 + 2 * 3 gives the 400 back.
    EXPECT_EQ(window.width(), client.width + 2 * ui::frame_size(ui::BorderStyle::FixedSingle).side)
        << "the form's outer width, its frame drawn inside";
    // The form's position is in twips as well: 1500 / 15 = 100 and 750 / 15 = 50.
    EXPECT_EQ(window.pos(), QPoint(100, 50));

    auto* label = widget<QLabel>(form, form.label);
    EXPECT_EQ(label->text(), "A <b>plain</b> text");
    EXPECT_EQ(label->textFormat(), Qt::PlainText) << "a caption is never read as markup";
    EXPECT_TRUE(label->alignment() & Qt::AlignHCenter);
    EXPECT_TRUE(label->font().bold());
    EXPECT_DOUBLE_EQ(label->font().pointSizeF(), ui::scaled_points(9.75));
    // The colour group is named because a palette otherwise answers for its current group, which
    // depends on whether the window is active.
    EXPECT_EQ(label->palette().color(QPalette::Active, QPalette::WindowText), QColor("#FF0000"));
    // The label's 120, 120, 5000, 255 twips become 8, 8, 333 and 17 pixels; 5000 / 15 is 333.33
    // and loses its fraction.
    EXPECT_EQ(label->geometry(), QRect(8, 8, 333, 17));

    auto* ok = widget<QPushButton>(form, form.ok);
    EXPECT_EQ(ok->text(), "&Ok");
    EXPECT_TRUE(ok->isDefault());
    // isVisibleTo() asks whether the widget would show whenever its window does, so the answer is
    // about the control's own hidden state and not about the window.
    EXPECT_FALSE(widget<QPushButton>(form, form.hidden)->isVisibleTo(&window));
    EXPECT_TRUE(widget<QCheckBox>(form, form.check)->isChecked());

    auto* password = widget<QLineEdit>(form, form.password);
    EXPECT_EQ(password->text(), "secret");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(password->isEnabled());
    auto* notes = widget<QPlainTextEdit>(form, form.notes);
    EXPECT_TRUE(notes->isReadOnly());
    // The control holds a CR LF pair, but the editor keeps lines as blocks and joins them with a
    // single newline when it is read back.
    EXPECT_EQ(notes->toPlainText(), "line one\nline two");
    EXPECT_EQ(notes->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    auto* list = list_view(form, form.list);
    ASSERT_EQ(list->model()->rowCount(), 3);
    EXPECT_EQ(row_text(*list, 0), "Apple");
    // The entries were added as pear, Apple, fig; the sorted list puts pear last, and the view's
    // rows follow the control's order.
    EXPECT_EQ(row_text(*list, 2), "pear");
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::MultiSelection);
    auto* combo = widget<QComboBox>(form, form.combo);
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentText(), "two");

    auto* menu = widget<QMenu>(form, form.top);
    EXPECT_EQ(menu->title(), "&Help");
    auto* separator = widget<QAction>(form, form.separator);
    EXPECT_TRUE(separator->isSeparator());
    // The caption "-" is what makes the item a separator, so it must not turn up as text in the
    // menu.
    EXPECT_TRUE(separator->text().isEmpty());
    EXPECT_EQ(widget<QAction>(form, form.help)->shortcut(), QKeySequence(Qt::Key_F1));
}

TEST_F(QtBackendTest, ModelChangesReachTheWidgetsAtThePump)
{
    SampleForm form;
    form.show();
    ui::do_events();
    // The changes are made in one batch with no pump between them, so a single pump has to carry
    // them all over, including several to the same list.
    form.set_caption("Renamed");
    form.check.set_value(0);
    form.password.set_password_char(0);
    form.hidden.set_visible(true);
    form.ok.set_enabled(false);
    form.list.add_item("banana");
    // The sorted list now holds Apple, banana, fig, pear, so entry 0 is Apple and entry 3, removed
    // next, is pear. The mark is set before the removal and has to stay on Apple.
    form.list.set_marked(0, true);
    form.list.remove_item(3); // "pear"
    form.combo.clear();
    form.help.set_enabled(false);
    ui::do_events();

    auto& window = window_of(form);
    EXPECT_EQ(window.windowTitle(), "Renamed");
    EXPECT_FALSE(widget<QCheckBox>(form, form.check)->isChecked());
    EXPECT_EQ(widget<QLineEdit>(form, form.password)->echoMode(), QLineEdit::Normal);
    EXPECT_TRUE(widget<QPushButton>(form, form.hidden)->isVisibleTo(&window));
    EXPECT_FALSE(widget<QPushButton>(form, form.ok)->isEnabled());
    auto* list = list_view(form, form.list);
    ASSERT_EQ(list->model()->rowCount(), 3);
    QStringList shown;
    for (int i = 0; i < list->model()->rowCount(); ++i)
        shown << row_text(*list, i);
    EXPECT_EQ(shown, QStringList({ "Apple", "banana", "fig" }));
    EXPECT_TRUE(list->selectionModel()->isRowSelected(0));
    EXPECT_FALSE(list->selectionModel()->isRowSelected(1));
    EXPECT_EQ(widget<QComboBox>(form, form.combo)->count(), 0);
    EXPECT_FALSE(widget<QAction>(form, form.help)->isEnabled());
}

TEST_F(QtBackendTest, UserActionsReachTheModelThroughItsRules)
{
    SampleForm form;
    // SampleForm disables this box, and a disabled widget ignores key events, so the typing below
    // would do nothing without this.
    form.password.set_enabled(true);
    form.show();
    ui::do_events();
    auto& window = window_of(form);

    widget<QPushButton>(form, form.ok)->click();
    EXPECT_EQ(form.ok_clicks, 1);
    click(*widget<QCheckBox>(form, form.check));
    EXPECT_EQ(form.check.value(), 0);
    auto* password = widget<QLineEdit>(form, form.password);
    // With the whole text selected the typed character replaces "secret" instead of being added to
    // it, which is why the model ends with just "x".
    password->selectAll();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
    QApplication::sendEvent(password, &key);
    EXPECT_EQ(form.password.text(), "x");

    auto* list = list_view(form, form.list);
    // Row 2 is "pear" in the sorted list. Changing the selection model stands for the user's mark,
    // and the control has to see it as one mark and one click.
    list->selectionModel()->select(list->model()->index(2, 0), QItemSelectionModel::Select);
    EXPECT_TRUE(form.list.marked(2));
    EXPECT_EQ(form.list_clicks, 1);
    // Qt sends activated() when the user picks an entry and not when the program sets the index,
    // so the test emits the signal itself to play the user.
    emit widget<QComboBox>(form, form.combo)->activated(0);
    EXPECT_EQ(form.combo.index(), 0);
    widget<QAction>(form, form.help)->trigger();
    EXPECT_EQ(form.help_clicks, 1);
    // Return goes to the default button and Escape to the cancel button, as set by the form. The
    // first click() already counted once, so ok_clicks reaches 2 while cancel_clicks is 1.
    press_key(window, Qt::Key_Return);
    press_key(window, Qt::Key_Escape);
    EXPECT_EQ(form.ok_clicks, 2);
    EXPECT_EQ(form.cancel_clicks, 1);

    // A disabled form takes no input: its widgets do not even change for a moment.
    form.set_enabled(false);
    ui::do_events();
    int toggles = 0;
    // Counting the signal catches a box that flips and is put back at once; isChecked() afterwards
    // would look the same in both cases.
    QObject::connect(widget<QCheckBox>(form, form.check), &QCheckBox::toggled, [&toggles] { ++toggles; });
    click(*widget<QCheckBox>(form, form.check));
    EXPECT_EQ(toggles, 0);
    widget<QAction>(form, form.help)->trigger();
    ui::do_events();
    EXPECT_EQ(form.check.value(), 0);
    EXPECT_FALSE(widget<QCheckBox>(form, form.check)->isChecked());
    EXPECT_EQ(form.help_clicks, 1);

    // A tick the model refuses is taken back from the widget.
    form.set_enabled(true);
    // A hidden control refuses the user's click in the model, yet its widget is still enabled, so
    // click() below does toggle it. That makes the widget and the model disagree, and the binder
    // has to untick the widget again.
    form.check.set_visible(false);
    ui::do_events();
    widget<QCheckBox>(form, form.check)->click();
    EXPECT_EQ(form.check.value(), 0);
    EXPECT_FALSE(widget<QCheckBox>(form, form.check)->isChecked());
}

TEST_F(QtBackendTest, ClosingTheWindowAsksTheForm)
{
    ui::Form form("Closable");
    std::optional<ui::CloseReason> asked;
    bool refuse = true;
    // Returning true refuses the close and false lets it go on. The reason is kept in an optional
    // so that a request that never came can be told from one that did.
    form.on_close_request = [&](ui::CloseReason reason) {
        asked = reason;
        return refuse;
    };
    form.show();
    ui::do_events();
    auto& window = window_of(form);
    EXPECT_NE(window.title_bar().close_button(), nullptr);

    window.close();
    EXPECT_EQ(asked, ui::CloseReason::User);
    EXPECT_TRUE(form.visible()) << "a refused close keeps the window";
    EXPECT_TRUE(window.isVisible());

    refuse = false;
    // Once the form agrees, the same call both closes the form and hides its window.
    window.close();
    EXPECT_TRUE(form.closed());
    EXPECT_FALSE(window.isVisible());

    // Without a close box the user cannot close a window at all.
    asked.reset();
    // The reset above drops the reason left by the earlier closes; the test needs it empty to show
    // that this close never asks the form. The form is shown again first because it was closed.
    form.set_control_box(false);
    form.show();
    ui::do_events();
    window.close();
    EXPECT_FALSE(asked.has_value());
    EXPECT_TRUE(form.visible());
}

TEST_F(QtBackendTest, AnUnloadedFormsWindowGoesOnceNoneOfItsEventsRuns)
{
    auto form = std::make_unique<SampleForm>();
    // The handler destroys the form and pumps while the button's click is still on the stack.
    // Deleting the window in that inner pump would pull the button from under its own click()
    // call.
    form->ok.on_click = [&form] {
        form.reset(); // the form unloads from its own button
        ui::do_events();
    };
    form->show();
    ui::do_events();
    // A QPointer turns null when its object is deleted, so the test can ask about the window after
    // the form is gone without touching freed memory.
    QPointer<QWidget> window = &window_of(*form);
    QPointer<QPushButton> ok = widget<QPushButton>(*form, form->ok);
    ok->click();
    EXPECT_FALSE(form);
    EXPECT_FALSE(window.isNull()) << "not deleted while its own click ran";
    // This pump runs outside the click, so now the window may be deleted.
    ui::do_events();
    EXPECT_TRUE(window.isNull());

    // A form that is never shown gets no window.
    ui::Form hidden("Hidden");
    ui::do_events();
    // The backend is asked directly because the fixture's window_of() counts a missing window as a
    // failure.
    EXPECT_EQ(m_backend->window_of(hidden), nullptr);
}

TEST_F(QtBackendTest, MessageBoxesAnswerWithTheButtonPressed)
{
    struct Case {
        ui::Buttons buttons;
        QMessageBox::StandardButton pressed; // NoButton: closed from its title bar
        ui::Answer answer;
    };
    // A box closed from its title bar gives the answer that declines: No for YesNo and Cancel for
    // OkCancel. A box with just Ok has nothing to decline and gives Ok.
    Case const cases[] = {
        { ui::Buttons::YesNo, QMessageBox::No, ui::Answer::No },
        { ui::Buttons::YesNo, QMessageBox::NoButton, ui::Answer::No },
        { ui::Buttons::OkCancel, QMessageBox::Ok, ui::Answer::Ok },
        { ui::Buttons::OkCancel, QMessageBox::NoButton, ui::Answer::Cancel },
        { ui::Buttons::Ok, QMessageBox::NoButton, ui::Answer::Ok },
    };
    for (auto const& c : cases) {
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString text;
        // message_box() does not return until the box is answered, so the reply has to be queued
        // before the call. The timer fires inside the box's own event loop, when the box is the
        // active modal widget.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            icon = box->icon();
            text = box->text();
            if (c.pressed == QMessageBox::NoButton)
                box->reject();
            else
                box->button(c.pressed)->click();
        });
        EXPECT_EQ(ui::message_box("Do <i>it</i>?", c.buttons, ui::Icon::Question, "Title"), c.answer);
        EXPECT_EQ(icon, QMessageBox::Question);
        // The text comes back with its tags as typed.
        EXPECT_EQ(text, "Do <i>it</i>?");
    }
}

TEST(WindowMetrics, ClientAreaIsTheOuterSizeLessTheFrame)
{
    struct Case {
        ui::BorderStyle border;
        bool menu;
        int width, height; // pixels
    };
    // The outer size is 3600 x 3030 twips, or 240 x 202 pixels. A fixed border takes 3 pixels a
    // side and the caption 19, so 240 - 6 = 234 and 202 - 6 - 19 = 177; a menu bar takes 19 more,
    // giving 158. A sizable border takes 4 a side, and no border leaves the full size with no
    // caption.
    Case const cases[] = {
        { ui::BorderStyle::FixedSingle, false, 234, 177 },
        { ui::BorderStyle::FixedSingle, true, 234, 158 },
        { ui::BorderStyle::FixedDialog, false, 234, 177 },
        { ui::BorderStyle::Sizable, false, 232, 175 },
        { ui::BorderStyle::None, false, 240, 202 },
    };
    for (auto const& c : cases) {
        auto size = ui::client_size(c.border, c.menu, 3600, 3030);
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, c.height);
    }
    // The frame, caption and menu bar need 6 + 19 + 19 = 44 pixels, more than the outer height of
    // 0, so the height is held at 1 instead of going negative.
    EXPECT_EQ(ui::client_size(ui::BorderStyle::FixedSingle, true, 0, 0).height, 1);
}

TEST(WindowMetrics, AWindowGrowsToHoldAControlThatStartsInsideIt)
{
    ui_testing::UiFixture ui;
    ui::Form form("Tight");
    form.move(0, 0, 3000, 1500); // client 194 x 75 pixels
    auto& button = form.add<ui::Button>("Command1");
    // The top is at 900 / 15 = 60 pixels, inside the client height of 75, and 495 / 15 = 33 more
    // puts the bottom at 93, outside it. Starting inside is what makes the window grow for it.
    button.move(120, 900, 1215, 495); // bottom at 93 pixels
    auto& parked = form.add<ui::Button>("Command2");
    parked.move(120, 20000, 1215, 495); // wholly outside: stays outside
    auto size = ui::window_client_size(form, false);
    EXPECT_EQ(size.width, 194);
    // The height becomes the button's bottom plus a margin of 8, so 101. The parked button starts
    // at pixel 1333 and adds nothing, and the width stays because both buttons end at 8 + 81 = 89.
    EXPECT_EQ(size.height, 93 + 8);
}

} // namespace
