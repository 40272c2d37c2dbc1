#pragma once
// Writes a new SnapshotFile "Snapshot.dat" from the folders of this run and
// the four start-up configuration files, announced by "cs.txt" and protected
// by the backup copy "Snapshot.tmp" while it is written.

#include "recorder/folder_listings.h"
#include "recorder/recorder_state.h"

#include <string_view>

namespace recorder {

// The new snapshot is written here and replaces "Snapshot.dat" in one step
// when it is whole: a reader (the live report) never finds it half written.
inline constexpr std::string_view kSnapshotWorkFile = "Snapshot.wrk";

// Lists the files of every folder itself.
void take_snapshot(RecorderState&);
// Takes the files of each folder from `listings` (listed during the walk of
// this run) where it has them.
void take_snapshot(RecorderState&, FolderListings& listings);

} // namespace recorder
