#include "ui/qt/form_window.h"

#include "ui/qt/control_widget.h"
#include "ui/qt/form_font.h"
#include "ui/qt/list_model.h"
#include "ui/qt/title_bar.h"
#include "ui/qt/window_metrics.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <vector>

namespace ui {

namespace {

int g_actions_running = 0;

struct ActionScope {
    ActionScope() { ++g_actions_running; }
    ~ActionScope() { --g_actions_running; }
    ActionScope(ActionScope const&) = delete;
    ActionScope& operator=(ActionScope const&) = delete;
};

QString qtext(std::string const& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A disabled form takes no input and is drawn disabled (its controls greyed):
// the user's input to any of its widgets is dropped here, and a click on it
// brings forward the dialog that disabled it. The model refuses the actions
// of a disabled form anyway; this keeps the widgets from changing before it
// is asked.
class DisabledFormGate final : public QObject {
public:
    static void install()
    {
        static DisabledFormGate* gate = [] {
            auto* made = new DisabledFormGate;
            QApplication::instance()->installEventFilter(made);
            return made;
        }();
        (void)gate;
    }

protected:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::Shortcut:
            break;
        default:
            return false;
        }
        QWidget* widget
            = target->isWidgetType() ? static_cast<QWidget*>(target) : qobject_cast<QWidget*>(target->parent());
        auto* window = widget ? dynamic_cast<FormWindow*>(widget->window()) : nullptr;
        if (!window || !window->form() || window->form()->enabled())
            return false;
        // A click on a window a dialog has disabled brings the dialog forward.
        if (event->type() == QEvent::MouseButtonPress)
            FormWindow::raise_usable_window();
        // Keys that reach it all the same (the desktop left it active) go to
        // the window that may take them, which is made the active one.
        if (event->type() == QEvent::KeyPress)
            if (FormWindow* usable = FormWindow::raise_usable_window()) {
                auto const* key = static_cast<QKeyEvent*>(event);
                QKeyEvent again(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                    static_cast<ushort>(key->count()));
                QWidget* focused = usable->focusWidget();
                QApplication::sendEvent(focused ? focused : usable, &again);
            }
        return true;
    }
};

// The shown windows, the one shown or activated last at the end.
std::vector<FormWindow*>& window_stack()
{
    static std::vector<FormWindow*> stack;
    return stack;
}

void leave_stack(FormWindow* window)
{
    auto& stack = window_stack();
    stack.erase(std::remove(stack.begin(), stack.end(), window), stack.end());
}

// A window the task bar does not list is a utility window, which task bars
// leave out. The window draws its own frame and title bar with the buttons
// its form has (title_bar.h): the desktop is asked for no frame, since a
// desktop's frame shows the buttons of its own choosing.
Qt::WindowFlags window_flags(Form const& form)
{
    Qt::WindowFlags kind = form.show_in_taskbar() ? Qt::Window : Qt::Tool;
    return kind | Qt::FramelessWindowHint;
}

} // namespace

FormWindow::FormWindow(Form& form)
    : QWidget(nullptr)
    , m_form(&form)
{
    DisabledFormGate::install();
    setFont(form_font());
    m_title = new TitleBar(*this);
    m_client = new QWidget(this);
    form.self().on_changed = [this](Control&) { m_self_changed = true; };
    bind_new_controls();
    sync_all();
}

FormWindow::~FormWindow()
{
    leave_stack(this);
    detach();
}

FormWindow* FormWindow::raise_usable_window()
{
    auto const& stack = window_stack();
    for (auto at = stack.rbegin(); at != stack.rend(); ++at) {
        FormWindow* window = *at;
        if (window->isVisible() && window->form() && window->form()->enabled()) {
            window->raise();
            window->activateWindow();
            return window;
        }
    }
    return nullptr;
}

FormWindow* FormWindow::last_shown_window(FormWindow const* except)
{
    auto const& stack = window_stack();
    for (auto at = stack.rbegin(); at != stack.rend(); ++at)
        if (*at != except && (*at)->isVisible() && (*at)->form())
            return *at;
    return nullptr;
}

void FormWindow::stand_over(FormWindow* owner)
{
    winId(); // the window system's window, made now, before it is shown
    if (QWindow* handle = windowHandle())
        handle->setTransientParent(owner ? owner->windowHandle() : nullptr);
}

bool FormWindow::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowActivate:
        // Activated from its title bar while a dialog has it disabled: the
        // dialog comes forward instead, as it would over its owner.
        if (m_form && !m_form->enabled()) {
            QTimer::singleShot(0, this, [] { raise_usable_window(); });
            break;
        }
        [[fallthrough]];
    case QEvent::Show:
        leave_stack(this);
        window_stack().push_back(this);
        break;
    case QEvent::Hide:
        leave_stack(this);
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void FormWindow::detach()
{
    if (!m_form)
        return;
    m_form->self().on_changed = nullptr;
    for (auto const& owned : m_form->controls())
        if (m_widgets.count(owned.get()))
            owned->on_changed = nullptr;
    // A list view reads its control's entries until the window is deleted.
    for (auto const& [control, widget] : m_widgets)
        if (auto* view = dynamic_cast<ListView*>(widget))
            view->entries().forget_list();
    m_widgets.clear();
    m_changed.clear();
    m_form = nullptr;
}

QObject* FormWindow::widget_of(Control const& control) const
{
    auto found = m_widgets.find(&control);
    return found == m_widgets.end() ? nullptr : found->second;
}

int FormWindow::actions_running()
{
    return g_actions_running;
}

void FormWindow::act(Control& control, std::function<void()> const& action)
{
    if (!m_form)
        return;
    ActionScope running;
    m_changed.insert(&control);
    action();
    // The action may have unloaded the form; otherwise the user sees the
    // model's answer at once.
    if (m_form)
        sync_changed();
}

void FormWindow::press_enter()
{
    // A button with the focus takes Enter itself (control_widget.cpp).
    if (m_form && m_form->default_button())
        act(*m_form->default_button(), [form = m_form] { form->press_enter(); });
}

void FormWindow::press_escape()
{
    if (m_form && m_form->cancel_button())
        act(*m_form->cancel_button(), [form = m_form] { form->press_escape(); });
}

void FormWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() & ~Qt::KeypadModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        press_enter();
        break;
    case Qt::Key_Escape:
        press_escape();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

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
        } else if (QWidget* widget = make_control_widget(control, *m_client, *this)) {
            m_widgets[&control] = widget;
            // A frame stands behind the controls laid out over it.
            if (control.kind() == ControlKind::Frame)
                widget->lower();
        }
        control.on_changed = [this](Control& changed) { m_changed.insert(&changed); };
        m_changed.insert(&control);
    }
}

void FormWindow::make_menu(Control& control)
{
    auto& item = static_cast<MenuItem&>(control);
    if (!m_menu_bar) {
        m_menu_bar = new QMenuBar(this);
        m_menu_bar->setNativeMenuBar(false);
    }
    if (item.parent().empty()) {
        auto* menu = m_menu_bar->addMenu(QString());
        menu->setSeparatorsCollapsible(false); // every separator shows, a leading one too
        m_widgets[&control] = menu;
        return;
    }
    QMenu* top = nullptr;
    if (Control* parent = m_form->find(item.parent()))
        top = qobject_cast<QMenu*>(widget_of(*parent));
    if (!top)
        return; // an item whose top menu is unknown has nowhere to go
    auto* action = top->addAction(QString());
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, [this, &item] { act(item, [&item] { item.click(); }); });
    m_widgets[&control] = action;
}

bool FormWindow::has_visible_menu() const
{
    if (!m_form)
        return false;
    for (auto const& owned : m_form->controls()) {
        auto const* item = owned->kind() == ControlKind::Menu ? static_cast<MenuItem const*>(owned.get()) : nullptr;
        if (item && item->parent().empty() && item->visible() && widget_of(*item))
            return true;
    }
    return false;
}

void FormWindow::sync_menu(Control& control)
{
    auto& item = static_cast<MenuItem&>(control);
    QObject* bound = widget_of(control);
    QString caption = qtext(control.caption());
    if (auto* menu = qobject_cast<QMenu*>(bound)) {
        menu->setTitle(caption);
        menu->menuAction()->setVisible(control.visible());
        menu->menuAction()->setEnabled(control.enabled());
    } else if (auto* action = qobject_cast<QAction*>(bound)) {
        // A separator shows no text (a style would draw it in the line).
        bool separator = control.caption() == "-";
        action->setSeparator(separator);
        action->setText(separator ? QString() : caption);
        action->setShortcut(QKeySequence(qtext(item.shortcut())));
        action->setVisible(control.visible());
        action->setEnabled(control.enabled());
    }
}

void FormWindow::sync_self()
{
    m_self_changed = false;
    Control const& self = m_form->self();
    // An empty title would show the program's name instead: a window without
    // a caption shows a blank title.
    QString title = self.caption().empty() ? QStringLiteral(" ") : qtext(self.caption());
    if (windowTitle() != title)
        setWindowTitle(title);
    m_title->set_caption(qtext(self.caption()));
    m_client->setEnabled(m_form->enabled());
    if (m_menu_bar)
        m_menu_bar->setEnabled(m_form->enabled());
    if (m_client->autoFillBackground() != m_form->window_coloured()) {
        QPalette palette = m_client->palette();
        if (m_form->window_coloured())
            for (auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
                palette.setColor(group, QPalette::Window, palette.color(group, QPalette::Base));
        m_client->setPalette(palette);
        m_client->setAutoFillBackground(m_form->window_coloured());
    }
    Qt::WindowFlags flags = window_flags(*m_form);
    if (windowFlags() != flags) {
        bool shown = isVisible();
        setWindowFlags(flags);
        if (shown)
            show();
    }

    bool menu = has_visible_menu();
    if (m_menu_bar)
        m_menu_bar->setVisible(menu);
    int menu_height = menu ? m_menu_bar->sizeHint().height() : 0;
    QRect geometry(self.left(), self.top(), self.width(), self.height());
    ClientSize client = window_client_size(*m_form, menu);
    FrameSize frame = frame_size(m_form->border_style());
    TitleButtons buttons = title_buttons(*m_form);
    if (m_title->buttons().close != buttons.close || m_title->buttons().minimise != buttons.minimise
        || m_title->buttons().maximise != buttons.maximise)
        m_title->set_buttons(buttons);
    QSize outer(client.width + 2 * frame.side, client.height + menu_height + frame.caption + 2 * frame.side);
    if (geometry == m_applied_geometry && outer == m_applied_size)
        return;
    bool moved = m_applied_size.isEmpty() || geometry.topLeft() != m_applied_geometry.topLeft();
    m_applied_geometry = geometry;
    m_applied_size = outer;

    if (m_form->border_style() == BorderStyle::Sizable) {
        setMinimumSize(1, 1);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(outer);
    } else {
        setFixedSize(outer);
    }
    if (moved)
        move(pixels(self.left()), pixels(self.top()));
    m_title->setVisible(frame.caption > 0);
    m_title->setGeometry(frame.side, frame.side, client.width, frame.caption);
    int below_title = frame.side + frame.caption;
    if (m_menu_bar)
        m_menu_bar->setGeometry(frame.side, below_title, client.width, menu_height);
    m_client->setGeometry(frame.side, below_title + menu_height, client.width, client.height);
}

TitleBar& FormWindow::title_bar() const
{
    return *m_title;
}

void FormWindow::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (!m_form)
        return;
    int side = frame_size(m_form->border_style()).side;
    if (side == 0)
        return;
    // A raised frame: light outside edges at the top and left, dark at the
    // bottom and right, the face colour between.
    QPainter painter(this);
    QRect outer = rect().adjusted(0, 0, -1, -1);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(outer.topLeft(), outer.topRight());
    painter.drawLine(outer.topLeft(), outer.bottomLeft());
    painter.setPen(palette().color(QPalette::Shadow));
    painter.drawLine(outer.bottomLeft(), outer.bottomRight());
    painter.drawLine(outer.topRight(), outer.bottomRight());
    painter.setPen(palette().color(QPalette::Dark));
    QRect inner = outer.adjusted(side - 1, side - 1, -(side - 1), -(side - 1));
    painter.drawRect(inner);
}

void FormWindow::mousePressEvent(QMouseEvent* event)
{
    // Only the frame itself lies outside the title bar, the menu bar and the
    // client area: a sizable window is resized from it, as from a desktop's frame.
    if (m_form && m_form->border_style() == BorderStyle::Sizable && m_form->enabled()
        && event->button() == Qt::LeftButton) {
        int side = frame_size(BorderStyle::Sizable).side;
        QPoint at = event->position().toPoint();
        Qt::Edges edges;
        if (at.x() < side)
            edges |= Qt::LeftEdge;
        if (at.x() >= width() - side)
            edges |= Qt::RightEdge;
        if (at.y() < side)
            edges |= Qt::TopEdge;
        if (at.y() >= height() - side)
            edges |= Qt::BottomEdge;
        if (edges && windowHandle() && windowHandle()->startSystemResize(edges))
            return;
    }
    QWidget::mousePressEvent(event);
}

void FormWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange)
        m_title->update();
    QWidget::changeEvent(event);
}

void FormWindow::sync_changed()
{
    if (!m_form)
        return;
    bind_new_controls();
    auto changed = std::move(m_changed);
    m_changed.clear();
    for (Control* control : changed) {
        if (control->kind() == ControlKind::Menu) {
            sync_menu(*control);
        } else if (auto* widget = qobject_cast<QWidget*>(widget_of(*control))) {
            sync_control_widget(*widget, *control);
        }
    }
    // A menu that comes or goes changes the height of the menu bar; a
    // control that moves may make the window grow.
    if (m_self_changed || !changed.empty())
        sync_self();
    if (isVisible())
        apply_focus();
}

void FormWindow::sync_all()
{
    if (!m_form)
        return;
    for (auto const& [control, widget] : m_widgets)
        m_changed.insert(const_cast<Control*>(control));
    m_self_changed = true;
    sync_changed();
}

void FormWindow::apply_focus()
{
    if (!m_form || m_form->focus_requests() == m_applied_focus_request)
        return;
    Control* focus = m_form->focus();
    auto* widget = focus ? qobject_cast<QWidget*>(widget_of(*focus)) : nullptr;
    // A control whose widget cannot take the focus yet (hidden, disabled)
    // gets it once it can.
    if (!widget || !widget->isVisibleTo(this) || !widget->isEnabled())
        return;
    m_applied_focus_request = m_form->focus_requests();
    widget->setFocus(Qt::OtherFocusReason);
}

void FormWindow::close_for(CloseReason reason)
{
    m_close_reason = reason;
    m_close_delivered = false;
    close();
    m_close_reason = CloseReason::User;
    // A window the window system no longer holds (hidden) gets no close
    // event: its form hears the request all the same.
    if (!m_close_delivered && m_form) {
        ActionScope running;
        m_form->request_close(reason);
    }
}

void FormWindow::closeEvent(QCloseEvent* event)
{
    // The model decides: the window goes when the form hides or unloads. A
    // window without a close box, or a disabled one, cannot be closed by the
    // user; the session's end and the task list reach every window.
    event->ignore();
    m_close_delivered = true;
    CloseReason reason = m_close_reason;
    bool user = reason == CloseReason::User;
    if (m_form && (!user || (m_form->control_box() && m_form->enabled() && m_form->visible()))) {
        ActionScope running;
        m_form->request_close(reason);
        return;
    }
    // A window without a close box offers none, but a desktop may still ask
    // (a key, a task bar's menu): it is left as its Esc leaves it, through
    // its cancel button, or not at all.
    if (m_form && user && m_form->enabled() && m_form->visible())
        press_escape();
}

} // namespace ui
