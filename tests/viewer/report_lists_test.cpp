// The list lines of the report window: the Size Only filter, and the lines of a
// configuration file's changes in both kinds of report.

#include "viewer/reports/config_change_lines.h"
#include "viewer/reports/size_only_filter.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// The filter reads the two numbers after "Size:" and ignores the dates, so an entry whose date
// alone changed is not listed.
TEST(SizeOnlyFilter, KeepsAnEntryOnlyWhenItsSizesDiffer)
{
    struct Case {
        char const* details;
        bool listed;
    };
    // -1 takes part as an ordinary number, so -1 => 0 counts as a difference. 3000000000 and
    // 3000000001 lie above the signed 32-bit limit of 2147483647 and must still be told apart. "1
    // 2" is read as 12 and so equals 12. A missing second size, as in "7 =>", counts as different,
    // while a text without any sizes is not listed.
    Case const cases[] = {
        { "Size: 512 => 640      Date: 01/01/2024 08:00:00 UTC => 01/02/2024 08:00:00 UTC", true },
        { "Size: 512 => 512      Date: 01/01/2024 08:00:00 UTC => 01/02/2024 08:00:00 UTC", false },
        { "Size:-1 => 0      Date: -1 => 01/02/2024 08:00:00 UTC", true },
        { "Size:-1 => -1      Date: a => b", false },
        { "Size: 0 => 0      Date: a => b", false },
        { "Size: 3000000000 => 3000000001      Date: a => b", true },
        { "Size: 1 2 => 12      Date: a => b", false }, // blanks inside a number are ignored
        { "", false },
        { "no sizes at all", false },
        { "Size: 7 =>", true },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.details);
        EXPECT_EQ(viewer::size_only_filter(c.details), c.listed);
    }
}

// The four lists are told apart only by position: added, removed, then the old and new sides of
// the changed lines. Entry i of changed_old belongs with entry i of changed_new, so both need the
// same length.
survey::ConfigDiff diff(
    survey::ConfigDiffStatus status, Lines added, Lines removed, Lines changed_old, Lines changed_new)
{
    survey::ConfigDiff d;
    d.status = status;
    d.added = std::move(added);
    d.removed = std::move(removed);
    d.changed_old = std::move(changed_old);
    d.changed_new = std::move(changed_new);
    return d;
}

TEST(ConfigChangeLines, TheLiveReportShowsNoticesHeadingsAndPairs)
{
    std::string const warning
        = " Warning! Due to the menu structure of this file, this report may not be totally accurate or complete.";
    struct Case {
        char const* name;
        survey::ConfigDiff diff;
        Lines lines;
    };
    // A kind without lines gets no heading. One changed line takes four lines of output after its
    // heading: the old text, "changed to", the new text and a rule of 33 dashes. For GaveUp the
    // numbered lines travel in the "added" list, yet they appear under the three notices without
    // the "were added" heading and its count.
    Case const cases[] = {
        { "nothing", diff(survey::ConfigDiffStatus::Compared, {}, {}, {}, {}), {} },
        { "boot menu in the current file adds nothing",
            diff(survey::ConfigDiffStatus::BootMenuInCurrentFile, {}, {}, {}, {}), {} },
        { "all three kinds, in the order added, removed, changed",
            diff(survey::ConfigDiffStatus::Compared, { "a1", "a2" }, { "r1" }, { "old" }, { "new" }),
            { "* * * * * * The following 2 line(s) were added * * * * * *", "a1", "a2",
                "* * * * * * The following 1 line(s) were removed * * * * * *", "r1",
                "* * * * * * The following 1 line(s) were changed * * * * * *", "old", "changed to", "new",
                std::string(33, '-') } },
        { "boot menu in the stored copy warns first",
            diff(survey::ConfigDiffStatus::BootMenuInStoredCopy, { "x" }, {}, {}, {}),
            { warning, "* * * * * * The following 1 line(s) were added * * * * * *", "x" } },
        { "a give-up lists the numbered lines once and nothing else",
            diff(survey::ConfigDiffStatus::GaveUp, { "Old 1: a", "New 1: b", "Old 2: ", "New 2: c" }, {}, {}, {}),
            { " ATTENTION. The changes made in this file were so complex that Korvane was unable to analyze them.",
                " The two files are therefore listed below showing each line number of the old and new files.",
                " " + std::string(91, '-'), "Old 1: a", "New 1: b", "Old 2: ", "New 2: c" } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(viewer::config_diff_lines(c.diff), c.lines);
    }
}

// An entry has two forms. Without a diff it is judged by its stored lines; with one, by the diff's
// status and lists.
TEST(ConfigChangeLines, AnEntryCountsAsChangedByItsOwnForm)
{
    // With neither a diff nor stored lines there is nothing to report.
    viewer::ConfigChangeEntry stored;
    EXPECT_FALSE(stored.changed());
    stored.stored_lines = { "----Following line was added----", "x" };
    EXPECT_TRUE(stored.changed());
    // Stored lines come out exactly as they are, with no headings or counts added.
    EXPECT_EQ(viewer::config_change_lines(stored), stored.stored_lines);

    viewer::ConfigChangeEntry live;
    // Having a diff is not enough: a comparison that found nothing leaves the entry unchanged.
    live.diff = diff(survey::ConfigDiffStatus::Compared, {}, {}, {}, {});
    EXPECT_FALSE(live.changed());
    // This status alone makes the entry count as changed, although the test above shows that it
    // produces no lines. An entry can therefore be listed with nothing beneath it.
    live.diff->status = survey::ConfigDiffStatus::BootMenuInCurrentFile;
    EXPECT_TRUE(live.changed());
    // Replacing the whole diff also resets the status to Compared, so the single removed line is
    // what makes this entry changed.
    live.diff = diff(survey::ConfigDiffStatus::Compared, {}, { "gone" }, {}, {});
    EXPECT_TRUE(live.changed());
}

} // namespace
