#pragma once
// The drive list, the folder list and the file list: lists filled from the
// platform's drive map and directory search.

#include "base/result.h"
#include "ui/list_controls.h"

#include <string>

namespace ui {

// Entries are "c:", or "d: [LABEL]" for a drive with a label, in letter order.
class DriveList final : public ListBox {
public:
    DriveList(Form& form, std::string name);
    void refresh();
    // The drive letter (lower case) of entry i.
    char letter(int i) const;
};

// The immediate subfolders of its current folder, as full paths without a
// trailing backslash, in the platform's listing order.
class DirList final : public ListBox {
public:
    DirList(Form& form, std::string name) : ListBox(form, std::move(name), ControlKind::DirList) { }
    std::string const& path() const { return m_path; }
    // Points the list at a folder; fails (and keeps the old folder) when it cannot be opened.
    [[nodiscard]] korvane::Result<void> set_path(std::string folder);

private:
    std::string m_path;
};

class FileList final : public ListBox {
public:
    FileList(Form& form, std::string name) : ListBox(form, std::move(name), ControlKind::FileList) { }
    std::string const& path() const { return m_path; }
    std::string const& pattern() const { return m_pattern; }
    void set_pattern(std::string p) { m_pattern = std::move(p); }
    [[nodiscard]] korvane::Result<void> set_path(std::string folder);

private:
    std::string m_path;
    std::string m_pattern = "*.*";
};

} // namespace ui
