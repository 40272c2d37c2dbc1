/*
 * Checks which paths count as internet files, as temporary files to ignore, or as swap and
 * registry files, with near misses beside the matches.
 */
#include "survey/classification.h"

#include <gtest/gtest.h>

using namespace survey;

TEST(Classification, InternetFiles)
{
    EXPECT_TRUE(survey::is_internet_file("C:\\WINDOWS\\Temporary Internet Files\\a.gif"));
    EXPECT_TRUE(survey::is_internet_file("c:\\x\\TEMPORARY INTERNET FILES\\"));
    EXPECT_FALSE(survey::is_internet_file("C:\\WINDOWS\\Temporary Files\\a.gif"));
}

TEST(Classification, IgnoredTempOnlyWhenAsked)
{
    struct Case {
        char const* path;
        bool ignored;
    };
    for (auto c : { Case { "C:\\WINDOWS\\TEMP\\", true }, Case { "C:\\WINDOWS\\temp\\x\\y.txt", true },
             Case { "C:\\Temp\\", true }, Case { "\\temp\\x", false }, Case { "C:\\TEMPORARY\\", false },
             Case { "C:\\WINDOWS\\History\\History.IE5\\", true }, Case { "C:\\a.TMP", true }, Case { "x.tmp", true },
             Case { "C:\\a.tmpx", false } }) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(survey::is_ignored_temp(c.path, true), c.ignored);
        EXPECT_FALSE(survey::is_ignored_temp(c.path, false));
    }
}

TEST(Classification, SwapAndRegistryFiles)
{
    struct Case {
        char const* path;
        bool excluded;
    };
    // The registry files count only directly in the Windows folder passed in, whatever their
    // letter case; D:\pagefile.swp counts although it lies outside that folder.
    for (auto c : { Case { "C:\\WINDOWS\\WIN386.SWP", true }, Case { "D:\\pagefile.swp", true },
             Case { "C:\\WINDOWS\\system.dat", true }, Case { "c:\\windows\\USER.DAT", true },
             Case { "C:\\DATA\\SYSTEM.DAT", false }, Case { "C:\\WINDOWS\\SYSTEM\\USER.DAT", false },
             Case { "C:\\WINDOWS\\SYSTEM.DAT.BAK", false } }) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(survey::is_swap_or_registry_file(c.path, "C:\\WINDOWS\\"), c.excluded);
    }
}
