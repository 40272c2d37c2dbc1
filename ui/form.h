#pragma once
// A form owns its controls and registers each by name, so that a script can
// reach FORM.CONTROL. Constructing a form loads it (it is registered with the
// application under its name); destroying it unloads it. Forms start hidden.

#include "ui/button.h"
#include "ui/control.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// Why a form is asked to close.
enum class CloseReason { User, Windows, TaskList, Program };

enum class BorderStyle { None, FixedSingle, Sizable, FixedDialog };

class Form {
public:
    explicit Form(std::string name);
    virtual ~Form();
    Form(Form const&) = delete;
    Form& operator=(Form const&) = delete;

    std::string const& name() const { return m_self.name(); }
    // The form's own properties (caption, visible, enabled, geometry) live in a
    // control of kind form, so they are observed and dumped like any control.
    Control& self() { return m_self; }
    Control const& self() const { return m_self; }
    std::string const& caption() const { return m_self.caption(); }
    void set_caption(std::string c) { m_self.set_caption(std::move(c)); }
    bool visible() const { return m_self.visible(); }
    bool enabled() const { return m_self.enabled(); }
    void set_enabled(bool e) { m_self.set_enabled(e); }
    void move(int left, int top, int width, int height) { m_self.move(left, top, width, height); }

    // Each logs only an actual change: "show NAME" when the form was hidden,
    // "hide NAME" when it was shown. Showing a form clears closed().
    void show();
    void hide();

    BorderStyle border_style() const { return m_border_style; }
    void set_border_style(BorderStyle b) { m_border_style = b; }
    bool control_box() const { return m_control_box; }
    void set_control_box(bool c) { m_control_box = c; }
    bool min_button() const { return m_min_button; }
    void set_min_button(bool m) { m_min_button = m; }
    bool max_button() const { return m_max_button; }
    void set_max_button(bool m) { m_max_button = m; }
    // Whether the host's task bar lists the window (a dialog may stay out of it).
    bool show_in_taskbar() const { return m_show_in_taskbar; }
    void set_show_in_taskbar(bool s) { m_show_in_taskbar = s; }
    // Whether the background is the desktop's window colour (the colour
    // behind a document's text) instead of the face colour of dialogs.
    bool window_coloured() const { return m_window_coloured; }
    void set_window_coloured(bool w) { m_window_coloured = w; }

    template<typename T, typename... Args>
    T& add(std::string name, Args&&... args)
    {
        auto control = std::make_unique<T>(*this, std::move(name), std::forward<Args>(args)...);
        T& ref = *control;
        m_controls.push_back(std::move(control));
        return ref;
    }
    Control* find(std::string_view control_name) const;
    std::vector<std::unique_ptr<Control>> const& controls() const { return m_controls; }

    void set_default_button(Button* b) { m_default_button = b; }
    void set_cancel_button(Button* b) { m_cancel_button = b; }
    Button* default_button() const { return m_default_button; }
    Button* cancel_button() const { return m_cancel_button; }
    void press_enter();  // clicks the default button, if any
    void press_escape(); // clicks the cancel button, if any

    Control* focus() const { return m_focus; }
    // Each call is a request, even for the control that had the focus last:
    // the user may have moved the focus since (a click on a button), and the
    // program puts it back.
    void set_focus(Control* c)
    {
        m_focus = c;
        ++m_focus_requests;
    }
    unsigned focus_requests() const { return m_focus_requests; }

    // A close request: runs on_close_request, which returns true to refuse.
    // When not refused the form is hidden, marked closed and on_closed runs;
    // returns true when the form closed.
    bool request_close(CloseReason);
    bool closed() const { return m_closed; }
    std::function<bool(CloseReason)> on_close_request;
    std::function<void()> on_closed;

    // Writes the form's line and one line per control, in the log format.
    void dump(std::ostream&) const;

private:
    Control m_self;
    std::vector<std::unique_ptr<Control>> m_controls;
    Button* m_default_button = nullptr;
    Button* m_cancel_button = nullptr;
    Control* m_focus = nullptr;
    unsigned m_focus_requests = 0;
    BorderStyle m_border_style = BorderStyle::FixedSingle;
    bool m_control_box = true;
    bool m_min_button = false;
    bool m_max_button = false;
    bool m_show_in_taskbar = true;
    bool m_window_coloured = false;
    bool m_closed = false;
};

} // namespace ui
