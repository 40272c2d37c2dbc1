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

    ui::DirList& dir1() { return m_dir1; }
    ui::FileList& file1() { return m_file1; }
    ui::ListBox& list1() { return m_list1; }
    ui::DriveList& drive1() { return m_drive1; }

private:
    ui::DirList& m_dir1;
    ui::FileList& m_file1;
    ui::ListBox& m_list1;
    ui::DriveList& m_drive1;
};

} // namespace common
