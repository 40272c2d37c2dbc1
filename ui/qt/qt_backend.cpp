#include "ui/qt/qt_backend.h"

#include "platform/host_signals.h"
#include "platform/program_file.h"
#include "ui/qt/display_connection.h"
#include "ui/qt/form_window.h"
#include "ui/qt/widget_script_performer.h"
#include "ui/qt/window_metrics.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cerrno>
#include <iostream>
#include <optional>
#include <poll.h>
#include <string>

namespace ui {

namespace {

// How long a wait for the user blocks in Qt's event loop at most: a wait may
// be for a file to change, which sends no event.
constexpr int kWaitSliceMilliseconds = 200;
// How long showing a window waits at most for the window system to map it.
constexpr int kExposeWaitMilliseconds = 250;

QString qtext(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The program's name (ORNEX), which the desktop shows for its windows.
std::string& program_name()
{
    static std::string name = [] {
        std::string stem = platform::own_program_file().stem().string();
        return stem.empty() ? std::string("korvane") : stem;
    }();
    return name;
}

// Made once, never destroyed: forms with static storage may still unload
// during exit. Without a platform chosen by the user, the window systems are
// tried in turn and the offscreen one last, so that a display that cannot be
// reached is noticed instead of ending the program.
QApplication* qt_application()
{
    static QApplication* application = [] {
        static int argc = 1;
        static std::string arguments[3] = { program_name(), "-platform", "xcb;wayland;offscreen" };
        static char* argv[4] = { arguments[0].data(), nullptr, nullptr, nullptr };
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
            argc = 3;
            argv[1] = arguments[1].data();
            argv[2] = arguments[2].data();
        }
        auto* made = new QApplication(argc, argv);
        // The program ends itself; Qt never quits on its behalf (a quit would
        // make every later message box return at once).
        QApplication::setQuitOnLastWindowClosed(false);
        return made;
    }();
    return application;
}

bool reached_window_system()
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return true; // the user's choice, offscreen included
    return QGuiApplication::platformName() != QLatin1String("offscreen");
}

} // namespace

std::unique_ptr<Backend> QtBackend::make(WindowBackendOptions& options)
{
    qt_application();
    if (!reached_window_system()) {
        std::cerr << "korvane: cannot reach the display; running headless\n";
        return nullptr;
    }
    return std::make_unique<QtBackend>(std::move(options));
}

QtBackend::QtBackend(WindowBackendOptions options)
    : m_script(std::move(options.script))
{
    qt_application();
    m_slice = new QTimer;
    m_slice->setSingleShot(true);
    if (m_script)
        m_performer = std::make_unique<WidgetScriptPerformer>(*this, options.shots_folder);
}

QtBackend::~QtBackend()
{
    for (auto& [form, window] : m_windows) {
        window->detach();
        window->deleteLater();
    }
    for (auto& window : m_unloaded)
        if (window)
            window->deleteLater();
    delete m_host_signals;
    delete m_slice;
}

FormWindow* QtBackend::window_of(Form const& form) const
{
    auto found = m_windows.find(&form);
    return found == m_windows.end() ? nullptr : found->second;
}

bool QtBackend::lost_display()
{
    if (m_display_lost)
        return true;
    if (!display_lost())
        return false;
    m_display_lost = true;
    std::cerr << "korvane: the display went away; ending as at the end of the session\n";
    // The windows went with the display: nothing of them is touched again.
    for (auto& [form, window] : m_windows)
        window->detach();
    m_windows.clear();
    m_unloaded.clear();
    platform::post_host_close_request(platform::HostCloseRequest::WindowsEnding);
    return true;
}

void QtBackend::wait_outside_qt(int milliseconds)
{
    pollfd waiting[2] = { { platform::host_signal_descriptor(), POLLIN, 0 }, { display_descriptor(), POLLIN, 0 } };
    // Qt's own reader takes what the display sends; this only wakes with it.
    while (poll(waiting, 2, milliseconds) < 0 && errno == EINTR)
        break;
}

void QtBackend::form_unloaded(Form& form)
{
    auto found = m_windows.find(&form);
    if (found == m_windows.end())
        return;
    // The window may be in the middle of one of its own events (a click, a
    // close): it is deleted at a pump that no user action is running under.
    found->second->detach();
    found->second->hide();
    m_unloaded.emplace_back(found->second);
    m_windows.erase(found);
}

void QtBackend::delete_unloaded_windows()
{
    if (m_unloaded.empty() || FormWindow::actions_running() > 0)
        return;
    auto unloaded = std::move(m_unloaded);
    m_unloaded.clear();
    for (auto& window : unloaded)
        delete window.data();
}

void QtBackend::form_shown(Form& form)
{
    if (lost_display())
        return;
    auto& window = m_windows[&form];
    if (!window)
        window = new FormWindow(form);
    window->sync_changed();
    if (!window->isVisible())
        window->stand_over(FormWindow::last_shown_window(window));
    window->show();
    window->raise();
    window->activateWindow();
    window->apply_focus();
    paint_now(*window);
}

void QtBackend::paint_now(FormWindow& window)
{
    // The program may go on with long work at once (a progress window): the
    // window system is given a moment to map the window, and it is painted
    // before the program goes on. Input waits for the next pump, so that no
    // handler runs inside show().
    QElapsedTimer waited;
    waited.start();
    auto flags = QEventLoop::ExcludeUserInputEvents;
    while (window.isVisible() && window.windowHandle() && !window.windowHandle()->isExposed()
        && waited.elapsed() < kExposeWaitMilliseconds) {
        m_slice->start(static_cast<int>(kExposeWaitMilliseconds - waited.elapsed()) + 1);
        QApplication::processEvents(flags | QEventLoop::WaitForMoreEvents);
        m_slice->stop();
    }
    if (window.isVisible())
        window.repaint();
    QApplication::processEvents(flags);
}

void QtBackend::form_hidden(Form& form)
{
    if (m_display_lost)
        return;
    if (auto found = m_windows.find(&form); found != m_windows.end())
        found->second->hide();
}

void QtBackend::sync_windows()
{
    for (auto& [form, window] : m_windows)
        window->sync_changed();
}

void QtBackend::watch_host_signals()
{
    if (!m_host_signals) {
        int descriptor = platform::host_signal_descriptor();
        if (descriptor < 0)
            return;
        m_host_signals = new QSocketNotifier(descriptor, QSocketNotifier::Read);
        // The request stays in the pipe until the pump takes it: the notifier
        // rests until then, or a nested loop would spin on it. While a message
        // box is up the program pumps no events, so the box's own loop hands
        // the request to the forms' close handlers, as the desktop's session
        // end reaches a program's windows behind a message box.
        QObject::connect(m_host_signals, &QSocketNotifier::activated, m_host_signals, [this] {
            m_host_signals->setEnabled(false);
            if (m_boxes_up > 0 && take_host_close_requests())
                m_host_signals->setEnabled(true);
        });
    }
    m_host_signals->setEnabled(true);
}

void QtBackend::process_events(int block_milliseconds)
{
    if (lost_display()) {
        platform::wait_for_host_signal(block_milliseconds);
        return;
    }
    delete_unloaded_windows();
    sync_windows();
    if (block_milliseconds > 0) {
        watch_host_signals();
        // Blocks until an event arrives or the slice ends.
        m_slice->start(block_milliseconds);
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        m_slice->stop();
        if (lost_display())
            return;
    }
    QApplication::processEvents();
    delete_unloaded_windows();
    sync_windows();
}

void QtBackend::pump(bool waiting_for_user)
{
    if (m_display_lost) {
        // The session's end has been heard and did not end the program:
        // nobody is left to act in the window it waits on.
        if (waiting_for_user)
            end_program(0);
        platform::wait_for_host_signal(0);
        return;
    }
    if (!m_script) {
        process_events(waiting_for_user ? kWaitSliceMilliseconds : 0);
        return;
    }
    process_events(0);
    m_script->pump(waiting_for_user, *m_performer);
}

void QtBackend::idle(int milliseconds)
{
    if (m_script) {
        process_events(0);
        if (m_script->idle_step(*m_performer))
            return;
    }
    // A program idling with no window on show (the resident recorder, for
    // hours) waits outside Qt's loop, so that the display's going away is
    // noticed here first; with a window on show, Qt's own wait serves its
    // input and painting at once.
    bool window_shown
        = std::any_of(m_windows.begin(), m_windows.end(), [](auto const& entry) { return entry.second->isVisible(); });
    if (display_descriptor() < 0 || window_shown) {
        process_events(milliseconds);
        return;
    }
    process_events(0);
    if (!m_display_lost)
        wait_outside_qt(milliseconds);
    process_events(0);
}

Answer QtBackend::message_box(std::string_view text, Buttons buttons, Icon icon, std::string_view title)
{
    // A script gives its answer before the box is up (it may end the
    // program instead); the box is then answered by pressing that button.
    // Without a display nobody can answer: the box takes its default button.
    if (lost_display())
        return buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
    std::optional<Answer> scripted;
    if (m_script)
        scripted = m_script->take_answer(buttons, *m_performer);
    sync_windows();
    // Owned by the active window, so that it stands over it.
    QWidget* owner = QApplication::activeWindow();
    if (!dynamic_cast<FormWindow*>(owner))
        owner = nullptr;
    QMessageBox box(owner);
    box.setTextFormat(Qt::PlainText);
    box.setText(qtext(text));
    box.setWindowTitle(qtext(title));
    switch (icon) {
    case Icon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case Icon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case Icon::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    }
    switch (buttons) {
    case Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
        break;
    case Buttons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
        break;
    }
    if (scripted)
        WidgetScriptPerformer::press_when_up(box, *scripted);
    watch_host_signals();
    ++m_boxes_up;
    box.exec();
    --m_boxes_up;
    // A box closed from its title bar answers as its escape button would.
    auto* clicked = box.clickedButton();
    switch (clicked ? box.standardButton(clicked) : QMessageBox::NoButton) {
    case QMessageBox::Ok:
        return Answer::Ok;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        break;
    }
    switch (buttons) {
    case Buttons::Ok:
        return Answer::Ok;
    case Buttons::OkCancel:
        return Answer::Cancel;
    case Buttons::YesNo:
        return Answer::No;
    }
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
