#pragma once
// The script of user actions that drives a program under KORVANE_UI=script:FILE.
// One action per line; blank lines and lines starting with # are skipped:
//   click FORM.CONTROL            select FORM.CONTROL N      mark FORM.CONTROL N
//   dblclick FORM.CONTROL N       type FORM.CONTROL TEXT     key FORM enter|esc
//   close FORM user|windows|tasklist                         answer OK|Cancel|Yes|No
//   dump FORM                     on FILE ACTION
// Parsing never fails: a line that is not an action becomes a step of verb
// Invalid, reported as a script error when the script reaches it.

#include "ui/application.h"
#include "ui/form.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

enum class ScriptVerb { Invalid, Click, Select, Mark, DoubleClick, Type, Key, Close, Answer, Dump };
enum class ScriptKey { Enter, Escape };

struct ScriptAction {
    ScriptVerb verb = ScriptVerb::Invalid;
    std::string form;
    std::string control; // click, select, mark, dblclick, type
    int entry = -1;      // select, mark, dblclick
    std::string text;    // type: the rest of the line, may be empty
    ScriptKey key = ScriptKey::Enter;
    CloseReason reason = CloseReason::User;
    Answer answer = Answer::Ok;
};

struct ScriptStep {
    std::string line;     // as written, without its line ending, for "script error: LINE"
    std::string wait_for; // `on FILE`: the Windows path to wait for; "" none
    ScriptAction action;
};

// One line; nothing for a blank line or a comment.
std::optional<ScriptStep> parse_script_line(std::string_view line);
// Every step of a script text (lines end at LF, CR LF or a lone CR).
std::vector<ScriptStep> parse_script(std::string_view text);

} // namespace ui
