#pragma once
// Things a user presses: buttons, check boxes, option buttons, menu items.
// Each click() does nothing unless the control is usable.

#include "ui/control.h"

#include <functional>

namespace ui {

class Button final : public Control {
public:
    Button(Form& form, std::string name)
        : Control(form, std::move(name), ControlKind::Button)
    {
    }
    void click();
    std::function<void()> on_click;
};

class CheckBox final : public Control {
public:
    CheckBox(Form& form, std::string name)
        : Control(form, std::move(name), ControlKind::CheckBox)
    {
    }
    int value() const { return m_value; } // 1 ticked, 0 not
    // Sets the value from the program; runs on_click when it changes, as a tick by the user does.
    void set_value(int);
    void click(); // toggles, then on_click
    void dump(std::ostream&) const override;
    std::function<void()> on_click;

private:
    int m_value = 0;
};

// Option buttons of one form with the same group form one choice.
class OptionButton final : public Control {
public:
    OptionButton(Form& form, std::string name, std::string group = {})
        : Control(form, std::move(name), ControlKind::Option)
        , m_group(std::move(group))
    {
    }
    int value() const { return m_value; }
    void set_value(int); // 1 clears the others of its group
    void click();        // selects it, then on_click
    void dump(std::ostream&) const override;
    std::string const& group() const { return m_group; }
    std::function<void()> on_click;

private:
    // Sets the value 1 and clears the others of the group; true when it changed.
    bool choose();
    std::string m_group;
    int m_value = 0;
};

// A menu (a top entry or an item below one). "-" as caption is a separator.
class MenuItem final : public Control {
public:
    MenuItem(Form& form, std::string name, std::string parent = {})
        : Control(form, std::move(name), ControlKind::Menu)
        , m_parent(std::move(parent))
    {
    }
    std::string const& parent() const { return m_parent; }     // name of the top menu, "" for a top entry
    std::string const& shortcut() const { return m_shortcut; } // "F1", "Ctrl+P", "" none
    void set_shortcut(std::string);
    void click();
    void dump(std::ostream&) const override;
    std::function<void()> on_click;

private:
    std::string m_parent;
    std::string m_shortcut;
};

} // namespace ui
