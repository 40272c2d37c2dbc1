/*
 * Checks that folders listed ahead on worker threads still come back in the order they were asked
 * for. A prefetcher is given a listing function and its limits; want queues a folder, take hands
 * out the listing of the oldest one queued, and forget_wanted drops the rest. The later tests
 * cover the worker count read from the environment and whole walks over a tree that another thread
 * is changing.
 */
#include "survey/listing_prefetcher.h"

#include "platform/errors.h"
#include "survey/folder_walker.h"
#include "tests/support/machine_fixture.h"
#include "tests/survey/listing_ahead.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <set>
#include <thread>

using survey::FolderContents;
using survey::FolderListing;
using survey::ListingAhead;
using survey::ListingPrefetcher;

namespace {

// A listing whose one subfolder names the folder listed; "bad" folders fail.
survey::FolderListing fake_listing(std::string const& folder)
{
    // rfind from position 0 can match only at the start, so this is a prefix test.
    if (folder.rfind("bad", 0) == 0)
        return platform::make_error(platform::kPathNotFound, folder);
    survey::FolderContents contents;
    contents.subfolders.push_back(folder + "\\x");
    return contents;
}

} // namespace

TEST(ListingPrefetcher, GivesTheListingsInTheOrderWantedWithinItsLookAhead)
{
    for (survey::ListingAhead ahead :
        { survey::ListingAhead { 1, 0, 0 }, survey::ListingAhead { 6, 3, 1000 }, survey::ListingAhead { 6, 50, 4 } }) {
        SCOPED_TRACE(ahead.workers * 1000 + ahead.folders);
        // Both counters are used by the listing function on the workers, so they are atomic and
        // declared before the prefetcher, which makes them outlive it.
        std::atomic<long> taken { 0 };
        std::atomic<long> beyond_bound { 0 };
        survey::ListingPrefetcher prefetcher(
            [&](std::string const& folder) {
                // The number follows the F in good and bad names alike: "bad F42" gives 42.
                long number = std::stol(folder.substr(folder.find('F') + 1));
                // The walk's own folder and at most `folders` after it; `taken`
                // is counted after take() returns, so one more may show.
                if (ahead.workers > 1 && number > taken + static_cast<long>(ahead.folders) + 1)
                    ++beyond_bound;
                // Pauses of 0 to 120 microseconds let later folders finish before earlier ones, so
                // the order is really put to the test.
                std::this_thread::sleep_for(std::chrono::microseconds(number % 7 * 20));
                return fake_listing(folder);
            },
            ahead);
        for (int i = 0; i < 300; ++i) {
            prefetcher.want((i % 37 == 5 ? "bad F" : "F") + std::to_string(i));
            // The walk wants in bursts, as one folder's subfolders are appended.
            if (i % 5 != 4)
                continue;
            for (int j = i - 4; j <= i; ++j) {
                auto listing = prefetcher.take();
                ++taken;
                // A failed listing keeps its place in the order: the sixth take gives the error
                // for "bad F5", and the seventh gives F6.
                if (j % 37 == 5) {
                    EXPECT_FALSE(listing);
                } else {
                    ASSERT_TRUE(listing);
                    EXPECT_EQ(listing->subfolders, std::vector<std::string> { "F" + std::to_string(j) + "\\x" });
                }
            }
        }
        EXPECT_EQ(beyond_bound, 0);
    }
}

TEST(ListingPrefetcher, ForgetsWhatWasWantedWhenAWalkEnds)
{
    survey::ListingPrefetcher prefetcher(fake_listing, survey::ListingAhead { 4, 100, 1000 });
    for (int i = 0; i < 50; ++i)
        prefetcher.want("F" + std::to_string(i));
    ASSERT_TRUE(prefetcher.take());
    // One of the 50 was taken, so 49 are dropped here. Without this the next take would give F1
    // instead of G.
    prefetcher.forget_wanted();
    prefetcher.want("G");
    auto next = prefetcher.take();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->subfolders, std::vector<std::string> { "G\\x" });
    // Nothing wanted: an error, not a wait.
    EXPECT_FALSE(prefetcher.take());
}

TEST(ListingPrefetcher, WorkersFollowTheEnvironment)
{
    ::setenv("KORVANE_WALK_THREADS", "1", 1);
    EXPECT_EQ(survey::listing_ahead_from_environment().workers, 1u);
    ::setenv("KORVANE_WALK_THREADS", "12", 1);
    EXPECT_EQ(survey::listing_ahead_from_environment().workers, 12u);
    // Values that cannot be used fall back to a default between 2 and 8. That range does not bind
    // a valid setting, as 12 above is taken as it is.
    for (auto bad : { "0", "many", "-3", "1000" }) {
        ::setenv("KORVANE_WALK_THREADS", bad, 1);
        auto workers = survey::listing_ahead_from_environment().workers;
        EXPECT_GE(workers, 2u) << bad;
        EXPECT_LE(workers, 8u) << bad;
    }
    ::unsetenv("KORVANE_WALK_THREADS");
}

// Folders made and removed all the while the walk runs, from another thread:
// whatever each listing saw, the list stays a breadth-first walk of folders
// that were there, and nothing hangs or breaks.
TEST(ListingPrefetcher, AWalkAmidFoldersComingAndGoingStaysWhole)
{
    testing_support::MachineFixture machine;
    survey_tests::ScopedListingAhead ahead({ 8, 16, 1000 });
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 10; ++j)
            machine.make_folder("Churn/T" + std::to_string(i) + "/S" + std::to_string(j));
    std::atomic<bool> done { false };
    std::thread churn([&] {
        for (int round = 0; !done; ++round) {
            auto folder = machine.host("Churn/T" + std::to_string(round % 20) + "/S" + std::to_string(round % 10));
            // The overloads with an error code are used because an exception leaving the thread's
            // function would end the whole process.
            std::error_code ignored;
            if (round % 2)
                std::filesystem::remove_all(folder, ignored);
            else
                std::filesystem::create_directories(folder / "Deeper", ignored);
        }
    });
    for (int walk = 0; walk < 30; ++walk) {
        std::size_t files = 0;
        auto list = survey::list_monitored_folders("C", "C:\\ORNEX\\",
            { .files_seen = [&](std::string const&, std::vector<platform::DirectoryEntry> const& seen) {
                files += seen.size();
            } });
        ASSERT_FALSE(list.empty());
        EXPECT_EQ(list.front(), "C:\\");
        std::set<std::string> before;
        for (auto const& folder : list) {
            // Each folder is inserted as it is met, so a failed insert means a duplicate, and a
            // parent not yet in the set means a child came too early.
            EXPECT_TRUE(before.insert(folder).second) << folder;
            if (folder == "C:\\")
                continue;
            // The search starts before the closing backslash: "C:\Churn\T1\" gives "C:\Churn\".
            // The root is skipped above because it would give an empty string.
            auto parent = folder.substr(0, folder.rfind('\\', folder.size() - 2) + 1);
            EXPECT_TRUE(before.count(parent)) << folder;
        }
    }
    // This must come before the join, since the loop in churn ends only once it reads true.
    done = true;
    churn.join();
}
