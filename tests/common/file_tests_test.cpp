/*
 * Checks the file, folder and drive tests against a small machine laid out on the host's disk. The
 * fixture fills drive C with ordinary, hidden, write-protected and linked entries, and the tests
 * then ask about them by Windows path, in varying case and with stray trailing characters. A path
 * that is bad or missing must simply give false, so the tests on files, folders and writable
 * drives also check that no message box was shown.
 */
#include "common/file_tests.h"

#include "tests/common/fake_backend.h"
#include "tests/support/machine_fixture.h"

#include <filesystem>
#include <gtest/gtest.h>

using testing_support::FakeBackend;
using testing_support::MachineFixture;

namespace {

class FileTests : public ::testing::Test {
protected:
    FileTests()
    {
        machine.write("ORNEX/Report.dat", "x\r\n");
        machine.write("ORNEX/.hidden", "x\r\n");
        machine.write("ORNEX/Locked.txt", "x\r\n");
        // With only read permission left, the file must still be found: existence does not depend
        // on write access.
        std::filesystem::permissions(machine.host("ORNEX/Locked.txt"), std::filesystem::perms::owner_read);
        machine.make_folder("Program Files/.config");
        machine.write("ORNEX/Text::CharWidth.3pm.gz", "x");
        // Link targets are relative to the folder that holds the link, so both links lead to
        // entries that exist. A false answer for them therefore comes from the link itself and not
        // from a missing target.
        std::filesystem::create_symlink("Report.dat", machine.host("ORNEX/link.dat"));
        std::filesystem::create_directory_symlink("../Program Files", machine.host("ORNEX/linked"));
    }
    MachineFixture machine;
    FakeBackend& backend = FakeBackend::install();
};

} // namespace

TEST_F(FileTests, FileExists)
{
    struct Case {
        std::string path;
        bool exists;
    };
    using namespace std::string_literals;
    // The s suffix keeps the NULs in the text; without it each string would end at its first NUL
    // and the case would test the plain path.
    Case cases[] = {
        { "C:\\ORNEX\\Report.dat", true }, { "c:\\ornex\\REPORT.DAT", true }, { "C:\\ORNEX\\.hidden", true },
        { "C:\\ORNEX\\Locked.txt", true }, { "C:\\ORNEX\\Report.dat\0"s, true },
        // Only one NUL goes; the next makes a name that no file has.
        { "C:\\ORNEX\\Report.dat\0\0"s, false }, { "C:\\ORNEX\\Snapshot.dat", false },
        { "C:\\ORNEX", false },                                                          // a folder is no file
        { "C:\\ORNEX\\text::charwidth.3pm.gz", true }, { "C:\\ORNEX\\link.dat", false }, // a link is never followed
        { "C:\\ORNEX\\linked\\.config", false }, { "C:\\NOWHERE\\Report.dat", false },
        { "Q:\\ORNEX\\Report.dat", false },            // no such drive
        { "C:\\ORNEX\\..\\ORNEX\\Report.dat", false }, // bad name
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.path);
        // A copy is passed, so comparing it with c.path afterwards shows that any trimming was
        // done elsewhere than in the caller's string.
        std::string path = c.path;
        EXPECT_EQ(common::file_exists(path), c.exists);
        EXPECT_EQ(path, c.path); // the caller's text stays as it was
    }
    EXPECT_TRUE(backend.boxes.empty());
}

TEST_F(FileTests, FolderExists)
{
    struct Case {
        std::string path;
        bool exists;
    };
    using namespace std::string_literals;
    Case cases[] = {
        { "C:\\ORNEX", true },
        { "C:\\ORNEX\\ ", true }, // a blank and a backslash dropped
        { "C:\\ORNEX \\\0"s, true },
        { "c:\\program files\\", true },
        { "C:\\Program Files\\.config", true }, // hidden
        { "C:\\ORNEX\\Report.dat", true },      // a plain file counts
        { "C:\\", true },
        { "C:\\NOWHERE\\", false },
        { "Q:\\ORNEX", false },
        { "C:\\ORNEX\\..", false },
        { "C:\\ORNEX\\linked", false },
        { "C:\\ORNEX\\link.dat", false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string path = c.path;
        EXPECT_EQ(common::folder_exists(path), c.exists);
        EXPECT_EQ(path, c.path); // the caller's text stays as it was
    }
    EXPECT_TRUE(backend.boxes.empty());
}

TEST_F(FileTests, DriveIsWritable)
{
    machine.add_drive('d', { "readonly = yes" });
    machine.add_drive('e', { "type = removable" });
    struct Case {
        std::string_view drive;
        bool writable;
    };
    // Only the leading letter matters, in either case and with or without a path after it. Text
    // with no drive letter gives false, just as an unknown drive does.
    for (auto c : { Case { "c", true }, Case { "C:\\ORNEX\\", true }, Case { "e:", true }, Case { "d", false },
             Case { "q", false }, Case { "", false }, Case { "?", false } }) {
        SCOPED_TRACE(c.drive);
        EXPECT_EQ(common::drive_is_writable(c.drive), c.writable);
    }
    // Whatever the answer was, no file of this name may stay behind in a drive's root. Drive q is
    // left out because it has no root to look in.
    for (char letter : { 'c', 'd', 'e' })
        EXPECT_FALSE(std::filesystem::exists(machine.drive_root(letter) / "zxcvb.jnk")) << letter;
    EXPECT_TRUE(backend.boxes.empty());
}

TEST_F(FileTests, DriveTypeOf)
{
    machine.add_drive('d', { "type = removable" });
    machine.add_drive('e', { "type = cdrom" });
    EXPECT_EQ(common::drive_type_of("d:\\"), platform::DriveType::Removable);
    EXPECT_EQ(common::drive_type_of("e:\\"), platform::DriveType::CdRom);
    // Drive q was never added, and that is an answer of its own and not an error.
    EXPECT_EQ(common::drive_type_of("q:\\"), platform::DriveType::NoRoot);
}
