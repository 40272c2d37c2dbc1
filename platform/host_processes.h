#pragma once
// Programs of the machine as host processes, for the machine tool: started
// with the machine's prefix in their environment, remembered by process id in
// PREFIX/run/ while they run (in the background or in the foreground), and
// sent close requests as signals. A started program stays in the host session
// (in a process group of its own), so the session's end reaches it.

#include "base/result.h"
#include "platform/folder_lock.h"
#include "platform/host_signals.h"

#include <filesystem>
#include <string>
#include <vector>

namespace platform {

struct RunningProgram {
    std::string name; // "ORNREC"
    int pid = 0;
};

// Starts a program of the machine in the background; its output goes to
// PREFIX/logs/NAME.log. The process is remembered under NAME.
[[nodiscard]] korvane::Result<RunningProgram> start_program(
    std::filesystem::path const& host_program, std::string const& name);
// Runs a program in the foreground with the given arguments, remembered under
// NAME while it runs; returns its exit status. The close requests the caller
// gets meanwhile go on to the program, and a caller that is killed outright
// makes it end as when the session ends.
[[nodiscard]] korvane::Result<int> run_program(
    std::filesystem::path const& host_program, std::string const& name, std::vector<std::string> const& arguments = {});
// The remembered programs that are still running.
std::vector<RunningProgram> running_programs();
[[nodiscard]] korvane::Result<void> send_close_request(RunningProgram const&, HostCloseRequest);
// Waits until the program has ended; false when it still runs after the timeout.
bool wait_for_end(RunningProgram const&, int timeout_milliseconds);
// From now on, SIGTERM and SIGHUP that reach the caller go on to `programs`
// as Windows ending, SIGINT as a close from the task list (an empty list
// gives the signals their usual action back).
void forward_close_requests_to(std::vector<RunningProgram> const& programs);
// Removes the record the machine tool keeps of this process, however the
// process was started; a program calls it when it ends, so that no record
// outlives it.
void forget_this_process();

} // namespace platform

namespace platform {

// Whether the file (a Windows path) was written after the program was
// started: a recorder that has written its snapshot has done its run.
bool written_since_start(RunningProgram const&, std::string_view windows_file);

// The lock that one `korvane-machine watch` at a time holds on the machine
// (on PREFIX/run/): fails with 55 while another watch holds it.
[[nodiscard]] korvane::Result<FolderLock> lock_machine_for_watch();

// Waits until the program has ended or sits idle (asleep, using no processor
// time for a moment), as a user waits for the disk light after log-in; false
// on timeout.
bool wait_until_idle(RunningProgram const&, int timeout_milliseconds);

} // namespace platform
