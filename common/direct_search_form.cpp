#include "common/direct_search_form.h"

namespace common {

DirectSearchForm::DirectSearchForm()
    : Form("DirectSearchForm")
    , m_folders(add<ui::DirList>("Dir1"))
    , m_file1(add<ui::FileList>("File1"))
    , m_sorted_list(add<ui::ListBox>("List1"))
    , m_drives(add<ui::DriveList>("Drive1"))
{
    // Never shown and never centred: it serves as a holder of its lists and,
    // in the recorder, as the receiver of the host's close requests.
    m_sorted_list.set_sorted(true);
}

} // namespace common
