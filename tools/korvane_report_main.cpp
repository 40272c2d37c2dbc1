#include "platform/clock.h"
#include "platform/terminal.h"
#include "tools/report/report_tool.h"

#include <iostream>

int main(int argc, char** argv)
{
    tools::ReportToolIo io { std::cin, std::cout, std::cerr, platform::read_secret_from_terminal,
                              platform::system_clock() };
    return tools::run_report_tool(std::vector<std::string>(argv + 1, argv + argc), io);
}
