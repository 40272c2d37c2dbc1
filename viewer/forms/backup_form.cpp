/*
 * Lets the user pick files and a destination drive for a backup, and works out the path each copy
 * gets. The form copies nothing itself: the list is filled, the dialog is waited for, and
 * backup_pass then walks the same list and removes what it has copied. The buttons stay live
 * during that pass, so Cancel and double clicks act on state the pass is using.
 * backup_destination_path stands apart from the form and decides whether a source may be copied at
 * all.
 */
#include "viewer/forms/backup_form.h"

#include "common/dialog_wait.h"
#include "common/window_tools.h"
#include "platform/file_operations.h"
#include "platform/text.h"
#include "platform/windows_path.h"
#include "viewer/reports/change_lists.h"

#include <unordered_set>

namespace viewer {

BackupForm::BackupForm()
    : Form("BackupForm")
    , m_label1(add<ui::Label>("Label1"))
    , m_label3(add<ui::Label>("Label3"))
    , m_candidates(add<ui::ListBox>("List1"))
    , m_label2(add<ui::Label>("Label2"))
    , m_drive1(add<ui::DriveList>("Drive1"))
    , m_full_disk_messages_box(add<ui::CheckBox>("Check1"))
    , m_other_messages_box(add<ui::CheckBox>("Check2"))
    , m_proceed(add<ui::Button>("Command1"))
    , m_help(add<ui::Button>("Command3"))
    , m_cancel(add<ui::Button>("Command2"))
{
    set_caption("Backup form");
    move(0, 0, 8790, 6030);
    set_border_style(ui::BorderStyle::FixedSingle);
    set_control_box(false);
    set_min_button(false);
    set_max_button(false);

    m_label1.set_caption("Click on any files you wish to back up. Unmarked files will not be backed up.");
    m_label1.move(120, 120, 8535, 255);
    m_label1.set_color(ui::colour_from_bgr("&H00FF0000&"));
    m_label1.set_font(9.75, true);
    m_label1.set_centred(true);

    m_label3.set_caption("Note: One asterisk on left indicates new file in new directory. Two asterisks indicates "
                         "modified (not new) file.");
    m_label3.move(120, 480, 8535, 255);

    m_candidates.move(120, 840, 8535, 3180);
    m_candidates.set_sorted(true);
    m_candidates.set_multi_select(true);
    // A double click takes the entry off the candidates.
    m_candidates.on_double_click = [this] {
        // The index is negative when no entry is current. This can also run while backup_pass lets
        // events through, which is why the pass checks its position and entry again afterwards.
        if (m_candidates.index() >= 0)
            m_candidates.remove_item(m_candidates.index());
    };

    m_label2.set_caption("Select drive to back up to");
    m_label2.move(120, 4200, 2655, 255);
    m_label2.set_font(9.75, true);
    m_drive1.move(2880, 4140, 2895, 315);

    m_full_disk_messages_box.set_caption("Show message when insufficient disk space to back up file");
    m_full_disk_messages_box.move(120, 4620, 5775, 255);
    m_full_disk_messages_box.set_value(1);
    m_other_messages_box.set_caption("Show message for other problems");
    m_other_messages_box.move(120, 4980, 5775, 255);
    m_other_messages_box.set_value(1);

    m_proceed.set_caption("&Proceed");
    m_proceed.move(6240, 4140, 2175, 375);
    m_proceed.on_click = [this] { m_dialog.confirm(); };
    set_default_button(&m_proceed);

    m_help.set_caption("&Help");
    m_help.move(6240, 4620, 2175, 375);
    m_help.on_click = [this] {
        help.show(" The Backup screen shows a list of all new or modified files within the time period specified by",
            "Check Start/Stop times");
    };

    m_cancel.set_caption("&Cancel");
    m_cancel.move(6240, 5100, 2175, 375);
    // A click during a pass interrupts nothing by itself; the pass notices it when it next calls
    // take_cancel.
    m_cancel.on_click = [this] { m_dialog.cancel(); };
    // Unlike in AutoPurgeForm, the Escape key presses Cancel here.
    set_cancel_button(&m_cancel);

    common::centre_window(*this);
}

BackupForm::~BackupForm()
{
    // The hooks are used once more here, so whatever they refer to has to outlive the form.
    help.unload_window();
}

void BackupForm::fill_candidates(ChangeLists const& lists)
{
    std::vector<std::string> candidates;
    candidates.reserve(lists.new_files.size() + lists.changed_files.size());
    candidates.assign(lists.new_files.begin(), lists.new_files.end());
    // A file changed in several runs of the period is offered once. Only a
    // new-file entry that begins with "**" can equal a changed file's entry.
    std::unordered_set<std::string> listed;
    for (auto const& entry : candidates)
        if (entry.starts_with("**"))
            listed.insert(platform::to_lower_ascii(entry));
    for (auto const& changed : lists.changed_files) {
        std::string entry = "**" + changed.path;
        // The set holds lower-case keys while the list keeps the spelling met first: after
        // "C:\A.txt", a changed "c:\a.TXT" has the same key and is dropped. New files are not
        // compared with one another, so duplicates among them stay.
        if (listed.insert(platform::to_lower_ascii(entry)).second)
            candidates.push_back(std::move(entry));
    }
    // Sorted as a whole, so a long list is filled at once.
    m_candidates.clear();
    m_candidates.add_items(std::move(candidates));
}

void BackupForm::propose_removable_drive()
{
    // Runs from the end so that the first match is the last suitable drive. If the loop finds
    // none, the selection is left untouched.
    for (int i = m_drive1.count() - 1; i >= 0; --i) {
        auto const* drive = m_drive1.drive(i);
        if (!drive || drive->type != platform::DriveType::Removable)
            continue;
        // Gives a root such as "e:\". The backslash matters: on Windows "e:" alone means the
        // current folder of that drive, not its root.
        std::string root { drive->letter, ':', '\\' };
        // A drive without a medium cannot become the current drive.
        if (!platform::is_folder(root))
            continue;
        m_drive1.set_index(i);
        return;
    }
}

char BackupForm::destination_letter() const
{
    auto const* drive = m_drive1.current_drive();
    // Zero is not a letter, so backup_destination_path refuses every source while no drive is
    // chosen.
    return drive ? drive->letter : 0;
}

std::optional<std::string> backup_destination_path(char letter, std::string_view source)
{
    auto is_letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    auto is_separator = [](char c) { return c == '\\' || c == '/'; };
    // The length test comes before the indexing, so short or empty text is refused without reading
    // past its end. "C:a.txt" fails for want of a separator, and a network path such as
    // "\\server\a.txt" for want of a drive letter.
    if (!is_letter(letter) || source.size() < 3 || !is_letter(source[0]) || source[1] != ':'
        || !is_separator(source[2]))
        return std::nullopt;
    // With letter 'e', "C:\Docs\a.txt" becomes "e:\Docs\a.txt": the folders stay as they are, so
    // files of the same name from different folders do not collide.
    std::string destination(1, letter);
    destination += source.substr(1);
    // A name the platform refuses (".." climbing out of the drive) is left
    // to the copy, which fails on it and says so.
    auto host = platform::resolve(destination);
    // Compares the drive the path really resolves to, with the letter folded so that its case does
    // not matter. A path that does not resolve passes, so a returned path is no promise that the
    // platform will accept it.
    if (host && host->drive != platform::fold_ascii(letter))
        return std::nullopt;
    return destination;
}

} // namespace viewer
