#pragma once
// The hidden window every program loads: a folder list, a file list, a sorted
// list and a drive list. It is never shown; in the recorder it receives the
// host's close requests.

#include "ui/file_controls.h"
#include "ui/form.h"
#include "ui/list_controls.h"

namespace common {

class DirectSearchForm final : public ui::Form {
public:
    DirectSearchForm();

    ui::DirList& folders() { return m_folders; }
    ui::ListBox& sorted_list() { return m_sorted_list; }
    ui::DriveList& drives() { return m_drives; }

private:
    ui::DirList& m_folders;
    ui::FileList& m_file1;
    ui::ListBox& m_sorted_list;
    ui::DriveList& m_drives;
};

} // namespace common
