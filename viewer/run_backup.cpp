// The backup of the report's new and changed files: BackupForm, its checks,
// and one or more passes onto the chosen drive.

#include "common/dialog_wait.h"
#include "common/file_tests.h"
#include "common/wait_form.h"
#include "common/window_tools.h"
#include "platform/text.h"
#include "ui/application.h"
#include "viewer/backup_pass.h"
#include "viewer/forms/backup_form.h"
#include "viewer/forms/report_form.h"
#include "viewer/report_window_actions.h"
#include "viewer/reports/listed_file.h"
#include "viewer/show_help_section.h"
#include "viewer/viewer_state.h"

#include <memory>

namespace viewer {

namespace {

enum class CheckOutcome { Proceed, ChooseAgain, Abort };

// OK sends the user back to the window, Cancel ends the backup.
CheckOutcome refuse(std::string_view text)
{
    auto answer = ui::message_box(text, ui::Buttons::OkCancel, ui::Icon::Critical, "ATTENTION!");
    return answer == ui::Answer::Ok ? CheckOutcome::ChooseAgain : CheckOutcome::Abort;
}

// The write probe and the same-drive check, run before every pass.
CheckOutcome check_destination(BackupForm& form, char letter)
{
    if (!common::drive_is_writable(std::string(1, letter)))
        return refuse(
            "Unable to write to destination drive. Select Ok to change destination drive, Cancel to abort backup.");
    // One entry on the destination drive refuses the whole backup.
    for (auto const& entry : form.candidates().items()) {
        std::string source = listed_file_path(entry);
        if (!source.empty() && platform::fold_ascii(source[0]) == platform::fold_ascii(letter))
            return refuse("You have selected as the destination the same drive that some of the files are already on. "
                          "This is not allowed. Select Ok to change destination drive, Cancel to abort backup.");
    }
    return CheckOutcome::Proceed;
}

// Proceed keeps the marked entries, unmarked, for the passes. They go in
// one step, then window events run: one by one, each removal would redraw a
// long list again.
void keep_marked_entries(ui::ListBox& list)
{
    list.keep_marked_items();
    ui::do_events();
}

} // namespace

void run_backup(ViewerState& state, ChangeLists const& lists, ReportForm& report)
{
    bool const live = report.live_report();

    // Showing the progress window paints it; no events run here, so a user
    // action cannot reach a backup window that is not there yet.
    if (!live) {
        report.hide();
        load_wait_form(state).show();
    }
    auto form = std::make_unique<BackupForm>();
    form->help = help_hooks(state.install_folder);
    form->fill_candidates(lists);
    if (live) {
        report.hide();
        form->show();
    }
    form->propose_removable_drive();
    if (!live) {
        form->show();
        unload_wait_form(state);
    }

    // Every way out shows the report window again and unloads the dialog.
    auto end_backup = [&] {
        report.show();
        form.reset();
    };

    for (;;) {
        if (form->wait_for_dialog() == common::DialogEnd::Cancelled) {
            end_backup();
            return;
        }
        keep_marked_entries(form->candidates());
        char const letter = form->destination_letter();
        // What a killed backup left on this disk goes before the copies begin.
        remove_abandoned_backup_copies(*form, letter);

        // Passes follow one another on the same letter while a disk was full
        // and the user wants another; the user changes the medium, not the drive.
        CheckOutcome outcome = CheckOutcome::Proceed;
        for (;;) {
            outcome = check_destination(*form, letter);
            if (outcome != CheckOutcome::Proceed)
                break;
            BackupPassOptions options;
            options.destination = letter;
            options.full_disk_messages = form->full_disk_messages_box().value() != 0;
            options.other_messages = form->other_messages_box().value() != 0;
            if (live)
                state.current_activity = "doing backup";
            auto pass = backup_pass(*form, options);
            if (pass.cancelled || !pass.disk_full) {
                outcome = CheckOutcome::Abort;
                break;
            }
            if (!common::ask_yes_no(
                    "Do you want to make another pass to backup the remaining item(s) onto another disk")) {
                outcome = CheckOutcome::Abort;
                break;
            }
        }
        if (outcome == CheckOutcome::Abort) {
            end_backup();
            return;
        }
    }
}

} // namespace viewer
