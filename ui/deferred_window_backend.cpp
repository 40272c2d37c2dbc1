#include "ui/deferred_window_backend.h"

#include "platform/host_signals.h"

#include <iostream>

namespace ui {

DeferredWindowBackend::DeferredWindowBackend(Starter starter)
    : m_starter(std::move(starter))
{
}

Backend* DeferredWindowBackend::windows() const
{
    if (m_backend)
        return m_backend.get();
    if (m_display_lost)
        return nullptr;
    m_backend = m_starter();
    // The forms loaded so far exist for it as if it had been there all along.
    for (Form* form : loaded_forms())
        m_backend->form_loaded(*form);
    m_display.close();
    return m_backend.get();
}

bool DeferredWindowBackend::lost_display()
{
    if (m_display_lost)
        return true;
    if (!m_display.lost())
        return false;
    m_display_lost = true;
    m_display.close();
    std::cerr << "korvane: the display went away; ending as at the end of the session\n";
    platform::post_host_close_request(platform::HostCloseRequest::WindowsEnding);
    return true;
}

void DeferredWindowBackend::form_loaded(Form& form)
{
    if (m_backend)
        m_backend->form_loaded(form);
}

void DeferredWindowBackend::form_unloaded(Form& form)
{
    if (m_backend)
        m_backend->form_unloaded(form);
}

void DeferredWindowBackend::form_shown(Form& form)
{
    if (Backend* backend = windows())
        backend->form_shown(form);
}

void DeferredWindowBackend::form_hidden(Form& form)
{
    if (m_backend)
        m_backend->form_hidden(form);
}

Answer DeferredWindowBackend::message_box(std::string_view text, Buttons buttons, Icon icon, std::string_view title)
{
    if (Backend* backend = windows())
        return backend->message_box(text, buttons, icon, title);
    // The display went with the session: nobody is left to answer.
    return buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
}

void DeferredWindowBackend::pump(bool waiting_for_user)
{
    if (m_backend) {
        m_backend->pump(waiting_for_user);
        return;
    }
    // No window is up, so no window event can be pending; a wait for the
    // user is a wait on windows, which it starts.
    if (!waiting_for_user)
        return;
    if (Backend* backend = windows()) {
        backend->pump(true);
        return;
    }
    end_program(0);
}

void DeferredWindowBackend::idle(int milliseconds)
{
    if (m_backend) {
        m_backend->idle(milliseconds);
        return;
    }
    if (!m_display_watched) {
        m_display_watched = true;
        m_display.open();
    }
    if (m_display_lost || m_display.descriptor() < 0) {
        platform::wait_for_host_signal(milliseconds);
        return;
    }
    if (platform::wait_for_host_signal_or_input(m_display.descriptor(), milliseconds) == platform::WaitEnd::Input) {
        if (!lost_display())
            platform::wait_for_host_signal(milliseconds); // something the watch does not read
    }
}

int DeferredWindowBackend::screen_width_twips() const
{
    Backend* backend = windows();
    return backend ? backend->screen_width_twips() : Backend::screen_width_twips();
}

int DeferredWindowBackend::screen_height_twips() const
{
    Backend* backend = windows();
    return backend ? backend->screen_height_twips() : Backend::screen_height_twips();
}

} // namespace ui
