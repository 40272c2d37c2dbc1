#pragma once
// Controls are plain objects holding the state the programs speak of. A
// backend (headless, script, Qt) observes them through on_changed; the rules
// of behaviour (a disabled button does nothing) live here, so backends cannot
// disagree.

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

namespace ui {

class Form;

enum class ControlKind {
    Form,
    Label,
    Button,
    CheckBox,
    Option,
    TextBox,
    ListBox,
    ComboBox,
    Frame,
    Menu,
    DriveList,
    DirList,
    FileList
};
std::string_view kind_name(ControlKind); // "form", "label", "button", "checkbox", ...

// Colours as "#RRGGBB"; converts the &H00BBGGRR& form ("&H000000FF&" -> "#FF0000").
std::string colour_from_bgr(std::string_view vb_colour);

class Control {
public:
    Control(Form& form, std::string name, ControlKind kind);
    virtual ~Control() = default;
    Control(Control const&) = delete;
    Control& operator=(Control const&) = delete;

    std::string const& name() const { return m_name; }
    ControlKind kind() const { return m_kind; }
    Form& form() const { return m_form; }

    std::string const& caption() const { return m_caption; }
    void set_caption(std::string);
    bool visible() const { return m_visible; }
    void set_visible(bool);
    bool enabled() const { return m_enabled; }
    void set_enabled(bool);
    // Visible and enabled, on a form that is shown and enabled: a user can reach it.
    bool is_usable() const;

    int left() const { return m_left; }
    int top() const { return m_top; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    void move(int left, int top, int width, int height); // twips
    void set_position(int left, int top);

    std::string const& color() const { return m_color; } // text colour, "" = the default
    void set_color(std::string rgb);
    double font_size() const { return m_font_size; } // points, 0 = default
    bool bold() const { return m_bold; }
    void set_font(double points, bool bold);
    bool centred() const { return m_centred; } // label text alignment
    void set_centred(bool);

    void set_focus(); // records which control has the focus on its form

    // Writes the control's dump line(s) in the log format.
    virtual void dump(std::ostream&) const;

    // Called after any property changes (for a backend binder).
    std::function<void(Control&)> on_changed;

protected:
    void changed();
    void dump_common(std::ostream&) const;

private:
    Form& m_form;
    std::string m_name;
    ControlKind m_kind;
    std::string m_caption;
    bool m_visible = true;
    bool m_enabled = true;
    int m_left = 0, m_top = 0, m_width = 1215, m_height = 375;
    std::string m_color;
    double m_font_size = 0;
    bool m_bold = false;
    bool m_centred = false;
};

// Runs an event handler from a copy, so a handler that unloads the form
// holding it does not destroy the function while it runs. Empty: nothing.
void run_handler(std::function<void()> const& handler);

// Quotes a text for the log: "..." with \ and " escaped by a backslash, and
// a line break written as \n or \r so that one event stays on one line.
std::string quoted(std::string_view text);

} // namespace ui
