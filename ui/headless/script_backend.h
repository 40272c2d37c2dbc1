#pragma once
// Headless, driven by a script of user actions (ui/script_runner.h): the
// end-to-end test interface of the programs. The steps act on the forms
// themselves.

#include "ui/application.h"
#include "ui/script_runner.h"

#include <filesystem>
#include <vector>

namespace ui {

class ScriptBackend : public Backend, private ScriptPerformer {
public:
    explicit ScriptBackend(std::vector<ScriptStep> steps, int on_file_wait_ms = kOnFileWaitMilliseconds)
        : m_runner(std::move(steps), on_file_wait_ms)
    {
    }
    explicit ScriptBackend(ScriptRunner runner)
        : m_runner(std::move(runner))
    {
    }
    // Reads the script file (a host path); nothing when it cannot be read.
    static std::unique_ptr<ScriptBackend> from_file(std::filesystem::path const& script);

    Answer message_box(std::string_view text, Buttons, Icon, std::string_view title) override;
    void pump(bool waiting_for_user) override;
    void idle(int milliseconds) override;

    bool used_up() const { return m_runner.used_up(); }

private:
    bool perform(ScriptAction const& action, bool dry_run) override { return perform_on_forms(action, dry_run); }

    ScriptRunner m_runner;
};

} // namespace ui
