#include "common/dialog_wait.h"

#include "ui/application.h"

namespace common {

DialogFlags& dialog_flags()
{
    static DialogFlags flags;
    return flags;
}

DialogEnd wait_for_dialog()
{
    auto& flags = dialog_flags();
    flags.done = false;
    flags.cancelled = false;
    // A wait inside a wait (an event handler that opens a dialog while the
    // caller is still waiting) must not stack up event loops: it returns at
    // once and leaves the outer wait to see the button.
    if (flags.waiting)
        return DialogEnd::Confirmed;
    flags.waiting = true;
    struct Reset {
        DialogFlags& flags;
        ~Reset() { flags.waiting = false; }
    } reset { flags };
    ui::wait_until([&flags] { return flags.done; });
    flags.done = false;
    return flags.cancelled ? DialogEnd::Cancelled : DialogEnd::Confirmed;
}

void press_confirming()
{
    auto& flags = dialog_flags();
    flags.cancelled = false;
    flags.done = true;
}

void press_cancelling()
{
    auto& flags = dialog_flags();
    flags.cancelled = true;
    flags.done = true;
}

void press_done_only()
{
    dialog_flags().done = true;
}

} // namespace common
