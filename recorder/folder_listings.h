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

class FolderListings;

// The files of one folder, one at a time in the order they were listed, so
// that a folder of any size is gone through without holding it whole.
class ListingReader {
public:
    // The next file; false at the end, or when the kept listing could not be
    // read back (failed()).
    bool next(ListedFile& file);
    bool failed() const { return m_failed; }
    // Whether the names come in listing order (sorted without regard to case),
    // as every listing of the walk does.
    bool in_listing_order() const { return m_in_listing_order; }

private:
    friend class FolderListings;
    explicit ListingReader(FileListing files);
    ListingReader(FileListing const* files, bool in_listing_order);
    ListingReader(platform::TextReader& in, std::uint32_t count, bool in_listing_order);

    std::optional<FileListing> m_owned;
    FileListing const* m_files = nullptr;
    std::size_t m_next = 0;
    platform::TextReader* m_in = nullptr;
    std::uint32_t m_left = 0;
    std::string m_line;
    bool m_failed = false;
    bool m_in_listing_order = false;
};

// Whether names in this order are in listing order (sorted without regard to case).
bool in_listing_order(FileListing const& files);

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
    // The same one file at a time. One reader at a time: another call of
    // read_files_of() or files_of() ends what an earlier reader may read.
    [[nodiscard]] korvane::Result<ListingReader> read_files_of(std::string const& folder);
    // The work file, for a failure to read it back.
    std::string const& work_path() const { return m_work_path; }

private:
    struct Place {
        std::uint64_t offset = 0;
        std::uint32_t count = 0;
        bool in_listing_order = false;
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
