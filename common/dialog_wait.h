#pragma once
// The wait on a modeless dialog. A dialog holds one DialogWait: a confirming
// button calls confirm(), a cancelling one cancel(); the routine that showed
// the dialog calls wait() and acts on what it returns. A dialog with more
// buttons than these keeps its own result (the report window's ReportAction)
// and ends the wait with end_wait().

namespace common {

enum class DialogEnd { Confirmed, Cancelled };

class DialogWait {
public:
    // Returns when a button has ended the wait: Cancelled when the last press
    // was a cancelling one. A press from before the wait does not count. A wait
    // that begins while another dialog's wait runs (an event handler that
    // opens a dialog while its caller still waits) must not stack up event
    // loops: it returns at once, as Confirmed, and leaves the outer wait to see
    // the buttons.
    [[nodiscard]] DialogEnd wait();

    void confirm();  // the wait ends Confirmed
    void cancel();   // the wait ends Cancelled
    void end_wait(); // the wait ends; the end keeps what the last press set

    // Whether a button has ended the wait since it began; for a routine that
    // waits on something else as well (the recorder's marker).
    bool ended() const { return m_ended; }
    // Whether cancel() was pressed since the last wait or the last take; for
    // work that goes on under the dialog after its wait (the backup passes).
    // Clears what it reports.
    [[nodiscard]] bool take_cancel();

private:
    bool m_ended = false;
    bool m_cancelled = false;
};

} // namespace common
