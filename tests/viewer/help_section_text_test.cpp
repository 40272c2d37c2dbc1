#include "viewer/help_section_text.h"

#include "platform/text.h"
#include "tests/support/machine_fixture.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace {

using viewer::help_section_text;

TEST(HelpSectionText, CutsBetweenTheTextsIgnoringCase)
{
    std::string const file = "Intro\r\nPASSWORD help: type it.\r\nAutopurge next\r\nend Autopurge again";
    struct Case {
        char const* start;
        char const* end;
        char const* shown;
    };
    Case const cases[] = {
        { "", "", "Intro\r\nPASSWORD help: type it.\r\nAutopurge next\r\nend Autopurge again" },
        { "password help", "autopurge", "PASSWORD help: type it.\r\n" },
        // The end text is looked for only after the start: its earlier place does not count.
        { "next", "AUTOPURGE", "next\r\nend " },
        // A text that is not found leaves its side uncut.
        { "no such start", "type it", "Intro\r\nPASSWORD help: " },
        { "Autopurge", "no such end", "Autopurge next\r\nend Autopurge again" },
        // An end text right at the start of what remains leaves nothing.
        { "intro", "INTRO", "" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " / " + c.end);
        EXPECT_EQ(help_section_text(file, c.start, c.end), c.shown);
    }
}

TEST(HelpSectionText, LeavesBytesBeyondAsciiAlone)
{
    // Only ASCII letters fold: "É" and "é" are different texts.
    std::string const file = "caf\xC3\xA9 CAF\xC3\x89 end";
    EXPECT_EQ(help_section_text(file, "CAF\xC3\x89", "END"), "CAF\xC3\x89 ");
    EXPECT_EQ(help_section_text(file, "caf\xC3\x89", ""), "CAF\xC3\x89 end");
}

std::string instruction_file()
{
    std::ifstream in(std::string(KORVANE_SOURCE_DIR) + "/viewer/ORNEX.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct HelpButton {
    char const* window;
    char const* start;
    char const* end;
};

HelpButton const kHelpButtons[] = {
    { "ConfigureSearchForm", "This configuration screen has various check boxes that", "Additional configurations" },
    { "AutoPurgeForm", "The Korvane Recorder program keeps adding reports of changes", "Manual purging" },
    { "PasswordForm", "If more than one person uses the computer and you are using Korvane", "2) Set Autopurge" },
    { "ReportForm", "This screen shows the number of new files, changed files, new directories, and so",
        "Check Start/Stop times" },
    { "BackupForm", " The Backup screen shows a list of all new or modified files within the time period specified by",
        "Check Start/Stop times" },
    { "DateRangeForm", "To get a report on changes that have occurred during your current computer session,",
        "second dropdown box. You would then click on the Ok button." },
};

// Each help button finds its start text and, after it, its end text, so it
// shows a section of its own and not the rest of the file.
TEST(InstructionFile, GivesEveryHelpButtonItsOwnSection)
{
    auto const file = instruction_file();
    ASSERT_GT(file.size(), 4000u);
    EXPECT_EQ(help_section_text(file, "", ""), file);
    for (auto const& button : kHelpButtons) {
        SCOPED_TRACE(button.window);
        auto section = help_section_text(file, button.start, button.end);
        ASSERT_EQ(section.rfind(button.start, 0), 0u) << "start text missing";
        EXPECT_LT(section.size() + std::string_view(button.end).size(), file.size() - file.find(button.start))
            << "end text missing after the start text";
        EXPECT_GT(section.size(), 300u) << "section too short to help";
        // The section reads whole: it stops after a full sentence, never
        // in the middle of one where its end text is a sentence's tail.
        auto last = section.find_last_not_of(" \r\n");
        ASSERT_NE(last, std::string::npos);
        EXPECT_NE(std::string_view(".!?").find(section[last]), std::string_view::npos)
            << "ends with: " << section.substr(section.size() > 60 ? section.size() - 60 : 0);
        // No other window's section begins inside this one; the report
        // window's section holds the backup screen's, as both end at the same heading.
        for (auto const& other : kHelpButtons) {
            if (&other == &button || std::string_view(other.window) == "BackupForm")
                continue;
            EXPECT_EQ(section.find(other.start), std::string::npos) << other.window;
        }
    }
}

TEST(InstructionFile, HoldsTheMarkerTextsInTheOrderOfTheWindows)
{
    auto const file = instruction_file();
    std::vector<std::string> const in_order = {
        "To get a report on changes that have occurred during your current computer session,",
        "second dropdown box. You would then click on the Ok button.",
        "This screen shows the number of new files, changed files, new directories, and so",
        " The Backup screen shows a list of all new or modified files within the time period specified by",
        "Check Start/Stop times",
        "This configuration screen has various check boxes that",
        "Additional configurations",
        "If more than one person uses the computer and you are using Korvane",
        "2) Set Autopurge",
        "The Korvane Recorder program keeps adding reports of changes",
        "Manual purging",
    };
    std::size_t from = 0;
    for (auto const& text : in_order) {
        SCOPED_TRACE(text);
        auto at = platform::find_ignoring_case(file, text, from);
        ASSERT_NE(at, std::string::npos);
        from = at + text.size();
    }
    // Written as the system writes text: lines ended by CR LF.
    auto lines = testing_support::lines_of(file);
    EXPECT_EQ(testing_support::crlf(lines), file);
}

} // namespace
