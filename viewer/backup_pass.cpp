#include "viewer/backup_pass.h"

#include "common/file_tests.h"
#include "common/program_files.h"
#include "platform/errors.h"
#include "platform/file_operations.h"
#include "platform/text.h"
#include "ui/application.h"
#include "viewer/forms/backup_form.h"
#include "viewer/reports/listed_file.h"

#include <algorithm>
#include <set>

namespace viewer {

namespace {

// Lets window events run; true when the user pressed Cancel meanwhile.
bool events_ran_into_cancel(BackupForm& form)
{
    ui::do_events();
    return form.take_cancel();
}

// Events may have changed the list (a double click removes an entry): the
// copied entry is looked for where it was first.
void remove_entry(ui::ListBox& list, int position, std::string const& entry)
{
    if (position < list.count() && list.item(position) == entry) {
        list.remove_item(position);
        return;
    }
    auto const& items = list.items();
    auto found = std::find(items.begin(), items.end(), entry);
    if (found != items.end())
        list.remove_item(static_cast<int>(found - items.begin()));
}

} // namespace

FolderMaker FolderMaker::platform()
{
    return FolderMaker {
        [](std::string const& folder) { return common::folder_exists(std::string_view(folder)); },
        [](std::string const& folder) { return platform::make_folder(folder).ok(); },
    };
}

std::optional<std::string> make_destination_folders(std::string destination, FolderMaker const& folders)
{
    // The root's backslash (the third character) is skipped.
    for (std::size_t slash = destination.find('\\', 3); slash != std::string::npos;
         slash = destination.find('\\', slash + 1)) {
        std::string folder = destination.substr(0, slash);
        if (folders.exists(folder))
            continue;
        if (folders.make(folder))
            continue;
        std::string replaced = folder;
        std::replace(replaced.begin(), replaced.end(), ' ', '_');
        if (!folders.exists(replaced) && !folders.make(replaced))
            return std::nullopt;
        // The deeper folders and the file go into the folder that was made.
        destination.replace(0, replaced.size(), replaced);
    }
    return destination;
}

void remove_abandoned_backup_copies(BackupForm& form, char destination)
{
    std::set<std::string> folders;
    for (auto const& entry : form.candidates().items()) {
        auto on_drive = backup_destination_path(destination, listed_file_path(entry));
        if (!on_drive)
            continue;
        auto cut = on_drive->find_last_of('\\');
        if (cut != std::string::npos && folders.insert(platform::to_lower_ascii(on_drive->substr(0, cut + 1))).second)
            platform::remove_abandoned_copies(on_drive->substr(0, cut + 1));
    }
}

BackupPassResult backup_pass(BackupForm& form, BackupPassOptions const& options)
{
    BackupPassResult result;
    auto& list = form.candidates();
    auto const folders = FolderMaker::platform();
    int position = 0;
    while (position < list.count()) {
        // The entry in work shows as the current, marked entry.
        list.set_index(position);
        list.set_marked(position, true);
        if (events_ran_into_cancel(form)) {
            result.cancelled = true;
            return result;
        }
        if (position >= list.count())
            break;

        std::string entry = list.item(position);
        std::string source = listed_file_path(entry);
        auto on_drive = backup_destination_path(options.destination, source);
        if (!on_drive) {
            // Not a full drive path: no copy is made anywhere.
            if (options.other_messages)
                ui::message_box("Unable to backup " + source + ". "
                        + std::string(platform::error_description(platform::kBadFileNameOrNumber)) + " error occurred.",
                    ui::Buttons::Ok, ui::Icon::None, "Problem.");
            ++position;
            continue;
        }
        std::string const& destination = *on_drive;

        auto target = make_destination_folders(destination, folders);
        if (!target) {
            ui::message_box(
                "Unable to create directory for " + destination, ui::Buttons::Ok, ui::Icon::None, common::kProductName);
            ++position;
            continue;
        }

        // The platform copies through a temporary name and renames it into
        // place, so a failed copy leaves neither a truncated file nor a
        // changed destination file behind: there is nothing to remove.
        auto copied = platform::copy_file(source, *target);
        if (position < list.count() && list.item(position) == entry)
            list.set_marked(position, false);
        if (events_ran_into_cancel(form)) {
            result.cancelled = true;
            return result;
        }

        if (!copied.ok()) {
            if (copied.error().number == platform::kDiskFull) {
                if (options.full_disk_messages)
                    ui::message_box("Unable to backup " + source + ". Not enough room on destination disk.",
                        ui::Buttons::Ok, ui::Icon::None, "Problem.");
                result.disk_full = true;
            } else if (options.other_messages) {
                ui::message_box("Unable to backup " + source + ". " + copied.error().description + " error occurred.",
                    ui::Buttons::Ok, ui::Icon::None, "Problem.");
            }
            ++position;
            continue;
        }

        // The next entry moves up to this position.
        remove_entry(list, position, entry);
        if (events_ran_into_cancel(form)) {
            result.cancelled = true;
            return result;
        }
    }
    return result;
}

} // namespace viewer
