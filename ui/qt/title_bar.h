#pragma once
// The title bar a form's window draws itself: its caption and exactly the
// buttons its form has. Without a control box there is none; a close button
// comes with the control box, a minimise button only with the form's
// minimise button, a maximise button only on a sizable form that has one.
// Each button does what it shows: close asks the form (as a close from the
// desktop does), minimise and maximise act on the window. Dragging the bar
// moves the window; it is drawn active while its window is.

#include "ui/form.h"

#include <QWidget>

class QToolButton;

namespace ui {

// Which buttons a title bar shows for a form.
struct TitleButtons {
    bool close = false;
    bool minimise = false;
    bool maximise = false;
};
TitleButtons title_buttons(Form const&);

class TitleBar final : public QWidget {
public:
    explicit TitleBar(QWidget& window);

    void set_caption(QString const&);
    void set_buttons(TitleButtons);
    TitleButtons buttons() const { return m_buttons; }
    // The buttons shown, for tests: close, minimise, maximise (nullptr when absent).
    QToolButton* close_button() const;
    QToolButton* minimise_button() const;
    QToolButton* maximise_button() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void place_buttons();
    void toggle_maximised();

    QString m_caption;
    TitleButtons m_buttons;
    QToolButton* m_close;
    QToolButton* m_minimise;
    QToolButton* m_maximise;
};

} // namespace ui
