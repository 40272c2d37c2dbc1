/*
 * Checks the shared window helpers and two small forms with a fake backend in place of a real
 * screen. The fixture installs the backend and sends the ui log to a string stream for each test.
 * A test sets the screen size or the coming answers on the backend, calls the helper or builds the
 * form, then reads back positions, captions, recorded boxes or log text.
 */
#include "common/window_tools.h"

#include "common/direct_search_form.h"
#include "common/wait_form.h"
#include "tests/common/fake_backend.h"
#include "tests/support/machine_fixture.h"

#include <gtest/gtest.h>
#include <sstream>

using testing_support::FakeBackend;

namespace {

class WindowTools : public ::testing::Test {
protected:
    // The members are built before this body runs and destroyed after the destructor's body, so
    // the ui code points at log only while log exists. Without the reset in the destructor the
    // pointer would outlive the stream.
    WindowTools() { ui::set_log_stream(&log); }
    ~WindowTools() override { ui::set_log_stream(nullptr); }
    std::ostringstream log;
    FakeBackend& backend = FakeBackend::install();
};

} // namespace

TEST_F(WindowTools, CentreWindowRoundsHalvesToEvenAndStaysOnScreen)
{
    struct Case {
        // edge is the expected left and top, since the loop uses one size for both directions.
        // Halves go to the even neighbour: 1 - 0 gives 0.5 and edge 0, 3 - 0 gives 1.5 and edge 2.
        // A window of 20000 on a screen of 15360 would start at -2320 and is held at 0.
        int screen, window, edge;
    };
    // Differences 10559 and 10557 have halves 5279.5 and 5278.5.
    for (auto c :
        { Case { 15360, 4800, 5280 }, Case { 15360, 4801, 5280 }, Case { 15360, 4803, 5278 }, Case { 15360, 15360, 0 },
            Case { 15360, 15361, 0 }, Case { 15360, 20000, 0 }, Case { 1, 0, 0 }, Case { 3, 0, 2 } }) {
        SCOPED_TRACE(testing::Message() << c.screen << " " << c.window);
        backend.screen_width = c.screen;
        backend.screen_height = c.screen;
        ui::Form form("TestForm");
        // 999 is none of the expected edges, so a form that was not moved fails.
        form.move(999, 999, c.window, c.window);
        common::centre_window(form);
        EXPECT_EQ(form.self().left(), c.edge);
        EXPECT_EQ(form.self().top(), c.edge);
        EXPECT_EQ(form.self().width(), c.window);
    }
}

TEST_F(WindowTools, AskYesNoAddsTheQuestionMark)
{
    for (auto answer : { ui::Answer::Yes, ui::Answer::No }) {
        // Both rounds share the backend, so the first box must go or the count of one below fails
        // in the second round.
        backend.boxes.clear();
        backend.answers = { answer };
        std::string const prompt = "Do you want to make another pass";
        EXPECT_EQ(common::ask_yes_no(prompt), answer == ui::Answer::Yes);
        ASSERT_EQ(backend.boxes.size(), 1u);
        EXPECT_EQ(backend.boxes[0].text, "Do you want to make another pass?");
        EXPECT_EQ(backend.boxes[0].title, "Korvane");
        EXPECT_EQ(backend.boxes[0].buttons, ui::Buttons::YesNo);
        EXPECT_EQ(backend.boxes[0].icon, ui::Icon::Question);
    }
    EXPECT_NE(log.str().find(
                  "msgbox title=\"Korvane\" icon=question buttons=yesno text=\"Do you want to make another pass?\""),
        std::string::npos);
}

TEST_F(WindowTools, WaitFormAtLoad)
{
    for (double points : { 24.0, 18.0 }) {
        common::WaitForm form(points);
        EXPECT_EQ(form.name(), "WaitForm");
        EXPECT_EQ(form.caption(), "");
        EXPECT_FALSE(form.control_box());
        EXPECT_EQ(form.border_style(), ui::BorderStyle::FixedSingle);
        EXPECT_FALSE(form.visible());
        EXPECT_EQ(form.self().left(), (15360 - form.self().width()) / 2);
        EXPECT_EQ(form.self().top(), (11520 - form.self().height()) / 2);

        EXPECT_EQ(form.find("Label1"), &form.working_label());
        EXPECT_EQ(form.working_label().caption(), "Working");
        EXPECT_EQ(form.working_label().color(), "#0000FF");
        EXPECT_EQ(form.working_label().font_size(), points);
        EXPECT_EQ(form.find("DoingWhat"), &form.doing_what());
        EXPECT_EQ(form.doing_what().caption(), "-------------------");
        EXPECT_EQ(form.doing_what().font_size(), 13.5);
        EXPECT_TRUE(form.doing_what().centred());
        EXPECT_TRUE(form.doing_what().word_wrap());
        EXPECT_EQ(form.find("Label2"), &form.please_wait_label());
        EXPECT_EQ(form.please_wait_label().caption(), "Please Wait");
        EXPECT_EQ(form.please_wait_label().font_size(), 24.0);

        // Top to bottom, each inside the window.
        EXPECT_LT(form.working_label().top() + form.working_label().height(), form.doing_what().top() + 1);
        // For whole numbers, less than top + 1 means at most top: a label ending at 1000 may touch
        // one starting at 1000 but not one starting at 999.
        EXPECT_LT(form.doing_what().top() + form.doing_what().height(), form.please_wait_label().top() + 1);
        for (auto* label : { &form.working_label(), &form.doing_what(), &form.please_wait_label() })
            EXPECT_LE(label->left() + label->width(), form.self().width());
        EXPECT_LE(form.please_wait_label().top() + form.please_wait_label().height(), form.self().height());
    }
}

TEST_F(WindowTools, DirectSearchForm)
{
    testing_support::MachineFixture machine;
    common::DirectSearchForm form;
    EXPECT_EQ(form.name(), "DirectSearchForm");
    EXPECT_FALSE(form.visible());
    EXPECT_EQ(ui::find_form("DirectSearchForm"), &form);
    EXPECT_EQ(form.find("Dir1")->kind(), ui::ControlKind::DirList);
    EXPECT_EQ(form.find("File1")->kind(), ui::ControlKind::FileList);
    EXPECT_EQ(form.find("List1")->kind(), ui::ControlKind::ListBox);
    EXPECT_EQ(form.find("Drive1")->kind(), ui::ControlKind::DriveList);
    EXPECT_TRUE(form.sorted_list().sorted());
    form.sorted_list().add_item("b");
    form.sorted_list().add_item("A");
    // The items went in as b, then A, so this order shows that the list sorted them.
    EXPECT_EQ(form.sorted_list().items(), (std::vector<std::string> { "A", "b" }));
}
