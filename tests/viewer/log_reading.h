#pragma once
// Reading the toolkit log of a scripted viewer run in the viewer's tests: its
// lines, the message boxes shown, and the controls and list entries of dumped
// forms. Also the settings and the scripts those runs start from.

#include "common/password.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/program_checks.h"
#include "tests/support/settings_lines.h"
#include "ui/control.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace viewer_tests {

inline std::vector<std::string> log_lines(std::string_view log)
{
    return testing_support::lines_of(log);
}

using testing_support::has_line;

// Where a line stands in the log, or -1.
inline int line_index(std::string_view log, std::string_view line)
{
    auto lines = log_lines(log);
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == line)
            return static_cast<int>(i);
    return -1;
}

// The text of the quoted value whose opening quote stands at `open`, with the
// toolkit's escapes undone (ui::quoted writes them).
inline std::string unquoted(std::string_view line, std::size_t open)
{
    std::string text;
    for (std::size_t i = open + 1; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
            ++i;
            text += line[i] == 'n' ? '\n' : line[i] == 'r' ? '\r' : line[i];
        } else {
            text += line[i];
        }
    }
    return text;
}

// A key=value field of a log line; quoted values are unescaped.
inline std::optional<std::string> log_field(std::string_view line, std::string_view key)
{
    std::string wanted = " " + std::string(key) + "=";
    auto at = line.find(wanted);
    if (at == std::string_view::npos)
        return std::nullopt;
    std::size_t i = at + wanted.size();
    if (i < line.size() && line[i] == '"')
        return unquoted(line, i);
    std::string value;
    while (i < line.size() && line[i] != ' ')
        value += line[i++];
    return value;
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

struct LoggedBox {
    std::string title, icon, buttons, text;
    bool operator==(LoggedBox const&) const = default;
};

inline std::vector<LoggedBox> message_boxes(std::string_view log)
{
    std::vector<LoggedBox> boxes;
    for (auto const& line : log_lines(log)) {
        if (line.rfind("msgbox ", 0) != 0)
            continue;
        std::string_view rest = std::string_view(line).substr(6);
        boxes.push_back({ log_field(rest, "title").value_or(""), log_field(rest, "icon").value_or(""),
            log_field(rest, "buttons").value_or(""), log_field(rest, "text").value_or("") });
    }
    return boxes;
}

// Every dump line of FORM or FORM.CONTROL, in log order.
inline std::vector<std::string> dumped_controls(std::string_view log, std::string_view control)
{
    std::vector<std::string> found;
    std::string prefix = std::string(control) + " kind=";
    for (auto const& line : log_lines(log))
        if (line.rfind(prefix, 0) == 0)
            found.push_back(line);
    return found;
}

// The last dump line of FORM or FORM.CONTROL, or "".
inline std::string dump_line(std::string_view log, std::string_view name)
{
    auto found = dumped_controls(log, name);
    return found.empty() ? std::string() : found.back();
}

// A field of FORM.CONTROL (or FORM) in the last dump that has it; "?" when none.
inline std::string field(std::string_view log, std::string_view control, std::string_view key)
{
    return log_field(dump_line(log, control), key).value_or("?");
}

// The entries of the last dump of a list: the lines `FORM.CONTROL[i] "..."`.
inline std::vector<std::string> dumped_entries(std::string_view log, std::string_view list)
{
    std::vector<std::string> entries;
    std::string head = std::string(list) + " kind=";
    std::string prefix = std::string(list) + "[";
    for (auto const& l : log_lines(log)) {
        if (l.rfind(head, 0) == 0)
            entries.clear();
        if (l.rfind(prefix, 0) != 0)
            continue;
        auto quote = l.find(" \"");
        if (quote != std::string::npos)
            entries.push_back(unquoted(l, quote + 1));
    }
    return entries;
}

// The log cut into the dumps of one form, in order.
inline std::vector<std::string> dumps_of(std::string_view log, std::string_view form)
{
    std::vector<std::string> dumps;
    std::string head = std::string(form) + " kind=form";
    for (auto at = log.find(head); at != std::string_view::npos;) {
        auto next = log.find(head, at + 1);
        dumps.emplace_back(log.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at));
        at = next;
    }
    return dumps;
}

// The settings of a fresh install, with a password and the conceal flag.
inline void write_settings_with_password(
    testing_support::MachineFixture const& machine, std::string_view password, bool conceal)
{
    testing_support::SettingsLines settings;
    settings.password_line = common::PasswordRecord::from_password(password).line();
    settings.conceal_password = conceal;
    machine.write_settings(settings.lines());
}

inline std::string settings_line(testing_support::MachineFixture const& machine, std::size_t number)
{
    auto lines = testing_support::lines_of(machine.read("ORNEX/ORNEX.ini"));
    return number <= lines.size() ? lines[number - 1] : std::string("<missing>");
}

// The script steps that open the report of every previous run.
inline std::vector<std::string> open_previous_runs_report()
{
    return { "click MainForm.Command2", "click DateRangeForm.Command1" };
}

// A scripted viewer run: `opening` opens the report window, `steps` run in
// it, then the report window and the viewer are closed.
inline std::vector<std::string> report_window_script(
    std::vector<std::string> opening, std::vector<std::string> const& steps)
{
    auto script = std::move(opening);
    script.insert(script.end(), steps.begin(), steps.end());
    script.push_back("click ReportForm.OkButton");
    script.push_back("click MainForm.Command3");
    return script;
}

// The same on the report of every previous run.
inline std::vector<std::string> report_script(std::vector<std::string> const& steps)
{
    return report_window_script(open_previous_runs_report(), steps);
}

// Runs the viewer on `script`; a run that does not end with status 0 fails
// the test, with its log and output.
inline testing_support::ProgramRun run_viewer(
    testing_support::MachineFixture const& machine, std::vector<std::string> const& script)
{
    auto run = machine.run("ORNEX", script);
    EXPECT_EQ(run.status, 0) << run.log << run.output;
    return run;
}

} // namespace viewer_tests
