#pragma once
// The folder pass: the walk's folders against the snapshot's folder list,
// paired one to one (survey/folder_pairing.h), from the first position where
// the lists differ. New folders are recorded and
// handed on to the file pass; removed ones are recorded once their absence
// is certain.

#include "recorder/change_detection.h"
#include "survey/folder_pairing.h"

namespace recorder::detection {

// What the folder pass hands on.
struct FolderPassResult {
    PassEnd end = PassEnd::Done;
    // Where each old folder is listed now, for the file pass over the
    // snapshot's folder sections.
    survey::StoredFolderPlaces old_folder_places;
    // The walk's folders that no old folder pairs with (found only when
    // `compare` was asked for): their files are all new.
    survey::FolderList new_folders;
    // The old folders below an unreadable folder, as spelt now: they stay in
    // the new snapshot's list as they were, after the walk's own folders (the
    // same place at every run while the folder stays unreadable, so an
    // unchanged tree stays one pass). Once it can be read again they pair
    // with what the walk finds there.
    survey::FolderList carried_folders;
};

enum class CompareFolders { No, Yes };

// The pairing always serves the file pass; the folders are compared and
// recorded only with CompareFolders::Yes. The old list goes with the pass.
FolderPassResult folder_pass(
    ComparisonRun const& run, survey::FolderList old_folders, WalkFindings const& walk, CompareFolders compare);

} // namespace recorder::detection
