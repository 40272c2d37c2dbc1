#pragma once
// The machine: a host folder (the prefix) holding the drives and machine.ini.
// Every program of one machine sees the same drive map.

#include "base/result.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Which entries a recorder run sends to the host's journal: the run's entry
// and one per record, the run's entry alone, or nothing.
enum class JournalRecords { All, Runs, None };

// The codes GetDriveTypeA answers with.
enum class DriveType : int { Unknown = 0, NoRoot = 1, Removable = 2, Fixed = 3, Remote = 4, CdRom = 5, RamDisk = 6 };

struct Drive {
    char letter = 'c';          // always lower case
    std::filesystem::path root; // host folder that is the drive's root
    DriveType type = DriveType::Fixed;
    bool read_only = false;
    std::string label;            // shown in drive lists as "d: [LABEL]"
    bool type_configured = false; // the type came from machine.ini rather than detection
};

class Machine {
public:
    // The prefix from KORVANE_PREFIX, else ${XDG_DATA_HOME:-$HOME/.local/share}/korvane.
    static std::filesystem::path default_prefix();
    // Reads PREFIX/dosdevices and PREFIX/machine.ini; a missing or damaged
    // machine.ini leaves the defaults.
    static Machine load(std::filesystem::path prefix);
    // As load(), with `ini_text` standing for the content of machine.ini. Any
    // bytes are accepted; lines that cannot be read are left out.
    static Machine from_ini_text(std::filesystem::path prefix, std::string_view ini_text);

    std::filesystem::path const& prefix() const { return m_prefix; }
    // The drive of a letter (either case), or nothing when the letter has no entry.
    std::optional<Drive> drive(char letter) const;
    // Every drive, in letter order.
    std::vector<Drive> const& drives() const { return m_drives; }
    std::string const& windows_directory() const { return m_windows_directory; } // "C:\WINDOWS"
    std::string const& printer() const { return m_printer; }                     // default | none | file:HOSTPATH
    // The machine's name in a fleet: `name =` of [machine], else the host's name.
    std::string const& name() const { return m_name; }
    JournalRecords journal_records() const { return m_journal_records; } // [journal] records =

private:
    std::filesystem::path m_prefix;
    std::vector<Drive> m_drives;
    std::string m_windows_directory = "C:\\WINDOWS";
    std::string m_printer = "default";
    std::string m_name;
    JournalRecords m_journal_records = JournalRecords::All;
};

// Whether the machine has been made: its prefix is a folder and drive C has
// a root folder. A host tool has nothing to work on otherwise.
bool machine_is_made(Machine const&);
// What a host tool says when the machine has not been made, with the way to
// make one: "there is no machine at PREFIX (make one with ORNSETUP, ...)".
std::string no_machine_text(Machine const&);

// The process's machine, loaded from the default prefix on first use. Safe
// to call from any thread; the machine stays until set_machine or
// unload_machine, which must not run while other threads use it.
Machine const& machine();
// Replaces the process's machine (tests, and programs that make a machine).
void set_machine(Machine);
// Forgets the process's machine: the next machine() loads it again (tests).
void unload_machine();

} // namespace platform
