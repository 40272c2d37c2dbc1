/*
 * Checks for the host's journal socket and sends entries through libsystemd, turning its negative
 * errno results into an outcome or an error. It keeps no state between calls.
 */
#include "platform/journal/journal_send.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <systemd/sd-journal.h>

namespace platform::journal {

namespace {

constexpr char kJournalSocket[] = "/run/systemd/journal/socket";

} // namespace

bool available()
{
    // Only looks at the socket file without connecting, so a true result does not prove that
    // something listens.
    struct stat status { };
    return stat(kJournalSocket, &status) == 0 && S_ISSOCK(status.st_mode);
}

korvane::Result<SendOutcome> send_entry(std::vector<std::string> const& fields)
{
    std::vector<iovec> parts;
    parts.reserve(fields.size());
    // The parts point into the caller's strings without copying; the const_cast is there because
    // iovec has no const form.
    for (auto const& field : fields)
        parts.push_back({ const_cast<char*>(field.data()), field.size() });
    int sent = sd_journal_sendv(parts.data(), static_cast<int>(parts.size()));
    if (sent >= 0)
        return SendOutcome::Sent;
    int const error = -sent;
    // The socket is missing, or nothing listens on it.
    if (error == ENOENT || error == ECONNREFUSED || error == ENOTDIR || error == ENOTCONN)
        return SendOutcome::NoJournal;
    return korvane::Error { error, std::string("Cannot send to the journal: ") + std::strerror(error), "", "journal" };
}

} // namespace platform::journal
