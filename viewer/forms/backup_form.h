#pragma once
// The backup dialog: the candidate files (new files, and changed files with
// "**" in front), kept sorted and marked by the user, the destination drive
// and the two message switches.

#include "common/dialog_wait.h"
#include "ui/button.h"
#include "ui/file_controls.h"
#include "ui/form.h"
#include "ui/list_controls.h"
#include "ui/text_controls.h"
#include "viewer/forms/help_form.h"

#include <optional>
#include <string>
#include <string_view>

namespace viewer {

struct ChangeLists;

class BackupForm final : public ui::Form {
public:
    BackupForm();           // centred
    ~BackupForm() override; // unloads the help window too

    // Waits for the confirming button (Confirmed) or Cancel.
    [[nodiscard]] common::DialogEnd wait_for_dialog() { return m_dialog.wait(); }
    // Whether Cancel was pressed since the wait or the last call; the passes
    // look between their steps. Clears what it reports.
    [[nodiscard]] bool take_cancel() { return m_dialog.take_cancel(); }

    ui::ListBox& candidates() { return m_candidates; }
    ui::CheckBox& full_disk_messages_box() { return m_full_disk_messages_box; }
    ui::CheckBox& other_messages_box() { return m_other_messages_box; }

    // Clears List1 and adds the candidates: every new file as it stands, then
    // "**" + path for each changed file not already listed (ignoring case).
    void fill_candidates(ChangeLists const&);
    // Makes the last drive of Drive1 that is removable and has a medium the
    // current drive; keeps the initial drive when there is none.
    void propose_removable_drive();
    // The letter (lower case) of Drive1's current drive, 0 when none is chosen.
    char destination_letter() const;

    // Connected by the flow that loads the form.
    HelpHooks help;

private:
    common::DialogWait m_dialog;
    ui::Label& m_label1;
    ui::Label& m_label3;
    ui::ListBox& m_candidates;
    ui::Label& m_label2;
    ui::DriveList& m_drive1;
    ui::CheckBox& m_full_disk_messages_box;
    ui::CheckBox& m_other_messages_box;
    ui::Button& m_proceed;
    ui::Button& m_help;
    ui::Button& m_cancel;
};

// The copy's path on the destination drive: the letter, then the source path
// from its second character on. Nothing when the source is not a full drive
// path (a letter, ":" and a separator) or the destination would not lie on
// drive `letter`: a damaged report line must not put a copy anywhere else.
std::optional<std::string> backup_destination_path(char letter, std::string_view source);

} // namespace viewer
