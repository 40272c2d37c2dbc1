#pragma once
// The removed and changed file records of a run wait here while the new file
// records, which come before them in the block, are still being found: in
// the work file "Records.tmp" in the install folder, or in memory when the
// work file cannot be made. The work file goes with the spool.

#include "base/result.h"
#include "platform/text_file.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace recorder {

class RecordsSpool {
public:
    // `work_path` a Windows path.
    explicit RecordsSpool(std::string work_path);
    ~RecordsSpool();
    RecordsSpool(RecordsSpool const&) = delete;
    RecordsSpool& operator=(RecordsSpool const&) = delete;

    // Keeps one record line. Fails once the work file failed: what it held is
    // lost, and later lines are dropped (the block cannot be whole).
    [[nodiscard]] korvane::Result<void> keep(std::string const& line);
    // Hands every line kept, in order, to `write`, then drops the work file.
    // Fails when the work file cannot be read back; the lines kept in memory
    // are handed over all the same.
    [[nodiscard]] korvane::Result<void> hand_over(std::function<void(std::string const&)> const& write);

private:
    void drop_work_file();

    std::string m_work_path;
    std::optional<platform::TextWriter> m_out;
    bool m_work_file_opened = false;
    bool m_failed = false;
    std::vector<std::string> m_in_memory;
};

} // namespace recorder
