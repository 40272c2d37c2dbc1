#pragma once
// Where a walk's folder list and the snapshot's stop being the same. The
// recorder and the live report both seek new and removed folders only from
// there on.

#include "survey/folder_walker.h"

#include <cstddef>
#include <functional>
#include <optional>

namespace survey {

// The first position (from 0) where the lists differ, letter case included
// (a folder spelt anew is a difference; the pairing then finds it is the
// same folder, while a folder beside it whose name differs only in case is
// never passed over); when
// only their lengths differ, the last position they have in common. Nothing
// when they are the same, or when either is empty (no folder change is then
// reported at all). `go_on` is asked before each position is compared; when
// it answers false the search stops with nothing.
std::optional<std::size_t> first_folder_difference(
    FolderList const& old, FolderList const& current, std::function<bool()> const& go_on = {});

} // namespace survey
