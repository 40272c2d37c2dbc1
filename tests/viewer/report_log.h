#pragma once
// Reading the toolkit log of a scripted viewer run for the report tests: the
// message boxes shown, and the controls and list entries of dumped forms.

#include "tests/support/machine_fixture.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace report_tests {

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

// A field of FORM.CONTROL (or FORM) in the last dump that has it; "?" when none.
inline std::string field(std::string_view log, std::string_view control, std::string_view key)
{
    std::string found;
    std::string prefix = std::string(control) + " kind=";
    for (auto const& line : testing_support::lines_of(log))
        if (line.rfind(prefix, 0) == 0)
            found = line;
    return log_field(found, key).value_or("?");
}

// The entries of a list in its last dump.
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
            items.push_back(text);
        }
    }
    return items;
}

inline bool log_has_line(std::string_view log, std::string_view wanted)
{
    for (auto const& line : testing_support::lines_of(log))
        if (line == wanted)
            return true;
    return false;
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

} // namespace report_tests
