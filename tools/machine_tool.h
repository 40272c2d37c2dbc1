#pragma once
// korvane-machine: the host-side face of a machine. Each command returns the
// tool's exit status and writes what it has to say to `out` and `err`.

#include <iosfwd>
#include <string>
#include <vector>

namespace tools {

// logon            start every program of the StartUp folders, as Windows does at log-on
// shutdown         ask the machine's running programs to end ("Windows ending") and wait
// close PROGRAM    ask one program to end as from the task list
// run PATH         run a program of the machine (a Windows path) in the foreground
// drives           list the drive map
int run_machine_tool(std::vector<std::string> const& arguments, std::ostream& out, std::ostream& err);

} // namespace tools
