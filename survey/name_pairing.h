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
//
// A name only ever pairs with one equal to it without regard to case, so the
// pairing of two lists is the pairing of each group of names that are equal
// ignoring case, on its own: lists that both come in listing order (sorted
// without regard to case, so that such names stand together) can be paired
// group by group as they are read, without holding either whole.
NamePairs pair_names(std::vector<std::string_view> const& stored, std::vector<std::string_view> const& current);
// The same into `pairs`, reusing its storage (for many small lists in a row).
void pair_names(
    std::vector<std::string_view> const& stored, std::vector<std::string_view> const& current, NamePairs& pairs);

// Names in the order of a listing, without regard to case: below 0 when `a`
// comes before `b`, 0 when they are equal ignoring case (one group).
int compare_ignoring_case(std::string_view a, std::string_view b);

// The name of a folder section's entry in its folder: its path is the
// folder's path followed by a name. Nothing for any other path (a damaged
// section), which is not in the folder and pairs with nothing.
std::optional<std::string_view> name_in_folder(std::string_view folder, std::string_view path);

// The file entries of one folder section of a snapshot (full paths) paired
// with the names listed in the folder now; an entry not in the folder
// (name_in_folder) pairs with nothing.
struct SectionPairs {
    std::vector<bool> in_folder;                              // per entry
    std::vector<std::optional<std::size_t>> current_of_entry; // per entry: the current name it is
    std::vector<bool> current_taken;                          // per current name
};

SectionPairs pair_section_files(std::string_view folder, std::vector<std::string_view> const& entry_paths,
    std::vector<std::string_view> const& current_names);

} // namespace survey
