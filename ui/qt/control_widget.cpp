#include "ui/qt/control_widget.h"

#include "ui/file_controls.h"
#include "ui/list_controls.h"
#include "ui/qt/form_font.h"
#include "ui/qt/form_window.h"
#include "ui/qt/list_model.h"
#include "ui/qt/window_metrics.h"
#include "ui/text_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVariant>
#include <string>
#include <vector>

namespace ui {

namespace {

// Dynamic properties that remember what was last put into a widget, so that
// an unchanged text is not put in again (which would move the cursor or
// scroll a text back to its top) and a colour can be taken off again.
constexpr char const* kAppliedText = "korvane_text";
constexpr char const* kAppliedColour = "korvane_colour";

QString qtext(std::string const& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
std::string model_text(QString const& text)
{
    return text.toUtf8().toStdString();
}

bool is_list(ControlKind kind)
{
    return kind == ControlKind::ListBox || kind == ControlKind::DirList || kind == ControlKind::FileList;
}

bool is_drop_down(ControlKind kind)
{
    return kind == ControlKind::ComboBox || kind == ControlKind::DriveList;
}

// A label that reports a click (a press and a release on it) to its control.
class ClickLabel final : public QLabel {
public:
    ClickLabel(Label& label, QWidget& parent, FormWindow& window)
        : QLabel(&parent)
        , m_window(&window)
        , m_label(&label)
    {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QLabel::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            Label* label = m_label;
            m_window->act(*label, [label] { label->click(); });
        }
    }

private:
    FormWindow* m_window;
    Label* m_label;
};

// A command button with the focus takes Enter, as on the desktop the forms
// were made for; Enter anywhere else goes to the window (its default button).
class CommandButton final : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (enter && !(event->modifiers() & ~Qt::KeypadModifier)) {
            click();
            event->accept();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};

void apply_colour(QWidget& widget, std::string const& colour)
{
    QString wanted = qtext(colour);
    if (widget.property(kAppliedColour).toString() == wanted)
        return;
    widget.setProperty(kAppliedColour, wanted);
    QPalette palette = widget.parentWidget() ? widget.parentWidget()->palette() : widget.palette();
    if (!colour.empty()) {
        // Disabled text keeps the style's grey.
        QColor text(wanted);
        for (auto group : { QPalette::Active, QPalette::Inactive })
            for (auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
                palette.setColor(group, role, text);
    }
    widget.setPalette(palette);
}

bool wants_fixed_pitch(Control const& control)
{
    return control.kind() == ControlKind::TextBox && static_cast<TextBox const&>(control).fixed_pitch();
}

// The control's font: the window's, in the control's size and weight; for a
// text laid out in columns of blanks, the desktop's fixed-pitch family in
// that size, so that the columns line up.
QFont control_font(QWidget const& widget, Control const& control)
{
    QFont font = widget.parentWidget() ? widget.parentWidget()->font() : widget.font();
    if (wants_fixed_pitch(control)) {
        QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        fixed.setPointSizeF(font.pointSizeF());
        fixed.setStyleHint(QFont::TypeWriter);
        fixed.setFixedPitch(true);
        font = fixed;
    }
    if (control.font_size() > 0)
        font.setPointSizeF(scaled_points(control.font_size()));
    font.setBold(control.bold());
    return font;
}

void apply_font(QWidget& widget, Control const& control)
{
    QFont font = control_font(widget, control);
    if (widget.font() != font)
        widget.setFont(font);
}

// True when the text differs from the one last put into the widget.
bool text_changed(QWidget& widget, std::string const& text)
{
    QByteArray wanted(text.data(), static_cast<qsizetype>(text.size()));
    if (widget.property(kAppliedText).toByteArray() == wanted && widget.property(kAppliedText).isValid())
        return false;
    widget.setProperty(kAppliedText, wanted);
    return true;
}

// Keeps the entries of a drop-down list in step with the control: the
// unchanged leading entries stay, the rest are replaced, so a list that grows
// at its end costs only its new entries.
void sync_drop_down(QComboBox& widget, ListBox const& list)
{
    auto const& entries = list.items();
    int const rows = widget.count();
    int same = 0;
    int const limit = std::min(rows, static_cast<int>(entries.size()));
    while (same < limit && widget.itemText(same) == qtext(entries[static_cast<std::size_t>(same)]))
        ++same;
    if (same == 0 && rows > 0)
        widget.clear();
    while (widget.count() > same)
        widget.removeItem(widget.count() - 1);
    if (same < static_cast<int>(entries.size())) {
        QStringList added;
        added.reserve(static_cast<qsizetype>(entries.size()) - same);
        for (auto i = static_cast<std::size_t>(same); i < entries.size(); ++i)
            added.append(qtext(entries[i]));
        widget.addItems(added);
    }
    if (widget.currentIndex() != list.index())
        widget.setCurrentIndex(list.index());
}

// What the user did to a list's selection: in a multi-select list each row
// whose selection now differs from its mark toggles that mark, in a list of
// one choice the one selected row is chosen.
void list_selection_changed(ListView& view, ListBox& list, QItemSelection const& touched)
{
    auto* selection = view.selectionModel();
    if (list.multi_select()) {
        for (auto const& range : touched) {
            for (int row = range.top(); row <= range.bottom(); ++row) {
                if (row < list.count() && selection->isRowSelected(row) != list.marked(row))
                    list.mark(row);
            }
        }
        return;
    }
    auto selected = selection->selectedRows();
    if (selected.size() != 1)
        return;
    int row = selected.front().row();
    // Only a change of selection is a click, as on the desktop.
    if (row != list.index())
        list.select(row);
}

QWidget* make_text_box(TextBox& box, QWidget& client, FormWindow& window)
{
    if (box.multi_line()) {
        auto* widget = new QPlainTextEdit(&client);
        // A click in the text gives it the focus, read-only or not, so that
        // the keys that page and scroll reach it at once.
        widget->setFocusPolicy(Qt::StrongFocus);
        widget->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        widget->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        widget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QObject::connect(widget, &QPlainTextEdit::textChanged, &window, [&window, &box, widget] {
            std::string text = model_text(widget->toPlainText());
            widget->setProperty(kAppliedText, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
            window.act(box, [&box, text] { box.type(text); });
        });
        return widget;
    }
    auto* widget = new QLineEdit(&client);
    QObject::connect(widget, &QLineEdit::textEdited, &window, [&window, &box, widget](QString const& typed) {
        std::string text = model_text(typed);
        widget->setProperty(kAppliedText, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
        window.act(box, [&box, text] { box.type(text); });
    });
    return widget;
}

void sync_text_box(QWidget& widget, TextBox const& box)
{
    if (auto* line = qobject_cast<QLineEdit*>(&widget)) {
        if (text_changed(widget, box.text()))
            line->setText(qtext(box.text()));
        line->setReadOnly(box.read_only());
        line->setEchoMode(box.password_char() ? QLineEdit::Password : QLineEdit::Normal);
        // The mask is the box's own character, not the style's dot.
        QString sheet = box.password_char() ? QString("QLineEdit { lineedit-password-character: %1; }")
                                                  .arg(static_cast<unsigned char>(box.password_char()))
                                            : QString();
        if (line->styleSheet() != sheet)
            line->setStyleSheet(sheet);
    } else if (auto* edit = qobject_cast<QPlainTextEdit*>(&widget)) {
        if (text_changed(widget, box.text())) {
            edit->setPlainText(qtext(box.text()));
            edit->verticalScrollBar()->setValue(0);
        }
        edit->setReadOnly(box.read_only());
        // Read-only text can still be walked with the keys (PageDown, Ctrl+End).
        if (box.read_only())
            edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }
}

} // namespace

QWidget* make_control_widget(Control& control, QWidget& client, FormWindow& window)
{
    switch (control.kind()) {
    case ControlKind::Label:
        return new ClickLabel(static_cast<Label&>(control), client, window);
    case ControlKind::Frame:
        return new QGroupBox(&client);
    case ControlKind::Button: {
        auto* widget = new CommandButton(&client);
        widget->setAutoDefault(false);
        auto& button = static_cast<Button&>(control);
        QObject::connect(widget, &QPushButton::clicked, &window,
            [&window, &button] { window.act(button, [&button] { button.click(); }); });
        return widget;
    }
    case ControlKind::CheckBox: {
        auto* widget = new QCheckBox(&client);
        auto& check = static_cast<CheckBox&>(control);
        QObject::connect(widget, &QCheckBox::clicked, &window,
            [&window, &check] { window.act(check, [&check] { check.click(); }); });
        return widget;
    }
    case ControlKind::Option: {
        auto* widget = new QRadioButton(&client);
        widget->setAutoExclusive(false); // the model keeps the groups
        auto& option = static_cast<OptionButton&>(control);
        QObject::connect(widget, &QRadioButton::clicked, &window,
            [&window, &option] { window.act(option, [&option] { option.click(); }); });
        return widget;
    }
    case ControlKind::TextBox:
        return make_text_box(static_cast<TextBox&>(control), client, window);
    default:
        break;
    }
    if (is_drop_down(control.kind())) {
        auto* widget = new QComboBox(&client);
        widget->setMaxVisibleItems(8);
        auto& list = static_cast<ListBox&>(control);
        QObject::connect(widget, &QComboBox::activated, &window,
            [&window, &list](int row) { window.act(list, [&list, row] { list.select(row); }); });
        return widget;
    }
    if (is_list(control.kind())) {
        auto& list = static_cast<ListBox&>(control);
        auto* view = new ListView(list, &client);
        QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, &window,
            [&window, &list, view](QItemSelection const& selected, QItemSelection const& deselected) {
                if (view->syncing())
                    return;
                QItemSelection touched = selected;
                touched.merge(deselected, QItemSelectionModel::Select);
                window.act(list, [&list, view, touched] { list_selection_changed(*view, list, touched); });
            });
        QObject::connect(view, &QListView::doubleClicked, &window, [&window, &list](QModelIndex const& index) {
            int row = index.row();
            window.act(list, [&list, row] { list.double_click(row); });
        });
        return view;
    }
    return nullptr;
}

void sync_control_widget(QWidget& widget, Control const& control)
{
    QSignalBlocker block(&widget);
    QRect geometry(pixels(control.left()), pixels(control.top()), pixels(control.width()), pixels(control.height()));
    if (widget.geometry() != geometry)
        widget.setGeometry(geometry);
    widget.setVisible(control.visible());
    widget.setEnabled(control.enabled());
    apply_colour(widget, control.color());
    QString caption = qtext(control.caption());
    apply_font(widget, control);
    switch (control.kind()) {
    case ControlKind::Label: {
        auto& label = static_cast<QLabel&>(widget);
        if (label.text() != caption)
            label.setText(caption);
        // A label one line high stands centred on the line of the control
        // beside it (a drop-down, a button); a taller one reads from its top.
        bool one_line = label.height() < 2 * QFontMetrics(label.font()).lineSpacing();
        label.setAlignment(
            (control.centred() ? Qt::AlignHCenter : Qt::AlignLeft) | (one_line ? Qt::AlignVCenter : Qt::AlignTop));
        break;
    }
    case ControlKind::Frame:
        static_cast<QGroupBox&>(widget).setTitle(caption);
        break;
    case ControlKind::Button: {
        auto& button = static_cast<QPushButton&>(widget);
        button.setText(caption);
        button.setDefault(control.form().default_button() == &control);
        break;
    }
    case ControlKind::CheckBox: {
        auto& check = static_cast<QCheckBox&>(widget);
        check.setText(caption);
        check.setChecked(static_cast<CheckBox const&>(control).value() != 0);
        break;
    }
    case ControlKind::Option: {
        auto& option = static_cast<QRadioButton&>(widget);
        option.setText(caption);
        option.setChecked(static_cast<OptionButton const&>(control).value() != 0);
        break;
    }
    case ControlKind::TextBox:
        sync_text_box(widget, static_cast<TextBox const&>(control));
        break;
    default:
        if (is_drop_down(control.kind()))
            sync_drop_down(static_cast<QComboBox&>(widget), static_cast<ListBox const&>(control));
        else if (is_list(control.kind()))
            static_cast<ListView&>(widget).sync(static_cast<ListBox const&>(control));
        break;
    }
}

} // namespace ui
