#include "ui/file_controls.h"

#include "platform/directory_search.h"
#include "platform/machine.h"
#include "platform/text.h"
#include "platform/windows_api.h"

namespace ui {

DriveList::DriveList(Form& form, std::string name)
    : ListBox(form, std::move(name), ControlKind::DriveList)
{
    refresh();
}

std::string ListedDrive::entry() const
{
    std::string text { letter, ':' };
    if (!label.empty())
        text += " [" + label + "]";
    return text;
}

void DriveList::refresh()
{
    std::vector<std::string> entries;
    int current = -1;
    m_drives.clear();
    for (auto const& drive : platform::machine().drives()) {
        char const letter = platform::fold_ascii(drive.letter);
        std::string const root { letter, ':', '\\' };
        ListedDrive listed { letter, static_cast<platform::DriveType>(platform::get_drive_type(root)), drive.label };
        // The current drive (C) is the chosen entry, as a drive list starts.
        if (letter == 'c')
            current = static_cast<int>(entries.size());
        entries.push_back(listed.entry());
        m_drives.push_back(std::move(listed));
    }
    replace_items(std::move(entries), current);
}

ListedDrive const* DriveList::drive(int i) const
{
    // The entries and the drives go together as long as the entries are the
    // ones refresh() made.
    if (i < 0 || i >= count() || static_cast<std::size_t>(i) >= m_drives.size()
        || item(i) != m_drives[static_cast<std::size_t>(i)].entry())
        return nullptr;
    return &m_drives[static_cast<std::size_t>(i)];
}

korvane::Result<void> DirList::set_path(std::string folder)
{
    auto subfolders = platform::list_subfolders(folder);
    if (!subfolders)
        return subfolders.error();
    m_path = std::move(folder);
    // A folder path is kept without its trailing backslash, except a drive root ("C:\").
    while (m_path.size() > 3 && (m_path.back() == '\\' || m_path.back() == '/'))
        m_path.pop_back();
    replace_items(std::move(subfolders.value()), -1);
    return {};
}

korvane::Result<void> FileList::set_path(std::string folder)
{
    auto entries = platform::list_entries(folder, m_pattern, platform::kAllFiles);
    if (!entries)
        return entries.error();
    m_path = std::move(folder);
    std::vector<std::string> files;
    for (auto& entry : entries.value())
        if (!entry.is_folder)
            files.push_back(std::move(entry.name));
    replace_items(std::move(files), -1);
    return {};
}

} // namespace ui
