#include "tools/machine_tool.h"

#include <iostream>

int main(int argc, char** argv)
{
    return tools::run_machine_tool(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
