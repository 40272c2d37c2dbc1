#pragma once
// Reading the journal files of a folder (a collector's, or a copy of one).
// The files are libsystemd's to parse: a damaged or foreign file is passed
// over by it, and a field value is handed on as the bytes it holds.

#include "base/result.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::journal {

class JournalDirectory {
public:
    // Every journal file in `folder` and its subfolders. Fails when the folder
    // cannot be opened.
    [[nodiscard]] static korvane::Result<JournalDirectory> open(std::string const& folder);
    JournalDirectory(JournalDirectory&&) noexcept;
    JournalDirectory& operator=(JournalDirectory&&) noexcept;
    ~JournalDirectory();

    // Only entries holding one of the field values given ("MESSAGE_ID=..."),
    // from the first one written at or after `since_usec` on.
    [[nodiscard]] korvane::Result<void> only(std::vector<std::string> const& field_values, std::uint64_t since_usec);
    // Steps to the next entry in time order; false at the end.
    bool next();
    // When the entry was written, microseconds since 1970 (UTC).
    std::uint64_t realtime_usec() const;
    // The value of field `name` of the entry (the bytes it holds, valid until
    // the next call), or nothing when the entry has no such field.
    std::optional<std::string_view> field(std::string const& name) const;

private:
    struct State;
    explicit JournalDirectory(std::unique_ptr<State>);
    std::unique_ptr<State> m_state;
};

} // namespace platform::journal
