#pragma once
// Real windows through Qt 6 Widgets. Linked into the programs only (the
// object library korvane_ui_qt), it offers itself to start_application when
// the program starts.

#include "ui/application.h"

#include <map>
#include <memory>

namespace ui {

class FormWindow;

class QtBackend final : public Backend {
public:
    QtBackend();
    ~QtBackend() override;

    void form_unloaded(Form&) override;
    void form_shown(Form&) override;
    void form_hidden(Form&) override;
    Answer message_box(std::string_view text, Buttons, Icon, std::string_view title) override;
    void pump(bool waiting_for_user) override;
    void idle(int milliseconds) override;
    int screen_width_twips() const override;
    int screen_height_twips() const override;

private:
    void sync_windows();
    void process_events(int block_milliseconds);

    std::map<Form*, FormWindow*> m_windows;
};

} // namespace ui
