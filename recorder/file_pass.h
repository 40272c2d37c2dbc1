#pragma once
// The file pass: the files of the new folders, then one pass over the
// snapshot's folder sections. The new files of each old folder and its
// removed and changed files come from the same listing; the removed and
// changed file records wait in a work file ("Records.tmp"), since every new
// file record of the run comes before them.

#include "recorder/change_detection.h"
#include "recorder/folder_listings.h"
#include "survey/folder_pairing.h"

namespace recorder::detection {

// Records the files of the folders that the folder pass found new (every
// file, or the Internet files), as the walk listed them. The list goes with
// the pass.
PassEnd new_files_in_new_folders(ComparisonRun const& run, survey::FolderList new_folders, FolderListings& listings);

// Reads the snapshot's folder sections up to their end and records the new
// files of each old folder (found where `old_folder_places` says it is now)
// and its removed and changed files, as `steps` asks. The entries of a folder
// that the walk could not list are carried into `walk.listings` unchanged.
PassEnd file_pass(ComparisonRun const& run, WalkFindings& walk, survey::StoredFolderPlaces const& old_folder_places,
    BlockSteps steps);

} // namespace recorder::detection
