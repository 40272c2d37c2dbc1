// The viewer killed (SIGKILL) at points spread over its purge of a large
// report and over a backup of many files, then run again to the end. The
// report is never missing or half written: it is the old file or the purged
// one, whole, and the rerun purges it as an uninterrupted purge does. Every
// file at its own name on the backup disk is a whole copy.
#include "tests/support/crlf_lines.h"
#include "tests/support/kill_points.h"
#include "tests/support/machine_fixture.h"
#include "tests/viewer/log_reading.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <sstream>

using testing_support::crlf;
using testing_support::MachineFixture;
using namespace viewer_tests;
namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

namespace {

// Each shard takes the points shard, shard + 4, shard + 8 and so on, so the four shards together
// cover each point once. With 40 points shard 1 runs 1, 5, ... 37. The count is even, so a shard's
// points are all even or all odd, and in the purge test shards 0 and 2 get the kills timed over
// the run and shards 1 and 3 those that wait for Report.new.
constexpr int kShards = 4;
// Counted over all the shards together, not for each one; crash_points turns it into the number
// the tests use.
constexpr int kUsualPoints = 40;

// Binary mode keeps CR LF as it is on disk, so whole files can be compared byte for byte. A file
// that cannot be opened reads as an empty string, which is why callers that must tell missing from
// empty also ask fs::exists.
std::string read_bytes(fs::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The time is cut to whole milliseconds, so 1999 microseconds print as 1. Outcomes come in the
// map's alphabetical order, and one that never occurred is not printed unless the caller entered
// it with a zero.
std::string summary(char const* what, int points, int violated, std::chrono::microseconds length,
    std::map<std::string, int> const& outcomes)
{
    std::ostringstream text;
    text << "crash-injection " << what << ": points " << points << " violations " << violated << " run "
         << length.count() / 1000 << " ms;";
    for (auto const& [outcome, count] : outcomes)
        text << " " << outcome << " " << count;
    return text.str();
}

// Three runs, A and B large: purging from B drops A.
struct PurgeCase {
    std::string original;
    std::string purged;
};

// The original is A, B, C and the purged report is B, C, built from the same lines so that the two
// differ by exactly run A. With 60000 records in each large run, the rewrite has far more to write
// than a short report would give it, which leaves room for a kill to land inside it.
PurgeCase make_purge_report()
{
    Lines a { "*03-27-2001 @ 08:15:42" }, b { "*03-28-2001 @ 08:00:00" },
        c { "*03-29-2001 @ 09:30:00", "EC:\\OLD.TXT" };
    for (int i = 0; i < 60000; ++i) {
        a.push_back("DC:\\A\\file" + std::to_string(i) + ".txt");
        b.push_back("DC:\\B\\file" + std::to_string(i) + ".txt");
    }
    Lines all = a;
    all.insert(all.end(), b.begin(), b.end());
    all.insert(all.end(), c.begin(), c.end());
    Lines kept = b;
    kept.insert(kept.end(), c.begin(), c.end());
    return { crlf(all), crlf(kept) };
}

// The entry is a zero-based position in the list of runs, and the runs before it are dropped: in
// A, B, C entry 1 is B, so only A goes.
Lines purge_script(int entry)
{
    return { "click MainForm.mnuPurgeChanges", "select PurgeForm.Combo1 " + std::to_string(entry),
        "click PurgeForm.Command1", "click MainForm.Command3" };
}

class ViewerPurgeCrashInjection : public ::testing::TestWithParam<int> { };

// An uninterrupted purge gives the run time, then each point goes through restore, kill, check and
// rerun. The check after the kill accepts two contents, the check after the rerun only one.
TEST_P(ViewerPurgeCrashInjection, TheReportIsTheOldOrThePurgedOne)
{
    SKIP_IN_THE_WINDOWED_PASS();
    int const shard = GetParam();
    int const points = testing_support::crash_points(kUsualPoints);
    MachineFixture machine;
    machine.write_default_settings();
    auto const report = make_purge_report();
    auto const report_path = machine.host("ORNEX/Report.dat");

    // This run does two jobs: its duration spreads the timed kills, and its result proves that
    // report.purged is what the viewer really writes. Both are asserted, since the loop below
    // would mean nothing without them.
    machine.write("ORNEX/Report.dat", report.original);
    auto started = std::chrono::steady_clock::now();
    auto whole = machine.run("ORNEX", purge_script(1));
    auto length = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    ASSERT_EQ(whole.status, 0) << whole.log;
    ASSERT_EQ(machine.read("ORNEX/Report.dat"), report.purged);

    std::map<std::string, int> outcomes;
    int run = 0, violated = 0;
    // With 40 points the even ones become steps 0 to 19 of 20; rounding (points + 1) / 2 up keeps
    // the last even point in range when the count is odd, as 5 points give steps 0, 1 and 2 of 3.
    // The odd ones wait 0 to 2800 microseconds in steps of 400: point 1 waits 0, point 3 waits
    // 400, point 15 waits 2800 and point 17 starts again at 0.
    for (int k = shard; k < points; k += kShards) {
        SCOPED_TRACE("kill point " + std::to_string(k));
        machine.write("ORNEX/Report.dat", report.original);
        // A Report.new from an earlier point would look like a rewrite already begun, and the odd
        // points would then kill too early.
        machine.remove("ORNEX/Report.new");
        // Half the points come over the whole run, half just after the rewrite began.
        auto killed = k % 2 == 0 ? testing_support::run_and_kill(machine, "ORNEX", purge_script(1),
                          testing_support::kill_delay(k / 2, (points + 1) / 2, length))
                                 : testing_support::run_and_kill(machine, "ORNEX", purge_script(1),
                                     std::chrono::microseconds((k / 2 % 8) * 400), machine.host("ORNEX/Report.new"));
        auto after_kill = read_bytes(report_path);
        bool was_purged = after_kill == report.purged;
        // The existence test is separate because a missing report reads as empty bytes. A point
        // that fails here skips the rerun and is not added to the run count, so the summary's
        // points are those that reached the rerun.
        if (!fs::exists(report_path) || (!was_purged && after_kill != report.original)) {
            ++violated;
            ADD_FAILURE() << "after the kill the report is neither the old one nor the purged one ("
                          << after_kill.size() << " bytes)";
            continue;
        }
        // A run that finished before its kill counts as "ended" whatever the report holds;
        // was_purged still chooses the rerun's entry in that case.
        ++outcomes[killed.ended_first ? "ended" : was_purged ? "purged" : "old"];
        // The rerun purges from the same run: after a finished purge it is the first one offered.
        auto rerun = machine.run("ORNEX", purge_script(was_purged ? 0 : 1));
        EXPECT_EQ(rerun.status, 0) << rerun.log;
        auto final_bytes = machine.read("ORNEX/Report.dat");
        // Report.new must be gone as well: a rewrite file left by the kill may not outlive the
        // next complete purge.
        if (final_bytes != report.purged || !testing_support::ends_every_line_in_crlf(final_bytes)
            || machine.exists("ORNEX/Report.new")) {
            ++violated;
            ADD_FAILURE() << "the rerun did not leave the purged report alone";
        }
        ++run;
    }
    std::cout << summary("viewer purge", run, violated, length, outcomes) << std::endl;
}

INSTANTIATE_TEST_SUITE_P(Shards, ViewerPurgeCrashInjection, ::testing::Range(0, kShards));

// A report of many new files of a few hundred kilobytes each, backed up to
// the removable drive F.
class BackupCrashInjection : public ::testing::TestWithParam<int> { };

// Names carry the number in two digits, so this must not exceed 100. Up to 26, each file also has
// a fill letter of its own.
constexpr int kBackupFiles = 24;

// The content depends on the file's number, so a copy under the wrong name shows up as well as a
// short one. File 7 is 307200 times 'h' followed by "7", 307201 bytes in all.
std::string backup_bytes(int i)
{
    std::string bytes(300 * 1024, static_cast<char>('a' + i % 26));
    bytes += std::to_string(i);
    return bytes;
}

// Files are marked by their position in the list, so the list must offer at least kBackupFiles
// entries each time the script runs, also in a rerun after a kill.
Lines backup_script()
{
    Lines steps { "click ReportForm.BackupButton" };
    for (int i = 0; i < kBackupFiles; ++i)
        steps.push_back("mark BackupForm.List1 " + std::to_string(i));
    steps.push_back("click BackupForm.Command1");
    return report_script(steps);
}

TEST_P(BackupCrashInjection, EveryCopyAtItsNameIsWhole)
{
    SKIP_IN_THE_WINDOWED_PASS();
    int const shard = GetParam();
    int const points = testing_support::crash_points(kUsualPoints);
    MachineFixture machine;
    machine.write_default_settings();
    auto f_root = machine.add_drive('f', { "type = removable" });
    Lines report { "*03-27-2001 @ 08:15:42" };
    for (int i = 0; i < kBackupFiles; ++i) {
        // The padding puts the number at characters 1 and 2, where check_copies reads it back:
        // file 7 is F07.BIN.
        std::string name = "F" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".BIN";
        machine.write("WORK/" + name, backup_bytes(i));
        report.push_back("DC:\\WORK\\" + name);
    }
    report.push_back("*03-28-2001 @ 08:00:00");
    machine.write("ORNEX/Report.dat", crlf(report));

    auto started = std::chrono::steady_clock::now();
    auto whole = machine.run("ORNEX", backup_script());
    auto length = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    ASSERT_EQ(whole.status, 0) << whole.log;
    // Only the names are checked here; the bytes are compared by check_copies at each kill point.
    for (int i = 0; i < kBackupFiles; ++i)
        ASSERT_TRUE(fs::exists(f_root / "WORK" / (std::string(i < 10 ? "F0" : "F") + std::to_string(i) + ".BIN")));

    std::map<std::string, int> outcomes;
    int run = 0, violated = 0, leftovers = 0;
    // Called with false after the kill, when copies may be missing but none may be partial, and
    // with true after the rerun, when all must be there and no hidden file may remain. A missing
    // WORK directory counts as no copies; iterating over it would throw.
    auto check_copies = [&](bool all_there) {
        int whole_copies = 0;
        if (fs::exists(f_root / "WORK")) {
            for (auto const& entry : fs::directory_iterator(f_root / "WORK")) {
                auto name = entry.path().filename().string();
                if (name[0] == '.') {
                    // The hidden work file of a copy the kill cut short: the
                    // next backup removes it before it copies.
                    ++leftovers;
                    if (all_there) {
                        ++violated;
                        ADD_FAILURE() << name << " was left by the killed backup and is still there after the next";
                    }
                    continue;
                }
                // Hidden names must be skipped before this, as std::stoi throws when it finds no
                // number.
                int i = std::stoi(name.substr(1, 2));
                if (read_bytes(entry.path()) != backup_bytes(i)) {
                    ++violated;
                    ADD_FAILURE() << name << " is not a whole copy";
                } else {
                    ++whole_copies;
                }
            }
        }
        if (all_there && whole_copies != kBackupFiles) {
            ++violated;
            ADD_FAILURE() << "the rerun left " << whole_copies << " of " << kBackupFiles << " copies";
        }
        return whole_copies;
    };
    for (int k = shard; k < points; k += kShards) {
        SCOPED_TRACE("kill point " + std::to_string(k));
        // Without this, copies from the previous point would be counted as the work of this run.
        fs::remove_all(f_root / "WORK");
        auto killed = testing_support::run_and_kill(
            machine, "ORNEX", backup_script(), testing_support::kill_delay(k, points, length));
        int copied = check_copies(false);
        // The order matters: a run that ended before the kill is "ended" even though all its files
        // are copied. "some copied" is left for 1 to 23 whole copies.
        ++outcomes[killed.ended_first    ? "ended"
                : copied == 0            ? "none copied"
                : copied == kBackupFiles ? "all copied"
                                         : "some copied"];
        // WORK is not cleared first, so the rerun meets whatever the kill left, both finished
        // copies and hidden work files.
        auto rerun = machine.run("ORNEX", backup_script());
        EXPECT_EQ(rerun.status, 0) << rerun.log;
        check_copies(true);
        ++run;
    }
    // Entered after the loop so that the summary shows it even when it is 0.
    outcomes["hidden work files left by kills"] = leftovers;
    std::cout << summary("backup copy", run, violated, length, outcomes) << std::endl;
}

INSTANTIATE_TEST_SUITE_P(Shards, BackupCrashInjection, ::testing::Range(0, kShards));

} // namespace
