// The configuration pass: each start-up file against its stored copy, every
// copy one unit, the changes written as one block per file.

#include "platform/file_operations.h"
#include "recorder/change_detection.h"
#include "survey/config_compare.h"
#include "ui/application.h"

namespace recorder::detection {

PassEnd ChangeDetection::compare_config_files()
{
    auto const files = survey::config_files(m_state.windows_folder);
    if (!m_settings.report_config_changes)
        return expect(snapshot().skip_config_copies());
    survey::ConfigBlockWriter output;
    output.write_line = [this](std::string_view line) {
        if (!m_state.abandoned)
            write_report(std::string(line));
    };
    // The comparison lets events run on its own; it is not interrupted, but
    // nothing it does after the guard acted reaches a file.
    output.pump = [] { ui::do_events(); };
    for (auto const& file : files) {
        auto diff = survey::compare_config_file(file.path, file.end_line, *m_state.snapshot_in, output);
        if (m_state.abandoned)
            return PassEnd::Abandoned;
        if (!diff) {
            if (auto end = expect(diff.error()); end != PassEnd::Done)
                return end;
        }
    }
    return PassEnd::Done;
}

} // namespace recorder::detection
