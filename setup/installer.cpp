/*
 * Sets up a machine in a fixed order, since later steps write into what earlier ones made: the
 * machine is prepared and loaded, its folders are made, then configuration files, programs,
 * settings and shortcut are written. find_install_sources picks where the files come from, and
 * install hands the paths to helpers that return false on failure. A failure up to the shortcut
 * ends the run with status 1 and leaves what was already written. The host's autostart and menu
 * entries come last, and their failure only prints a message.
 */
#include "setup/installer.h"

#include "common/install_folders.h"
#include "common/program_files.h"
#include "common/settings.h"
#include "platform/file_operations.h"
#include "platform/host_setup.h"
#include "platform/machine.h"
#include "platform/program_file.h"
#include "platform/start_menu.h"
#include "platform/text_file.h"
#include "platform/windows_path.h"

#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace setup {

namespace {

// The closing backslash is needed twice: file names are appended directly, and make_folders makes
// only what stands before a backslash.
constexpr char kInstallFolder[] = "C:\\ORNEX\\";

char const* const kWinIni[] = {
    "[windows]",
    "load=",
    "run=",
    "NullPort=None",
    "",
    "[Desktop]",
    "Wallpaper=(None)",
    "TileWallpaper=0",
    "",
    "[intl]",
    "sCountry=United States",
    "iCountry=1",
};
char const* const kSystemIni[] = {
    "[boot]",
    "shell=Explorer.exe",
    "system.drv=system.drv",
    "",
    "[386Enh]",
    "woafont=dosapp.fon",
    "",
    "[drivers]",
    "wave=mmsystem.dll",
    "timer=timer.drv",
};

// Makes every folder of a Windows path ending in a backslash.
bool make_folders(std::string const& path)
{
    // Starting at index 3 skips the root "C:\". For "C:\ORNEX\" the first backslash found is at 8,
    // so "C:\ORNEX" is made; in deeper paths the outer folder comes before the inner one.
    for (std::size_t at = path.find('\\', 3); at != std::string::npos; at = path.find('\\', at + 1)) {
        auto folder = path.substr(0, at);
        if (!platform::is_folder(folder) && !platform::make_folder(folder, platform::FolderAccess::OwnerOnly))
            return false;
    }
    return true;
}

// N is deduced from the array, so a line added to a table above is written without a count to
// update.
template<std::size_t N>
bool write_lines_if_missing(std::string const& path, char const* const (&lines)[N])
{
    // An existing file counts as success and stays untouched, which keeps its contents when the
    // setup is run again.
    if (platform::is_file(path))
        return true;
    auto writer = platform::TextWriter::open(path, platform::TextWriter::Mode::Create);
    if (!writer)
        return false;
    for (auto line : lines)
        if (!writer->write_line(line))
            return false;
    // The result of closing counts too, so a file that could not be completed is not taken as
    // written.
    return writer->close().ok();
}

// Used only when the install folder has no settings file yet; a later run does not return to these
// values.
common::Settings first_settings()
{
    common::Settings settings;
    settings.monitored_drives = "c";
    settings.auto_purge_days = 0;
    settings.report_dirs_added = settings.report_dirs_removed = true;
    settings.report_files_added = settings.report_files_removed = true;
    settings.report_size_changes = settings.report_date_changes = true;
    settings.report_config_changes = settings.report_internet_activity = true;
    settings.record_turn_off_times = true;
    settings.ignore_temp_files = true;
    return settings;
}

bool install_file(fs::path const& source, std::string const& destination, std::ostream& out, std::ostream& err)
{
    if (auto done = platform::install_host_file(source, destination); !done) {
        err << "ORNSETUP: cannot install " << source.string() << " as " << destination << ": "
            << done.error().description << "\n";
        return false;
    }
    out << "installed " << destination << "\n";
    return true;
}

} // namespace

namespace {
constexpr char kIconName[] = "korvane";
constexpr char kIconFileName[] = "korvane.svg";
} // namespace

// Paths are chosen by testing the host's files, first beside the setup and then in the installed
// tree. When neither place has a file the path is still returned, and the failure shows when
// install copies it.
InstallSources find_install_sources()
{
    auto own_folder = platform::own_program_file().parent_path();
    InstallSources sources { own_folder, own_folder / common::kInstructionFileName, own_folder / "korvane-machine",
        {} };
    // An installed tree keeps the programs in lib/korvane and the text in share/korvane;
    // korvane-machine stands beside the setup (on the PATH).
    if (!platform::host_file_exists(own_folder / "ORNEX")
        && platform::host_file_exists(own_folder.parent_path() / "lib" / "korvane" / "ORNEX"))
        sources.programs = own_folder.parent_path() / "lib" / "korvane";
    // Tested apart from the programs, so the text may come from the share folder while the
    // programs lie beside the setup.
    if (!platform::host_file_exists(sources.instruction_file))
        sources.instruction_file = own_folder.parent_path() / "share" / "korvane" / common::kInstructionFileName;
    // The icon beside the programs of a build tree, or the one an installation
    // put into the icon theme, where a desktop finds it by name.
    if (platform::host_file_exists(own_folder / kIconFileName))
        sources.menu_icon = (own_folder / kIconFileName).string();
    else if (platform::host_file_exists(
                 own_folder.parent_path() / "share" / "icons" / "hicolor" / "scalable" / "apps" / kIconFileName))
        sources.menu_icon = kIconName;
    // menu_icon is still empty here if neither icon was found.
    return sources;
}

int install(InstallSources const& sources, std::ostream& out, std::ostream& err)
{
    // Held as a copy, so it stays valid when set_machine replaces the machine below.
    auto prefix = platform::machine().prefix();
    if (auto ready = platform::prepare_machine(prefix); !ready) {
        err << "ORNSETUP: cannot make the machine at " << prefix.string() << ": " << ready.error().description << "\n";
        return 1;
    }
    // Loaded again after the preparation, because the calls below that take Windows paths work on
    // the process's machine.
    platform::set_machine(platform::Machine::load(prefix));

    auto windows = common::windows_folder();
    auto startup = platform::user_startup_folder(windows);
    auto programs = platform::user_programs_folder(windows);
    if (!make_folders(windows) || !make_folders(startup) || !make_folders(kInstallFolder)) {
        err << "ORNSETUP: cannot make the folders of " << prefix.string() << "\n";
        return 1;
    }
    if (!write_lines_if_missing(windows + "WIN.INI", kWinIni)
        || !write_lines_if_missing(windows + "SYSTEM.INI", kSystemIni)) {
        err << "ORNSETUP: cannot write the configuration files in " << windows << "\n";
        return 1;
    }
    (void)platform::restrict_to_owner("C:\\ORNEX");

    // The install folder holds all three programs; the copy of the recorder
    // in the StartUp folder is the one Windows starts at log-on.
    bool ok = install_file(sources.programs / "ORNEX", std::string(kInstallFolder) + "ORNEX.exe", out, err)
        && install_file(sources.programs / "ORNUNI", std::string(kInstallFolder) + "ORNUNI.exe", out, err)
        && install_file(sources.programs / "ORNREC", std::string(kInstallFolder) + "ORNREC.exe", out, err)
        && install_file(sources.instruction_file, std::string(kInstallFolder) + common::kInstructionFileName, out, err)
        && install_file(sources.programs / "ORNREC", startup + "ORNREC.exe", out, err);
    // The chain stops at the first file that fails, and install_file has already printed the
    // reason. Files copied before it stay in place.
    if (!ok)
        return 1;

    std::string settings_path = std::string(kInstallFolder) + common::kSettingsFileName;
    // Unlike the programs, which are copied on every run, existing settings are kept.
    if (platform::is_file(settings_path)) {
        out << "kept " << settings_path << "\n";
    } else if (auto written = common::write_settings(kInstallFolder, first_settings()); !written) {
        err << "ORNSETUP: cannot write " << settings_path << ": " << written.error().description << "\n";
        return 1;
    } else {
        out << "installed " << settings_path << "\n";
    }

    // The shortcut is a text file whose single line is the Windows path of ORNEX.exe; it is
    // written anew on every run.
    std::string shortcut = programs + "Korvane.lnk";
    std::string target = std::string(kInstallFolder) + "ORNEX.exe";
    auto link = platform::TextWriter::open(shortcut, platform::TextWriter::Mode::Create);
    if (!link || !link->write_line(target) || !link->close()) {
        err << "ORNSETUP: cannot write " << shortcut << "\n";
        return 1;
    }
    out << "installed " << shortcut << "\n";

    // find_install_sources always fills in machine_tool; the fallback serves a caller that builds
    // its own InstallSources and leaves it empty.
    auto tool = sources.machine_tool.empty() ? sources.programs / "korvane-machine" : sources.machine_tool;
    // From here on a failure does not change the exit status: the system inside the machine is
    // already complete without the host's entries.
    if (auto entry = platform::write_host_autostart_entry(prefix, tool); !entry)
        err << "ORNSETUP: no autostart entry: " << entry.error().description << "\n";
    else
        out << "autostart entry " << platform::host_autostart_entry_path(prefix).string() << "\n";
    if (auto entry = platform::write_host_menu_entry(prefix, tool, target, sources.menu_icon); !entry)
        err << "ORNSETUP: no menu entry: " << entry.error().description << "\n";
    else
        out << "menu entry " << platform::host_menu_entry_path(prefix).string() << "\n";
    out << "Korvane is installed in " << prefix.string() << "\n";
    return 0;
}

} // namespace setup
