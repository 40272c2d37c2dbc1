#include "ui/qt/widget_script_performer.h"

#include "ui/list_controls.h"
#include "ui/qt/form_window.h"
#include "ui/qt/list_model.h"
#include "ui/qt/qt_backend.h"
#include "ui/text_controls.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTimer>
#include <system_error>

namespace ui {

namespace {

QString qtext(std::string const& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QMessageBox::StandardButton standard_button(Answer answer)
{
    switch (answer) {
    case Answer::Ok:
        return QMessageBox::Ok;
    case Answer::Cancel:
        return QMessageBox::Cancel;
    case Answer::Yes:
        return QMessageBox::Yes;
    case Answer::No:
        return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

// A press and a release of the left button in the middle of the widget.
void mouse_click(QWidget& widget)
{
    QPointF centre(widget.width() / 2.0, widget.height() / 2.0);
    QPointF global = widget.mapToGlobal(centre);
    QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    QApplication::sendEvent(&widget, &release);
}

// The same step done on the forms themselves, for a control without a widget.
bool perform_on_control(ScriptVerb verb, Control& control, std::string text = {})
{
    ScriptAction action;
    action.verb = verb;
    action.form = control.form().name();
    action.control = control.name();
    action.text = std::move(text);
    return perform_on_forms(action);
}

} // namespace

WidgetScriptPerformer::WidgetScriptPerformer(QtBackend& backend, std::filesystem::path shots_folder)
    : m_backend(&backend)
    , m_shots_folder(std::move(shots_folder))
{
}

void WidgetScriptPerformer::pause(int milliseconds)
{
    m_backend->process_events(milliseconds);
}

void WidgetScriptPerformer::press_when_up(QMessageBox& box, Answer answer)
{
    QTimer::singleShot(0, &box, [&box, answer] {
        if (QAbstractButton* button = box.button(standard_button(answer)))
            button->click();
    });
}

bool WidgetScriptPerformer::perform(ScriptAction const& action, bool dry_run)
{
    // The forms' own rules say whether the step can be done: hidden,
    // disabled or missing things fail as they do headless.
    if (!perform_on_forms(action, true))
        return false;
    if (dry_run)
        return true;
    Form* form = find_form(action.form);
    FormWindow* window = form ? m_backend->window_of(*form) : nullptr;
    if (window)
        window->sync_changed(); // the widgets show what the user would see
    Control* control = form && !action.control.empty() ? form->find(action.control) : nullptr;
    switch (action.verb) {
    case ScriptVerb::Click:
        return window && control ? click(*window, *control) : perform_on_forms(action);
    case ScriptVerb::Select:
    case ScriptVerb::Mark:
    case ScriptVerb::DoubleClick:
        return window && control ? choose(*window, action, *control) : perform_on_forms(action);
    case ScriptVerb::Type:
        return window && control ? type(*window, *control, action.text) : perform_on_forms(action);
    case ScriptVerb::Key:
        return window ? press_key(*window, action.key) : perform_on_forms(action);
    case ScriptVerb::Close:
        return close(*form, action.reason);
    case ScriptVerb::Dump:
        save_shot(*form);
        return perform_on_forms(action);
    case ScriptVerb::Invalid:
    case ScriptVerb::Answer:
        return false;
    }
    return false;
}

bool WidgetScriptPerformer::click(FormWindow& window, Control& control)
{
    QObject* bound = window.widget_of(control);
    if (auto* button = qobject_cast<QAbstractButton*>(bound)) {
        button->click();
        return true;
    }
    if (auto* item = qobject_cast<QAction*>(bound)) {
        item->trigger();
        return true;
    }
    if (auto* label = qobject_cast<QLabel*>(bound)) {
        mouse_click(*label);
        return true;
    }
    return perform_on_control(ScriptVerb::Click, control);
}

bool WidgetScriptPerformer::choose(FormWindow& window, ScriptAction const& action, Control& control)
{
    auto& list = static_cast<ListBox&>(control);
    int row = action.entry;
    QObject* bound = window.widget_of(control);
    if (auto* combo = qobject_cast<QComboBox*>(bound)) {
        // A choice in the drop-down: the entry becomes current and is activated.
        combo->setCurrentIndex(row);
        emit combo->activated(row);
        return true;
    }
    auto* view = dynamic_cast<ListView*>(bound);
    QModelIndex entry = view ? view->model()->index(row, 0) : QModelIndex();
    if (!entry.isValid())
        return perform_on_forms(action);
    switch (action.verb) {
    case ScriptVerb::Mark:
        view->selectionModel()->select(entry, QItemSelectionModel::Toggle);
        return true;
    case ScriptVerb::DoubleClick:
        emit view->doubleClicked(entry);
        return true;
    default:
        break;
    }
    // A click on the entry: the list widget reports only a change of its
    // selection, a click on the chosen entry (or in a multi-select list, where
    // a click is no mark) goes straight to the list.
    if (list.multi_select() || list.index() == row) {
        window.act(list, [&list, row] { list.select(row); });
        return true;
    }
    view->selectionModel()->setCurrentIndex(entry, QItemSelectionModel::ClearAndSelect);
    return true;
}

bool WidgetScriptPerformer::type(FormWindow& window, Control& control, std::string const& text)
{
    QObject* bound = window.widget_of(control);
    if (auto* line = qobject_cast<QLineEdit*>(bound)) {
        // The text replaces what the box holds, in one edit.
        line->selectAll();
        if (text.empty())
            line->del();
        else
            line->insert(qtext(text));
        return true;
    }
    if (auto* edit = qobject_cast<QPlainTextEdit*>(bound)) {
        QTextCursor cursor(edit->document());
        cursor.select(QTextCursor::Document);
        cursor.insertText(qtext(text));
        return true;
    }
    return perform_on_control(ScriptVerb::Type, control, text);
}

bool WidgetScriptPerformer::press_key(FormWindow& window, ScriptKey key)
{
    // Sent to the window itself: the default or the cancel button, whichever
    // widget has the focus.
    auto code = key == ScriptKey::Enter ? Qt::Key_Return : Qt::Key_Escape;
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier);
    QApplication::sendEvent(&window, &press);
    QApplication::sendEvent(&window, &release);
    return true;
}

bool WidgetScriptPerformer::close(Form& form, CloseReason reason)
{
    // A form that never had a window (the recorder's hidden one) hears the
    // request directly, as its hidden window would.
    if (FormWindow* window = m_backend->window_of(form)) {
        window->close_for(reason);
        return true;
    }
    form.request_close(reason);
    return true;
}

void WidgetScriptPerformer::save_shot(Form const& form)
{
    if (m_shots_folder.empty())
        return;
    FormWindow* window = m_backend->window_of(form);
    if (!window)
        return;
    int number = ++m_shots_taken[form.name()];
    std::error_code ignored;
    std::filesystem::create_directories(m_shots_folder, ignored);
    auto path = m_shots_folder / (form.name() + "-" + std::to_string(number) + ".png");
    window->grab().save(QString::fromStdString(path.string()), "PNG");
}

} // namespace ui
