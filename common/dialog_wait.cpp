#include "common/dialog_wait.h"

#include "ui/application.h"

namespace common {

namespace {

// Whether a dialog's wait is running: the depth of the event loop, not the
// state of any one dialog.
bool g_dialog_wait_running = false;

} // namespace

DialogEnd DialogWait::wait()
{
    m_ended = false;
    m_cancelled = false;
    if (g_dialog_wait_running)
        return DialogEnd::Confirmed;
    g_dialog_wait_running = true;
    struct Reset {
        ~Reset() { g_dialog_wait_running = false; }
    } reset;
    ui::wait_until([this] { return m_ended; });
    m_ended = false;
    return m_cancelled ? DialogEnd::Cancelled : DialogEnd::Confirmed;
}

void DialogWait::confirm()
{
    m_cancelled = false;
    m_ended = true;
}

void DialogWait::cancel()
{
    m_cancelled = true;
    m_ended = true;
}

void DialogWait::end_wait()
{
    m_ended = true;
}

bool DialogWait::take_cancel()
{
    bool const cancelled = m_cancelled;
    m_cancelled = false;
    return cancelled;
}

} // namespace common
