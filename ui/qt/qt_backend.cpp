#include "ui/qt/qt_backend.h"

#include "platform/host_signals.h"
#include "ui/qt/form_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

namespace ui {

namespace {

constexpr int kTwipsPerPixel = 15;
// How long a wait for the user blocks in Qt's event loop before it looks
// for the host's close requests again.
constexpr int kWaitSliceMilliseconds = 50;

QApplication& qt_application()
{
    static int argc = 1;
    static char name[] = "korvane";
    static char* argv[] = { name, nullptr };
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}

QString qtext(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

std::unique_ptr<Backend> make_qt_backend() { return std::make_unique<QtBackend>(); }

// Offers the backend to start_application when this object file is linked.
bool const registered = (set_window_backend_factory(&make_qt_backend), true);

} // namespace

QtBackend::QtBackend() { qt_application(); }

QtBackend::~QtBackend()
{
    for (auto& [form, window] : m_windows) {
        window->detach();
        window->deleteLater();
    }
}

void QtBackend::form_unloaded(Form& form)
{
    auto found = m_windows.find(&form);
    if (found == m_windows.end())
        return;
    // The window may be in the middle of its own event (a close): deleted later.
    found->second->detach();
    found->second->hide();
    found->second->deleteLater();
    m_windows.erase(found);
}

void QtBackend::form_shown(Form& form)
{
    auto& window = m_windows[&form];
    if (!window)
        window = new FormWindow(form);
    window->sync_changed();
    window->show();
    window->raise();
}

void QtBackend::form_hidden(Form& form)
{
    if (auto found = m_windows.find(&form); found != m_windows.end())
        found->second->hide();
}

void QtBackend::sync_windows()
{
    for (auto& [form, window] : m_windows)
        window->sync_changed();
}

void QtBackend::process_events(int block_milliseconds)
{
    sync_windows();
    if (block_milliseconds > 0) {
        // Blocks until an event arrives or the slice ends.
        QEventLoop loop;
        QTimer::singleShot(block_milliseconds, &loop, [] { });
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
    QApplication::processEvents();
    sync_windows();
}

void QtBackend::pump(bool waiting_for_user) { process_events(waiting_for_user ? kWaitSliceMilliseconds : 0); }

void QtBackend::idle(int milliseconds) { process_events(milliseconds); }

Answer QtBackend::message_box(std::string_view text, Buttons buttons, Icon icon, std::string_view title)
{
    sync_windows();
    QMessageBox box;
    box.setText(qtext(text));
    box.setWindowTitle(qtext(title));
    switch (icon) {
    case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    case Icon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    }
    switch (buttons) {
    case Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
        break;
    case Buttons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        break;
    case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        break;
    }
    int chosen = box.exec();
    switch (chosen) {
    case QMessageBox::Cancel: return Answer::Cancel;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: break;
    }
    // A box closed from its title bar answers as its escape button would.
    if (buttons == Buttons::YesNo)
        return chosen == QMessageBox::Yes ? Answer::Yes : Answer::No;
    if (buttons == Buttons::OkCancel && chosen != QMessageBox::Ok)
        return Answer::Cancel;
    return Answer::Ok;
}

int QtBackend::screen_width_twips() const
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() * kTwipsPerPixel : Backend::screen_width_twips();
}

int QtBackend::screen_height_twips() const
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() * kTwipsPerPixel : Backend::screen_height_twips();
}

} // namespace ui
