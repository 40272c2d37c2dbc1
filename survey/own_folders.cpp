/*
 * Knows a host folder by its device and inode, whatever path led to it. OwnFolders::of_machine
 * looks each folder up once and stores its last name with that identity; holds compares names
 * first and goes to the host only for a match. The list is complete before the object is returned
 * and is only read afterwards.
 */
#include "survey/own_folders.h"

#include "platform/machine.h"
#include "platform/windows_path.h"

#include <filesystem>
#include <sys/stat.h>

namespace survey {

namespace {

void add_own(std::vector<std::string>& names, std::vector<struct stat>& ids, std::filesystem::path const& folder)
{
    std::error_code failed;
    // Links are resolved first, so the stored name is that of the real folder, not of a link to
    // it.
    auto real = std::filesystem::canonical(folder, failed);
    if (failed)
        return;
    auto name = real.filename().string();
    struct stat status { };
    // The host's root has no last name, so it is left out.
    if (name.empty() || ::stat(real.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return;
    names.push_back(std::move(name));
    ids.push_back(status);
}

} // namespace

OwnFolders OwnFolders::of_machine(std::string_view install_folder)
{
    auto const& machine = platform::machine();
    std::vector<std::string> names;
    std::vector<struct stat> ids;
    add_own(names, ids, machine.prefix());
    for (auto const& drive : machine.drives())
        add_own(names, ids, drive.root);
    if (auto install = platform::resolve(install_folder); install && install->is_folder)
        add_own(names, ids, install->path);
    OwnFolders own;
    for (std::size_t i = 0; i < names.size(); ++i)
        own.m_own.push_back({ std::move(names[i]), ids[i].st_dev, ids[i].st_ino });
    return own;
}

bool OwnFolders::holds(std::string_view subfolder, std::string_view name) const
{
    bool named = false;
    for (auto const& own : m_own)
        named = named || own.name == name;
    if (!named)
        return false;
    auto host = platform::resolve(subfolder);
    if (!host || !host->is_folder)
        return false;
    struct stat status { };
    if (::lstat(host->path.c_str(), &status) != 0)
        return false;
    for (auto const& own : m_own) {
        // An inode number is unique only within its device, so both must agree.
        if (own.name == name && own.device == status.st_dev && own.inode == status.st_ino)
            return true;
    }
    return false;
}

} // namespace survey
