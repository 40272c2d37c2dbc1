/*
 * Runs the machine tool on the command line; a failed write to standard output replaces its status
 * with 2.
 */
#include "platform/standard_output.h"
#include "tools/machine_tool.h"

#include <iostream>

int main(int argc, char** argv)
{
    platform::StandardOutput standard_output;
    std::ostream out(&standard_output);
    int status = tools::run_machine_tool(std::vector<std::string>(argv + 1, argv + argc), out, std::cerr);
    // Flushed before failure() is read, so that a write failing only now still counts.
    out.flush();
    if (standard_output.failure() != 0) {
        std::cerr << "korvane-machine: cannot write to standard output: " << standard_output.failure_text() << "\n";
        return 2;
    }
    return status;
}
