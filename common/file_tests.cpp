#include "common/file_tests.h"

#include "platform/directory_search.h"
#include "platform/errors.h"
#include "platform/file_operations.h"
#include "platform/text_file.h"
#include "platform/windows_api.h"

#include <algorithm>

namespace common {

namespace {

// A link is an entry of a listing, but nothing is ever read or written
// through it: for the tests it is not there.
bool has_real_entry(std::vector<platform::DirectoryEntry> const& entries)
{
    return std::any_of(entries.begin(), entries.end(), [](auto const& entry) { return !entry.is_link; });
}

} // namespace

bool file_exists(std::string_view asked)
{
    std::string path(asked);
    if (!path.empty() && path.back() == '\0')
        path.pop_back();

    auto found = platform::search(path, platform::kHidden | platform::kSystem);
    if (found.ok())
        return has_real_entry(*found);
    if (found.error().number != platform::kBadFileNameOrNumber)
        return false;

    // The search could not take the name; opening the file settles it. An
    // open that fails for any reason other than a missing file or a name that
    // can name no file (no access, in use) still means the file is there.
    auto opened = platform::TextReader::open(path);
    if (opened.ok()) {
        opened->close();
        return true;
    }
    int number = opened.error().number;
    return number != platform::kFileNotFound && number != platform::kBadFileNameOrNumber
        && number != platform::kPathNotFound;
}

bool folder_exists(std::string_view asked)
{
    std::string path(asked);
    while (!path.empty() && (path.back() == '\0' || path.back() == '\\' || path.back() == ' '))
        path.pop_back();

    // The search lists hidden folders with the folder attribute alone, as the
    // folder walk does, so a backup finds the copies it made of them.
    auto found = platform::search(path, platform::kDirectory);
    return found.ok() && has_real_entry(*found);
}

bool drive_is_writable(std::string_view drive)
{
    if (drive.empty())
        return false;
    std::string probe = std::string(1, drive.front()) + ":\\zxcvb.jnk";

    auto writer = platform::TextWriter::open(probe, platform::TextWriter::Mode::Create);
    if (!writer.ok())
        return false;
    bool written = writer->write_line("zxcv").ok();
    bool closed = writer->close().ok();
    // The probe goes whether or not the write worked: a full disk must not
    // keep a half-written probe at its root.
    (void)platform::delete_file(probe);
    return written && closed;
}

int drive_type_of(std::string_view drive)
{
    return platform::get_drive_type(drive);
}

} // namespace common
