#pragma once
// The About box: the program's name and version.

#include "ui/button.h"
#include "ui/form.h"
#include "ui/text_controls.h"

namespace viewer {

class AboutBox final : public ui::Form {
public:
    AboutBox();

    bool done() const { return m_done; }

private:
    ui::Label& m_name;
    ui::Label& m_version;
    ui::Button& m_ok;
    bool m_done = false;
};

} // namespace viewer
