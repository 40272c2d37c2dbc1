/*
 * Wraps libsystemd's reader for a folder of journal files as a movable object that owns the
 * handle. After open(), a call to only() sets the filter and the starting point, then next() steps
 * onto each entry before realtime_usec() and field() read from it. All of them share the one read
 * position inside the handle.
 */
#include "platform/journal/journal_directory.h"

#include <cstring>
#include <systemd/sd-journal.h>

namespace platform::journal {

// Defined here so that the header needs no systemd include; the move operations and destructor are
// defaulted in this file because they need the complete type.
struct JournalDirectory::State {
    sd_journal* journal = nullptr;
    ~State()
    {
        if (journal)
            sd_journal_close(journal);
    }
};

namespace {

// libsystemd returns errors as negative errno values, hence the sign change.
korvane::Error failed(std::string what, int result, std::string const& folder)
{
    return korvane::Error { -result, what + ": " + std::strerror(-result), folder, "journal" };
}

} // namespace

JournalDirectory::JournalDirectory(std::unique_ptr<State> state)
    : m_state(std::move(state))
{
}
JournalDirectory::JournalDirectory(JournalDirectory&&) noexcept = default;
JournalDirectory& JournalDirectory::operator=(JournalDirectory&&) noexcept = default;
JournalDirectory::~JournalDirectory() = default;

korvane::Result<JournalDirectory> JournalDirectory::open(std::string const& folder)
{
    auto state = std::make_unique<State>();
    int opened = sd_journal_open_directory(&state->journal, folder.c_str(), 0);
    if (opened < 0) {
        // Keeps State's destructor from closing a journal that was not opened.
        state->journal = nullptr;
        return failed("open the journal folder " + folder, opened, folder);
    }
    // Whole values, however long.
    (void)sd_journal_set_data_threshold(state->journal, 0);
    return JournalDirectory(std::move(state));
}

korvane::Result<void> JournalDirectory::only(std::vector<std::string> const& field_values, std::uint64_t since_usec)
{
    // Matches pile up in the handle, so those of an earlier call are dropped first.
    sd_journal_flush_matches(m_state->journal);
    for (auto const& match : field_values) {
        int added = sd_journal_add_match(m_state->journal, match.data(), match.size());
        if (added < 0)
            return failed("match " + match, added, "");
    }
    // A time of 0 means from the oldest entry. Seeking only sets the position; next() must run
    // before an entry can be read.
    int sought = since_usec ? sd_journal_seek_realtime_usec(m_state->journal, since_usec)
                            : sd_journal_seek_head(m_state->journal);
    if (sought < 0)
        return failed("seek in the journal", sought, "");
    return {};
}

bool JournalDirectory::next()
{
    // A read error gives a negative result and so ends the loop just as the last entry does.
    return sd_journal_next(m_state->journal) > 0;
}

std::uint64_t JournalDirectory::realtime_usec() const
{
    std::uint64_t usec = 0;
    (void)sd_journal_get_realtime_usec(m_state->journal, &usec);
    return usec;
}

std::optional<std::string_view> JournalDirectory::field(std::string const& name) const
{
    void const* data = nullptr;
    std::size_t length = 0;
    // The length check keeps the subtraction below from wrapping. For "MESSAGE", the data
    // "MESSAGE=hi" has length 10 and gives the 2 bytes from offset 8; "MESSAGE=" gives an empty
    // value, not nothing.
    if (sd_journal_get_data(m_state->journal, name.c_str(), &data, &length) < 0 || length <= name.size())
        return std::nullopt;
    // The data is "NAME=value".
    return std::string_view(static_cast<char const*>(data) + name.size() + 1, length - name.size() - 1);
}

} // namespace platform::journal
