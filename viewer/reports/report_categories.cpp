/*
 * Keeps the fixed texts and flags of the report categories in one table, looked up by Details
 * button number.
 */
#include "viewer/reports/report_categories.h"

namespace viewer {

ReportCategoryInfo const& category_info(ReportCategory category)
{
    // Only their position ties the rows to the ReportCategory values, so a category added or moved
    // in the enum needs its row in the same place here.
    static constexpr ReportCategoryInfo kInfo[] = {
        { "Deleted directories", "showing deleted directories", false, "Directories Removed:" },
        { "New directories", "showing new directories", false, "Directories Added:" },
        { "Deleted files", "showing deleted files", false, "Files removed:" },
        { "Changed files", "", true, "Files Modified:" },
        { "New files (asterisk at left of file name indicates file is in new directory)", "showing new files", true,
            "Files Added:" },
        { "AUTOEXEC.BAT changes", "showing AUTOEXEC.BAT changes", false, "AUTOEXEC.BAT changed:" },
        { "CONFIG.SYS changes", "showing CONFIG.SYS changes", false, "CONFIG.SYS changed:" },
        { "WIN.INI changes", "showing WIN.INI changes", false, "WIN.INI changed:" },
        { "SYSTEM.INI changes", "showing SYSTEM.INI changes", false, "SYSTEM.INI changed:" },
        { "Internet files", "", true, "Internet activity" },
    };
    // Button numbers start at 1 and the table at 0: NewFiles is 5 and takes row 4, "Files Added:".
    return kInfo[details_number(category) - 1];
}

} // namespace viewer
