#pragma once
// The manual purge dialog: the runs of the ReportFile in a drop-down list;
// Purge removes every run before the one chosen.

#include "common/dialog_wait.h"
#include "ui/button.h"
#include "ui/form.h"
#include "ui/list_controls.h"
#include "ui/text_controls.h"

#include <string>
#include <vector>

namespace viewer {

class PurgeForm final : public ui::Form {
public:
    PurgeForm(); // centred

    // Waits for the confirming button (Confirmed) or Cancel.
    [[nodiscard]] common::DialogEnd wait_for_dialog() { return m_dialog.wait(); }

    ui::ComboBox& runs() { return m_runs; }

    // Fills Combo1 with the run entries and selects the first (the oldest run).
    void set_runs(std::vector<std::string> const& entries);

private:
    common::DialogWait m_dialog;
    ui::Label& m_label1;
    ui::ComboBox& m_runs;
    ui::Button& m_purge;
    ui::Button& m_cancel;
};

} // namespace viewer
