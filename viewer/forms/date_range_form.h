#pragma once
// The date range window: the changes since the current start, or those of a
// span of previous runs chosen by a start and a stop run.

#include "common/dialog_wait.h"
#include "ui/button.h"
#include "ui/form.h"
#include "ui/list_controls.h"
#include "ui/text_controls.h"
#include "viewer/forms/help_form.h"

#include <string>
#include <string_view>
#include <vector>

namespace viewer {

class DateRangeForm final : public ui::Form {
public:
    DateRangeForm();

    // Waits for the confirming button (Confirmed) or Cancel.
    [[nodiscard]] common::DialogEnd wait_for_dialog() { return m_dialog.wait(); }

    // Centres the window and fills both lists with `runs` (header texts in
    // file order), selecting the oldest as start and the newest as stop.
    // Without runs only the changes since the current start can be chosen.
    void load(std::vector<std::string> const& runs);

    // Whether the span chosen is the default one: the first run to the last.
    bool default_span_chosen() const;

    bool since_current_startup() const { return m_option1.value() != 0; }
    std::string start_text() const { return m_start_choice.text(); }
    std::string stop_text() const { return m_stop_choice.text(); }

    ui::ComboBox& start_choice() { return m_start_choice; }
    ui::ComboBox& stop_choice() { return m_stop_choice; }

    // Connected by the flow that loads the form.
    HelpHooks help;

private:
    common::DialogWait m_dialog;
    void show_run_lists(bool shown);

    ui::OptionButton& m_option1;
    ui::OptionButton& m_option2;
    ui::Frame& m_frame;
    ui::Label& m_start_label;
    ui::ComboBox& m_start_choice;
    ui::Label& m_stop_label;
    ui::ComboBox& m_stop_choice;
    ui::Button& m_ok;
    ui::Button& m_cancel;
    ui::Button& m_help;
};

} // namespace viewer
