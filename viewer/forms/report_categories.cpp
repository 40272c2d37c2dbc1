/*
 * Maps each report category to its fixed texts and flag through one constant table.
 */
#include "viewer/forms/report_categories.h"

namespace viewer {

ReportCategoryInfo const& category_info(ReportCategory category)
{
    // Rows must stay in details_number order, which counts from 1: number 4 reads index 3,
    // "Changed files". Being static, the table outlives the call, so the returned reference stays
    // valid.
    static constexpr ReportCategoryInfo kInfo[] = {
        { "Deleted directories", "showing deleted directories", false },
        { "New directories", "showing new directories", false },
        { "Deleted files", "showing deleted files", false },
        { "Changed files", "", true },
        { "New files (asterisk at left of file name indicates file is in new directory)", "showing new files", true },
        { "AUTOEXEC.BAT changes", "showing AUTOEXEC.BAT changes", false },
        { "CONFIG.SYS changes", "showing CONFIG.SYS changes", false },
        { "WIN.INI changes", "showing WIN.INI changes", false },
        { "SYSTEM.INI changes", "showing SYSTEM.INI changes", false },
        { "Internet files", "", true },
    };
    return kInfo[details_number(category) - 1];
}

} // namespace viewer
