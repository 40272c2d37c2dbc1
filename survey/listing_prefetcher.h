#pragma once
// Lists folders ahead of the folder walk on worker threads, so that the disk
// and the kernel serve many folders at once. The walk names the folders it
// will expand, in its own order, as it appends them (want), and takes their
// listings back in that same order on its own thread (take): what it sees is
// what one thread listing each folder in turn would see, only sooner.
//
// The look-ahead is bounded, in folders and in entries held ready, so memory
// stays small on any tree. With one worker nothing runs beside the walk: each
// folder is listed when its turn comes.
//
// A listing the walk is done with is given back, and is freed by the worker
// that made it: memory freed by another thread than the one that took it
// makes the walk wait on that worker's allocator, which a busy worker holds
// for every entry it lists.

#include "base/result.h"
#include "platform/directory_search.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace survey {

// One folder as one listing gives it: its subfolders as full paths (without
// a trailing backslash) and, when asked for, its files and the names no
// listing shows.
struct FolderContents {
    std::vector<std::string> subfolders;
    std::vector<platform::DirectoryEntry> files;
    std::vector<std::string> left_out;
    unsigned listed_by = 0; // the prefetcher's worker that listed it (from 1); 0 for the walk's own thread
};
using FolderListing = korvane::Result<FolderContents>;

struct ListingAhead {
    unsigned workers = 1;         // 1: no threads, each folder listed when taken
    std::size_t folders = 4096;   // listed or being listed beyond the one the walk waits for
    std::size_t entries = 200000; // entries held ready beyond the one the walk waits for
};

// Workers from the number of cores, at most 8; KORVANE_WALK_THREADS (1 to 64)
// sets them, 1 giving the single-threaded walk.
ListingAhead listing_ahead_from_environment();

// Tests: a fixed look-ahead for every walk from now on; nullopt goes back to
// listing_ahead_from_environment().
void set_listing_ahead(std::optional<ListingAhead>);
ListingAhead current_listing_ahead();

class ListingPrefetcher {
public:
    // `list` must be safe to call from several threads at once.
    using ListFolder = std::function<FolderListing(std::string const& folder)>;

    ListingPrefetcher(ListFolder list, ListingAhead ahead);
    ~ListingPrefetcher();
    ListingPrefetcher(ListingPrefetcher const&) = delete;
    ListingPrefetcher& operator=(ListingPrefetcher const&) = delete;

    // The folder after the last one wanted is to be listed.
    void want(std::string folder);
    // These folders, in their order, after the last one wanted.
    void want(std::span<std::string const> folders);
    // The listing of the oldest wanted folder not yet taken, waiting for it
    // when it is not ready. Lists it here when no worker has begun it.
    [[nodiscard]] FolderListing take();
    // A taken listing the walk is done with (whatever it moved out of it).
    void give_back(FolderContents spent);
    // Everything wanted and not yet taken is of no further use.
    void forget_wanted();

private:
    struct Slot {
        std::string folder;
        std::optional<FolderListing> listing;
        std::size_t entries = 0;
    };
    // What a worker shares with the walk, under m_mutex.
    struct WorkerShare {
        bool busy = false;                 // listing, or freeing what was given back
        std::vector<FolderContents> spent; // given back while busy, for it to free
    };
    void work(unsigned number);
    bool may_begin() const;
    void wake_workers(std::size_t wanted, bool may_begin_any, std::unique_lock<std::mutex>& lock);
    Slot& slot(std::uint64_t number) { return m_slots[static_cast<std::size_t>(number - m_first)]; }

    ListFolder m_list;
    ListingAhead m_ahead;
    std::mutex m_mutex;
    std::condition_variable m_work_ready;    // workers wait for a folder to list
    std::condition_variable m_listing_ready; // the walk waits for its folder
    std::deque<Slot> m_slots;                // wanted and not taken, oldest first
    std::uint64_t m_first = 0;               // number of m_slots.front()
    std::uint64_t m_next = 0;                // number of the next folder to begin
    std::size_t m_entries_ready = 0;
    unsigned m_idle_workers = 0; // waiting on m_work_ready
    bool m_stopping = false;
    std::deque<WorkerShare> m_shares; // one per worker, for worker n at n - 1
    std::vector<std::thread> m_workers;
};

} // namespace survey
