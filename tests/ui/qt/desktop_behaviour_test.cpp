// What a user on a desktop meets in the windows: keys in an open drop-down,
// one font for all captions, dialogs over their owners and out of the task
// bar, disabled windows drawn disabled, backgrounds, blank titles, and long
// list entries shown whole.

#include "tests/ui/qt/qt_fixture.h"
#include "ui/qt/form_font.h"
#include "ui/qt/title_bar.h"
#include "ui/qt/window_metrics.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QWindow>

namespace {

using qt_testing::QtBackendTest;
using qt_testing::SampleForm;

// The same two keys are sent first to the open list and then to the closed combo box; the form's
// click counters tell which of the two acted on them.
TEST_F(QtBackendTest, AnOpenDropDownKeepsEnterAndEscapeToItself)
{
    SampleForm form;
    form.show();
    ui::do_events();
    auto* combo = widget<QComboBox>(form, form.combo);

    // Esc closes the list alone: the window's Cancel is not pressed.
    combo->showPopup();
    // Asserted, because with the list never open the checks that it closed would pass without
    // proving anything.
    ASSERT_TRUE(combo->view()->isVisible());
    QTest::keyClick(combo->view(), Qt::Key_Escape);
    EXPECT_FALSE(combo->view()->isVisible());
    EXPECT_EQ(form.cancel_clicks, 0);
    EXPECT_TRUE(form.visible());

    // Enter picks the entry and closes the list; Ok is not pressed.
    combo->showPopup();
    // This only highlights the entry in the open list; the form's combo takes it over when Return
    // is pressed.
    combo->view()->setCurrentIndex(combo->model()->index(0, 0));
    QTest::keyClick(combo->view(), Qt::Key_Return);
    EXPECT_FALSE(combo->view()->isVisible());
    EXPECT_EQ(form.combo.index(), 0);
    EXPECT_EQ(form.ok_clicks, 0);

    // With the list closed, the keys are the window's again.
    QTest::keyClick(combo, Qt::Key_Return);
    QTest::keyClick(combo, Qt::Key_Escape);
    EXPECT_EQ(form.ok_clicks, 1);
    EXPECT_EQ(form.cancel_clicks, 1);
}

TEST_F(QtBackendTest, EveryCaptionIsSetInTheOneFontAndTheWidestFitsItsBox)
{
    ui::Form form("Items");
    form.move(0, 0, 6000, 3000);
    auto& wide = form.add<ui::CheckBox>("Check7");
    wide.set_caption("Configuration file changes");
    // Sizes are in twips, 15 to a pixel, so this box is 137 pixels wide.
    wide.move(240, 240, 2055, 255);
    auto& narrow = form.add<ui::CheckBox>("Check1");
    narrow.set_caption("c:");
    narrow.move(240, 600, 2055, 255);
    auto& label = form.add<ui::Label>("Label1");
    label.set_caption("Directories Removed:");
    // The label asks for a font of its own, yet must end up at the form font's point size. Further
    // down only that size is compared for it, not the whole font as for the check boxes.
    label.set_font(8.25, true);
    label.move(240, 960, 1695, 255);
    form.show();
    ui::do_events();

    auto* wide_box = widget<QCheckBox>(form, wide);
    auto* narrow_box = widget<QCheckBox>(form, narrow);
    EXPECT_EQ(wide_box->font(), narrow_box->font());
    EXPECT_EQ(wide_box->font(), ui::form_font());
    // AnyStretch is what a font reports when no stretch factor was set on it.
    EXPECT_EQ(wide_box->font().stretch(), QFont::AnyStretch) << "no caption is squeezed";
    QStyle* style = wide_box->style();
    // The caption does not have the full width: the indicator and the gap after it come off first,
    // and the text has to fit in what remains.
    int room = wide_box->width() - style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, wide_box)
        - style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, wide_box);
    EXPECT_LE(QFontMetrics(wide_box->font()).horizontalAdvance(wide_box->text()), room);

    auto* heading = widget<QLabel>(form, label);
    EXPECT_EQ(heading->font().pointSizeF(), ui::form_font().pointSizeF());
    EXPECT_LE(QFontMetrics(heading->font()).horizontalAdvance(heading->text()), heading->width());
}

// Nothing here names the owner. The dialog takes the window that is already showing as its
// transient parent, so the owner has to be shown first.
TEST_F(QtBackendTest, ADialogStandsOverItsOwnerAndSomeStayOutOfTheTaskBar)
{
    SampleForm owner;
    owner.show();
    ui::do_events();
    ui::Form dialog("Dialog");
    dialog.set_show_in_taskbar(false);
    dialog.show();
    ui::do_events();
    auto& owner_window = window_of(owner);
    auto& dialog_window = window_of(dialog);
    // A widget has no window handle until its native window exists, and the next check goes
    // through the pointer.
    ASSERT_NE(dialog_window.windowHandle(), nullptr);
    EXPECT_EQ(dialog_window.windowHandle()->transientParent(), owner_window.windowHandle());
    // Keeping out of the task bar turns the dialog into a tool window; the owner, which did not
    // ask for that, remains an ordinary window without a parent.
    EXPECT_EQ(dialog_window.windowType(), Qt::Tool);
    EXPECT_EQ(owner_window.windowType(), Qt::Window);
    EXPECT_EQ(owner_window.windowHandle()->transientParent(), nullptr);
}

TEST_F(QtBackendTest, ADisabledWindowIsDrawnDisabled)
{
    SampleForm form;
    form.show();
    ui::do_events();
    auto* ok = widget<QPushButton>(form, form.ok);
    EXPECT_TRUE(ok->isEnabled());
    // Only the form is disabled, and its controls' widgets must report disabled with it. Enabling
    // the form again brings them back without touching each control.
    form.set_enabled(false);
    ui::do_events();
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_FALSE(widget<QCheckBox>(form, form.check)->isEnabled());
    form.set_enabled(true);
    ui::do_events();
    EXPECT_TRUE(ok->isEnabled());
    // isVisibleTo asks whether the button would show in its window, whatever the window's own
    // state. Enabling the form must not reveal a hidden control.
    EXPECT_FALSE(widget<QPushButton>(form, form.hidden)->isVisibleTo(&window_of(form)));
}

TEST_F(QtBackendTest, BackgroundsAndTitlesAreTheFormsOwn)
{
    ui::Form about("About");
    about.set_caption("About");
    // Only this form asks for the window colour. The other leaves the setting alone and is
    // expected to show the plain dialog colour at the same point.
    about.set_window_coloured(true);
    about.move(0, 0, 3000, 1500);
    ui::Form waiting("Waiting");
    waiting.move(0, 0, 3000, 1500);
    about.show();
    waiting.show();
    ui::do_events();

    auto& about_window = window_of(about);
    // A point of the client area, inside the frame and below the title bar.
    auto frame = ui::frame_size(ui::BorderStyle::FixedSingle);
    // Two pixels past the frame and the caption, so the sample cannot fall on a border line. The
    // same point serves both forms, as neither sets a border style.
    int const x = frame.side + 2, y = frame.side + frame.caption + 2;
    QImage picture = about_window.grab().toImage();
    EXPECT_EQ(picture.pixelColor(x, y), about_window.palette().color(QPalette::Base)) << "the window colour";
    QImage plain = window_of(waiting).grab().toImage();
    EXPECT_EQ(plain.pixelColor(x, y), window_of(waiting).palette().color(QPalette::Window)) << "the dialog face";

    // No caption: a blank title, never the program's name in its place.
    EXPECT_FALSE(window_of(waiting).windowTitle().isEmpty());
    // Both checks are needed: the title must not be empty, and it must consist of blanks alone.
    EXPECT_TRUE(window_of(waiting).windowTitle().trimmed().isEmpty());
    EXPECT_EQ(about_window.windowTitle(), "About");
}

TEST_F(QtBackendTest, ALongListEntryShowsWholeAsItsTooltip)
{
    ui::Form form("Lists");
    form.move(0, 0, 6000, 4000);
    auto& list = form.add<ui::ListBox>("List1");
    // About 133 pixels wide, enough for the short name but not for the long path. Only an entry
    // that does not fit gets a tooltip.
    list.move(120, 120, 2000, 1500);
    std::string const long_path = "C:\\PROGRAM FILES\\A VENDOR\\A PRODUCT\\SUBFOLDER\\a-long-file-name.dll";
    list.add_item("C:\\A.TXT");
    list.add_item(long_path);
    form.show();
    ui::do_events();
    auto* shown = list_view(form, list);
    ASSERT_EQ(shown->model()->rowCount(), 2);
    EXPECT_TRUE(tooltip(*shown, 0).isEmpty());
    EXPECT_EQ(tooltip(*shown, 1).toStdString(), long_path);
}

} // namespace

namespace {

// Covers a read-only text box with several lines: its fixed pitch font, and the keyboard focus it
// takes from the button when clicked.
TEST_F(QtBackendTest, ADocumentInColumnsOfBlanksLinesUpAndTakesTheFocusOnAClick)
{
    ui::Form form("Help");
    form.move(0, 0, 8400, 6300);
    auto& text = form.add<ui::TextBox>("Text1");
    text.move(120, 120, 8055, 3000);
    text.set_multi_line(true);
    text.set_read_only(true);
    text.set_fixed_pitch(true);
    std::string page;
    // The box is 3000 twips high, which is 200 pixels, so 200 lines are far more than it can show
    // and there is something to page through.
    for (int line = 0; line < 200; ++line)
        page += "  Files    Purge Old Change Records\r\n";
    text.set_text(page);
    auto& ok = form.add<ui::Button>("Command1");
    ok.move(3555, 5295, 1215, 495);
    // The focus starts on the button, so the text box can only have it later because of the click.
    ok.set_focus();
    form.show();
    ui::do_events();

    auto* shown = widget<QPlainTextEdit>(form, text);
    QFontMetrics metrics(shown->font());
    // Four blanks and four letters come out equally wide only if each character has the same
    // width; in a proportional font the W alone would upset that.
    EXPECT_EQ(metrics.horizontalAdvance("    "), metrics.horizontalAdvance("Wide")) << "blanks as wide as letters";
    EXPECT_EQ(widget<QPushButton>(form, ok)->font(), ui::form_font()) << "other controls keep the form's font";

    // A click in the text gives it the keys: PageDown pages down at once.
    QApplication::setActiveWindow(&window_of(form));
    QTest::mouseClick(shown->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_TRUE(shown->hasFocus());
    // The key goes to whichever widget holds the focus rather than straight to the text box, so it
    // pages only if the click really moved the focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    int paged = shown->verticalScrollBar()->value();
    EXPECT_GT(paged, 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, Qt::ControlModifier);
    // Ctrl+End has to scroll beyond the first page, which shows that later keys reach the text as
    // well.
    EXPECT_GT(shown->verticalScrollBar()->value(), paged);
}

TEST_F(QtBackendTest, TheProgramPutsTheFocusBackWhereTheUserHadMovedItAway)
{
    ui::Form form("Days");
    form.move(0, 0, 6000, 3000);
    auto& days = form.add<ui::TextBox>("txtPurgeDays");
    days.move(120, 120, 2000, 315);
    auto& ok = form.add<ui::Button>("Command1");
    ok.move(120, 840, 1215, 375);
    // Named before the form is shown; the box must have the focus once the window is up and
    // active.
    days.set_focus();
    form.show();
    ui::do_events();
    QApplication::setActiveWindow(&window_of(form));
    auto* box = widget<QLineEdit>(form, days);
    auto* button = widget<QPushButton>(form, ok);
    EXPECT_TRUE(box->hasFocus());

    // The user's click on Ok took the focus; the program, refusing the
    // value, names the days box again, the control it had named before.
    button->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(button->hasFocus());
    // The form is given the same control as last time. Comparing with the last named control and
    // doing nothing would leave the focus on the button.
    days.set_focus();
    ui::do_events();
    EXPECT_TRUE(box->hasFocus());
}

TEST_F(QtBackendTest, AOneLineLabelStandsCentredOnTheLineBesideIt)
{
    ui::Form form("Range");
    form.move(0, 0, 6000, 3000);
    auto& label = form.add<ui::Label>("Label1");
    label.set_caption("Start date/time");
    // The box is 315 twips high, 21 pixels, room for one line, so the text is centred in it. The
    // paragraph's box is 80 pixels high and its text starts at the top.
    label.move(600, 1500, 1695, 315);
    auto& paragraph = form.add<ui::Label>("Label2");
    paragraph.set_caption("A paragraph of text laid out over several lines.");
    paragraph.move(600, 120, 1695, 1200);
    form.show();
    ui::do_events();
    // The mask removes the horizontal part of the alignment, so only the vertical part is
    // compared.
    EXPECT_EQ(widget<QLabel>(form, label)->alignment() & Qt::AlignVertical_Mask, Qt::AlignVCenter);
    EXPECT_EQ(widget<QLabel>(form, paragraph)->alignment() & Qt::AlignVertical_Mask, Qt::AlignTop);
}

} // namespace

namespace {

// With the owner disabled, two other windows can take keys. A key that arrives at the owner must
// go to the one used last, and that window must become active again.
TEST_F(QtBackendTest, KeysThatReachABlockedOwnerGoToTheWindowThatMayTakeThem)
{
    SampleForm owner;
    owner.show();
    ui::do_events();
    ui::Form dialog("AutoPurgeForm");
    dialog.move(0, 0, 6000, 3000);
    auto& days = dialog.add<ui::TextBox>("txtPurgeDays");
    days.move(120, 120, 2000, 315);
    days.set_focus();
    owner.set_enabled(false);
    dialog.show();
    ui::Form help("HelpForm");
    help.move(0, 0, 6000, 3000);
    auto& close = help.add<ui::Button>("Command1");
    int closes = 0;
    close.on_click = [&] { ++closes; };
    // Makes Escape in the help window click this button, so closes counts the Escape keys that got
    // there.
    help.set_cancel_button(&close);
    help.show();
    ui::do_events();

    // The click on the blocked owner left it the active window.
    struct Case {
        ui::Form* last_used;
        Qt::Key key;
    };
    for (auto [last_used, key] : { Case { &dialog, Qt::Key_7 }, Case { &help, Qt::Key_Escape } }) {
        QApplication::setActiveWindow(&window_of(*last_used));
        // Activating the owner second makes it the active window, while the window from the line
        // above remains the last one used that can take keys.
        QApplication::setActiveWindow(&window_of(owner));
        QTest::keyClick(&window_of(owner), key);
        ui::do_events();
        EXPECT_EQ(QApplication::activeWindow(), &window_of(*last_used));
    }
    EXPECT_EQ(days.text(), "7");
    EXPECT_EQ(closes, 1) << "Esc pressed the help window's Ok";
    // The owner has a cancel button too, but as a disabled form it must not react to the Escape it
    // was sent.
    EXPECT_EQ(owner.cancel_clicks, 0);
}

} // namespace

namespace {

// The title bar a window draws shows the buttons its form has, no more.
TEST_F(QtBackendTest, ATitleBarShowsTheButtonsItsFormHas)
{
    // The middle row of flags is what the form asks for, the last row what its title bar must
    // show. Without a control box no button appears, even with min and max both asked for, and a
    // fixed dialog gets no maximise button although it asks for one.
    struct Case {
        char const* name;
        ui::BorderStyle border;
        bool control_box, min, max;
        bool close_shown, min_shown, max_shown;
    };
    Case const cases[] = {
        { "no control box", ui::BorderStyle::FixedSingle, false, true, true, false, false, false },
        { "the main window: fixed, minimise only", ui::BorderStyle::FixedSingle, true, true, false, true, true, false },
        { "a fixed window asking to be maximised", ui::BorderStyle::FixedDialog, true, false, true, true, false,
            false },
        { "a plain dialog", ui::BorderStyle::FixedSingle, true, false, false, true, false, false },
        { "a sizable window", ui::BorderStyle::Sizable, true, true, true, true, true, true },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        ui::Form form("Titled");
        form.set_caption("Select start and stop times for change report");
        form.set_border_style(c.border);
        form.set_control_box(c.control_box);
        form.set_min_button(c.min);
        form.set_max_button(c.max);
        form.move(0, 0, 6015, 4065);
        form.show();
        ui::do_events();
        auto& window = window_of(form);
        EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint) << "the desktop adds no buttons of its own";
        auto& bar = window.title_bar();
        EXPECT_TRUE(bar.isVisible());
        // A title bar may have no such button at all; a null pointer counts as not shown.
        EXPECT_EQ(bar.close_button() != nullptr && bar.close_button()->isVisible(), c.close_shown);
        EXPECT_EQ(bar.minimise_button() != nullptr && bar.minimise_button()->isVisible(), c.min_shown);
        EXPECT_EQ(bar.maximise_button() != nullptr && bar.maximise_button()->isVisible(), c.max_shown);
        // 6015 by 4065 twips make 401 by 271 pixels, and the frame and title bar take their share
        // from inside that.
        EXPECT_EQ(window.size(), QSize(6015 / 15, 4065 / 15)) << "frame and title bar inside the form's size";
        // The caption fits the bar whole, beside the buttons it shows.
        int room = bar.width() - 8;
        for (QToolButton* button : { bar.close_button(), bar.minimise_button(), bar.maximise_button() })
            if (button)
                room = std::min(room, button->x() - 8);
        EXPECT_LE(bar.fontMetrics().horizontalAdvance(QString::fromStdString(form.caption())), room);
    }
}

// Each button does what it shows; a desktop's own close of a window without
// a close box leaves it as Esc does.
TEST_F(QtBackendTest, EachTitleBarButtonDoesWhatItShows)
{
    ui::Form main("MainForm");
    main.set_min_button(true);
    main.move(0, 0, 3600, 3000);
    int close_requests = 0;
    main.on_close_request = [&](ui::CloseReason reason) {
        EXPECT_EQ(reason, ui::CloseReason::User);
        ++close_requests;
        return true; // refused: the window stays for the next button
    };
    main.show();
    ui::do_events();
    auto& window = window_of(main);
    // The click runs the form's close handler, which refuses, so the same window is still there
    // for the minimise button.
    window.title_bar().close_button()->click();
    EXPECT_EQ(close_requests, 1);
    window.title_bar().minimise_button()->click();
    EXPECT_TRUE(window.isMinimized());
    // Brings the window back from its minimised state before the next form is shown.
    window.showNormal();

    ui::Form sizable("WaitWithCancel");
    sizable.set_border_style(ui::BorderStyle::Sizable);
    sizable.set_max_button(true);
    sizable.move(0, 0, 3600, 3000);
    sizable.show();
    ui::do_events();
    window_of(sizable).title_bar().maximise_button()->click();
    EXPECT_TRUE(window_of(sizable).isMaximized());
    // The same button works both ways: a second click restores the window.
    window_of(sizable).title_bar().maximise_button()->click();
    EXPECT_FALSE(window_of(sizable).isMaximized());

    SampleForm range; // no control box; Cancel is its cancel button
    range.show();
    ui::do_events();
    // Closing the window from outside the title bar becomes a click on the form's cancel button,
    // so Cancel counts one and Ok none.
    window_of(range).close();
    EXPECT_EQ(range.cancel_clicks, 1);
    EXPECT_EQ(range.ok_clicks, 0);
}

} // namespace
