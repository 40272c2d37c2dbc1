#include "survey/listing_prefetcher.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sched.h>

namespace survey {

namespace {

constexpr unsigned kMostWorkers = 8;
constexpr unsigned kMostWorkersAsked = 64;

std::optional<ListingAhead>& fixed_listing_ahead()
{
    static std::optional<ListingAhead> fixed;
    return fixed;
}

// The cores this process may run on (a `taskset` narrows them).
unsigned usable_cores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
    return std::max(1u, std::thread::hardware_concurrency());
}

std::optional<unsigned> asked_workers()
{
    char const* text = std::getenv("KORVANE_WALK_THREADS");
    if (!text || !*text)
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || value < 1 || value > static_cast<long>(kMostWorkersAsked))
        return std::nullopt;
    return static_cast<unsigned>(value);
}

std::size_t entries_of(FolderListing const& listing)
{
    return listing ? listing->subfolders.size() + listing->files.size() : 0;
}

} // namespace

ListingAhead listing_ahead_from_environment()
{
    ListingAhead ahead;
    // Even one core gains from a second listing: a cold disk keeps the
    // threads waiting far more than working.
    ahead.workers = asked_workers().value_or(std::clamp(usable_cores(), 2u, kMostWorkers));
    return ahead;
}

void set_listing_ahead(std::optional<ListingAhead> ahead)
{
    fixed_listing_ahead() = ahead;
}

ListingAhead current_listing_ahead()
{
    return fixed_listing_ahead().value_or(listing_ahead_from_environment());
}

ListingPrefetcher::ListingPrefetcher(ListFolder list, ListingAhead ahead)
    : m_list(std::move(list))
    , m_ahead(ahead)
{
    if (m_ahead.workers < 2)
        return;
    // A thread that the system cannot start (a process limit, too little
    // memory) means fewer workers; with none the walk lists every folder itself.
    try {
        m_shares.resize(m_ahead.workers);
        m_workers.reserve(m_ahead.workers);
        for (unsigned i = 0; i < m_ahead.workers; ++i)
            m_workers.emplace_back([this, i] { work(i + 1); });
    } catch (std::exception const&) {
    }
}

ListingPrefetcher::~ListingPrefetcher()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_work_ready.notify_all();
    for (auto& worker : m_workers)
        worker.join();
}

bool ListingPrefetcher::may_begin() const
{
    if (m_next >= m_first + m_slots.size())
        return false;
    // The folder the walk waits for is always begun; those after it only
    // while the look-ahead has room.
    if (m_next == m_first)
        return true;
    return m_next - m_first <= m_ahead.folders && m_entries_ready < m_ahead.entries;
}

void ListingPrefetcher::work(unsigned number_of_worker)
{
    // Given-back listings are swapped into `freeing` and freed here; the two
    // vectors trade their buffers, so giving back allocates nothing.
    constexpr std::size_t kSpentRoom = 256;
    std::vector<FolderContents> freeing;
    freeing.reserve(kSpentRoom);
    std::unique_lock lock(m_mutex);
    auto& share = m_shares[number_of_worker - 1];
    share.spent.reserve(kSpentRoom);
    while (true) {
        while (!share.spent.empty()) {
            freeing.swap(share.spent);
            lock.unlock();
            freeing.clear();
            lock.lock();
        }
        share.busy = false;
        ++m_idle_workers;
        m_work_ready.wait(lock, [this] { return m_stopping || may_begin(); });
        --m_idle_workers;
        if (m_stopping)
            return;
        share.busy = true;
        std::uint64_t number = m_next++;
        std::string folder = slot(number).folder;
        lock.unlock();
        auto listing = m_list(folder);
        if (listing)
            listing->listed_by = number_of_worker;
        lock.lock();
        if (number < m_first)
            continue; // forgotten while it was listed
        auto& done = slot(number);
        done.entries = entries_of(listing);
        done.listing.emplace(std::move(listing));
        m_entries_ready += done.entries;
        if (number == m_first)
            m_listing_ready.notify_one();
    }
}

void ListingPrefetcher::wake_workers(std::size_t wanted, bool may_begin_any, std::unique_lock<std::mutex>& lock)
{
    std::size_t wake = 0;
    if (m_idle_workers > 0 && may_begin_any) {
        std::size_t waiting = m_first + m_slots.size() - m_next;
        std::size_t room = m_first + m_ahead.folders + 1 - m_next;
        wake = std::min({ wanted, waiting, room, static_cast<std::size_t>(m_idle_workers) });
    }
    bool all = wake > 0 && wake >= m_idle_workers;
    lock.unlock();
    if (all)
        m_work_ready.notify_all();
    else
        for (std::size_t i = 0; i < wake; ++i)
            m_work_ready.notify_one();
}

void ListingPrefetcher::want(std::string folder)
{
    std::unique_lock lock(m_mutex);
    m_slots.push_back(Slot { std::move(folder), std::nullopt, 0 });
    // Waking a worker costs the walk a system call; only an idle one is woken.
    wake_workers(1, may_begin(), lock);
}

void ListingPrefetcher::want(std::span<std::string const> folders)
{
    if (folders.empty())
        return;
    std::unique_lock lock(m_mutex);
    for (auto const& folder : folders)
        m_slots.push_back(Slot { folder, std::nullopt, 0 });
    // As many idle workers as may begin one of these, no more.
    wake_workers(folders.size(), may_begin(), lock);
}

void ListingPrefetcher::give_back(FolderContents spent)
{
    if (spent.listed_by == 0 || spent.listed_by > m_shares.size())
        return; // listed on this thread: freed here
    std::unique_lock lock(m_mutex);
    auto& share = m_shares[spent.listed_by - 1];
    // An idle worker's allocator is free for this thread to use.
    if (share.busy)
        share.spent.push_back(std::move(spent));
    lock.unlock();
}

FolderListing ListingPrefetcher::take()
{
    std::unique_lock lock(m_mutex);
    if (m_slots.empty())
        return korvane::Error { 0, "No folder to list", "" }; // a walk takes only what it wanted
    if (m_next == m_first) {
        // No worker has begun it (or there are none): it is listed here.
        ++m_next;
        std::string folder = std::move(m_slots.front().folder);
        lock.unlock();
        auto listing = m_list(folder);
        lock.lock();
        m_slots.pop_front();
        ++m_first;
        bool wake = m_idle_workers > 0 && may_begin();
        lock.unlock();
        if (wake)
            m_work_ready.notify_one();
        return listing;
    }
    m_listing_ready.wait(lock, [this] { return m_slots.front().listing.has_value(); });
    bool was_full = m_entries_ready >= m_ahead.entries;
    auto& front = m_slots.front();
    m_entries_ready -= front.entries;
    FolderListing listing = std::move(*front.listing);
    m_slots.pop_front();
    ++m_first;
    bool wake = m_idle_workers > 0 && may_begin();
    lock.unlock();
    // One more folder fits in the look-ahead; when the entries held ready
    // were at their bound, several may.
    if (wake && was_full)
        m_work_ready.notify_all();
    else if (wake)
        m_work_ready.notify_one();
    return listing;
}

void ListingPrefetcher::forget_wanted()
{
    std::deque<Slot> forgotten;
    {
        std::lock_guard lock(m_mutex);
        m_first += m_slots.size();
        m_next = m_first;
        m_entries_ready = 0;
        forgotten.swap(m_slots);
    }
}

} // namespace survey
