// Folders whose names differ only in letter case, between two recorder runs:
// the walk's folders and the snapshot's pair component by component, exact
// first, so the block does not depend on which twin sorts first.

#include "recorder/detect_changes.h"
#include "tests/recorder/recorder_fixture.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

using recorder_tests::RecorderFixture;
using Lines = std::vector<std::string>;

namespace {

// One change between two runs: before builds the tree that the first run records, change alters
// it, and block lists what the second run must report.
struct CaseTwins {
    char const* what;
    std::function<void(RecorderFixture&)> before, change;
    Lines block; // after the run header
};

TEST(RecorderCasePairing, TwinFoldersAreTwoFoldersInTheBlock)
{
    auto remove
        = [](RecorderFixture& f, char const* relative) { std::filesystem::remove_all(f.machine.host(relative)); };
    for (auto const& c :
        {
            // Data itself stays and so has no line. Sub keeps its name but has another parent, so
            // it is reported as new under daTA and gone under Data, and its file likewise.
            CaseTwins { "a twin made beside the old folder takes its subfolder",
                [](RecorderFixture& f) { f.write("Data/Sub/f.txt", "1"); },
                [&](RecorderFixture& f) {
                    std::filesystem::create_directory(f.machine.host("daTA"));
                    std::filesystem::rename(f.machine.host("Data/Sub"), f.machine.host("daTA/Sub"));
                },
                { "AC:\\daTA\\", "AC:\\daTA\\Sub\\", "BC:\\Data\\Sub\\", "CC:\\daTA\\Sub\\f.txt",
                    "EC:\\Data\\Sub\\f.txt" } },
            CaseTwins { "a new twin that sorts first is new", [](RecorderFixture& f) { f.machine.make_folder("Data"); },
                [](RecorderFixture& f) { f.write("DATA/f.txt", "1"); }, { "AC:\\DATA\\", "CC:\\DATA\\f.txt" } },
            CaseTwins { "the twin that sorts first goes",
                [](RecorderFixture& f) {
                    // In byte order "B" comes before "b". Only "B" holds a file, so matching it
                    // with the surviving "b" would report the wrong folder or none.
                    f.write("B/f.txt", "1");
                    f.machine.make_folder("b");
                },
                [&](RecorderFixture& f) { remove(f, "B"); }, { "BC:\\B\\", "EC:\\B\\f.txt" } },
            CaseTwins { "the twin that sorts last goes",
                [](RecorderFixture& f) {
                    // The mirror of the case before: the folder that goes is now the later one,
                    // and the lines must name it in its own spelling.
                    f.machine.make_folder("B");
                    f.write("b/f.txt", "1");
                },
                [&](RecorderFixture& f) { remove(f, "b"); }, { "BC:\\b\\", "EC:\\b\\f.txt" } },
        }) {
        SCOPED_TRACE(c.what);
        RecorderFixture f;
        c.before(f);
        f.at(8);
        recorder::detect_changes(f.fresh_state());
        c.change(f);
        f.at(9);
        recorder::detect_changes(f.fresh_state());
        // The block is headed by the time of the first run, 8, although the second writes it at 9.
        // Comparing the whole report also shows that the first run added no block.
        Lines block { "*03-27-2001 @ 08:00:00" };
        block.insert(block.end(), c.block.begin(), c.block.end());
        EXPECT_EQ(f.report(), block);
    }
}

} // namespace
