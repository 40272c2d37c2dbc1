#pragma once
// The progress window: "Working", a line telling the current step, "Please Wait".

#include "ui/form.h"
#include "ui/text_controls.h"

namespace common {

class WaitForm final : public ui::Form {
public:
    // The viewer shows "Working" in 24 points, the uninstaller in 18.
    explicit WaitForm(double working_points = 24);

    ui::Label& working_label() { return m_working_label; }
    ui::Label& doing_what() { return m_doing_what; }
    ui::Label& please_wait_label() { return m_please_wait_label; }

private:
    ui::Label& m_working_label;
    ui::Label& m_doing_what;
    ui::Label& m_please_wait_label;
};

} // namespace common
