/*
 * Builds a small tree of awkward entries on the host and compares what the directory functions
 * report with exact lists of names, attributes and sizes. The fixture makes the tree afresh for
 * each test, and tests add their own entries before they list. Expected names stand in listing
 * order, so a wrong sort fails as well as a wrong selection. A missing folder must give an error,
 * while a pattern that matches nothing gives an empty list.
 */
#include "platform/directory_search.h"

#include "platform/errors.h"
#include "tests/platform/scratch_mount.h"
#include "tests/support/machine_fixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testing_support::MachineFixture;

namespace {

// Keeps the order of the entries, so that comparing the result also checks the sorting.
std::vector<std::string> names_of(std::vector<platform::DirectoryEntry> const& entries)
{
    std::vector<std::string> names;
    for (auto const& entry : entries)
        names.push_back(entry.name);
    return names;
}

class DirectorySearchTest : public ::testing::Test {
protected:
    // Three of these entries must stay out of the listings: the names with a line break and with a
    // star, and the pipe. A change to this tree changes the expected lists of several tests.
    DirectorySearchTest()
    {
        machine.write("Tree/beta.txt", "12345");
        machine.write("Tree/Alpha.TXT", "1");
        machine.write("Tree/.profile", "");
        machine.write("Tree/README", "");
        machine.write("Tree/locked.dat", "");
        // Without write permission the file must be reported as read-only.
        fs::permissions(machine.host("Tree/locked.dat"), fs::perms::owner_read);
        machine.make_folder("Tree/Gamma");
        machine.make_folder("Tree/.cache");
        machine.write("Tree/line\nbreak", "");
        machine.write("Tree/star*", "");
        // The target is relative, so the size of the link itself is the 8 characters of
        // "beta.txt", not the 5 bytes of the file it points to.
        fs::create_symlink("beta.txt", machine.host("Tree/zlink"));
        // A pipe is neither a file nor a folder, so no attribute mask may bring it up.
        mkfifo(machine.host("Tree/zpipe").c_str(), 0600);
    }
    MachineFixture machine;
};

TEST_F(DirectorySearchTest, ListsInCaseInsensitiveOrderWithAttributes)
{
    auto entries = platform::list_entries("C:\\TREE", "*.*", platform::kDirectory | platform::kAllFiles);
    ASSERT_TRUE(entries.ok());
    // Sorted without regard to case: by plain byte order "README" would come before "beta.txt".
    EXPECT_EQ(names_of(*entries),
        (std::vector<std::string> {
            ".cache", ".profile", "Alpha.TXT", "beta.txt", "Gamma", "locked.dat", "README", "zlink" }));
    struct Expected {
        std::string_view name;
        unsigned attributes;
        std::int64_t size;
    };
    using namespace platform;
    // The rows follow the order of the listing, because the loop below pairs them with the entries
    // by index.
    std::vector<Expected> expected { { ".cache", kDirectory | kHidden, 0 }, { ".profile", kArchive | kHidden, 0 },
        { "Alpha.TXT", kArchive, 1 }, { "beta.txt", kArchive, 5 }, { "Gamma", kDirectory, 0 },
        { "locked.dat", kArchive | kReadOnly, 0 }, { "README", kArchive, 0 }, { "zlink", kArchive, 8 } };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ((*entries)[i].attributes, expected[i].attributes);
        EXPECT_EQ((*entries)[i].size, expected[i].size);
        EXPECT_EQ((*entries)[i].is_folder, ((*entries)[i].attributes & kDirectory) != 0);
        EXPECT_EQ((*entries)[i].is_link, expected[i].name == "zlink");
        EXPECT_GT((*entries)[i].mtime, 0);
    }
}

TEST_F(DirectorySearchTest, AttributeSelection)
{
    using namespace platform;
    struct Case {
        unsigned wanted;
        std::vector<std::string> names;
    };
    // The mask adds kinds to the ordinary files, which are listed in all three cases, the
    // read-only one included. A folder needs only kDirectory even when it is hidden, so ".cache"
    // appears in the last case while the hidden file ".profile" does not.
    for (auto const& [wanted, names] : { Case { kNormal, { "Alpha.TXT", "beta.txt", "locked.dat", "README", "zlink" } },
             Case { kHidden, { ".profile", "Alpha.TXT", "beta.txt", "locked.dat", "README", "zlink" } },
             Case { kDirectory, { ".cache", "Alpha.TXT", "beta.txt", "Gamma", "locked.dat", "README", "zlink" } } }) {
        SCOPED_TRACE(wanted);
        auto entries = list_entries("c:\\tree\\", "*.*", wanted);
        ASSERT_TRUE(entries.ok());
        EXPECT_EQ(names_of(*entries), names);
    }
}

TEST_F(DirectorySearchTest, WildcardsIgnoreCase)
{
    struct Case {
        std::string_view pattern, name;
        bool match;
    };
    // The whole name has to match, so "*.txt" refuses "notes.txt.bak". A final ".*" also accepts a
    // name without a dot, as "README" and "Report" show, whereas "?" must take exactly one
    // character. In "aXbYbZc" the second star takes "YbZ" to reach the final c.
    for (auto [pattern, name, match] :
        { Case { "*.*", "README", true }, Case { "*.*", "a.b.c", true }, Case { "*.txt", "NOTES.TXT", true },
            Case { "*.txt", "notes.txt.bak", false }, Case { "report.dat", "Report.DAT", true },
            Case { "?eport.*", "Report", true }, Case { "r?port.dat", "rport.dat", false }, Case { "*", "", true },
            Case { "a*b*c", "aXbYbZc", true }, Case { "a*b*c", "aXbYbZ", false }, Case { "", "x", false } }) {
        SCOPED_TRACE(std::string(pattern) + " ~ " + std::string(name));
        EXPECT_EQ(platform::wildcard_match(pattern, name), match);
    }
}

TEST_F(DirectorySearchTest, SearchTakesTheLastComponentAsPattern)
{
    using namespace platform;
    EXPECT_EQ(names_of(*search("C:\\Tree\\*.TXT", kNormal)), (std::vector<std::string> { "Alpha.TXT", "beta.txt" }));
    EXPECT_EQ(names_of(*search("C:\\Tree\\gamma", kDirectory)), (std::vector<std::string> { "Gamma" }));
    // A plain file is found by a folder search too.
    EXPECT_EQ(names_of(*search("C:\\Tree\\readme", kDirectory)), (std::vector<std::string> { "README" }));
    // The folder exists, but the mask does not ask for folders: the result is an empty list, not
    // an error.
    EXPECT_TRUE(search("C:\\Tree\\gamma", kNormal)->empty());
    EXPECT_TRUE(search("C:\\Tree\\nothing.*", kAllFiles)->empty());
    EXPECT_EQ(names_of(*search("C:\\Tree\\ZLINK", kNormal)), (std::vector<std::string> { "zlink" }));
    EXPECT_TRUE(search("C:\\Tree\\zpipe", kAllFiles | kDirectory)->empty());
    // The bare drive is its root folder.
    auto root = search("c:", kDirectory);
    ASSERT_TRUE(root.ok());
    ASSERT_EQ(root->size(), 1u);
    EXPECT_TRUE((*root)[0].is_folder);

    // Here the folder or the drive is missing, not just the name, and that is an error.
    EXPECT_EQ(search("C:\\Missing\\*.*", kAllFiles).error().number, kPathNotFound);
    EXPECT_EQ(search("Q:\\x", kAllFiles).error().number, kPathNotFound);
    // A "<" in the pattern merely matches nothing, while the control characters in the next two
    // searches make the name itself bad.
    EXPECT_TRUE(search("C:\\Tree\\a<b", kAllFiles)->empty());
    EXPECT_EQ(search("C:\\Tree\\a\tb", kAllFiles).error().number, kBadFileNameOrNumber);
    // The explicit length of 10 keeps the zero byte at the end, which a string built from the
    // literal alone would lose.
    EXPECT_EQ(search(std::string("C:\\Tree\\a\0", 10), kAllFiles).error().number, kBadFileNameOrNumber);
}

TEST_F(DirectorySearchTest, LinksAreEntriesWithTheirOwnSizeAndDateNeverFollowed)
{
    // A link to a folder is no folder: nothing below it is listed. A dangling
    // or looping link is an entry all the same.
    fs::create_directory_symlink("Gamma", machine.host("Tree/to_gamma"));
    fs::create_symlink("nowhere/at/all", machine.host("Tree/dangling"));
    fs::create_symlink("loop", machine.host("Tree/loop"));
    auto entries = platform::list_entries("C:\\Tree", "*.*", platform::kDirectory | platform::kAllFiles);
    ASSERT_TRUE(entries.ok());
    struct stat link_status { };
    // lstat looks at the link itself, so it succeeds although the target does not exist.
    ASSERT_EQ(lstat(machine.host("Tree/dangling").c_str(), &link_status), 0);
    for (auto const& entry : *entries) {
        if (!entry.is_link)
            continue;
        SCOPED_TRACE(entry.name);
        EXPECT_FALSE(entry.is_folder);
        // The link to a folder gets the same attributes as the others, with no kDirectory.
        EXPECT_EQ(entry.attributes, platform::kArchive);
        struct stat st { };
        ASSERT_EQ(lstat(machine.host("Tree/" + entry.name).c_str(), &st), 0);
        EXPECT_EQ(entry.size, st.st_size);
        EXPECT_EQ(entry.mtime, st.st_mtim.tv_sec);
    }
    // The loop above passes over whatever is not a link, so it would not notice a missing one;
    // this list does.
    std::vector<std::string> links;
    for (auto const& entry : *entries)
        if (entry.is_link)
            links.push_back(entry.name);
    EXPECT_EQ(links, (std::vector<std::string> { "dangling", "loop", "to_gamma", "zlink" }));
    EXPECT_EQ(
        *platform::list_subfolders("C:\\Tree"), (std::vector<std::string> { "C:\\Tree\\.cache", "C:\\Tree\\Gamma" }));
    // A link to a folder cannot be listed through either: its path counts as not found.
    EXPECT_EQ(platform::list_entries("C:\\Tree\\to_gamma", "*.*", platform::kAllFiles).error().number,
        platform::kPathNotFound);
}

TEST_F(DirectorySearchTest, NamesThatCannotBeHeldAreLeftOutAndNamed)
{
    // Colons, question marks, angle brackets, bars and quotes are kept in names; control
    // characters and backslashes are not.
    machine.write("Tree/Text::CharWidth.3pm.gz", "");
    machine.write("Tree/a?b <c> |d| \"e\"", "");
    machine.write("Tree/del\x7f", "");
    machine.write("Tree/back\\slash", "");
    std::vector<std::string> left_out;
    // The pattern limits the entries but not the names left out: none of those four ends in
    // ".txt", yet they are reported.
    auto entries = platform::list_entries("C:\\Tree", "*.txt", platform::kAllFiles, &left_out);
    ASSERT_TRUE(entries.ok());
    EXPECT_EQ(names_of(*entries), (std::vector<std::string> { "Alpha.TXT", "beta.txt" }));
    // Sorted here so that the check does not rest on the order in which the names were collected.
    std::sort(left_out.begin(), left_out.end());
    EXPECT_EQ(left_out, (std::vector<std::string> { "back\\slash", "del\x7f", "line\nbreak", "star*" }));
    auto all = platform::list_entries("C:\\Tree", "*", platform::kAllFiles);
    auto names = names_of(*all);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Text::CharWidth.3pm.gz"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "a?b <c> |d| \"e\""), 1);
    EXPECT_EQ(names_of(*platform::search("C:\\Tree\\text::charwidth.3PM.gz", platform::kNormal)),
        (std::vector<std::string> { "Text::CharWidth.3pm.gz" }));
}

TEST_F(DirectorySearchTest, SubfoldersAsFullPaths)
{
    machine.make_folder("Tree/Gamma/inner");
    auto folders = platform::list_subfolders("C:\\Tree\\");
    ASSERT_TRUE(folders.ok());
    // Only direct children are returned, so "Gamma\inner" is absent.
    EXPECT_EQ(*folders, (std::vector<std::string> { "C:\\Tree\\.cache", "C:\\Tree\\Gamma" }));
    // A bare drive stands for its root, and the separator is put in when the full paths are built.
    EXPECT_EQ(*platform::list_subfolders("C:"), (std::vector<std::string> { "C:\\ORNEX", "C:\\Tree", "C:\\WINDOWS" }));
    EXPECT_EQ(platform::list_subfolders("C:\\Tree\\beta.txt").error().number, platform::kPathNotFound);
}

TEST_F(DirectorySearchTest, SubfoldersLeaveOutAnotherVolume)
{
    // As a local, the mount is destroyed before the fixture's machine, whose folder holds the
    // mount point.
    platform_tests::ScratchMount mount(machine.host("Tree/Mounted"), "1m");
    SKIP_UNLESS_MOUNTED(mount);
    auto folders = platform::list_subfolders("C:\\Tree");
    ASSERT_TRUE(folders.ok());
    EXPECT_EQ(*folders, (std::vector<std::string> { "C:\\Tree\\.cache", "C:\\Tree\\Gamma" }));
    // It is still a folder for the file tests and the full listing, marked as such.
    auto entries = platform::list_entries("C:\\Tree", "mounted", platform::kDirectory);
    ASSERT_EQ(entries->size(), 1u);
    // The subfolder list omits the mounted folder, so a caller that walks the tree through it
    // stays on one volume; this flag lets users of the full listing tell the difference.
    EXPECT_TRUE((*entries)[0].on_other_volume);
}

} // namespace
