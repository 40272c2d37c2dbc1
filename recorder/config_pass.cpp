#include "recorder/config_pass.h"

#include "survey/config_compare.h"
#include "ui/application.h"

namespace recorder::detection {

PassEnd config_pass(ComparisonRun const& run)
{
    auto& state = run.state();
    auto const files = survey::config_files(state.windows_folder);
    if (!run.settings().report_config_changes)
        return run.expect(run.snapshot().skip_config_copies());
    survey::ConfigBlockWriter output;
    output.write_line = [&run](std::string_view line) {
        if (!run.state().abandoned)
            run.write_report(std::string(line));
    };
    // The comparison lets events run on its own; it is not interrupted, but
    // nothing it does after the guard acted reaches a file.
    output.pump = [] { ui::do_events(); };
    for (auto const& file : files) {
        auto diff = survey::compare_config_file(file.path, file.end_line, *state.snapshot_in, output);
        if (state.abandoned)
            return PassEnd::Abandoned;
        if (!diff) {
            if (auto end = run.expect(diff.error()); end != PassEnd::Done)
                return end;
        }
    }
    return PassEnd::Done;
}

} // namespace recorder::detection
