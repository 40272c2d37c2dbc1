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

    ui::Label& label1() { return m_heading; }
    ui::Label& label2() { return m_explanation; }
    ui::Button& command1() { return m_cancel; }

private:
    ui::Label& m_heading;
    ui::Label& m_explanation;
    ui::Button& m_cancel;
};

} // namespace viewer
