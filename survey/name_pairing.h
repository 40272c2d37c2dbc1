#pragma once
// Pairs the names of a stored list (a snapshot's folders or the files of one
// of its folders: outside text) with the names a listing gives now (exact, as
// the host spells them). A listing may hold names that differ only in letter
// case ("B" and "b"), so the pairing is exact first: each stored name takes
// the current name spelt exactly as it is. Only a stored name left over then
// takes, as a Windows path lookup would, the first current name in listing
// order that matches it without regard to case and is not taken yet.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace survey {

struct NamePairs {
    // For each stored name, the index of the current name it pairs with.
    std::vector<std::optional<std::size_t>> current_of_stored;
    // For each current name, whether a stored name took it.
    std::vector<bool> current_taken;
};

// `current` in listing order. Equal stored names after the first pair with nothing.
NamePairs pair_names(std::vector<std::string_view> const& stored, std::vector<std::string_view> const& current);

// The file entries of one folder section of a snapshot (full paths) paired
// with the names listed in the folder now. An entry whose path is not the
// folder's path followed by a name (a damaged section) is not in the folder
// and pairs with nothing.
struct SectionPairs {
    std::vector<bool> in_folder;                              // per entry
    std::vector<std::optional<std::size_t>> current_of_entry; // per entry: the current name it is
    std::vector<bool> current_taken;                          // per current name
};

SectionPairs pair_section_files(std::string_view folder, std::vector<std::string_view> const& entry_paths,
    std::vector<std::string_view> const& current_names);

} // namespace survey
