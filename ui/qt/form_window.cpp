#include "ui/qt/form_window.h"

#include "ui/file_controls.h"
#include "ui/list_controls.h"
#include "ui/text_controls.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSignalBlocker>

namespace ui {

namespace {

constexpr int kTwipsPerPixel = 15;

int pixels(int twips) { return twips / kTwipsPerPixel; }

QString qtext(std::string const& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
std::string model_text(QString const& text) { return text.toUtf8().toStdString(); }

// A label that tells its control about a click.
class ClickLabel final : public QLabel {
public:
    ClickLabel(Label& label, QWidget* parent) : QLabel(parent), m_window(static_cast<FormWindow*>(parent->window())), m_label(&label) { }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        QLabel::mousePressEvent(event);
        if (m_window && m_window->form())
            m_label->click();
    }

private:
    QPointer<FormWindow> m_window;
    Label* m_label;
};

bool is_list(ControlKind kind)
{
    return kind == ControlKind::ListBox || kind == ControlKind::DriveList || kind == ControlKind::DirList
        || kind == ControlKind::FileList;
}

void apply_look(QWidget& widget, Control const& control)
{
    QString style;
    if (!control.color().empty())
        style += "color: " + qtext(control.color()) + ";";
    widget.setStyleSheet(style);
    QFont font = widget.font();
    if (control.font_size() > 0)
        font.setPointSizeF(control.font_size());
    font.setBold(control.bold());
    widget.setFont(font);
}

void sync_items(QListWidget& widget, ListBox const& list)
{
    QSignalBlocker block(widget);
    bool same = widget.count() == list.count();
    for (int i = 0; same && i < list.count(); ++i)
        same = widget.item(i)->text() == qtext(list.item(i));
    if (!same) {
        widget.clear();
        for (auto const& entry : list.items())
            widget.addItem(qtext(entry));
    }
    widget.setSelectionMode(list.multi_select() ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
    if (list.multi_select()) {
        for (int i = 0; i < list.count(); ++i)
            widget.item(i)->setSelected(list.marked(i));
        widget.setCurrentRow(list.index(), QItemSelectionModel::NoUpdate);
    } else {
        widget.setCurrentRow(list.index());
        if (list.index() < 0)
            widget.clearSelection();
    }
}

} // namespace

FormWindow::FormWindow(Form& form)
    : QWidget(nullptr)
    , m_form(&form)
{
    m_client = new QWidget(this);
    form.self().on_changed = [this](Control&) { m_self_changed = true; };
    auto* enter = new QShortcut(QKeySequence(Qt::Key_Return), this);
    auto* keypad_enter = new QShortcut(QKeySequence(Qt::Key_Enter), this);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    for (auto* shortcut : { enter, keypad_enter })
        connect(shortcut, &QShortcut::activated, this, [this] { if (m_form) m_form->press_enter(); });
    connect(escape, &QShortcut::activated, this, [this] { if (m_form) m_form->press_escape(); });
    bind_new_controls();
    sync_all();
}

FormWindow::~FormWindow() { detach(); }

void FormWindow::detach()
{
    if (!m_form)
        return;
    m_form->self().on_changed = nullptr;
    for (auto& [control, widget] : m_widgets)
        control->on_changed = nullptr;
    m_widgets.clear();
    m_changed.clear();
    m_form = nullptr;
}

void FormWindow::note_changed(Control& control) { m_changed.insert(&control); }

void FormWindow::bind_new_controls()
{
    if (!m_form)
        return;
    for (auto const& owned : m_form->controls()) {
        Control& control = *owned;
        if (m_widgets.count(&control))
            continue;
        if (control.kind() == ControlKind::Menu) {
            make_menu(control);
        } else if (QWidget* widget = make_widget(control)) {
            m_widgets[&control] = widget;
            if (control.kind() == ControlKind::Frame)
                widget->lower();
        }
        control.on_changed = [this](Control& changed) { note_changed(changed); };
        m_changed.insert(&control);
    }
}

QWidget* FormWindow::make_widget(Control& control)
{
    QPointer<FormWindow> self(this);
    // Runs a user action on the model unless the form has gone meanwhile.
    auto act = [self](auto&& action) {
        if (self && self->m_form)
            action();
    };
    switch (control.kind()) {
    case ControlKind::Label:
        return new ClickLabel(static_cast<Label&>(control), m_client);
    case ControlKind::Frame:
        return new QGroupBox(m_client);
    case ControlKind::Button: {
        auto* widget = new QPushButton(m_client);
        auto* button = static_cast<Button*>(&control);
        connect(widget, &QPushButton::clicked, this, [act, button] { act([button] { button->click(); }); });
        return widget;
    }
    case ControlKind::CheckBox: {
        auto* widget = new QCheckBox(m_client);
        auto* check = static_cast<CheckBox*>(&control);
        connect(widget, &QCheckBox::clicked, this, [this, act, check] {
            m_changed.insert(check);
            act([check] { check->click(); });
        });
        return widget;
    }
    case ControlKind::Option: {
        auto* widget = new QRadioButton(m_client);
        widget->setAutoExclusive(false); // the model keeps the groups
        auto* option = static_cast<OptionButton*>(&control);
        connect(widget, &QRadioButton::clicked, this, [this, act, option] {
            m_changed.insert(option);
            act([option] { option->click(); });
        });
        return widget;
    }
    case ControlKind::TextBox: {
        auto* box = static_cast<TextBox*>(&control);
        if (box->multi_line()) {
            auto* widget = new QPlainTextEdit(m_client);
            connect(widget, &QPlainTextEdit::textChanged, this, [this, act, box, widget] {
                m_changed.insert(box);
                act([box, widget] { box->type(model_text(widget->toPlainText())); });
            });
            return widget;
        }
        auto* widget = new QLineEdit(m_client);
        connect(widget, &QLineEdit::textEdited, this, [this, act, box](QString const& text) {
            m_changed.insert(box);
            act([box, text] { box->type(model_text(text)); });
        });
        return widget;
    }
    case ControlKind::ComboBox: {
        auto* widget = new QComboBox(m_client);
        auto* combo = static_cast<ComboBox*>(&control);
        connect(widget, &QComboBox::activated, this, [this, act, combo](int row) {
            m_changed.insert(combo);
            act([combo, row] { combo->select(row); });
        });
        return widget;
    }
    default:
        break;
    }
    if (is_list(control.kind())) {
        auto* widget = new QListWidget(m_client);
        auto* list = static_cast<ListBox*>(&control);
        connect(widget, &QListWidget::itemClicked, this, [this, act, list, widget](QListWidgetItem* item) {
            int row = widget->row(item);
            m_changed.insert(list);
            act([list, row] {
                if (list->multi_select())
                    list->mark(row);
                else
                    list->select(row);
            });
        });
        connect(widget, &QListWidget::itemDoubleClicked, this, [this, act, list, widget](QListWidgetItem* item) {
            int row = widget->row(item);
            m_changed.insert(list);
            act([list, row] { list->double_click(row); });
        });
        return widget;
    }
    return nullptr;
}

void FormWindow::make_menu(Control& control)
{
    auto& item = static_cast<MenuItem&>(control);
    if (!m_menu_bar)
        m_menu_bar = new QMenuBar(this);
    if (item.parent().empty()) {
        m_widgets[&control] = m_menu_bar->addMenu(QString());
        return;
    }
    QMenu* top = nullptr;
    if (Control* parent = m_form->find(item.parent()))
        if (auto found = m_widgets.find(parent); found != m_widgets.end())
            top = qobject_cast<QMenu*>(found->second);
    if (!top)
        return; // an item whose top menu is unknown has nowhere to go
    auto* action = top->addAction(QString());
    QPointer<FormWindow> self(this);
    auto* target = &item;
    connect(action, &QAction::triggered, this, [self, target] {
        if (self && self->m_form)
            target->click();
    });
    m_widgets[&control] = action;
}

void FormWindow::sync_self()
{
    if (!m_form)
        return;
    Control const& self = m_form->self();
    setWindowTitle(qtext(self.caption()));
    setEnabled(self.enabled());
    int menu_height = m_menu_bar ? m_menu_bar->sizeHint().height() : 0;
    move(pixels(self.left()), pixels(self.top()));
    setFixedSize(pixels(self.width()), pixels(self.height()) + menu_height);
    if (m_menu_bar)
        m_menu_bar->setGeometry(0, 0, pixels(self.width()), menu_height);
    m_client->setGeometry(0, menu_height, pixels(self.width()), pixels(self.height()));
    Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint;
    if (m_form->control_box())
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (m_form->min_button())
        flags |= Qt::WindowMinimizeButtonHint;
    if (m_form->max_button())
        flags |= Qt::WindowMaximizeButtonHint;
    if (m_form->border_style() == BorderStyle::None)
        flags = Qt::Window | Qt::FramelessWindowHint;
    if (windowFlags() != flags) {
        bool shown = isVisible();
        setWindowFlags(flags);
        if (shown)
            show();
    }
    m_self_changed = false;
}

void FormWindow::sync(Control& control)
{
    auto found = m_widgets.find(&control);
    if (found == m_widgets.end())
        return;
    QString caption = qtext(control.caption());
    if (control.kind() == ControlKind::Menu) {
        auto& item = static_cast<MenuItem&>(control);
        if (auto* menu = qobject_cast<QMenu*>(found->second)) {
            menu->setTitle(caption);
            menu->menuAction()->setVisible(control.visible());
            menu->setEnabled(control.enabled());
        } else if (auto* action = qobject_cast<QAction*>(found->second)) {
            action->setSeparator(control.caption() == "-");
            action->setText(caption);
            action->setShortcut(QKeySequence(qtext(item.shortcut())));
            action->setVisible(control.visible());
            action->setEnabled(control.enabled());
        }
        return;
    }
    auto* widget = qobject_cast<QWidget*>(found->second);
    if (!widget)
        return;
    QSignalBlocker block(widget);
    widget->setGeometry(pixels(control.left()), pixels(control.top()), pixels(control.width()), pixels(control.height()));
    widget->setVisible(control.visible());
    widget->setEnabled(control.enabled());
    apply_look(*widget, control);
    switch (control.kind()) {
    case ControlKind::Label: {
        auto* label = static_cast<QLabel*>(widget);
        auto const& model = static_cast<Label&>(control);
        label->setText(caption);
        label->setWordWrap(model.word_wrap());
        label->setAlignment((control.centred() ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
        break;
    }
    case ControlKind::Frame: static_cast<QGroupBox*>(widget)->setTitle(caption); break;
    case ControlKind::Button: {
        auto* button = static_cast<QPushButton*>(widget);
        button->setText(caption);
        button->setDefault(m_form && m_form->default_button() == &control);
        break;
    }
    case ControlKind::CheckBox:
        static_cast<QCheckBox*>(widget)->setText(caption);
        static_cast<QCheckBox*>(widget)->setChecked(static_cast<CheckBox&>(control).value() != 0);
        break;
    case ControlKind::Option:
        static_cast<QRadioButton*>(widget)->setText(caption);
        static_cast<QRadioButton*>(widget)->setChecked(static_cast<OptionButton&>(control).value() != 0);
        break;
    case ControlKind::TextBox: {
        auto const& box = static_cast<TextBox&>(control);
        if (auto* line = qobject_cast<QLineEdit*>(widget)) {
            if (line->text() != qtext(box.text()))
                line->setText(qtext(box.text()));
            line->setEchoMode(box.password_char() ? QLineEdit::Password : QLineEdit::Normal);
            line->setReadOnly(box.read_only());
        } else if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) {
            if (edit->toPlainText() != qtext(box.text()))
                edit->setPlainText(qtext(box.text()));
            edit->setReadOnly(box.read_only());
        }
        break;
    }
    case ControlKind::ComboBox: {
        auto* combo = static_cast<QComboBox*>(widget);
        auto const& model = static_cast<ComboBox&>(control);
        bool same = combo->count() == model.count();
        for (int i = 0; same && i < model.count(); ++i)
            same = combo->itemText(i) == qtext(model.item(i));
        if (!same) {
            combo->clear();
            for (auto const& entry : model.items())
                combo->addItem(qtext(entry));
        }
        combo->setCurrentIndex(model.index());
        break;
    }
    default:
        if (is_list(control.kind()))
            sync_items(*static_cast<QListWidget*>(widget), static_cast<ListBox&>(control));
        break;
    }
}

void FormWindow::sync_changed()
{
    if (!m_form)
        return;
    bind_new_controls();
    if (m_self_changed)
        sync_self();
    auto changed = std::move(m_changed);
    m_changed.clear();
    for (Control* control : changed)
        if (m_form)
            sync(*control);
}

void FormWindow::sync_all()
{
    if (!m_form)
        return;
    for (auto& [control, widget] : m_widgets)
        m_changed.insert(control);
    m_self_changed = true;
    sync_changed();
}

void FormWindow::closeEvent(QCloseEvent* event)
{
    // The model decides: the window goes when the form hides or unloads.
    event->ignore();
    if (m_form && m_form->control_box() && m_form->enabled())
        m_form->request_close(CloseReason::User);
}

} // namespace ui
