#pragma once
// Runs a script of user actions (ui/script.h) against whichever backend shows
// the forms. The runner owns the steps, the waits and the log of a failing
// script; a performer does each step, on the plain forms (headless) or
// through the real widgets (Qt). Each event pump runs at most one action; a
// message box takes the next line, which must be an answer. An answer at the
// head of the script waits for its message box while the program works or
// idles; reached by a wait for the user, it is a script error. A step that
// cannot be done logs "script error: LINE" and ends the program with status
// 4; a wait for the user with the script used up logs "script ended" and ends
// it with status 3. A step `on FILE ACTION` is held until FILE exists; a wait
// for the user gives it at most the runner's on-file wait.

#include "ui/application.h"
#include "ui/script.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace ui {

inline constexpr int kOnFileWaitMilliseconds = 10000;

class ScriptPerformer {
public:
    virtual ~ScriptPerformer() = default;
    // Does one action as a user would; false when it cannot be done. A dry
    // run only tells whether it could be done now.
    virtual bool perform(ScriptAction const&, bool dry_run) = 0;
    // Lets about `milliseconds` pass while a step waits for its file; returns
    // early for a host close request.
    virtual void pause(int milliseconds);
};

class ScriptRunner {
public:
    explicit ScriptRunner(std::vector<ScriptStep> steps, int on_file_wait_ms = kOnFileWaitMilliseconds)
        : m_steps(std::move(steps))
        , m_on_file_wait_ms(on_file_wait_ms)
    {
    }
    // The steps of a script file (a host path); nothing when it cannot be read.
    static std::optional<std::vector<ScriptStep>> read(std::filesystem::path const& script);

    // An event pump: runs the head step when it can run now.
    void pump(bool waiting_for_user, ScriptPerformer&);
    // A turn of an idle program: runs the head step when it can run now;
    // true when one ran.
    bool idle_step(ScriptPerformer&);
    // The answer to a message box with these buttons, taken from the next
    // line (after its file, for `on FILE answer ...`); ends the program when
    // the line is no fitting answer or the script is used up.
    Answer take_answer(Buttons, ScriptPerformer&);

    bool used_up() const { return m_next >= m_steps.size(); }

private:
    enum class Ready { Yes, NotYet, Interrupted };
    // Whether the head step may run now; when `wait`, polls its file for up
    // to the wait limit (Interrupted: a host close request came).
    Ready head_ready(bool wait, ScriptPerformer&);
    void run_head(ScriptPerformer&);
    bool head_is_answer() const;

    std::vector<ScriptStep> m_steps;
    std::size_t m_next = 0;
    int m_on_file_wait_ms;
};

// Performs one action on the forms themselves, as a user would; false when it
// cannot be done (no such form or control, one out of reach, the wrong kind,
// an entry out of range, or an answer with no message box to take it).
bool perform_on_forms(ScriptAction const&, bool dry_run = false);

// Writes the dump of a form to the log, one line per control.
void log_dump(Form const&);

// Whether an answer fits a box with these buttons.
bool answer_fits(Answer, Buttons);

[[noreturn]] void end_with_script_error(std::string_view line);
// "script ended" to the log, then the end with status 3.
[[noreturn]] void end_used_up_script();

} // namespace ui
