#pragma once
// More readings of the toolkit log of a scripted viewer run: the fields of
// a line, the message boxes shown, and the scripts that reach the report
// window's actions.

#include "tests/support/machine_fixture.h"
#include "tests/viewer/main_log_reading.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace viewer_tests {

// A key=value field of a log line; quoted values are unescaped.
inline std::optional<std::string> log_field(std::string_view line, std::string_view key)
{
    std::string wanted = " " + std::string(key) + "=";
    auto at = line.find(wanted);
    if (at == std::string_view::npos)
        return std::nullopt;
    std::size_t i = at + wanted.size();
    std::string value;
    if (i < line.size() && line[i] == '"') {
        for (++i; i < line.size() && line[i] != '"'; ++i) {
            if (line[i] == '\\' && i + 1 < line.size())
                ++i;
            value += line[i];
        }
        return value;
    }
    while (i < line.size() && line[i] != ' ')
        value += line[i++];
    return value;
}

struct LoggedBox {
    std::string title, icon, buttons, text;
    bool operator==(LoggedBox const&) const = default;
};

inline std::vector<LoggedBox> message_boxes(std::string_view log)
{
    std::vector<LoggedBox> boxes;
    for (auto const& line : testing_support::lines_of(log)) {
        if (line.rfind("msgbox ", 0) != 0)
            continue;
        std::string_view rest = std::string_view(line).substr(6);
        boxes.push_back({ log_field(rest, "title").value_or(""), log_field(rest, "icon").value_or(""),
                          log_field(rest, "buttons").value_or(""), log_field(rest, "text").value_or("") });
    }
    return boxes;
}

inline std::vector<std::string> message_texts(std::string_view log)
{
    std::vector<std::string> texts;
    for (auto const& box : message_boxes(log))
        texts.push_back(box.text);
    return texts;
}

// The line of FORM.CONTROL in the last dump that has one ("" when none).
inline std::string dumped_control(std::string_view log, std::string_view control) { return dump_line(log, control); }

// Every dumped line of FORM.CONTROL, in log order.
inline std::vector<std::string> dumped_controls(std::string_view log, std::string_view control)
{
    std::vector<std::string> found;
    std::string prefix = std::string(control) + " kind=";
    for (auto const& line : testing_support::lines_of(log))
        if (line.rfind(prefix, 0) == 0)
            found.push_back(line);
    return found;
}

// The entries of a list in its last dump, each with " marked" when marked.
inline std::vector<std::string> dumped_items(std::string_view log, std::string_view control)
{
    std::vector<std::string> items;
    std::string head = std::string(control) + " kind=";
    std::string entry = std::string(control) + "[";
    for (auto const& line : testing_support::lines_of(log)) {
        if (line.rfind(head, 0) == 0) {
            items.clear();
        } else if (line.rfind(entry, 0) == 0) {
            auto quote = line.find('"');
            auto close = line.rfind('"');
            std::string text;
            for (auto i = quote + 1; i < close; ++i) {
                if (line[i] == '\\' && i + 1 < close)
                    ++i;
                text += line[i];
            }
            if (line.size() > close + 1 && line.substr(close + 1) == " marked")
                text += " marked";
            items.push_back(text);
        }
    }
    return items;
}

inline bool log_has_line(std::string_view log, std::string_view wanted) { return has_line(log, wanted); }

// The script steps that open the report of every previous run.
inline std::vector<std::string> open_previous_runs_report()
{
    return { "click MainForm.Command2", "click DateRangeForm.Command1" };
}

// Steps that do nothing, for a script to spend while the program works and
// lets events run (a backup pass): a user action queued behind them reaches
// the report window only once it is back on show.
inline std::vector<std::string> while_working(int steps = 30)
{
    return std::vector<std::string>(static_cast<std::size_t>(steps), "dump MainForm");
}

// A scripted viewer run: `steps` between the start and the closing of the
// report window and the viewer.
inline std::vector<std::string> report_script(std::vector<std::string> const& steps)
{
    auto script = open_previous_runs_report();
    script.insert(script.end(), steps.begin(), steps.end());
    script.push_back("click ReportForm.OkButton");
    script.push_back("click MainForm.Command3");
    return script;
}

} // namespace viewer_tests
