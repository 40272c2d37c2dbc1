#pragma once
// Sending entries to the host's systemd journal.

#include "base/result.h"

#include <string>
#include <vector>

namespace platform::journal {

// Whether the host runs a journal this process can send to (its socket is there).
bool available();

enum class SendOutcome {
    Sent,
    NoJournal, // no journal listens on this host: nothing was sent, and that is no failure
};

// Sends one entry; each field is "NAME=value" (NAME in capitals, digits and
// "_"; the value any bytes, a line break included).
[[nodiscard]] korvane::Result<SendOutcome> send_entry(std::vector<std::string> const& fields);

} // namespace platform::journal
