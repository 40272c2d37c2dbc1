/*
 * Checks what happens when a viewer operation fails: the wording of the message, the cleanup, and
 * the state the main window is left in. The first test calls the message builder directly with
 * plain strings. The other tests send an operation through the trap with a real toolkit form
 * behind it, while the toolkit log goes into a string stream owned by the fixture. They empty that
 * stream just before the part under test, so what they read from it comes from that part alone.
 */
#include "platform/errors.h"
#include "ui/application.h"
#include "viewer/operation_trap.h"
#include "viewer/viewer_state.h"

#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

TEST(OperationTrap, BuildsItsMessageFromTheFailureAndTheCurrentActivity)
{
    struct Case {
        char const* description;
        char const* source;
        char const* activity;
        char const* operation;
        char const* message;
    };
    // The second case has an empty activity: the word "while" goes with it, and the full stop
    // follows "Korvane" directly.
    Case const cases[] = {
        { "File not found", "Korvane", "showing new files", "Reporting Changes",
            "File not found occurred in Korvane while showing new files. Reporting Changes has been cancelled to avoid "
            "program crash." },
        { "Input past end of file", "Korvane", "", "Reporting start and stop times",
            "Input past end of file occurred in Korvane. Reporting start and stop times has been cancelled to avoid "
            "program crash." },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(viewer::operation_failure_message(c.description, c.source, c.activity, c.operation), c.message);
    }
}

// The trap in the running viewer: a failure that an operation returns (or a
// fault it throws) is reported in one message box, and the main window comes back
// usable, whatever the operation had done to it.
class TrapInProcess : public testing::Test {
protected:
    void SetUp() override
    {
        ui::set_log_stream(&m_log);
        m_state.main_window = &m_main;
    }
    // Detaches the log before the members are destroyed, since the toolkit was given the address
    // of m_log and must not write to it afterwards.
    void TearDown() override { ui::set_log_stream(nullptr); }
    std::ostringstream m_log;
    ui::Form m_main { "MainForm" };
    // Declared after m_main because it points to it; members are destroyed in reverse order, so
    // the form outlives the pointer.
    viewer::ViewerState m_state;
};

TEST_F(TrapInProcess, ReportsTheFailureAndShowsTheMainWindowAgain)
{
    struct Case {
        char const* activity;
        std::function<korvane::Result<void>()> operation;
        char const* text;
    };
    Case const cases[] = {
        { "",
            []() -> korvane::Result<void> {
                // The path given with the error does not turn up in the expected text, which
                // describes the failure only by its code.
                return platform::make_error(platform::kFileNotFound, "C:\\ORNEX\\snapshot.dat");
            },
            "File not found occurred in Korvane. Reporting Changes has been cancelled to avoid program crash." },
        { "reading report file",
            []() -> korvane::Result<void> { return platform::make_error(platform::kDiskFull, "x"); },
            "Disk full occurred in Korvane while reading report file. Reporting Changes has been cancelled to avoid "
            "program "
            "crash." },
        // A fault of the viewer's own code names the program as its source.
        { "", []() -> korvane::Result<void> { throw std::out_of_range("Subscript out of range"); },
            "Subscript out of range occurred in Korvane. Reporting Changes has been cancelled to avoid program "
            "crash." },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        // Without this, the "unload WaitForm" line of an earlier case would satisfy the check for
        // a later one.
        m_log.str("");
        m_state.current_activity = c.activity;
        viewer::load_wait_form(m_state).show();
        // The operation hides and disables the main window before it fails, so the two window
        // checks below pass only if the trap itself undoes both.
        viewer::operation_trap(m_state, "Reporting Changes", [&] {
            m_main.hide();
            m_main.set_enabled(false);
            return c.operation();
        });
        EXPECT_NE(
            m_log.str().find("msgbox title=\"Korvane\" icon=none buttons=ok text=\"" + std::string(c.text) + "\""),
            std::string::npos)
            << m_log.str();
        EXPECT_NE(m_log.str().find("unload WaitForm"), std::string::npos);
        EXPECT_FALSE(viewer::wait_form_loaded(m_state));
        EXPECT_TRUE(m_main.visible());
        EXPECT_TRUE(m_main.enabled());
        // The trap never empties the current activity: it may still serve a later message.
        EXPECT_EQ(m_state.current_activity, c.activity);
    }
}

TEST_F(TrapInProcess, DoesNothingWhenTheOperationSucceeds)
{
    // The window is shown before the log is emptied, so an empty log afterwards means that success
    // causes no message box and no further window activity.
    m_main.show();
    m_log.str("");
    bool ran = false;
    viewer::operation_trap(m_state, "Reporting Changes", [&]() -> korvane::Result<void> {
        ran = true;
        return {};
    });
    // An empty log would also result if the trap had never called the operation, so the flag
    // proves that it ran.
    EXPECT_TRUE(ran);
    EXPECT_EQ(m_log.str(), "");
}

} // namespace
