#pragma once
// The default printer: the host's default CUPS destination (lp, text on
// standard input), a text file (machine.ini printer = file:HOSTPATH), or none.

#include "base/result.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

class PrintJob {
public:
    void print_line(std::string_view line) { m_lines.emplace_back(line); }
    // Sends the document. Fails with 482 when no printer is installed or the
    // printing system refuses it.
    [[nodiscard]] korvane::Result<void> end_document();

private:
    std::vector<std::string> m_lines;
};

} // namespace platform
