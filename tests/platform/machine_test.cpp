/*
 * Checks how a machine is put together from ini text, dosdevices entries and the environment, and
 * how drive types, Windows folders and printing follow from it. MachineFixture supplies a prefix
 * that already has drive c. The ini tests build a Machine of their own from that prefix, while the
 * later ones change the fixture's settings and then ask the platform calls, which take no machine
 * as an argument. The last test unloads the shared machine and lets several threads race to load
 * it.
 */
#include "platform/machine.h"

#include "platform/errors.h"
#include "platform/printer.h"
#include "platform/start_menu.h"
#include "platform/windows_api.h"
#include "tests/platform/scratch_mount.h"
#include "tests/support/machine_fixture.h"

#include <array>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using testing_support::MachineFixture;

namespace {

TEST(MachineIni, ReadsSettingsCommentsAndDrives)
{
    MachineFixture fixture;
    fixture.add_drive('d');
    fixture.add_drive('e');
    // The text mixes CRLF with LF, both comment signs, and capitals with small letters in section
    // and key names.
    auto machine = platform::Machine::from_ini_text(fixture.prefix(),
        "; a comment\r\n"
        "# another\n"
        "[Machine]\n"
        "  Windows = D:\\WINNT\\   ; where it lives\n"
        "printer=file:/tmp/out#1.txt\n"
        "[drive d]\n"
        "type = removable\n"
        "label = BACKUP\n"
        "readonly = yes\n"
        "[DRIVE E]\n"
        "type = cdrom\n"
        "[drive z]\n"
        "type = remote\n");
    // Both the trailing backslash and the comment after the semicolon are gone.
    EXPECT_EQ(machine.windows_directory(), "D:\\WINNT");
    // A # starts a comment at the head of a line but is kept inside a value.
    EXPECT_EQ(machine.printer(), "file:/tmp/out#1.txt");
    // The three are c from the fixture, d and e.
    ASSERT_EQ(machine.drives().size(), 3u);
    auto d = machine.drive('D');
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->type, platform::DriveType::Removable);
    EXPECT_EQ(d->label, "BACKUP");
    EXPECT_TRUE(d->read_only);
    // Roots are held with links resolved, so the expected path has to be canonical too.
    EXPECT_EQ(d->root, fs::canonical(fixture.drive_root('d')));
    // A CD-ROM is always read-only; a section for a letter without an entry makes no drive.
    EXPECT_TRUE(machine.drive('e')->read_only);
    EXPECT_FALSE(machine.drive('z').has_value());
    EXPECT_FALSE(machine.drive('c')->read_only);
}

TEST(MachineIni, DrivesFromDosdevicesLinksAndFolders)
{
    MachineFixture fixture;
    fixture.add_drive('d');
    fs::create_directories(fixture.prefix() / "dosdevices" / "G:");         // a folder is its own root
    std::ofstream(fixture.prefix() / "dosdevices" / "h:") << "not a drive"; // a plain file is none
    fs::create_directories(fixture.prefix() / "dosdevices" / "com1");
    auto machine = platform::Machine::load(fixture.prefix());
    // One string checks the set, the order and the small letters together: G: becomes g, while h:
    // and com1 are left out.
    std::string letters;
    for (auto const& drive : machine.drives())
        letters += drive.letter;
    EXPECT_EQ(letters, "cdg");
    // The letter is folded but the root is not: it keeps the folder's own spelling, G:.
    EXPECT_EQ(machine.drive('g')->root, fs::canonical(fixture.prefix() / "dosdevices" / "G:"));
    EXPECT_EQ(machine.drive('C')->root, fs::canonical(fixture.drive_root('c')));
}

TEST(MachineIni, DamagedTextKeepsTheDefaults)
{
    MachineFixture fixture;
    // The header in the second text is never closed, so its windows line belongs to no section. In
    // the third, a windows path without a drive and an unknown printer word are both refused. The
    // fourth describes drive d, for which the fixture has no entry.
    for (std::string_view text : { "", "[machine\nwindows = X", "[machine]\nwindows = ..\\..\\etc\nprinter = lpt1\n",
             "[drive d]\ntype = floppy\n", "\xff\xfe[\0]" }) {
        SCOPED_TRACE(testing::PrintToString(std::string(text)));
        auto machine = platform::Machine::from_ini_text(fixture.prefix(), text);
        EXPECT_EQ(machine.windows_directory(), "C:\\WINDOWS");
        EXPECT_EQ(machine.printer(), "default");
        // Element 0 is read next, so an empty list has to stop the test here.
        ASSERT_EQ(machine.drives().size(), 1u);
        EXPECT_EQ(machine.drives()[0].letter, 'c');
        EXPECT_EQ(machine.drives()[0].root, fs::canonical(fixture.drive_root('c')));
    }
}

TEST(MachineIni, LinesThatCannotBeReadAreLeftOutAndTheRestIsRead)
{
    MachineFixture fixture;
    fixture.add_drive('d');
    // A carriage return alone ends a line here, so the whole text must not be taken as one long
    // line.
    auto machine = platform::Machine::from_ini_text(fixture.prefix(),
        "printer = none\r" // before any section: read past
        "[machine]\r"
        "no key here\r"
        "= nameless\r"
        "label[de] = x\r"
        "\xff\xfe = y\r"
        "windows = E:\\W\\\r"
        "[drive d\r" // ends [machine]
        "printer = none\r"
        "[drive \xff]\r"
        "type = cdrom\r"
        "[Drive  D ]\r"
        "Type = Remote   ; a share\r"
        "LABEL = Pay Day\x01\r");
    // The fixture has no drive e, yet the directory is taken: its drive need not exist.
    EXPECT_EQ(machine.windows_directory(), "E:\\W");
    // Neither printer line counts: one comes before any section, the other after a broken header
    // that closed [machine] without opening a section.
    EXPECT_EQ(machine.printer(), "default");
    auto d = machine.drive('d');
    ASSERT_TRUE(d.has_value());
    // The header with two spaces and a blank before the bracket still names drive d, and the cdrom
    // line of the unreadable section before it has not leaked in.
    EXPECT_EQ(d->type, platform::DriveType::Remote);
    // The control character is dropped and the rest of the label kept.
    EXPECT_EQ(d->label, "Pay Day");
    // Remote does not imply read-only, as cdrom does.
    EXPECT_FALSE(d->read_only);
}

TEST(MachineIni, NameAndJournalRecords)
{
    MachineFixture fixture;
    char host[256] = {};
    // One byte less than the array is offered, so the last zero stays and the name is terminated
    // even when it is cut short.
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    using platform::JournalRecords;
    struct Case {
        std::string_view text;
        std::string name;
        JournalRecords records;
    };
    // An unknown records word falls back to All. A name with a control character is given up whole
    // for the host name, unlike a label, which just loses the character. An empty name also gives
    // the host name, and a name key under [journal] does not count.
    for (auto const& [text, name, records] : {
             Case { "", host, JournalRecords::All },
             Case { "[machine]\nname = desk-12   ; by the window\n[journal]\nrecords = Runs\n", "desk-12",
                 JournalRecords::Runs },
             Case { "[Journal]\nRecords = none\n", host, JournalRecords::None },
             Case { "[journal]\nrecords = some\n[machine]\nname = a\x01b\n", host, JournalRecords::All },
             Case { "[machine]\nname =\n[journal]\nname = x\nrecords = all\n", host, JournalRecords::All },
         }) {
        SCOPED_TRACE(testing::PrintToString(std::string(text)));
        auto machine = platform::Machine::from_ini_text(fixture.prefix(), text);
        EXPECT_EQ(machine.name(), name);
        EXPECT_EQ(machine.journal_records(), records);
    }
}

TEST(MachineIni, DefaultPrefix)
{
    // Puts the three variables back when the test ends, also after a failed check. The optional
    // tells a variable that was not set from one that was empty, so the first is unset again.
    struct SavedEnvironment {
        std::map<std::string, std::optional<std::string>> values;
        SavedEnvironment()
        {
            for (char const* name : { "KORVANE_PREFIX", "XDG_DATA_HOME", "HOME" }) {
                char const* value = std::getenv(name);
                values[name] = value ? std::optional<std::string>(value) : std::nullopt;
            }
        }
        ~SavedEnvironment()
        {
            for (auto const& [name, value] : values) {
                if (value)
                    ::setenv(name.c_str(), value->c_str(), 1);
                else
                    ::unsetenv(name.c_str());
            }
        }
    } saved;
    ::setenv("KORVANE_PREFIX", "/srv/machine", 1);
    // The places are tried in this order: KORVANE_PREFIX is taken as it stands, XDG_DATA_HOME gets
    // korvane added, and HOME gets .local/share/korvane. The variable before is unset each time,
    // so that the next one can show.
    EXPECT_EQ(platform::Machine::default_prefix(), fs::path("/srv/machine"));
    ::unsetenv("KORVANE_PREFIX");
    ::setenv("XDG_DATA_HOME", "/home/u/data", 1);
    EXPECT_EQ(platform::Machine::default_prefix(), fs::path("/home/u/data/korvane"));
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", "/home/u", 1);
    EXPECT_EQ(platform::Machine::default_prefix(), fs::path("/home/u/.local/share/korvane"));
}

TEST(DriveTypes, FromMachineIniElseDetected)
{
    MachineFixture fixture;
    struct Case {
        char letter;
        std::string type;
        int code; // what the Windows call answers with
    };
    using platform::DriveType;
    // The codes are those of the Windows GetDriveType call, so the enum values must not be
    // renumbered.
    Case const cases[] = { { 'a', "removable", 2 }, { 'd', "fixed", 3 }, { 'e', "cdrom", 5 }, { 'n', "remote", 4 },
        { 'r', "ramdisk", 6 } };
    for (auto const& [letter, type, code] : cases)
        fixture.add_drive(letter, { "type = " + type });
    for (auto const& [letter, type, code] : cases) {
        SCOPED_TRACE(type);
        EXPECT_EQ(static_cast<int>(platform::get_drive_type(std::string(1, letter) + ":\\")), code);
        EXPECT_EQ(
            static_cast<int>(platform::get_drive_type(std::string(1, static_cast<char>(std::toupper(letter))))), code);
    }
    // No drive q was added, and an empty string names no drive at all.
    EXPECT_EQ(platform::get_drive_type("q:\\"), DriveType::NoRoot);
    EXPECT_EQ(platform::get_drive_type(""), DriveType::NoRoot);
}

TEST(DriveTypes, DetectsATmpfsAsRamDisk)
{
    MachineFixture fixture;
    // Mounted before the drive is added, so that the tmpfs is what lies under t. Declared after
    // the fixture, it is also unmounted before the fixture goes away.
    platform_tests::ScratchMount mount(fixture.drive_root('t'), "1m");
    SKIP_UNLESS_MOUNTED(mount);
    fixture.add_drive('t');
    EXPECT_EQ(platform::get_drive_type("t:\\"), platform::DriveType::RamDisk);
    // Shows that the type above was detected, as no type line was given for t.
    EXPECT_FALSE(platform::machine().drive('t')->type_configured);
}

TEST(WindowsApi, WindowsDirectoryAndStartMenu)
{
    MachineFixture fixture;
    EXPECT_EQ(platform::get_windows_directory(), "C:\\WINDOWS");
    // The setting ends in a backslash, but the answer has none.
    fixture.set_machine_lines({ "windows = C:\\WIN98\\" });
    EXPECT_EQ(platform::get_windows_directory(), "C:\\WIN98");
    // The user's folders follow the directory passed in, while the folders for all users stay
    // under C:\WINDOWS even though this machine's directory is C:\WIN98.
    EXPECT_EQ(platform::user_programs_folder("C:\\WIN98\\"), "C:\\WIN98\\Start Menu\\Programs\\");
    EXPECT_EQ(platform::user_startup_folder("C:\\WIN98\\"), "C:\\WIN98\\Start Menu\\Programs\\StartUp\\");
    EXPECT_EQ(platform::all_users_programs_folder(), "C:\\WINDOWS\\All Users\\Start Menu\\Programs\\");
    EXPECT_EQ(platform::all_users_startup_folder(), "C:\\WINDOWS\\All Users\\Start Menu\\Programs\\Startup\\");
}

TEST(Printer, FileDestinationAppendsDocuments)
{
    MachineFixture fixture;
    auto out = fixture.prefix() / "printed.txt";
    fixture.set_machine_lines({ "printer = file:" + out.string() });
    // One job per heading: the second must add to the file and not replace it.
    for (auto const& heading : { "First", "Second" }) {
        platform::PrintJob job;
        job.print_line(heading);
        job.print_line("");
        job.print_line("C:\\NEWAPP\\");
        ASSERT_TRUE(job.end_document().ok());
    }
    std::ifstream in(out, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Lines end in CRLF, the empty one included, and end_document closes a document with a form
    // feed and one more CRLF.
    EXPECT_EQ(text, "First\r\n\r\nC:\\NEWAPP\\\r\n\f\r\nSecond\r\n\r\nC:\\NEWAPP\\\r\n\f\r\n");
}

TEST(Printer, NoPrinterIsAPrinterError)
{
    MachineFixture fixture;
    fixture.set_machine_lines({ "printer = none" });
    platform::PrintJob job;
    job.print_line("x");
    // print_line reports nothing; the missing printer shows when the document ends.
    auto result = job.end_document();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().number, platform::kPrinterError);
    EXPECT_EQ(result.error().description, "Printer error");
}

TEST(Printer, UnwritableFileIsAPrinterError)
{
    MachineFixture fixture;
    // The folders no and such do not exist, and printing is not expected to make them.
    fixture.set_machine_lines({ "printer = file:" + (fixture.prefix() / "no" / "such" / "x.txt").string() });
    platform::PrintJob job;
    // Even a job without a line fails, so an empty document does not skip the destination.
    EXPECT_EQ(job.end_document().error().number, platform::kPrinterError);
}

} // namespace

// Walk workers ask for the machine from their own threads, perhaps before the
// program's thread has: the first use loads one machine for all of them.
TEST(MachineFromAnyThread, FirstUseLoadsOneMachineForEveryThread)
{
    MachineFixture fixture;
    fixture.add_drive('d');
    auto const* previous_prefix = std::getenv("KORVANE_PREFIX");
    // The text is copied because setenv may make the pointer from getenv stale; afterwards the
    // pointer just tells whether the variable was set.
    std::string const kept = previous_prefix ? previous_prefix : "";
    ::setenv("KORVANE_PREFIX", fixture.prefix().c_str(), 1);
    // Comes after the prefix is set, since the next use of the machine loads it from there.
    platform::unload_machine();

    constexpr int kThreads = 8;
    // A thread writes to its own slot alone, so the arrays need no lock.
    std::array<platform::Machine const*, kThreads> seen {};
    std::array<std::size_t, kThreads> drives {};
    {
        // The jthreads join when the vector is destroyed, so all slots are filled once this block
        // closes.
        std::vector<std::jthread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back([&, i] {
                seen[i] = &platform::machine();
                drives[i] = seen[i]->drives().size();
            });
    }
    for (int i = 0; i < kThreads; ++i) {
        // Equal addresses mean one shared object, not equal copies.
        EXPECT_EQ(seen[i], seen[0]);
        // Drives c and d.
        EXPECT_EQ(drives[i], 2u);
    }

    if (previous_prefix)
        ::setenv("KORVANE_PREFIX", kept.c_str(), 1);
    else
        ::unsetenv("KORVANE_PREFIX");
    // Leaves a loaded machine in place of the one unloaded above.
    platform::set_machine(platform::Machine::load(fixture.prefix()));
}
