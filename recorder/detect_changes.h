#pragma once
// The comparison at the heart of every recorder run: walks the monitored
// drives, compares them and the four start-up configuration files with the
// previous SnapshotFile, appends the run's block to the ReportFile (announced
// by "cr.txt", protected by "Report.tmp") and writes the new snapshot. On the
// first run, when there is no snapshot yet, it only writes the snapshot.

#include "recorder/recorder_state.h"

#include <cstdint>
#include <optional>

namespace recorder {

// Errors go to "Error.log" and the run goes on. An incomplete snapshot ends
// the comparison where it ends: the block keeps what was found and a complete
// snapshot is written. When the guard abandons the run (state.abandoned after
// an event pump) it returns at once. Answers where this run's block begins in
// "Report.dat" once the block is whole there (closed and on the disk), and
// nothing when no block was written whole.
std::optional<std::uint64_t> detect_changes(RecorderState&);

// Deletes the run's private work files ("Listing.tmp", "Records.tmp",
// "Report.wrk") where they exist. A run that ends in the middle of its work
// (a close that the shutdown guard allows) calls it on its way out; they
// would otherwise stay behind in the install folder.
void delete_work_files(RecorderState const&);

} // namespace recorder
