// How the viewer's windows line their controls up: a control beside a
// shorter or taller one stands centred on its line.

#include "tests/support/machine_fixture.h"
#include "tests/viewer/log_reading.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using testing_support::MachineFixture;
using viewer_tests::field;

// The middle of a dumped control's height, in twips.
int middle(std::string const& log, std::string const& control)
{
    // Halving drops the odd twip: top 120 and height 315 give 120 + 157 = 277.
    return std::stoi(field(log, control, "top")) + std::stoi(field(log, control, "height")) / 2;
}

TEST(FormLayout, ControlsBesideEachOtherShareTheirMiddleLine)
{
    MachineFixture machine;
    machine.write_default_settings();
    // A run with one change lets the script go from the date range window to the report window.
    machine.write("ORNEX/Report.dat", testing_support::crlf({ "*01-01-2024 @ 08:00:00", "CC:\\NEW\\a.txt" }));
    auto run = machine.run("ORNEX",
        { "click MainForm.Command2", "dump DateRangeForm", "click DateRangeForm.Command1", "dump ReportForm",
            "click ReportForm.OkButton", "click MainForm.Command3" });
    // If the script stopped early, a window's dump could be missing and the positions below would
    // have nothing to read.
    ASSERT_EQ(run.status, 0) << run.log;
    struct Pair {
        char const* control;
        char const* beside;
    };
    // Names include their window, so one log serves both dumps.
    Pair const pairs[] = {
        { "DateRangeForm.Label1", "DateRangeForm.cmbStart" },
        { "DateRangeForm.Label2", "DateRangeForm.cmbStop" },
        { "ReportForm.Label1", "ReportForm.Command1" },
        { "ReportForm.Label5", "ReportForm.Command5" },
        { "ReportForm.Label6", "ReportForm.Command6" },
        { "ReportForm.Label10", "ReportForm.Command10" },
        { "ReportForm.DirsRem", "ReportForm.Command1" },
    };
    for (auto const& pair : pairs) {
        SCOPED_TRACE(std::string(pair.control) + " beside " + pair.beside);
        // The limit is inclusive and works in both directions: middles at 277 and 292 pass, 277
        // and 293 do not. It leaves room for the rounding in middle.
        EXPECT_NEAR(middle(run.log, pair.control), middle(run.log, pair.beside), 15);
    }
}

} // namespace
