/*
 * Decides which buttons a form's window shows, then lays out, paints and runs the bar that carries
 * them. The buttons are created hidden together with the bar; set_buttons shows the chosen ones
 * and place_buttons lines them up from the right edge, again after each resize. Painting reads the
 * positions of the shown buttons to find the room left for the caption, so it relies on the layout
 * being current. Clicks and drags act on the bar's top-level window, not on the bar.
 */
#include "ui/qt/title_bar.h"

#include "ui/qt/form_font.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QWindow>

namespace ui {

namespace {

constexpr int kButtonMargin = 2;
constexpr int kTextMargin = 4;

QToolButton* make_button(QWidget& bar, QStyle::StandardPixmap picture, QString const& tip)
{
    // The bar is the parent, so Qt deletes the button with it.
    auto* button = new QToolButton(&bar);
    button->setIcon(bar.style()->standardIcon(picture, nullptr, &bar));
    button->setToolTip(tip);
    button->setAutoRaise(false);
    // A click on a title bar's button never takes the keys from the window's controls.
    button->setFocusPolicy(Qt::NoFocus);
    // Hidden explicitly, so that showing the window does not show it and isHidden() holds until
    // set_buttons chooses it.
    button->hide();
    return button;
}

} // namespace

TitleButtons title_buttons(Form const& form)
{
    TitleButtons buttons;
    if (form.border_style() == BorderStyle::None || !form.control_box())
        return buttons;
    buttons.close = true;
    buttons.minimise = form.min_button();
    // A FixedDialog form with a control box and both buttons set gets close and minimise, but no
    // maximise.
    buttons.maximise = form.max_button() && form.border_style() == BorderStyle::Sizable;
    return buttons;
}

TitleBar::TitleBar(QWidget& window)
    : QWidget(&window)
    , m_close(make_button(*this, QStyle::SP_TitleBarCloseButton, QStringLiteral("Close")))
    , m_minimise(make_button(*this, QStyle::SP_TitleBarMinButton, QStringLiteral("Minimise")))
    , m_maximise(make_button(*this, QStyle::SP_TitleBarMaxButton, QStringLiteral("Maximise")))
{
    QFont font = form_font();
    font.setBold(true);
    setFont(font);
    connect(m_close, &QToolButton::clicked, this, [this] { this->window()->close(); });
    connect(m_minimise, &QToolButton::clicked, this, [this] { this->window()->showMinimized(); });
    connect(m_maximise, &QToolButton::clicked, this, [this] { toggle_maximised(); });
}

QToolButton* TitleBar::close_button() const
{
    return m_buttons.close ? m_close : nullptr;
}
QToolButton* TitleBar::minimise_button() const
{
    return m_buttons.minimise ? m_minimise : nullptr;
}
QToolButton* TitleBar::maximise_button() const
{
    return m_buttons.maximise ? m_maximise : nullptr;
}

void TitleBar::set_caption(QString const& caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    update();
}

void TitleBar::set_buttons(TitleButtons buttons)
{
    // Kept because the accessors and the double click read it. The visibilities must be set before
    // place_buttons runs, since it skips hidden buttons.
    m_buttons = buttons;
    m_close->setVisible(buttons.close);
    m_minimise->setVisible(buttons.minimise);
    m_maximise->setVisible(buttons.maximise);
    place_buttons();
}

void TitleBar::place_buttons()
{
    // On a bar of 200 x 19 pixels the size is 15: close sits at x 183, maximise at 166, minimise
    // at 149. A hidden button leaves no gap, the next one takes its place.
    int size = std::max(1, height() - 2 * kButtonMargin);
    int right = width() - kButtonMargin;
    for (QToolButton* button : { m_close, m_maximise, m_minimise }) {
        if (button->isHidden())
            continue;
        right -= size;
        button->setGeometry(right, kButtonMargin, size, size);
        button->setIconSize(QSize(size - 4, size - 4));
        right -= kButtonMargin;
    }
}

void TitleBar::resizeEvent(QResizeEvent*)
{
    place_buttons();
}

void TitleBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    bool active = window()->isActiveWindow();
    QPalette::ColorGroup group = active ? QPalette::Active : QPalette::Inactive;
    QColor face = active ? palette().color(group, QPalette::Highlight) : palette().color(group, QPalette::Mid);
    painter.fillRect(rect(), face);
    painter.setPen(
        active ? palette().color(group, QPalette::HighlightedText) : palette().color(group, QPalette::Light));
    // With the leftmost button at x 149 the room is 149 - 8 = 141, so the caption runs from 4 to
    // 145 and stays 4 pixels clear of it. On a very narrow bar the room can go negative, hence the
    // clamps to 0 below.
    int room = width() - 2 * kTextMargin;
    for (QToolButton const* button : { m_close, m_maximise, m_minimise })
        if (!button->isHidden())
            room = std::min(room, button->x() - 2 * kTextMargin);
    QString shown = fontMetrics().elidedText(m_caption, Qt::ElideRight, std::max(0, room));
    painter.drawText(QRect(kTextMargin, 0, std::max(0, room), height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

void TitleBar::mousePressEvent(QMouseEvent* event)
{
    // The desktop moves the window, as it does by its own title bars.
    if (event->button() == Qt::LeftButton)
        if (QWindow* handle = window()->windowHandle())
            if (handle->startSystemMove())
                return;
    QWidget::mousePressEvent(event);
}

void TitleBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_buttons.maximise)
        toggle_maximised();
}

void TitleBar::toggle_maximised()
{
    // The state is asked of the window each time, so a change made by the desktop is followed too.
    QWidget* shown = window();
    if (shown->isMaximized())
        shown->showNormal();
    else
        shown->showMaximized();
}

} // namespace ui
