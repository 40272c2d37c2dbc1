/*
 * Checks how Windows names map to host paths and back, on a fixture machine whose drive C holds a
 * few known files and folders. Most tests call resolve, which succeeds for missing names too and
 * describes them by flags, but gives an error for names it refuses and for drives it cannot use.
 * Others cover the quick folder lookup, the way back to Windows names and the rule for visible
 * names. The current folder and the anchored folders are state outside the fixture object, so the
 * constructor resets the first and the test that sets an anchor drops it again.
 */
#include "platform/windows_path.h"

#include "platform/errors.h"
#include "platform/machine.h"
#include "tests/platform/scratch_mount.h"
#include "tests/support/machine_fixture.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testing_support::MachineFixture;

namespace {

class WindowsPathTest : public ::testing::Test {
protected:
    // The names mix upper and lower case so that a lookup blind to case can be told from a plain
    // one. The member machine is built before this body runs, and the reset keeps a current folder
    // set by an earlier test from changing how relative names resolve.
    WindowsPathTest()
    {
        machine.write("Data/Notes.TXT", "n");
        machine.make_folder("Games/Chess");
        platform::reset_current_folder();
    }
    fs::path host(std::string_view relative) const { return machine.host(relative); }
    MachineFixture machine;
};

TEST_F(WindowsPathTest, ResolvesWithoutRegardToCaseAndWithBothSeparators)
{
    struct Case {
        std::string_view asked;
        std::string_view found;
        bool is_folder;
    };
    // Doubled separators count as one and a closing separator is dropped. The path that comes back
    // has the letter case on disk, not the one asked for, and the drive letter is lower case
    // either way.
    for (auto [asked, found, folder] : { Case { "C:\\DATA\\notes.txt", "Data/Notes.TXT", false },
             Case { "c:/data/NOTES.txt", "Data/Notes.TXT", false }, Case { "c:\\games\\CHESS\\", "Games/Chess", true },
             Case { "C:\\Games\\\\Chess", "Games/Chess", true }, Case { "c:\\ORNEX", "ORNEX", true } }) {
        SCOPED_TRACE(asked);
        auto resolved = platform::resolve(asked);
        ASSERT_TRUE(resolved.ok());
        EXPECT_TRUE(resolved->exists);
        EXPECT_EQ(resolved->is_folder, folder);
        EXPECT_EQ(resolved->drive, 'c');
        EXPECT_EQ(resolved->path, host(found));
    }
}

TEST_F(WindowsPathTest, DriveWithoutFolderIsItsRoot)
{
    for (std::string_view asked : { "C:", "c:\\", "C:/" }) {
        SCOPED_TRACE(asked);
        auto resolved = platform::resolve(asked);
        ASSERT_TRUE(resolved.ok());
        EXPECT_TRUE(resolved->is_folder);
        EXPECT_EQ(resolved->path, fs::canonical(machine.drive_root('c')));
    }
}

TEST_F(WindowsPathTest, KeepsMissingComponentsAsWritten)
{
    // The folder is there, so its name is corrected to "Data", while the missing last name stays
    // as typed. A missing file with an existing parent is one that could be created at this path.
    auto file = platform::resolve("C:\\data\\New File.Txt");
    ASSERT_TRUE(file.ok());
    EXPECT_FALSE(file->exists);
    EXPECT_TRUE(file->parent_exists);
    EXPECT_EQ(file->path, host("Data/New File.Txt"));

    // With the first folder missing, the rest cannot be looked up and is joined as written; this
    // is a success with both flags false, not an error.
    auto deeper = platform::resolve("C:\\Nowhere\\Sub\\x.txt");
    ASSERT_TRUE(deeper.ok());
    EXPECT_FALSE(deeper->exists);
    EXPECT_FALSE(deeper->parent_exists);
    EXPECT_EQ(deeper->path, host("Nowhere/Sub/x.txt"));

    // A file in the middle of a path is no folder.
    auto through_file = platform::resolve("C:\\Data\\Notes.txt\\x");
    ASSERT_TRUE(through_file.ok());
    EXPECT_FALSE(through_file->exists);
    EXPECT_FALSE(through_file->parent_exists);
}

TEST_F(WindowsPathTest, RefusesNamesThatLeaveTheDriveOrCannotExist)
{
    using namespace std::string_literals;
    // A dot component is refused even where the path would stay on the drive, as in "C:\.\Data".
    // The s suffix matters for the name with a NUL: as a plain literal it would end at "C:\a".
    for (std::string asked : { "C:\\..\\etc"s, "C:\\Data\\..\\..\\x"s, "C:\\.\\Data"s, "..\\x"s, "C:\\a\0b"s,
             "C:\\Data\\a*b"s, "C:\\line\nbreak"s, "C:\\del\x7F"s, "\\\\server\\share\\x"s }) {
        SCOPED_TRACE(asked);
        auto resolved = platform::resolve(asked);
        ASSERT_FALSE(resolved.ok());
        EXPECT_EQ(resolved.error().number, platform::kBadFileNameOrNumber);
    }
}

TEST_F(WindowsPathTest, NamesWithTheOtherSpecialCharactersResolveInEveryComponent)
{
    // A Linux tree holds such names (a manual page "Text::CharWidth.3pm.gz"):
    // they are found as they are, after the drive, at any depth.
    for (std::string_view name : { "Text::CharWidth.3pm.gz", "a?b", "x<y>z", "x|y", "say \"hi\"" }) {
        SCOPED_TRACE(name);
        // The name serves as part of the folder and again as the file, so each special character
        // is met both in the middle and at the end of a path, and the folder adds a colon of its
        // own.
        std::string folder = std::string("Odd:") + std::string(name);
        machine.write(folder + "/" + std::string(name), "1");
        auto resolved = platform::resolve("C:\\" + folder + "\\" + std::string(name));
        ASSERT_TRUE(resolved.ok());
        EXPECT_TRUE(resolved->exists);
        EXPECT_EQ(resolved->path, host(folder + "/" + std::string(name)));
        EXPECT_EQ(platform::to_windows_path(resolved->path), "C:\\" + folder + "\\" + std::string(name));
    }
    // "C:" names the drive only at the start; later it is part of a name.
    machine.write("D:/x", "1");
    // The fixture path is relative to drive C, so "D:" is here a folder on C.
    EXPECT_TRUE(platform::resolve("C:\\D:\\x")->exists);
}

TEST_F(WindowsPathTest, DriveErrors)
{
    // A drive that is not set up is a missing path, unlike the drive below, which is known but
    // whose folder is gone.
    auto unknown = platform::resolve("Q:\\x");
    ASSERT_FALSE(unknown.ok());
    EXPECT_EQ(unknown.error().number, platform::kPathNotFound);
    EXPECT_EQ(unknown.error().description, "Path not found");

    // A drive whose medium is missing: its entry points nowhere.
    machine.add_drive('e');
    fs::remove_all(machine.drive_root('e'));
    auto not_ready = platform::resolve("E:\\x");
    ASSERT_FALSE(not_ready.ok());
    EXPECT_EQ(not_ready.error().number, platform::kDiskNotReady);
}

TEST_F(WindowsPathTest, LinksAndSpecialFilesAreMissingAndNeverFollowed)
{
    // The folder and its subfolder really exist off the drive, so a lookup that followed the link
    // would find them and report them as existing.
    auto outside = machine.prefix() / "outside";
    fs::create_directories(outside / "deep");
    fs::create_directory_symlink(outside, host("LinkDir"));
    fs::create_symlink(host("Data/Notes.TXT"), host("link.txt"));
    ASSERT_EQ(mkfifo(host("pipe").c_str(), 0600), 0);
    int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::string socket_path = host("sock").string();
    // The address field has a small fixed size. The strict comparison leaves room for the closing
    // zero, which the zeroed structure supplies.
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    socket_path.copy(address.sun_path, socket_path.size());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    struct Case {
        std::string_view asked;
        bool is_link, parent_exists;
    };
    // A link asked for by its own name is flagged as a link and has a parent. Below it the link
    // counts as no folder, so the parent is missing and the flag is off. The link to a file on the
    // same drive is treated no better than the one leading away.
    for (auto [asked, is_link, parent_exists] :
        { Case { "C:\\LinkDir", true, true }, Case { "C:\\linkdir\\deep", false, false },
            Case { "C:\\linkdir\\deep\\x", false, false }, Case { "C:\\link.txt", true, true },
            Case { "C:\\PIPE", false, true }, Case { "C:\\sock", false, true } }) {
        SCOPED_TRACE(asked);
        auto resolved = platform::resolve(asked);
        ASSERT_TRUE(resolved.ok());
        EXPECT_FALSE(resolved->exists);
        EXPECT_FALSE(resolved->is_folder);
        EXPECT_EQ(resolved->is_link, is_link);
        EXPECT_EQ(resolved->parent_exists, parent_exists);
    }
    EXPECT_EQ(platform::resolve("C:\\LinkDir\\deep")->path, host("LinkDir/deep"));
    close(sock);
}

TEST_F(WindowsPathTest, ALinkOfTheExactNameIsThatLinkNotAnotherCase)
{
    // The exact name is an entry of its own (the link a listing shows), so the
    // path is that link and nothing is read through it or in its place.
    fs::create_symlink("/etc/passwd", host("Data/notes.txt"));
    auto resolved = platform::resolve("C:\\Data\\notes.txt");
    ASSERT_TRUE(resolved.ok());
    EXPECT_FALSE(resolved->exists);
    EXPECT_TRUE(resolved->is_link);
    EXPECT_EQ(resolved->path, host("Data/notes.txt"));
    // This spelling is the exact name of neither entry, and then the real file is chosen over the
    // link.
    EXPECT_EQ(platform::resolve("C:\\Data\\NOTES.TXT")->path, host("Data/Notes.TXT"));
}

TEST_F(WindowsPathTest, OpensAFolderInOneLookupOnlyWhenItIsThereAsWritten)
{
    fs::create_directories(machine.prefix() / "outside" / "deep");
    fs::create_directory_symlink(machine.prefix() / "outside", host("LinkDir"));
    struct stat chess { };
    struct stat root { };
    // Device and inode numbers identify a folder whatever path led to it, so the opened descriptor
    // can be compared with the folder itself.
    ASSERT_EQ(stat(host("Games/Chess").c_str(), &chess), 0);
    ASSERT_EQ(stat(machine.drive_root('c').c_str(), &root), 0);
    auto opened = platform::open_exact_folder("C:\\Games\\Chess\\");
    ASSERT_TRUE(opened);
    struct stat seen { };
    ASSERT_EQ(fstat(opened->fd, &seen), 0);
    EXPECT_EQ(seen.st_ino, chess.st_ino);
    // The device reported is that of the drive's root, not a property of the opened folder's name.
    EXPECT_EQ(opened->root_device, root.st_dev);
    // The descriptor belongs to the caller, who must close it.
    close(opened->fd);

    // Everything else is left to resolve, which finds the case, refuses the
    // link and reports what is missing.
    for (std::string_view asked : { "C:\\games\\CHESS", "C:\\LinkDir", "C:\\LinkDir\\deep", "C:\\Data\\Notes.TXT",
             "C:\\Games\\Missing", "C:\\", "Q:\\Games" }) {
        SCOPED_TRACE(asked);
        auto refused = platform::open_exact_folder(asked);
        EXPECT_FALSE(refused);
        if (refused)
            close(refused->fd);
    }

    // A folder inside a held folder is reached through the held one only.
    int games = open(host("Games").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(games, 0);
    ASSERT_TRUE(platform::anchor_folder("C:\\Games", games).ok());
    // The same folder was opened by this call above; the anchor on its parent is what makes the
    // difference.
    EXPECT_FALSE(platform::open_exact_folder("C:\\Games\\Chess"));
    // The anchor goes before the descriptor is closed, since the system may give the same number
    // to another file afterwards.
    platform::drop_anchor(games);
    close(games);
}

TEST_F(WindowsPathTest, TranslatesHostPathsBack)
{
    EXPECT_EQ(platform::to_windows_path(host("Data/Notes.TXT")), "C:\\Data\\Notes.TXT");
    EXPECT_EQ(platform::to_windows_path(machine.drive_root('c')), "C:\\");
    auto d = machine.add_drive('d');
    fs::create_directories(d / "Sub");
    EXPECT_EQ(platform::to_windows_path(d / "Sub"), "D:\\Sub");
    // The path through the drive's entry and the path of the folder itself give the same Windows
    // name.
    EXPECT_EQ(platform::to_windows_path(machine.prefix() / "dosdevices" / "d:" / "Sub"), "D:\\Sub");
    EXPECT_FALSE(platform::to_windows_path("/usr/bin").has_value());
    // The prefix holds the drives but lies on none of them, so it has no Windows name.
    EXPECT_FALSE(platform::to_windows_path(machine.prefix()).has_value());
}

TEST_F(WindowsPathTest, RelativePathsUseTheCurrentFolder)
{
    EXPECT_EQ(platform::current_folder(), "C:\\"); // the test runs outside every drive
    ASSERT_TRUE(platform::set_current_folder("c:\\data").ok());
    EXPECT_EQ(platform::resolve("Notes.txt")->path, host("Data/Notes.TXT"));
    // A drive letter without a separator is still relative to the current folder, while a leading
    // separator starts from the root of the current drive.
    EXPECT_EQ(platform::resolve("c:notes.txt")->path, host("Data/Notes.TXT"));
    EXPECT_EQ(platform::resolve("\\Games\\Chess")->path, host("Games/Chess"));
    EXPECT_EQ(platform::set_current_folder("C:\\missing").error().number, platform::kPathNotFound);
}

TEST_F(WindowsPathTest, VisibleNames)
{
    struct Case {
        std::string_view name;
        bool visible;
    };
    // Hidden names and bytes above ASCII are visible. Dot names, the empty name, control
    // characters, the star and both separators are not; a colon, question mark, bar, quote or
    // angle bracket does no harm, in line with what resolve accepts inside a path.
    for (auto [name, visible] :
        { Case { "Report.dat", true }, Case { ".hidden", true }, Case { "naïve", true }, Case { "a b", true },
            Case { ".", false }, Case { "..", false }, Case { "", false }, Case { "a\tb", false },
            Case { "a\rb", false }, Case { "x\x7f", false }, Case { "a*", false }, Case { "a\\b", false },
            Case { "a/b", false }, Case { "a:b", true }, Case { "Text::CharWidth.3pm.gz", true }, Case { "a?b", true },
            Case { "<x>", true }, Case { "a|b", true }, Case { "a\"b", true } }) {
        SCOPED_TRACE(name);
        EXPECT_EQ(platform::is_windows_visible_name(name), visible);
    }
}

} // namespace
