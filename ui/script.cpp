/*
 * Parses a script's text into steps, one for each line that is neither blank nor a comment.
 * parse_script cuts the lines, parse_script_line takes off an optional "on FILE" wait, and
 * parse_action reads the verb and its arguments. The helpers share one habit: each takes its piece
 * off the front of a view passed by reference, so the order of the calls is the grammar. A line
 * that cannot be parsed still yields a step, with its text and a default action.
 */
#include "ui/script.h"

#include "platform/text.h"

#include <charconv>

namespace ui {

namespace {

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view skip_blanks(std::string_view text)
{
    while (!text.empty() && is_blank(text.front()))
        text.remove_prefix(1);
    return text;
}

// Takes the next word (up to a blank) off the front of `rest`; the blank
// after it stays in `rest`.
std::string_view take_word(std::string_view& rest)
{
    // At the end of the line the word comes back empty, which the callers treat as a missing
    // argument. The word is a view into the caller's text, not a copy.
    rest = skip_blanks(rest);
    std::size_t end = 0;
    while (end < rest.size() && !is_blank(rest[end]))
        ++end;
    auto word = rest.substr(0, end);
    rest.remove_prefix(end);
    return word;
}

// `on FILE`: a path is one word, or a double-quoted text that may hold blanks.
bool take_path(std::string_view& rest, std::string& path)
{
    rest = skip_blanks(rest);
    if (!rest.empty() && rest.front() == '"') {
        auto end = rest.find('"', 1);
        if (end == std::string_view::npos)
            return false;
        path = std::string(rest.substr(1, end - 1));
        rest.remove_prefix(end + 1);
        // An empty "" fails, and so does text glued to the closing quote: "a b" click is accepted,
        // "a b"click is not.
        return !path.empty() && (rest.empty() || is_blank(rest.front()));
    }
    path = std::string(take_word(rest));
    return !path.empty();
}

bool at_end(std::string_view rest)
{
    return skip_blanks(rest).empty();
}

bool split_target(std::string_view target, ScriptAction& action)
{
    // The first dot divides, so Main.List.1 is form Main and control List.1. Both sides must be
    // non-empty.
    auto dot = target.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == target.size())
        return false;
    action.form = std::string(target.substr(0, dot));
    action.control = std::string(target.substr(dot + 1));
    return true;
}

bool parse_entry(std::string_view word, int& entry)
{
    // from_chars would accept a minus sign, so the first character must be a digit. Below, 3x
    // fails because characters are left over, and a number too large for int fails through the
    // error code.
    if (word.empty() || word.front() < '0' || word.front() > '9')
        return false;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), entry);
    return error == std::errc() && end == word.data() + word.size();
}

bool word_is(std::string_view word, std::string_view name)
{
    return platform::equals_ignoring_case(word, name);
}

bool parse_action(std::string_view rest, ScriptAction& action)
{
    auto verb = take_word(rest);
    if (word_is(verb, "click")) {
        action.verb = ScriptVerb::Click;
        return split_target(take_word(rest), action) && at_end(rest);
    }
    if (word_is(verb, "select") || word_is(verb, "mark") || word_is(verb, "dblclick")) {
        action.verb = word_is(verb, "select") ? ScriptVerb::Select
            : word_is(verb, "mark")           ? ScriptVerb::Mark
                                              : ScriptVerb::DoubleClick;
        // && runs left to right, so the target is taken before the entry, and at_end then refuses
        // any extra word.
        return split_target(take_word(rest), action) && parse_entry(take_word(rest), action.entry) && at_end(rest);
    }
    if (word_is(verb, "type")) {
        action.verb = ScriptVerb::Type;
        if (!split_target(take_word(rest), action))
            return false;
        // The text is the rest of the line after the one blank that ends the target.
        if (!rest.empty())
            rest.remove_prefix(1);
        // Further blanks are kept, and no text at all is valid: it leaves action.text empty.
        action.text = std::string(rest);
        return true;
    }
    if (word_is(verb, "key")) {
        action.verb = ScriptVerb::Key;
        action.form = std::string(take_word(rest));
        // In "key enter" the word enter is taken as the form, the key is then empty and the line
        // is refused.
        auto key = take_word(rest);
        if (word_is(key, "enter"))
            action.key = ScriptKey::Enter;
        else if (word_is(key, "esc"))
            action.key = ScriptKey::Escape;
        else
            return false;
        return !action.form.empty() && at_end(rest);
    }
    if (word_is(verb, "close")) {
        action.verb = ScriptVerb::Close;
        action.form = std::string(take_word(rest));
        auto reason = take_word(rest);
        if (word_is(reason, "user"))
            action.reason = CloseReason::User;
        else if (word_is(reason, "windows"))
            action.reason = CloseReason::Windows;
        else if (word_is(reason, "tasklist"))
            action.reason = CloseReason::TaskList;
        else
            return false;
        return !action.form.empty() && at_end(rest);
    }
    if (word_is(verb, "answer")) {
        action.verb = ScriptVerb::Answer;
        auto answer = take_word(rest);
        if (word_is(answer, "ok"))
            action.answer = Answer::Ok;
        else if (word_is(answer, "cancel"))
            action.answer = Answer::Cancel;
        else if (word_is(answer, "yes"))
            action.answer = Answer::Yes;
        else if (word_is(answer, "no"))
            action.answer = Answer::No;
        else
            return false;
        return at_end(rest);
    }
    if (word_is(verb, "dump")) {
        action.verb = ScriptVerb::Dump;
        action.form = std::string(take_word(rest));
        return !action.form.empty() && at_end(rest);
    }
    return false;
}

} // namespace

// Gives nothing for a blank or comment line only; a malformed line gives a step whose action is
// left at its defaults, so the caller can tell the two apart.
std::optional<ScriptStep> parse_script_line(std::string_view line)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    auto rest = skip_blanks(line);
    if (rest.empty() || rest.front() == '#')
        return std::nullopt;

    ScriptStep step;
    // Stored before any parsing, so a refused step carries its line too.
    step.line = std::string(line);
    std::string_view action_text = rest;
    // A separate view to look ahead with: when the first word is not "on", action_text still
    // starts at the verb.
    std::string_view probe = rest;
    if (word_is(take_word(probe), "on")) {
        if (!take_path(probe, step.wait_for)) {
            // take_path may have stored a path before failing, and a refused step must not wait
            // for a file.
            step.wait_for.clear();
            return step;
        }
        action_text = probe;
        std::string_view inner = probe;
        // One wait per step: "on A on B ..." is not an action.
        if (word_is(take_word(inner), "on")) {
            step.wait_for.clear();
            return step;
        }
    }
    if (!parse_action(action_text, step.action)) {
        // parse_action fills fields as it goes: "select Main.List x" has set verb, form and
        // control by the time the entry fails. The reset drops those remains.
        step.action = ScriptAction {};
        step.wait_for.clear();
    }
    return step;
}

std::vector<ScriptStep> parse_script(std::string_view text)
{
    std::vector<ScriptStep> steps;
    // An editor's byte-order mark is not part of the first action.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    while (!text.empty()) {
        auto end = text.find_first_of("\r\n");
        auto line = text.substr(0, end);
        if (end == std::string_view::npos) {
            text = {};
        } else {
            // A "\r\n" pair counts as one line end, a lone '\r' or '\n' as one too: "a\r\nb" loses
            // three characters and leaves "b". The line taken above stays valid, since only the
            // view moves.
            text.remove_prefix(end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1));
        }
        if (auto step = parse_script_line(line))
            steps.push_back(std::move(*step));
    }
    return steps;
}

} // namespace ui
