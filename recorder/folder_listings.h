#pragma once
// The files of every folder that the walk listed, kept for the later steps of
// the same recorder run: the search for new files, the search for removed and
// changed files and the new snapshot all use the one listing (and the one
// status query per file) that the walk took. The files go to a work file in
// the install folder; memory holds one index entry per folder.

#include "base/result.h"
#include "platform/directory_search.h"
#include "platform/text_file.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace recorder {

inline constexpr std::string_view kListingWorkFile = "Listing.tmp";

struct ListedFile {
    std::string name;
    std::int64_t size = -1; // -1 when it could not be read
    std::string date;       // FileDateText, or "-1" when it could not be read
};
using FileListing = std::vector<ListedFile>;

// The files of one folder ("*.*", normal, read-only, archive, hidden and system), listed now.
[[nodiscard]] korvane::Result<FileListing> list_files_now(std::string const& folder);

class FolderListings {
public:
    // Keeps nothing: every folder is listed when it is asked for.
    FolderListings() = default;
    // Keeps the files in the work file `work_path` (a Windows path), which is
    // deleted again when this object goes.
    explicit FolderListings(std::string work_path);
    ~FolderListings();
    FolderListings(FolderListings const&) = delete;
    FolderListings& operator=(FolderListings const&) = delete;

    // At walk time: keeps the files of `folder` as listed.
    void keep(std::string const& folder, std::vector<platform::DirectoryEntry> const& files);
    // Ends the keeping; later calls of keep() do nothing.
    void finish_keeping();
    bool kept(std::string const& folder) const;

    // Files of `folder` known without a listing (a folder that could not be
    // listed keeps those the previous snapshot held); they take the place of
    // any listing of it.
    void carry(std::string const& folder, FileListing files) { m_carried[folder] = std::move(files); }

    // The files of `folder`: as carried or kept for exactly that path, else listed now.
    [[nodiscard]] korvane::Result<FileListing> files_of(std::string const& folder);

private:
    struct Place {
        std::uint64_t offset = 0;
        std::uint32_t count = 0;
    };
    std::optional<FileListing> read_kept(Place);
    void give_up_keeping();

    std::string m_work_path;
    std::optional<platform::TextWriter> m_out;
    std::optional<platform::TextReader> m_in;
    std::unordered_map<std::string, Place> m_index; // by the folder exactly as the walk spelt it
    std::unordered_map<std::string, FileListing> m_carried;
    std::uint64_t m_written = 0;
    bool m_keeping = false;
};

} // namespace recorder
