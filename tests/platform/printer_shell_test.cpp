/*
 * Prints through a fake lp script placed first on PATH, then asks the shell calls about files that
 * are missing, linked or present. The script leaves what it received beside itself, where the
 * printer test reads it back.
 */
#include "platform/errors.h"
#include "platform/printer.h"
#include "platform/shell.h"
#include "tests/support/machine_fixture.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using testing_support::MachineFixture;

namespace {

// Puts a stand-in `lp` first on PATH for the life of the object.
class FakeLp {
public:
    // The exit status is what the script reports to the print job; with reads_input false it ends
    // without touching its standard input.
    FakeLp(fs::path const& folder, int exit_status, bool reads_input = true)
        : m_old_path(std::getenv("PATH") ? std::getenv("PATH") : "")
    {
        fs::create_directories(folder);
        auto script = folder / "lp";
        // $0 is the script's own path, so the results land in lp.args and lp.input next to it.
        // printf puts a bar after each argument, which keeps their borders visible.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s|' \"$@\" > \"$0.args\"\n"
                              << (reads_input ? "cat > \"$0.input\"\n" : "") << "exit " << exit_status << "\n";
        fs::permissions(script, fs::perms::owner_all);
        ::setenv("PATH", (folder.string() + ":" + m_old_path).c_str(), 1);
    }
    ~FakeLp() { ::setenv("PATH", m_old_path.c_str(), 1); }

private:
    std::string m_old_path;
};

std::string slurp(fs::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(Printer, DefaultPrinterGetsTheTextOnStandardInput)
{
    MachineFixture machine;
    FakeLp lp(machine.prefix() / "bin", 0);
    platform::PrintJob job;
    job.print_line("Files Added:");
    job.print_line("C:\\A B\\$(x) `y`.txt");
    ASSERT_TRUE(job.end_document().ok());
    // Dollar, brackets and backticks arrive untouched, so no shell expanded the text. Lines end in
    // a plain LF here, with no form feed, unlike a file destination.
    EXPECT_EQ(slurp(machine.prefix() / "bin" / "lp.input"), "Files Added:\nC:\\A B\\$(x) `y`.txt\n");
    EXPECT_EQ(slurp(machine.prefix() / "bin" / "lp.args"), "-s|-t|Korvane|");
}

TEST(Printer, RefusedJobIsAPrinterError)
{
    MachineFixture machine;
    // It ends without reading: writing to it must not end this program.
    FakeLp lp(machine.prefix() / "bin", 1, false);
    platform::PrintJob job;
    // 1 << 20 is 1,048,576 characters, so the write cannot finish before the script has gone.
    job.print_line(std::string(1 << 20, 'x')); // more than a pipe holds
    auto result = job.end_document();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().number, platform::kPrinterError);
}

TEST(Shell, MissingFilesAndFolders)
{
    MachineFixture machine;
    machine.write("Work/a.txt", "x");
    // The link's target exists, yet the link is expected to count as a missing file.
    fs::create_symlink(machine.host("Work/a.txt"), machine.host("Work/link.txt"));
    struct Case {
        std::string_view file;
        int code;
    };
    // Code 2 means the folder exists but the file does not; 3 means the folder or drive is
    // missing. Text with a colon that names no drive also gives 3.
    for (auto [file, code] :
        { Case { "C:\\Work\\none.txt", 2 }, Case { "C:\\Work\\link.txt", 2 }, Case { "C:\\None\\a.txt", 3 },
            Case { "Q:\\a.txt", 3 }, Case { "Size: 10 Date: 03/27/2001", 3 }, Case { "C:\\Work\\a*b", 2 } }) {
        SCOPED_TRACE(file);
        EXPECT_EQ(platform::find_executable(file).code.value(), code);
        EXPECT_EQ(platform::shell_execute_open(file).value(), code);
        EXPECT_FALSE(platform::shell_execute_open(file).succeeded());
    }
    // An existing file either has a program (above 32) or no association (31).
    auto found = platform::find_executable("c:\\work\\A.TXT");
    // The answer depends on the programs installed, so both outcomes pass; codes 2 and 3 would
    // mean that letter case kept the file from being found.
    EXPECT_TRUE(found.code.value() == platform::ShellCode::kNoAssociation
        || (found.code.succeeded() && !found.executable.empty()));
}

} // namespace
