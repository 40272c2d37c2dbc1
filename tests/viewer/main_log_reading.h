#pragma once
// Reading the toolkit log of a viewer run in the viewer's end-to-end tests.

#include "common/password.h"
#include "tests/support/machine_fixture.h"
#include "ui/control.h"

#include <string>
#include <string_view>
#include <vector>

namespace viewer_tests {

inline std::vector<std::string> log_lines(std::string_view log) { return testing_support::lines_of(log); }

inline bool has_line(std::string_view log, std::string_view line)
{
    for (auto const& l : log_lines(log))
        if (l == line)
            return true;
    return false;
}

// Where a line stands in the log, or -1.
inline int line_index(std::string_view log, std::string_view line)
{
    auto lines = log_lines(log);
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == line)
            return static_cast<int>(i);
    return -1;
}

// The last dump line of FORM or FORM.CONTROL, or "".
inline std::string dump_line(std::string_view log, std::string_view name)
{
    std::string found;
    std::string prefix = std::string(name) + " kind=";
    for (auto const& l : log_lines(log))
        if (l.rfind(prefix, 0) == 0)
            found = l;
    return found;
}

// Whether a dump line holds key=value; texts are compared in their quoted form.
inline bool has_field(std::string_view line, std::string_view key, std::string_view value)
{
    std::string wanted = " " + std::string(key) + "=" + std::string(value);
    auto at = line.find(wanted);
    while (at != std::string_view::npos) {
        auto after = at + wanted.size();
        if (after == line.size() || line[after] == ' ')
            return true;
        at = line.find(wanted, at + 1);
    }
    return false;
}

inline bool has_text_field(std::string_view line, std::string_view key, std::string_view text)
{
    return has_field(line, key, ui::quoted(text));
}

// The entries of the last dump of a list: the lines `FORM.CONTROL[i] "..."`.
inline std::vector<std::string> dumped_entries(std::string_view log, std::string_view list)
{
    std::vector<std::string> entries;
    std::string prefix = std::string(list) + "[";
    for (auto const& l : log_lines(log)) {
        if (l.rfind(std::string(list) + " kind=", 0) == 0)
            entries.clear();
        if (l.rfind(prefix, 0) != 0)
            continue;
        auto quote = l.find(" \"");
        if (quote == std::string::npos)
            continue;
        std::string text;
        for (std::size_t i = quote + 2; i < l.size() && l[i] != '"'; ++i) {
            if (l[i] == '\\' && i + 1 < l.size()) {
                ++i;
                text += l[i] == 'n' ? '\n' : l[i] == 'r' ? '\r' : l[i];
            } else {
                text += l[i];
            }
        }
        entries.push_back(text);
    }
    return entries;
}

// The settings of a fresh install, with a password and the conceal flag.
inline void write_settings_with_password(testing_support::MachineFixture const& machine, std::string_view password,
                                         bool conceal)
{
    machine.write_settings({ "c", " 0 ", "-1 ", "-1 ", "-1 ", "-1 ", "-1 ", "-1 ", "-1 ", "-1 ", "-1 ", "-1 ",
                             common::PasswordRecord::from_password(password).line(), conceal ? "-1 " : " 0 " });
}

inline std::string settings_line(testing_support::MachineFixture const& machine, std::size_t number)
{
    auto lines = testing_support::lines_of(machine.read("ORNEX/ORNEX.ini"));
    return number <= lines.size() ? lines[number - 1] : std::string("<missing>");
}

} // namespace viewer_tests
