/*
 * Tells what kind of drive a letter stands for and where the machine's Windows folder lies. For a
 * drive without a configured type, get_drive_type() passes the drive's root to
 * detect_drive_type(), which finds the mount holding it in /proc/self/mountinfo and decides by
 * file system type, then by the device's removable flag in /sys. When the mount or the flag cannot
 * be found, the drive counts as fixed. No detected type is stored between calls.
 */
#include "platform/windows_api.h"

#include "platform/text.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

// mountinfo writes blanks, tabs, newlines and backslashes in octal (\040).
std::string unescape_mount_field(std::string_view field)
{
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '7'
            && field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
            // The digits of \040 give 0 * 64 + 4 * 8 + 0 = 32, a blank.
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

struct Mount {
    std::string point;
    std::string fs_type;
    unsigned major = 0, minor = 0;
};

std::vector<std::string> split_blanks(std::string const& line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (start < line.size()) {
        auto end = line.find(' ', start);
        if (end == std::string::npos)
            end = line.size();
        if (end > start)
            fields.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

std::optional<Mount> mount_holding(fs::path const& path)
{
    std::ifstream in("/proc/self/mountinfo");
    std::string line;
    std::optional<Mount> best;
    std::string target = path.string();
    while (std::getline(in, line)) {
        auto fields = split_blanks(line);
        // id parent major:minor root point options [optional...] - type source super
        if (fields.size() < 7)
            continue;
        // The optional fields vary in number, so the type is found from the lone "-". Six fixed
        // fields come first, which makes index 6 the earliest place for it.
        std::size_t dash = 6;
        while (dash < fields.size() && fields[dash] != "-")
            ++dash;
        if (dash + 1 >= fields.size())
            continue;
        Mount mount;
        mount.point = unescape_mount_field(fields[4]);
        mount.fs_type = fields[dash + 1];
        if (std::sscanf(fields[2].c_str(), "%u:%u", &mount.major, &mount.minor) != 2)
            continue;
        // The '/' test keeps a mount at /mnt/cd from claiming /mnt/cdrom. Mounts nest, so the
        // longest matching point is the one that holds the path.
        bool inside = target == mount.point || mount.point == "/"
            || (target.size() > mount.point.size() && target.compare(0, mount.point.size(), mount.point) == 0
                && target[mount.point.size()] == '/');
        // The last of equally long mount points is the one on top.
        if (inside && (!best || mount.point.size() >= best->point.size()))
            best = mount;
    }
    return best;
}

bool block_device_is_removable(unsigned major, unsigned minor)
{
    std::error_code error;
    // The entry is a link named by the device numbers, such as 8:1; resolving it gives the
    // device's real folder, whose parent is the whole disk for a partition.
    auto device = fs::canonical("/sys/dev/block/" + std::to_string(major) + ":" + std::to_string(minor), error);
    if (error)
        return false;
    // A partition's removable flag lives on its whole disk, one folder up.
    for (auto folder : { device, device.parent_path() }) {
        std::ifstream flag(folder / "removable");
        int value = 0;
        if (flag >> value)
            return value == 1;
    }
    return false;
}

} // namespace

DriveType detect_drive_type(fs::path const& host_root)
{
    std::error_code error;
    // Links are resolved first because mountinfo lists real paths and mount_holding() compares
    // plain text.
    fs::path existing = fs::weakly_canonical(host_root, error);
    if (error)
        existing = host_root;
    // Climbs to the nearest folder that exists, at most up to the root, since the drive's own
    // folder may be absent.
    while (!existing.empty() && !fs::exists(existing, error) && existing != existing.root_path())
        existing = existing.parent_path();
    auto mount = mount_holding(existing);
    if (!mount)
        return DriveType::Fixed;
    auto type = to_lower_ascii(mount->fs_type);
    if (type == "iso9660" || type == "udf")
        return DriveType::CdRom;
    if (type == "nfs" || type == "nfs4" || type == "cifs" || type.rfind("smb", 0) == 0 || type == "9p"
        || type == "fuse.sshfs" || type == "afs")
        return DriveType::Remote;
    if (type == "tmpfs" || type == "ramfs")
        return DriveType::RamDisk;
    // Major 0 marks file systems without a block device of their own, so there is no flag to read.
    if (mount->major != 0 && block_device_is_removable(mount->major, mount->minor))
        return DriveType::Removable;
    return DriveType::Fixed;
}

std::string get_windows_directory()
{
    std::string directory = machine().windows_directory();
    // Stops at two characters, so the letter and colon are never cut; "C:\WINDOWS\" becomes
    // "C:\WINDOWS".
    while (directory.size() > 2 && (directory.back() == '\\' || directory.back() == '/'))
        directory.pop_back();
    return directory;
}

DriveType get_drive_type(std::string_view root)
{
    if (root.empty())
        return DriveType::NoRoot;
    // Only the first character counts, so "d:\" and "d" ask for the same drive.
    auto drive = machine().drive(root[0]);
    if (!drive)
        return DriveType::NoRoot;
    // Detected again at each query: a medium may have been mounted since the machine was read.
    if (!drive->type_configured)
        return detect_drive_type(drive->root);
    return drive->type;
}

} // namespace platform
