#pragma once
// The folders of a stored snapshot paired one to one with the folders a walk
// lists now, the way a Windows path finds a folder: component by component
// down the tree, each name exact first, else the first free name that
// differs only in letter case, in listing order (pair_names). Two folders
// whose names differ only in case stay two folders; no folder is ever found
// by its whole path folded.
//
// Each comparison takes its pairs from here and applies its own rules: a
// stored folder without a current one may be gone, a current folder that no
// stored folder took is new.

#include "survey/folder_walker.h"

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace survey {

class FolderPairing {
public:
    // Both lists in walk order (every folder after its parent); a stored
    // folder whose parent the stored list lacks is paired as a root is.
    FolderPairing(FolderList const& stored, FolderList const& current);

    // The current folder that stored folder `stored` is, if any.
    std::optional<std::size_t> current_of(std::size_t stored) const { return m_current_of_stored[stored]; }
    // Whether a stored folder is current folder `current`; one that none is is new.
    bool taken(std::size_t current) const { return m_current_taken[current]; }
    // A stored folder without a current one that is gone for certain: it, or
    // the unpaired ancestor it lies below, had a paired parent that holds
    // now, under its name in another letter case, a folder that another
    // stored folder took. A lookup ignoring case would find that other folder
    // in its place.
    bool certainly_gone(std::size_t stored) const;
    // The stored folder's path as it is spelt now: the current folder's own
    // path when paired; otherwise its nearest paired ancestor's current path
    // followed by the rest of the stored path.
    std::string spelt_now(std::size_t stored) const;

private:
    void pair_children(std::size_t stored_parent, std::size_t current_parent);

    FolderList const& m_stored;
    FolderList const& m_current;
    std::vector<std::optional<std::size_t>> m_stored_parent;
    std::vector<std::vector<std::size_t>> m_stored_children;
    std::vector<std::vector<std::size_t>> m_current_children;
    std::vector<std::optional<std::size_t>> m_current_of_stored;
    std::vector<bool> m_current_taken;
    std::vector<bool> m_name_given;
};

// Where the stored folders are found now, kept by their stored path for the
// passes over the snapshot's folder sections (which name folders by path).
class StoredFolderPlaces {
public:
    StoredFolderPlaces() = default;
    StoredFolderPlaces(FolderList const& stored, FolderPairing const& pairing);

    // The path to look `stored` up at now (itself unless spelt otherwise);
    // nothing when the folder is certainly gone (its name was given to another).
    std::optional<std::string> now(std::string const& stored) const;

private:
    std::unordered_map<std::string, std::string> m_respelt;
    std::unordered_set<std::string> m_gone;
};

} // namespace survey
