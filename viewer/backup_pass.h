#pragma once
// One pass of the backup over the entries of BackupForm's list: each file is
// copied to the destination drive under its own folder path; a copied entry
// leaves the list, a failed one stays for a further pass.

#include <functional>
#include <optional>
#include <string>

namespace viewer {

class BackupForm;

struct BackupPassResult {
    bool cancelled = false; // Cancel was seen between files
    bool disk_full = false; // some file did not fit on the destination disk
};

struct BackupPassOptions {
    char destination = 0;
    bool full_disk_messages = true; // Check1
    bool other_messages = true;     // Check2
};

BackupPassResult backup_pass(BackupForm&, BackupPassOptions const&);

// Removes, in the destination folders of the list's entries on drive
// `destination`, the work files that a killed backup's copies left there.
void remove_abandoned_backup_copies(BackupForm&, char destination);

// The folder tests the destination folders are made with (the platform's, or a test's).
struct FolderMaker {
    std::function<bool(std::string const&)> exists;
    std::function<bool(std::string const&)> make;
    static FolderMaker platform();
};

// Makes every folder of `destination` below its root. A folder that cannot be
// made is made with its blanks replaced by "_"; the copy then goes into that
// folder. Returns the path the file is to be copied to, or nothing when a
// folder could not be made either way.
std::optional<std::string> make_destination_folders(std::string destination, FolderMaker const&);

} // namespace viewer
