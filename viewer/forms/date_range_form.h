#pragma once
// The date range window: the changes since the current start, or those of a
// span of previous runs chosen by a start and a stop run.

#include "common/dialog_wait.h"
#include "ui/button.h"
#include "ui/form.h"
#include "ui/list_controls.h"
#include "ui/text_controls.h"
#include "viewer/reports/change_lists.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace viewer {

class DateRangeForm final : public ui::Form {
public:
    // Waits for the confirming button (Confirmed) or Cancel.
    [[nodiscard]] common::DialogEnd wait_for_dialog() { return m_dialog.wait(); }
    DateRangeForm();

    // Centres the window and fills both lists with `runs` (header texts in
    // file order), selecting the oldest as start and the newest as stop.
    // Without runs only the changes since the current start can be chosen.
    void load(std::vector<std::string> const& runs);

    // Loads the window with the runs of the ReportFile (none when it does not
    // exist). The report of the default span is read on the same pass and kept
    // for take_default_span(). A file that cannot be read is thrown as OperationFailure.
    void load_report_file(std::string const& report_path);
    // The report of the span chosen, when it is the default one and the file
    // has not changed since the window read it.
    std::optional<ChangeLists> take_default_span(std::string const& report_path);

    bool since_current_startup() const { return m_option1.value() != 0; }
    std::string start_text() const { return m_start.text(); }
    std::string stop_text() const { return m_stop.text(); }

    ui::ComboBox& start_choice() { return m_start; }
    ui::ComboBox& stop_choice() { return m_stop; }

private:
    common::DialogWait m_dialog;
    void show_run_lists(bool shown);

    // What the window read: the default span's report and the file's size and time then.
    struct FileStamp {
        std::int64_t size = -1;
        std::int64_t mtime = -1;
        bool operator==(FileStamp const&) const = default;
    };
    static FileStamp stamp_of(std::string const& path);
    std::optional<ChangeLists> m_default_span;
    FileStamp m_stamp;

    ui::OptionButton& m_option1;
    ui::OptionButton& m_option2;
    ui::Frame& m_frame;
    ui::Label& m_start_label;
    ui::ComboBox& m_start;
    ui::Label& m_stop_label;
    ui::ComboBox& m_stop;
    ui::Button& m_ok;
    ui::Button& m_cancel;
    ui::Button& m_help;
};

} // namespace viewer
