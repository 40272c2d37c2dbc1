#pragma once
// The drive list, the folder list and the file list: lists filled from the
// platform's drive map and directory search.

#include "base/result.h"
#include "platform/machine.h"
#include "ui/list_controls.h"

#include <string>
#include <vector>

namespace ui {

// A drive as a drive list holds it.
struct ListedDrive {
    char letter = 'c';                                     // lower case
    platform::DriveType type = platform::DriveType::Fixed; // as detected when the list was filled
    std::string label;

    // The list's entry for it: "c:", or "d: [LABEL]" for a drive with a label.
    std::string entry() const;
};

// One entry per drive of the machine, in letter order; drive(i) is the drive
// of entry i, so nobody has to read a drive back out of an entry's text.
class DriveList final : public ListBox {
public:
    DriveList(Form& form, std::string name);
    void refresh();
    std::vector<ListedDrive> const& drives() const { return m_drives; }
    // The drive of entry i; nothing when i is no entry.
    ListedDrive const* drive(int i) const;
    // The drive of the chosen entry; nothing when none is chosen.
    ListedDrive const* current_drive() const { return drive(index()); }

private:
    std::vector<ListedDrive> m_drives;
};

// The immediate subfolders of its current folder, as full paths without a
// trailing backslash, in the platform's listing order.
class DirList final : public ListBox {
public:
    DirList(Form& form, std::string name)
        : ListBox(form, std::move(name), ControlKind::DirList)
    {
    }
    std::string const& path() const { return m_path; }
    // Points the list at a folder; fails (and keeps the old folder) when it cannot be opened.
    [[nodiscard]] korvane::Result<void> set_path(std::string folder);

private:
    std::string m_path;
};

class FileList final : public ListBox {
public:
    FileList(Form& form, std::string name)
        : ListBox(form, std::move(name), ControlKind::FileList)
    {
    }
    std::string const& path() const { return m_path; }
    std::string const& pattern() const { return m_pattern; }
    void set_pattern(std::string p) { m_pattern = std::move(p); }
    [[nodiscard]] korvane::Result<void> set_path(std::string folder);

private:
    std::string m_path;
    std::string m_pattern = "*.*";
};

} // namespace ui
