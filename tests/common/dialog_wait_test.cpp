/*
 * Runs dialog waits against a queue of scripted events. The tests fill the fake backend's queue
 * with lambdas that press a dialog's buttons or look at its state, then call wait(), whose pumps
 * run them one at a time on the same thread. The returned end shows which press counted, and an
 * emptied queue shows that the wait did not stop early.
 */
#include "common/dialog_wait.h"

#include "tests/common/fake_backend.h"

#include <gtest/gtest.h>

using common::DialogEnd;
using common::DialogWait;
using testing_support::FakeBackend;

namespace {

class DialogWaitTest : public ::testing::Test {
protected:
    // Each test installs a new fake, so it starts with an empty queue and a pump count of 0.
    FakeBackend& backend = FakeBackend::install();
};

} // namespace

TEST_F(DialogWaitTest, EndsOnTheButtonWithWhatTheLastPressSet)
{
    struct Case {
        char const* name;
        std::function<void(DialogWait&)> buttons;
        DialogEnd end;
    };
    Case const cases[] = {
        { "confirming", [](DialogWait& d) { d.confirm(); }, DialogEnd::Confirmed },
        { "cancelling", [](DialogWait& d) { d.cancel(); }, DialogEnd::Cancelled },
        { "cancelling, then confirming",
            [](DialogWait& d) {
                d.cancel();
                d.confirm();
            },
            DialogEnd::Confirmed },
        // A button that only ends the wait keeps what another button set.
        { "cancel kept by end only",
            [](DialogWait& d) {
                d.cancel();
                d.end_wait();
            },
            DialogEnd::Cancelled },
        { "end only", [](DialogWait& d) { d.end_wait(); }, DialogEnd::Confirmed },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        DialogWait dialog;
        dialog.cancel(); // a press before the wait counts for nothing
        // Starts as true so that the check below also fails if the first event never runs.
        bool ended_early = true;
        // The first event runs inside wait() and before any button, so it sees whether the cancel
        // above was cleared on entry.
        backend.events = { [&] { ended_early = dialog.ended(); }, [&] { c.buttons(dialog); } };
        EXPECT_EQ(dialog.wait(), c.end);
        EXPECT_FALSE(ended_early);
        EXPECT_TRUE(backend.events.empty());
        // wait() uses up the end it returns, so the dialog can be waited on again.
        EXPECT_FALSE(dialog.ended());
    }
}

TEST_F(DialogWaitTest, AWaitInsideAnotherReturnsAtOnceAndTheOuterGoesOn)
{
    DialogWait outer;
    DialogWait inner;
    bool inner_returned = false;
    int pumps_before_inner = 0, pumps_after_inner = 0;
    backend.events = {
        [&] {
            pumps_before_inner = backend.pumps;
            // This runs inside a pump of the outer wait. The inner wait must return Confirmed
            // without pumping, or it would take the event that cancels the outer one.
            EXPECT_EQ(inner.wait(), DialogEnd::Confirmed);
            pumps_after_inner = backend.pumps;
            inner_returned = true;
        },
        [&] { outer.cancel(); },
    };
    EXPECT_EQ(outer.wait(), DialogEnd::Cancelled);
    EXPECT_TRUE(inner_returned);
    EXPECT_EQ(pumps_before_inner, pumps_after_inner);
    EXPECT_TRUE(backend.events.empty());
    // Once the outer wait is over, a wait pumps again.
    backend.events = { [&] { inner.confirm(); } };
    EXPECT_EQ(inner.wait(), DialogEnd::Confirmed);
    EXPECT_TRUE(backend.events.empty());
}

TEST_F(DialogWaitTest, TwoDialogsKeepTheirOwnEnds)
{
    DialogWait shown;
    DialogWait other;
    // The first press belongs to the dialog that is not being waited on, so the wait must go on to
    // the second event.
    backend.events = { [&] { other.cancel(); }, [&] { shown.confirm(); } };
    EXPECT_EQ(shown.wait(), DialogEnd::Confirmed);
    EXPECT_TRUE(backend.events.empty());
    EXPECT_TRUE(other.ended());
}

TEST_F(DialogWaitTest, ACancelAfterTheWaitIsTakenOnce)
{
    DialogWait dialog;
    backend.events = { [&] { dialog.confirm(); } };
    EXPECT_EQ(dialog.wait(), DialogEnd::Confirmed);
    EXPECT_FALSE(dialog.take_cancel());
    dialog.cancel();
    EXPECT_TRUE(dialog.take_cancel());
    // Taking the cancel clears it, so the second call finds nothing.
    EXPECT_FALSE(dialog.take_cancel());
}
