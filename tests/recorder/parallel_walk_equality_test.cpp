// The walk with listings taken ahead on worker threads writes exactly what
// the single-threaded walk writes: the snapshot, the listing work file, the
// report block and the error log, on trees made to stress the look-ahead.

#include "common/program_files.h"
#include "recorder/detect_changes.h"
#include "recorder/folder_listings.h"
#include "survey/folder_walker.h"
#include "tests/platform/scratch_mount.h"
#include "tests/recorder/recorder_fixture.h"
#include "tests/survey/listing_ahead.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

using recorder_tests::RecorderFixture;
using survey::ListingAhead;
namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kTime = 985680000;

struct Mode {
    char const* name;
    survey::ListingAhead ahead;
};
Mode const kSingle { "one thread", { 1, 0, 0 } };
Mode const kWide { "8 workers, wide look-ahead", { 8, 4096, 200000 } };
// Two folders beyond the one the walk waits for: changes made from the event
// pump to folders further on are seen alike by every mode.
Mode const kTight { "8 workers, two folders ahead", { 8, 2, 64 } };

struct Case {
    char const* name;
    std::function<void(RecorderFixture&)> build;
    std::string drives = "C";
    // Called at every event pump of the second run (pump 1 comes before the walk;
    // pump p > 1 comes before the walk takes the listing of its entry p - 1).
    std::function<void(RecorderFixture&, int pump)> during_second_run = {};
    enum Modes { TightAndWide, TightOnly, WideOnly } modes = TightAndWide; // compared with one thread
    bool folders_locked = false; // folders without permissions: run without root's override
    std::size_t at_least_folders = 1;
    bool notes_errors = false;
    // Folders the walk must list, and folders it must not reach.
    std::vector<std::string> listed = {};
    std::vector<std::string> unlisted = {};
};

// What a recorder's first and second run wrote, and a walk without files.
struct Outcome {
    std::string first_snapshot, first_listings, report, second_listings, snapshot, error_log;
    survey::FolderList walk_without_files;
};

void put(fs::path const& host, std::string_view bytes, std::int64_t mtime = kTime)
{
    fs::create_directories(host.parent_path());
    std::ofstream(host, std::ios::binary) << bytes;
    fs::last_write_time(
        host, fs::file_time_type::clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(mtime))));
}

// The same change of about 2% of the files and folders for every mode: files
// grown and touched, files removed, folders added with a file, leaf folders removed.
void change_some(RecorderFixture& f, std::string const& drives)
{
    std::vector<fs::path> files, folders;
    for (char letter : drives) {
        auto root = f.machine.drive_root(letter);
        if (!fs::exists(root))
            continue;
        for (auto const& entry :
            fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied)) {
            auto relative = entry.path().lexically_relative(root).string();
            if (relative.rfind("ORNEX", 0) == 0 || relative.rfind("WINDOWS", 0) == 0)
                continue;
            (entry.is_directory() ? folders : files).push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (i % 50 == 7)
            put(files[i], "grown by a few bytes", kTime + 3600);
        else if (i % 61 == 11)
            fs::remove(files[i]);
    }
    for (std::size_t i = 0; i < folders.size(); ++i) {
        if (i % 45 == 4)
            put(folders[i] / ("Added" + std::to_string(i)) / "new.txt", "new");
        else if (i % 53 == 9 && fs::is_empty(folders[i]))
            fs::remove(folders[i]);
    }
}

std::string read_or_empty(RecorderFixture const& f, std::string_view relative)
{
    return f.machine.read(relative);
}

Outcome run_case(Case const& c, Mode const& mode)
{
    survey_tests::ScopedListingAhead ahead(mode.ahead);
    RecorderFixture f;
    f.settings.monitored_drives = c.drives;
    // The drives on memory file systems where they can be mounted: the trees are
    // made and cleared many times over.
    platform_tests::ScratchMount c_drive(f.machine.drive_root('c'), "256m");
    fs::create_directories(f.machine.host("WINDOWS"));
    fs::create_directories(f.machine.host("ORNEX"));
    std::optional<platform_tests::ScratchMount> d_drive;
    if (c.drives.find('D') != std::string::npos)
        d_drive.emplace(f.machine.add_drive('d'), "64m");
    c.build(f);
    Outcome out;
    std::string* listings = &out.first_listings;
    // The listing work file is complete once the snapshot is begun ("cs.txt").
    auto capture_listings = [&] {
        if (listings->empty() && f.machine.exists("ORNEX/cs.txt"))
            *listings = f.machine.read("ORNEX/" + std::string(recorder::kListingWorkFile));
    };
    auto run = [&](std::function<void(int)> const& during) {
        std::optional<survey_tests::WithoutPermissionOverride> locked_stay_locked;
        if (c.folders_locked)
            locked_stay_locked.emplace();
        f.backend->pumps = 0;
        f.backend->on_pump = [&] {
            capture_listings();
            if (during)
                during(f.backend->pumps);
        };
        f.at(8);
        recorder::detect_changes(f.fresh_state());
        f.backend->on_pump = {};
    };
    run({});
    out.first_snapshot = read_or_empty(f, "ORNEX/Snapshot.dat");
    change_some(f, c.drives);
    listings = &out.second_listings;
    std::function<void(int)> during;
    if (c.during_second_run)
        during = [&](int pump) { c.during_second_run(f, pump); };
    run(during);
    out.report = read_or_empty(f, "ORNEX/Report.dat");
    out.snapshot = read_or_empty(f, "ORNEX/Snapshot.dat");
    out.error_log = read_or_empty(f, std::string("ORNEX/") + common::kErrorLogName);
    {
        std::optional<survey_tests::WithoutPermissionOverride> locked_stay_locked;
        if (c.folders_locked)
            locked_stay_locked.emplace();
        out.walk_without_files = survey::list_monitored_folders(c.drives, "C:\\ORNEX\\");
    }
    // Locked folders open again, so the fixture can clear the machine.
    if (c.folders_locked) {
        for (auto const& entry : fs::recursive_directory_iterator(f.machine.prefix()))
            if (entry.is_directory())
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
    }
    return out;
}

// "" when equal, else the first line that differs.
std::string first_difference(std::string const& a, std::string const& b)
{
    if (a == b)
        return {};
    auto la = testing_support::lines_of(a), lb = testing_support::lines_of(b);
    for (std::size_t i = 0; i < std::max(la.size(), lb.size()); ++i) {
        auto x = i < la.size() ? la[i] : "<end>", y = i < lb.size() ? lb[i] : "<end>";
        if (x != y)
            return "line " + std::to_string(i + 1) + ": '" + x + "' / '" + y + "'";
    }
    return "line ends differ";
}

fs::path on_c(RecorderFixture& f, std::string const& relative)
{
    return f.machine.host(relative);
}

void many_small_folders(RecorderFixture& f)
{
    static char const* const names[] = { "alpha", "Beta", "gamma", "Delta", "eps", "Zeta" };
    int serial = 0;
    std::function<void(std::string const&, int)> grow = [&](std::string const& folder, int depth) {
        for (int i = 0; i < (serial++ % 3); ++i)
            put(on_c(f, folder + "/f" + std::to_string(i) + ".txt"), std::string(static_cast<std::size_t>(i), 'x'));
        if (depth == 4)
            return;
        for (auto name : names) {
            fs::create_directories(on_c(f, folder + "/" + name));
            grow(folder + "/" + name, depth + 1);
        }
    };
    grow("DATA", 0);
    // Names no listing shows are noted in the error log, once per run, with their folder.
    put(on_c(f, "DATA/Beta/gamma/star*name.txt"), "*");
    put(on_c(f, "DATA/Zeta/line\nbreak.txt"), "\n");
}

void one_folder_with_many_files(RecorderFixture& f)
{
    for (int i = 0; i < 20000; ++i)
        put(on_c(f, "DATA/Big/File" + std::to_string(100000 + i) + (i % 7 ? ".dat" : ".Txt")), std::to_string(i));
    put(on_c(f, "DATA/Big/Sub/inner.txt"), "inner");
    put(on_c(f, "DATA/Small/one.txt"), "1");
}

void deep_chains(RecorderFixture& f)
{
    for (int chain = 0; chain < 4; ++chain) {
        std::string folder = "DATA/Chain" + std::to_string(chain);
        for (int level = 0; level < 100; ++level) {
            put(on_c(f, folder + "/at" + std::to_string(level) + ".txt"), "chain");
            folder += "/L";
        }
    }
}

void many_folders_on_d(RecorderFixture& f)
{
    // 1 + 190 + 190 * 173 = 33,061 folders, more than a 16-bit count holds:
    // every one is listed, and drive C after them.
    auto d = f.machine.drive_root('d');
    for (int i = 0; i < 190; ++i) {
        auto top = d / ("T" + std::to_string(1000 + i));
        fs::create_directory(top);
        put(top / "top.txt", std::to_string(i));
        for (int j = 0; j < 173; ++j)
            fs::create_directory(top / ("S" + std::to_string(1000 + j)));
    }
}

// DATA\T00 … DATA\T59, each with S0 … S4 holding a file.
void sixty_by_five(RecorderFixture& f)
{
    for (int i = 0; i < 60; ++i) {
        auto top = "DATA/T" + std::to_string(10 + i);
        put(on_c(f, top + "/top.txt"), "top");
        for (int j = 0; j < 5; ++j)
            put(on_c(f, top + "/S" + std::to_string(j) + "/leaf.txt"), std::to_string(i * 5 + j));
    }
}

// At pump 30 the walk has taken the listings of C:\ … C:\DATA\T35\ (entries
// 0 … 28: C:\, C:\DATA\, C:\WINDOWS\, T10 …) and waits for its entry 29;
// everything from entry 40 on is far beyond the tight look-ahead.
void change_behind_and_ahead(RecorderFixture& f, int pump)
{
    if (pump != 30)
        return;
    fs::remove(on_c(f, "DATA/T12/top.txt"));                // behind: its listing was taken
    put(on_c(f, "DATA/T13/Late/late.txt"), "late");         // behind: never seen
    fs::remove_all(on_c(f, "DATA/T60/S2"));                 // ahead: T60 not yet listed
    put(on_c(f, "DATA/T65/Added/Deeper/deep.txt"), "deep"); // ahead
    put(on_c(f, "DATA/T11/S4/later.txt"), "later");         // ahead: S4 of T11 is far on
}

void remove_a_folder_behind(RecorderFixture& f, int pump)
{
    // T20 was listed; its subfolders wait in the list and fail when their turn comes.
    if (pump == 30)
        fs::remove_all(on_c(f, "DATA/T20"));
}

void lock(fs::path const& folder, fs::perms perms)
{
    fs::permissions(folder, perms, fs::perm_options::replace);
}

void unreadable_folders(RecorderFixture& f)
{
    sixty_by_five(f);
    // Readable but not searchable: it lists as empty.
    lock(on_c(f, "DATA/T15"), fs::perms::owner_read | fs::perms::group_read);
    // A file nobody may read is still listed with its size and date.
    lock(on_c(f, "DATA/T16/top.txt"), fs::perms::none);
    // Neither: it is passed over when its turn comes, in the middle of the
    // last level but one, and the walk goes on: Deep below T10\S0 and below
    // T50\S1 are both listed.
    fs::create_directories(on_c(f, "DATA/T10/S0/Deep"));
    fs::create_directories(on_c(f, "DATA/T50/S1/Deep"));
    lock(on_c(f, "DATA/T40/S3"), fs::perms::none);
}

void a_folder_of_a_drive_passed_over(RecorderFixture& f)
{
    auto d = f.machine.drive_root('d');
    for (char top : std::string("ABCDEF")) {
        for (int j = 0; j < 30; ++j)
            put(d / std::string(1, top) / ("S" + std::to_string(j)) / "x.txt", "x");
    }
    // D:\B\ cannot be opened: it is passed over and the walk of D goes on;
    // Q is no drive; C is walked whole.
    lock(d / "B", fs::perms::none);
    sixty_by_five(f);
}

std::vector<Case> const& cases()
{
    static std::vector<Case> const all {
        { "ManySmallFolders", many_small_folders, "C", {}, Case::TightAndWide, false, 1500, true },
        { "OneFolderWithManyFiles", one_folder_with_many_files, "C", {}, Case::TightAndWide, false, 5 },
        { "DeepChains", deep_chains, "C", {}, Case::TightAndWide, false, 400 },
        // The largest tree: compared once, with the widest look-ahead.
        { "MoreFoldersThanASixteenBitCount", many_folders_on_d, "DC", {}, Case::WideOnly, false, 33061 + 1, false,
            { "D:\\T1189\\S1172\\", "C:\\" } },
        { "FoldersRemovedAndAddedWhileTheWalkRuns", sixty_by_five, "C", change_behind_and_ahead, Case::TightOnly, false,
            300 },
        { "AFolderRemovedBehindTheWalk", sixty_by_five, "C", remove_a_folder_behind, Case::TightOnly, false, 100 },
        { "UnreadableFolders", unreadable_folders, "C", {}, Case::TightAndWide, true, 200, false,
            { "C:\\DATA\\T15\\", "C:\\DATA\\T14\\S0\\", "C:\\DATA\\T10\\S0\\Deep\\", "C:\\DATA\\T50\\S1\\Deep\\" },
            { "C:\\DATA\\T15\\S0\\" } },
        { "AFolderOfADrivePassedOver", a_folder_of_a_drive_passed_over, "DQC", {}, Case::TightAndWide, true, 300, false,
            { "D:\\F\\", "D:\\A\\S29\\", "D:\\C\\S0\\", "C:\\DATA\\T69\\S4\\" }, { "D:\\B\\S0\\" } },
    };
    return all;
}

class ParallelWalkEquality : public testing::TestWithParam<std::size_t> { };

TEST_P(ParallelWalkEquality, WritesWhatOneThreadWrites)
{
    auto const& c = cases()[GetParam()];
    auto single = run_case(c, kSingle);
    // The case is what it claims to be: the walk went far, and the second run found changes.
    EXPECT_GE(single.walk_without_files.size(), c.at_least_folders);
    EXPECT_GT(testing_support::lines_of(single.report).size(), 1u);
    EXPECT_FALSE(single.first_listings.empty());
    if (c.notes_errors) {
        EXPECT_NE(single.error_log, "");
    }
    auto const& walked = single.walk_without_files;
    for (auto const& folder : c.listed)
        EXPECT_NE(std::find(walked.begin(), walked.end(), folder), walked.end()) << folder;
    for (auto const& folder : c.unlisted)
        EXPECT_EQ(std::find(walked.begin(), walked.end(), folder), walked.end()) << folder;
    std::vector<Mode> modes;
    if (c.modes != Case::WideOnly)
        modes.push_back(kTight);
    if (c.modes != Case::TightOnly)
        modes.push_back(kWide);
    for (auto const& mode : modes) {
        SCOPED_TRACE(mode.name);
        auto parallel = run_case(c, mode);
        EXPECT_EQ(first_difference(parallel.first_snapshot, single.first_snapshot), "") << "first snapshot";
        EXPECT_EQ(first_difference(parallel.first_listings, single.first_listings), "") << "first Listing.tmp";
        EXPECT_EQ(first_difference(parallel.report, single.report), "") << "Report.dat";
        EXPECT_EQ(first_difference(parallel.second_listings, single.second_listings), "") << "second Listing.tmp";
        EXPECT_EQ(first_difference(parallel.snapshot, single.snapshot), "") << "second snapshot";
        EXPECT_EQ(first_difference(parallel.error_log, single.error_log), "") << "Error.log";
        EXPECT_EQ(parallel.walk_without_files, single.walk_without_files) << "walk without files";
    }
}

INSTANTIATE_TEST_SUITE_P(Trees, ParallelWalkEquality, testing::Range<std::size_t>(0, cases().size()),
    [](testing::TestParamInfo<std::size_t> const& info) { return cases()[info.param].name; });

} // namespace
