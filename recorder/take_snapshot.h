#pragma once
// Writes a new SnapshotFile "Snapshot.dat" from the folders of this run and
// the four start-up configuration files, announced by "cs.txt" and protected
// by the backup copy "Snapshot.tmp" while it is written.

#include "recorder/folder_listings.h"
#include "recorder/recorder_state.h"
#include "survey/folder_walker.h"

#include <string_view>

namespace recorder {

// The new snapshot is written here and replaces "Snapshot.dat" in one step
// when it is whole: a reader (the live report) never finds it half written.
inline constexpr std::string_view kSnapshotWorkFile = "Snapshot.wrk";

// The snapshot of `folders` (in the order of the walk); lists the files of
// every folder itself.
void take_snapshot(RecorderState&, survey::FolderList const& folders);
// Takes the files of each folder from `listings` (listed during the walk of
// this run) where it has them.
void take_snapshot(RecorderState&, survey::FolderList const& folders, FolderListings& listings);

} // namespace recorder
