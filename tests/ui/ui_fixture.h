#pragma once
// Runs the toolkit in-process for tests: the log goes to a string, and
// end_program throws ProgramEnded instead of ending the test program.

#include "ui/application.h"
#include "ui/headless/headless_backend.h"
#include "ui/headless/script_backend.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace ui_testing {

struct ProgramEnded {
    int status;
};

class UiFixture {
public:
    UiFixture()
    {
        ui::set_log_stream(&m_log);
        ui::set_end_program_hook([](int status) { throw ProgramEnded { status }; });
        ui::set_backend(std::make_unique<ui::HeadlessBackend>());
    }
    ~UiFixture()
    {
        ui::set_backend(std::make_unique<ui::HeadlessBackend>());
        ui::set_end_program_hook({});
        ui::set_log_stream(nullptr);
    }
    UiFixture(UiFixture const&) = delete;
    UiFixture& operator=(UiFixture const&) = delete;

    // Drives the toolkit with a script; `on_file_wait_ms` bounds a wait on `on FILE`.
    void script(std::string_view text, int on_file_wait_ms = ui::kOnFileWaitMilliseconds)
    {
        ui::set_backend(std::make_unique<ui::ScriptBackend>(ui::parse_script(text), on_file_wait_ms));
    }

    // The log lines written so far; the log starts afresh.
    std::vector<std::string> take_log()
    {
        std::vector<std::string> lines;
        std::istringstream in(m_log.str());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        m_log.str({});
        return lines;
    }

private:
    std::ostringstream m_log;
};

// The status a call ends the program with, or -1 when it returns.
template<typename F>
int status_of(F&& call)
{
    try {
        call();
    } catch (ProgramEnded const& ended) {
        return ended.status;
    }
    return -1;
}

} // namespace ui_testing
