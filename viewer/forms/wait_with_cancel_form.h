#pragma once
// The window shown while the recorder is still writing the ReportFile: the
// user waits for it, or cancels the report. A close from the title bar is
// refused with a message.

#include "common/dialog_wait.h"
#include "ui/button.h"
#include "ui/form.h"
#include "ui/text_controls.h"

namespace viewer {

class WaitWithCancelForm final : public ui::Form {
public:
    WaitWithCancelForm();
    // Whether Cancel was pressed, or the window closed under the wait.
    bool cancelled() const { return m_dialog.ended(); }

private:
    common::DialogWait m_dialog;
    ui::Label& m_heading;
    ui::Label& m_explanation;
    ui::Button& m_cancel;
};

} // namespace viewer
