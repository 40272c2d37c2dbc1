/*
 * Checks the index from which two folder lists differ, by a table of list pairs and by a callback
 * that can end the comparison early.
 */
#include "survey/folder_list_difference.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

using survey::FolderList;

TEST(FolderListDifference, WhereTheListsStopBeingTheSame)
{
    struct Case {
        char const* name;
        survey::FolderList old, current;
        std::optional<std::size_t> from;
    };
    // When one list is the start of the other, the last index both share is given: two entries
    // against three give 1, not 2.
    Case const cases[] = {
        { "the same", { "C:\\", "C:\\A\\" }, { "C:\\", "C:\\A\\" }, std::nullopt },
        { "the same but for case", { "C:\\", "C:\\a\\" }, { "C:\\", "C:\\A\\" }, 1 },
        { "one differs", { "C:\\", "C:\\A\\", "C:\\B\\" }, { "C:\\", "C:\\X\\", "C:\\B\\" }, 1 },
        { "one more now", { "C:\\", "C:\\A\\" }, { "C:\\", "C:\\A\\", "C:\\B\\" }, 1 },
        { "one fewer now", { "C:\\", "C:\\A\\", "C:\\B\\" }, { "C:\\", "C:\\A\\" }, 1 },
        { "no old list", {}, { "C:\\" }, std::nullopt },
        { "no current list", { "C:\\" }, {}, std::nullopt },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(survey::first_folder_difference(c.old, c.current), c.from);
    }
}

TEST(FolderListDifference, StopsWhenAskedTo)
{
    int asked = 0;
    // The callback agrees once and refuses the second time, so nullopt comes back although index 1
    // differs.
    auto const from
        = survey::first_folder_difference({ "C:\\", "C:\\A\\" }, { "C:\\", "C:\\B\\" }, [&] { return ++asked < 2; });
    EXPECT_EQ(from, std::nullopt);
    EXPECT_EQ(asked, 2);
}

} // namespace
