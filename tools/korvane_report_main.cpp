/*
 * Runs the report tool with its streams, a terminal reader for secrets and the system clock passed
 * in; a failed write to standard output replaces its status with 2.
 */
#include "platform/clock.h"
#include "platform/standard_output.h"
#include "platform/terminal.h"
#include "tools/report/report_tool.h"

#include <iostream>

int main(int argc, char** argv)
{
    platform::StandardOutput standard_output;
    std::ostream out(&standard_output);
    tools::ReportToolIo io { std::cin, out, std::cerr, platform::read_secret_from_terminal, platform::system_clock() };
    int status = tools::run_report_tool(std::vector<std::string>(argv + 1, argv + argc), io);
    // Comes before the check, so that the last output is covered too.
    out.flush();
    if (standard_output.failure() != 0) {
        std::cerr << "korvane-report: cannot write to standard output: " << standard_output.failure_text() << "\n";
        return 2;
    }
    return status;
}
