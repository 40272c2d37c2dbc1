#include "ui/file_controls.h"

#include "platform/directory_search.h"
#include "platform/machine.h"
#include "platform/text.h"

namespace ui {

DriveList::DriveList(Form& form, std::string name)
    : ListBox(form, std::move(name), ControlKind::DriveList)
{
    refresh();
}

void DriveList::refresh()
{
    std::vector<std::string> entries;
    int current = -1;
    for (auto const& drive : platform::machine().drives()) {
        std::string entry { platform::fold_ascii(drive.letter), ':' };
        if (!drive.label.empty())
            entry += " [" + drive.label + "]";
        // The current drive (C) is the chosen entry, as a drive list starts.
        if (platform::fold_ascii(drive.letter) == 'c')
            current = static_cast<int>(entries.size());
        entries.push_back(std::move(entry));
    }
    replace_items(std::move(entries), current);
}

char DriveList::letter(int i) const
{
    if (i < 0 || i >= count() || item(i).empty())
        return 0;
    return platform::fold_ascii(item(i)[0]);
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
