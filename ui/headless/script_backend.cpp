/*
 * Plays a script of user actions in place of a user, handing event pumps, idle time and message
 * boxes to one runner, which therefore sees them in program order.
 */
#include "ui/headless/script_backend.h"

#include "platform/host_signals.h"

namespace ui {

std::unique_ptr<ScriptBackend> ScriptBackend::from_file(std::filesystem::path const& script)
{
    auto steps = ScriptRunner::read(script);
    if (!steps)
        return nullptr;
    return std::make_unique<ScriptBackend>(std::move(*steps));
}

void ScriptBackend::pump(bool waiting_for_user)
{
    m_runner.pump(waiting_for_user, *this);
}

void ScriptBackend::idle(int milliseconds)
{
    // The wait is skipped when idle_step() returns true.
    if (!m_runner.idle_step(*this))
        platform::wait_for_host_signal(milliseconds);
}

Answer ScriptBackend::message_box(std::string_view, Buttons buttons, Icon, std::string_view)
{
    return m_runner.take_answer(buttons, *this);
}

} // namespace ui
