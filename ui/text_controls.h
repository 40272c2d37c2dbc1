#pragma once
// Labels, frames and text boxes.

#include "ui/control.h"

#include <functional>

namespace ui {

class Label final : public Control {
public:
    Label(Form& form, std::string name)
        : Control(form, std::move(name), ControlKind::Label)
    {
    }
    bool word_wrap() const { return m_word_wrap; }
    void set_word_wrap(bool w)
    {
        m_word_wrap = w;
        changed();
    }
    // A click by the user: runs on_click unless the label is out of reach.
    void click();
    std::function<void()> on_click;

private:
    bool m_word_wrap = false;
};

class Frame final : public Control {
public:
    Frame(Form& form, std::string name)
        : Control(form, std::move(name), ControlKind::Frame)
    {
    }
};

class TextBox final : public Control {
public:
    TextBox(Form& form, std::string name)
        : Control(form, std::move(name), ControlKind::TextBox)
    {
    }
    std::string const& text() const { return m_text; }
    void set_text(std::string); // runs on_change when the text changes
    // The mask character shown for every typed character; 0 = none.
    char password_char() const { return m_password_char; }
    void set_password_char(char);
    bool multi_line() const { return m_multi_line; }
    void set_multi_line(bool m)
    {
        m_multi_line = m;
        changed();
    }
    bool read_only() const { return m_read_only; }
    void set_read_only(bool r)
    {
        m_read_only = r;
        changed();
    }
    // Text laid out in columns of blanks (a plain-text document) is shown in
    // a font whose characters all have one width, so that its columns line up.
    bool fixed_pitch() const { return m_fixed_pitch; }
    void set_fixed_pitch(bool f)
    {
        m_fixed_pitch = f;
        changed();
    }
    // Typing by the user: ignored unless usable and not read-only.
    void type(std::string text);
    void dump(std::ostream&) const override;
    std::function<void()> on_change;

private:
    std::string m_text;
    char m_password_char = 0;
    bool m_multi_line = false;
    bool m_read_only = false;
    bool m_fixed_pitch = false;
};

} // namespace ui
