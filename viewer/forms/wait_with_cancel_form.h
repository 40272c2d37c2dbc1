#pragma once
// The window shown while the recorder is still writing the ReportFile: the
// user waits for it, or cancels the report. A close from the title bar is
// refused with a message.

#include "ui/button.h"
#include "ui/form.h"
#include "ui/text_controls.h"

namespace viewer {

class WaitWithCancelForm final : public ui::Form {
public:
    WaitWithCancelForm();


private:
    ui::Label& m_heading;
    ui::Label& m_explanation;
    ui::Button& m_cancel;
};

} // namespace viewer
