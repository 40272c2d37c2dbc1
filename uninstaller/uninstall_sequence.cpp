#include "uninstaller/uninstall_sequence.h"

#include "common/dialog_wait.h"
#include "common/direct_search_form.h"
#include "common/explain_settings.h"
#include "common/file_tests.h"
#include "common/install_folders.h"
#include "common/markers.h"
#include "common/program_files.h"
#include "common/settings.h"
#include "common/wait_form.h"
#include "platform/directory_search.h"
#include "platform/file_operations.h"
#include "platform/folder_lock.h"
#include "platform/host_setup.h"
#include "platform/machine.h"
#include "ui/application.h"
#include "uninstaller/password_form.h"

#include <memory>

namespace uninstaller {

namespace {

constexpr std::string_view kAllUsersPrograms = "\\All Users\\Start Menu\\Programs\\";
constexpr std::string_view kAllUsersStartup = "\\All Users\\Start Menu\\Programs\\Startup\\";

bool ends_with_exactly(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Folder entries of the list control end in exactly one backslash.
std::string as_folder_entry(std::string entry)
{
    if (!entry.empty() && static_cast<unsigned char>(entry.back()) < 32)
        entry.back() = '\\';
    if (entry.empty() || entry.back() != '\\')
        entry += '\\';
    return entry;
}

bool confirmed()
{
    auto answer = ui::message_box(
        "This program will uninstall Korvane. Gone! No more Korvane. Are you sure you want to continue?",
        ui::Buttons::YesNo, ui::Icon::Question, "*** WARNING ***");
    return answer == ui::Answer::Yes;
}

// Asks until the password is typed exactly as stored; false when cancelled.
bool password_accepted(common::PasswordRecord const& password)
{
    if (!password.is_set())
        return true;
    auto form = std::make_unique<PasswordForm>();
    form->show();
    form->set_focus(&form->password_box());
    while (true) {
        if (form->wait_for_dialog() == common::DialogEnd::Cancelled)
            return false;
        if (password.matches_exactly(form->password_box().text()))
            return true;
        ui::message_box("Invalid password!", ui::Buttons::Ok, ui::Icon::Critical, "No good");
    }
}

// A marker written on another day is a leftover of an interrupted run.
void delete_stale_marker(std::string const& path, platform::Clock const& clock)
{
    if (!common::file_exists(std::string_view(path)))
        return;
    auto date = common::read_marker(path);
    if (!date || *date != common::todays_marker_date(clock))
        (void)platform::delete_file(path);
}

bool any_marker(std::string const& install_folder)
{
    return common::file_exists(std::string_view(install_folder + common::kReportBusyMarker))
        || common::file_exists(std::string_view(install_folder + common::kSnapshotBusyMarker));
}

void wait_for_recorder(std::string const& install_folder)
{
    do {
        ui::idle_until([&] { return !any_marker(install_folder); });
    } while (any_marker(install_folder));
}

// While the uninstaller walks drive C, a shut-down must not cut the
// recorder's files in half.
bool refuse_close_while_recorder_writes(std::string const& install_folder)
{
    char const* text = nullptr;
    if (common::file_exists(std::string_view(install_folder + common::kReportBusyMarker)))
        text = "Korvane is currently creating the report file.  Cannot exit yet without creating a corrupted file.";
    else if (common::file_exists(std::string_view(install_folder + common::kSnapshotBusyMarker)))
        text = "Korvane is currently creating the snapshot file. Cannot exit yet without creating a corrupted file.";
    if (!text)
        return false;
    ui::message_box(text, ui::Buttons::Ok, ui::Icon::None, "Snapshot File Not Ready!");
    return true;
}

// Deletes the recorder; false (after saying why) when it stays.
bool remove_recorder(std::string const& startup_folder)
{
    std::string path = startup_folder + "ORNREC.exe";
    auto deleted = platform::delete_file(path);
    ui::do_events();
    if (deleted && !common::file_exists(std::string_view(path))) {
        // With the recorder gone, the session has nothing to start at log-in.
        platform::remove_host_autostart_entry(platform::machine().prefix());
        return true;
    }
    if (!deleted)
        ui::message_box("Error " + std::to_string(deleted.error().number) + ". " + deleted.error().description,
            ui::Buttons::Ok, ui::Icon::None, "Error occuurred.");
    ui::message_box(path + " not found. Unable to uninstall Korvane Report Generator.", ui::Buttons::Ok, ui::Icon::None,
        "Aborting uninstall");
    return false;
}

void remove_shortcut(std::string const& programs_folder)
{
    std::string path = programs_folder + "Korvane.lnk";
    auto deleted = platform::delete_file(path);
    if (deleted && !common::file_exists(std::string_view(path))) {
        platform::remove_host_menu_entry(platform::machine().prefix());
        return;
    }
    ui::message_box(path + " not found. Unable to remove Korvane icon from the Start/Programs menu.", ui::Buttons::Ok,
        ui::Icon::None, "Problem");
}

void remove_install_folder(std::string const& install_folder)
{
    // Work files of copies are no entries of a listing: they go first.
    platform::remove_abandoned_copies(install_folder);
    auto files = platform::list_entries(install_folder, "*.*", platform::kReadOnly | platform::kArchive);
    if (files) {
        for (auto const& file : *files) {
            if (file.is_folder)
                continue;
            if (!platform::delete_file(install_folder + file.name))
                ui::message_box("Trouble deleting " + install_folder + file.name);
        }
    }
    std::string folder = install_folder.substr(0, install_folder.size() - 1);
    if (!platform::remove_folder(folder))
        ui::message_box("Trouble deleting " + install_folder);
}

} // namespace

std::vector<std::string> all_folders_of_drive_c(ui::DirList& dir1)
{
    std::vector<std::string> folders { "C:\\" };
    if (!dir1.set_path(folders[0]))
        return folders;
    for (std::size_t position = 0; position < folders.size();) {
        for (int j = 0; j < dir1.count(); ++j)
            folders.push_back(as_folder_entry(dir1.item(j)));
        // Folders that cannot be opened are passed over silently.
        while (++position < folders.size() && !dir1.set_path(folders[position])) { }
    }
    return folders;
}

StartMenuFolders find_start_menu_folders(std::string const& windows_folder, std::vector<std::string> const& all_folders)
{
    StartMenuFolders found;
    auto per_user = platform::search(windows_folder + "Start Menu\\Programs", platform::kDirectory);
    if (per_user) {
        for (auto const& entry : *per_user) {
            if (entry.is_folder && entry.name.size() > 1) {
                found.programs = windows_folder + "Start Menu\\Programs\\";
                found.startup = windows_folder + "Start Menu\\Programs\\StartUp\\";
                break;
            }
        }
    }
    for (auto const& folder : all_folders) {
        if (ends_with_exactly(folder, kAllUsersPrograms))
            found.programs = folder;
        if (ends_with_exactly(folder, kAllUsersStartup))
            found.startup = folder;
    }
    return found;
}

constexpr int kRecorderRunWaitMilliseconds = 10 * 60 * 1000;

int run_uninstaller(platform::Clock const& clock)
{
    if (!confirmed())
        return 0;
    std::string install_folder = common::find_install_folder();
    std::string windows_folder = common::windows_folder();
    common::Settings settings;
    if (!common::read_settings_or_explain(install_folder, common::SettingsReader::Uninstaller, settings))
        return 0;
    if (!password_accepted(settings.password))
        return 0;
    delete_stale_marker(install_folder + common::kReportBusyMarker, clock);
    delete_stale_marker(install_folder + common::kSnapshotBusyMarker, clock);

    auto wait_form = std::make_unique<common::WaitForm>(18);
    wait_form->show();
    wait_for_recorder(install_folder);

    auto search_form = std::make_unique<common::DirectSearchForm>();
    search_form->on_close_request
        = [install_folder](ui::CloseReason) { return refuse_close_while_recorder_writes(install_folder); };
    search_form->on_closed = [] { ui::end_program(0); };
    ui::set_host_close_target(search_form.get());

    auto folders = find_start_menu_folders(windows_folder, all_folders_of_drive_c(search_form->folders()));
    if (!remove_recorder(folders.startup))
        return 0;
    remove_shortcut(folders.programs);
    // The data files go with the machine's lock held: a recorder still at
    // work (started before its StartUp entry went) ends its run first. The
    // wait lets window events run, as the wait for the markers does: the
    // wait form stays alive, and a close request meets the shutdown guard
    // above, which ends the uninstall here unless the recorder is writing.
    // Nothing has been removed from the folder yet.
    if (auto lock = platform::open_folder_lock(install_folder); lock) {
        if (lock->take_waiting(kRecorderRunWaitMilliseconds, [] { ui::do_events(); })) {
            remove_install_folder(install_folder);
            lock->release();
        } else {
            ui::message_box("Trouble deleting " + install_folder);
        }
    } else {
        remove_install_folder(install_folder);
    }

    ui::set_host_close_target(nullptr);
    wait_form.reset();
    return 0;
}

} // namespace uninstaller
