#include "common/dialog_wait.h"

#include "tests/common/fake_backend.h"

#include <gtest/gtest.h>

using common::dialog_flags;
using common::wait_for_dialog;
using testing_support::FakeBackend;

namespace {

class DialogWait : public ::testing::Test {
protected:
    void SetUp() override { dialog_flags() = {}; }
    void TearDown() override { dialog_flags() = {}; }
    FakeBackend& backend = FakeBackend::install();
};

} // namespace

TEST_F(DialogWait, EndsOnTheButtonAndKeepsWhatItSet)
{
    struct Case {
        char const* name;
        std::function<void()> button;
        bool cancelled;
    };
    Case cases[] = {
        { "confirming", [] { common::press_confirming(); }, false },
        { "cancelling", [] { common::press_cancelling(); }, true },
        // A Cancel that ends a wait only: what another button set stays.
        { "done only", [] { dialog_flags().cancelled = true; common::press_done_only(); }, true },
        { "done only, not cancelled", [] { common::press_done_only(); }, false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        dialog_flags() = {};
        dialog_flags().cancelled = !c.cancelled; // cleared on entry
        bool waiting_seen = false;
        backend.events = { [&] { waiting_seen = dialog_flags().waiting; }, c.button };
        auto const end = wait_for_dialog();
        EXPECT_EQ(end, c.cancelled ? common::DialogEnd::Cancelled : common::DialogEnd::Confirmed);
        EXPECT_TRUE(waiting_seen);
        EXPECT_TRUE(backend.events.empty());
        EXPECT_FALSE(dialog_flags().done);
        EXPECT_FALSE(dialog_flags().waiting);
        EXPECT_EQ(dialog_flags().cancelled, c.cancelled);
    }
}

TEST_F(DialogWait, NestedWaitReturnsAtOnceWithFlagsCleared)
{
    bool inner_returned = false;
    bool inner_done = true, inner_cancelled = true;
    int pumps_before_inner = 0, pumps_after_inner = 0;
    backend.events = {
        // A handler that opens a dialog while the outer wait runs: its own
        // wait does not pump, and it wipes a press that came before it.
        [&] {
            common::press_cancelling();
            pumps_before_inner = backend.pumps;
            EXPECT_EQ(wait_for_dialog(), common::DialogEnd::Confirmed);
            pumps_after_inner = backend.pumps;
            inner_returned = true;
            inner_done = dialog_flags().done;
            inner_cancelled = dialog_flags().cancelled;
        },
        [] { common::press_confirming(); },
    };
    wait_for_dialog();
    EXPECT_TRUE(inner_returned);
    EXPECT_EQ(pumps_before_inner, pumps_after_inner);
    EXPECT_FALSE(inner_done);
    EXPECT_FALSE(inner_cancelled);
    EXPECT_TRUE(backend.events.empty()); // the outer wait went on to the confirming press
    EXPECT_FALSE(dialog_flags().cancelled);
    EXPECT_FALSE(dialog_flags().waiting);
}

TEST_F(DialogWait, ButtonPressedBeforeTheWaitDoesNotEndIt)
{
    common::press_confirming();
    backend.events = { [] { }, [] { common::press_cancelling(); } };
    wait_for_dialog();
    EXPECT_TRUE(backend.events.empty());
    EXPECT_TRUE(dialog_flags().cancelled);
}
