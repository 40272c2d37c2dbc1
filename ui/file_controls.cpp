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
    m_items.clear();
    m_marks.clear();
    m_index = -1;
    for (auto const& drive : platform::machine().drives()) {
        std::string entry { platform::fold_ascii(drive.letter), ':' };
        if (!drive.label.empty())
            entry += " [" + drive.label + "]";
        // The current drive (C) is the chosen entry, as a drive list starts.
        if (platform::fold_ascii(drive.letter) == 'c')
            m_index = static_cast<int>(m_items.size());
        m_items.push_back(std::move(entry));
        m_marks.push_back(false);
    }
    changed();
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
    m_items = std::move(subfolders.value());
    m_marks.assign(m_items.size(), false);
    m_index = -1;
    changed();
    return {};
}

korvane::Result<void> FileList::set_path(std::string folder)
{
    auto entries = platform::list_entries(folder, m_pattern, platform::kAllFiles);
    if (!entries)
        return entries.error();
    m_path = std::move(folder);
    m_items.clear();
    for (auto& entry : entries.value())
        if (!entry.is_folder)
            m_items.push_back(std::move(entry.name));
    m_marks.assign(m_items.size(), false);
    m_index = -1;
    changed();
    return {};
}

} // namespace ui
