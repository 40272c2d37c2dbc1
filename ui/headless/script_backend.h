#pragma once
// Headless, driven by a script of user actions (ui/script.h): the end-to-end
// test interface of the programs. Each event pump runs at most one action; a
// message box takes the next line, which must be an answer. An answer at the
// head of the script waits for its message box while the program works or
// idles; reached by a wait for the user, it is a script error. A step that
// cannot be done logs "script error: LINE" and ends the program with status
// 4; a wait for the user with the script used up logs "script ended" and ends
// it with status 3. A step `on FILE ACTION` is held until FILE exists; a wait
// for the user gives it at most kOnFileWaitMilliseconds.

#include "ui/application.h"
#include "ui/script.h"

#include <filesystem>
#include <vector>

namespace ui {

inline constexpr int kOnFileWaitMilliseconds = 10000;

class ScriptBackend : public Backend {
public:
    explicit ScriptBackend(std::vector<ScriptStep> steps, int on_file_wait_ms = kOnFileWaitMilliseconds)
        : m_steps(std::move(steps)), m_on_file_wait_ms(on_file_wait_ms) { }
    // Reads the script file (a host path); nothing when it cannot be read.
    static std::unique_ptr<ScriptBackend> from_file(std::filesystem::path const& script);

    Answer message_box(std::string_view text, Buttons, Icon, std::string_view title) override;
    void pump(bool waiting_for_user) override;
    void idle(int milliseconds) override;

    bool used_up() const { return m_next >= m_steps.size(); }

private:
    enum class Ready { Yes, NotYet, Interrupted };
    // Whether the head step may run now; when `wait`, polls its file for up
    // to the wait limit (Interrupted: a host close request came).
    Ready head_ready(bool wait);
    void run_head();
    bool head_is_answer() const;

    std::vector<ScriptStep> m_steps;
    std::size_t m_next = 0;
    int m_on_file_wait_ms;
};

// Performs one action as a user would; false when it cannot be done (no such
// form or control, one out of reach, the wrong kind, an entry out of range,
// or an answer with no message box to take it). A dry run only tells whether
// it could be done now.
bool perform(ScriptAction const&, bool dry_run = false);

[[noreturn]] void end_with_script_error(std::string_view line);

} // namespace ui
