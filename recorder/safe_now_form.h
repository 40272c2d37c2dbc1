#pragma once
// The window that tells the user to wait: shown by the shutdown guard when
// the user chose not to end Windows while a file was being written, and
// unloaded by the run sequence when the work is done. Its going away is the
// sign that Windows may be shut down now.

#include "ui/form.h"
#include "ui/text_controls.h"

namespace recorder {

class SafeNowForm final : public ui::Form {
public:
    SafeNowForm();

private:
    ui::Label& m_wait_text;
};

} // namespace recorder
