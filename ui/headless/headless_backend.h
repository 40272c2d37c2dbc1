#pragma once
// No windows: message boxes are answered with their default button, and a
// wait for the user ends the program as a used-up script does (status 3).
// This serves the recorder at a log-on without a display.

#include "ui/application.h"

namespace ui {

class HeadlessBackend : public Backend {
public:
    Answer message_box(std::string_view text, Buttons, Icon, std::string_view title) override;
    void pump(bool waiting_for_user) override;
};

} // namespace ui
