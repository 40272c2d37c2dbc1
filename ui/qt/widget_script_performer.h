#pragma once
// Does the steps of a script through the real widgets, as a user would: a
// click is the button's own click (so its enabled state and focus rules
// apply), a choice in a list goes through the list widget's selection, typing
// edits the text box, a key is a key event sent to the window, a close is the
// window's close with its reason, and an answer presses the message box's
// button. Whether a step can be done at all is the forms' own rule
// (perform_on_forms), so that a script fails where it fails headless. Each
// dump also saves a picture of the window as FOLDER/FORM-N.png when a
// pictures folder is given (N counts the dumps of that form from 1).

#include "ui/script_runner.h"

#include <QMessageBox>
#include <filesystem>
#include <map>
#include <string>

namespace ui {

class FormWindow;
class QtBackend;

class WidgetScriptPerformer final : public ScriptPerformer {
public:
    WidgetScriptPerformer(QtBackend& backend, std::filesystem::path shots_folder);

    bool perform(ScriptAction const&, bool dry_run) override;
    void pause(int milliseconds) override;

    // Presses the button of `answer` once the box's own loop runs.
    static void press_when_up(QMessageBox& box, Answer answer);

private:
    bool click(FormWindow&, Control&);
    bool choose(FormWindow&, ScriptAction const&, Control&);
    bool type(FormWindow&, Control&, std::string const& text);
    bool press_key(FormWindow&, ScriptKey);
    bool close(Form&, CloseReason);
    void save_shot(Form const&);

    QtBackend* m_backend;
    std::filesystem::path m_shots_folder;
    std::map<std::string, int> m_shots_taken;
};

} // namespace ui
