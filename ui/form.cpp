/*
 * Ties a form's life and visibility to the application: construction registers it, destruction
 * unregisters it, and show() and hide() update the state, write the log line and then tell the
 * backend. request_close() builds on hide() and lets a handler refuse first.
 */
#include "ui/form.h"

#include "platform/text.h"
#include "ui/application.h"

#include <ostream>

namespace ui {

Form::Form(std::string name)
    : m_self(*this, std::move(name), ControlKind::Form)
{
    // Set on the control directly, so starting hidden writes no "hide" line and calls no backend.
    m_self.set_visible(false);
    m_self.move(0, 0, 4800, 3600);
    register_form(*this);
}

Form::~Form()
{
    unregister_form(*this);
    log_line("unload " + name());
}

void Form::show()
{
    // Cleared before the early return, so it also holds for a form already visible.
    m_closed = false;
    if (m_self.visible())
        return;
    m_self.set_visible(true);
    log_line("show " + name());
    backend().form_shown(*this);
}

void Form::hide()
{
    if (!m_self.visible())
        return;
    m_self.set_visible(false);
    log_line("hide " + name());
    backend().form_hidden(*this);
}

Control* Form::find(std::string_view control_name) const
{
    // An exact match wins over an earlier control whose name differs only in case.
    for (auto const& control : m_controls)
        if (control->name() == control_name)
            return control.get();
    for (auto const& control : m_controls)
        if (platform::equals_ignoring_case(control->name(), control_name))
            return control.get();
    return nullptr;
}

void Form::press_enter()
{
    if (m_default_button)
        m_default_button->click();
}

void Form::press_escape()
{
    if (m_cancel_button)
        m_cancel_button->click();
}

bool Form::request_close(CloseReason reason)
{
    if (on_close_request) {
        auto handler = on_close_request;
        if (handler(reason))
            return false;
    }
    hide();
    m_closed = true;
    // on_closed may unload this form: nothing of it is touched afterwards.
    run_handler(on_closed);
    return true;
}

void Form::dump(std::ostream& out) const
{
    m_self.dump(out);
    for (auto const& control : m_controls)
        control->dump(out);
}

} // namespace ui
