#include "common/direct_search_form.h"

namespace common {

DirectSearchForm::DirectSearchForm()
    : Form("DirectSearchForm")
    , m_dir1(add<ui::DirList>("Dir1"))
    , m_file1(add<ui::FileList>("File1"))
    , m_list1(add<ui::ListBox>("List1"))
    , m_drive1(add<ui::DriveList>("Drive1"))
{
    // Never shown and never centred: it serves as a holder of its lists and,
    // in the recorder, as the receiver of the host's close requests.
    m_list1.set_sorted(true);
}

} // namespace common
