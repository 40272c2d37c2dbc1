#pragma once
// A recorder run in the host's systemd journal: once the run's block is
// safely in "Report.dat", one entry for the run and one for each record of
// the block (turn-off times among them), with the fields of
// survey/journal_record.h. machine.ini's [journal] records = all | runs |
// none chooses how much is sent. A run with very many records sends only
// the first kJournalRecordLimit of them (its run entry says so), since
// "Report.dat" holds them all anyway.

#include "base/result.h"
#include "platform/journal/journal_send.h"
#include "platform/machine.h"
#include "recorder/recorder_state.h"
#include "survey/journal_record.h"

#include <cstddef>
#include <cstdint>

namespace recorder {

// A send waits once the journal's queue is full (a few hundred entries), at
// the pace the journal writes them: the bound keeps a log-on short. The run
// entry always carries every count.
inline constexpr std::size_t kJournalRecordLimit = 1000;

// Where the entries go: the host's journal, or a test's list.
class JournalSink {
public:
    virtual ~JournalSink() = default;
    virtual bool available() const = 0;
    [[nodiscard]] virtual korvane::Result<platform::journal::SendOutcome> send(survey::JournalEntry const&) = 0;
};
JournalSink& host_journal();

// Sends the block that begins at `block_start` in the ReportFile. Without a
// journal nothing is sent and nothing is logged; another failure to send is
// logged once in "Error.log" and ends the sending.
void send_block_to_journal(RecorderState const&, std::uint64_t block_start, platform::Machine const&, JournalSink&);

} // namespace recorder
