#include "survey/classification.h"

#include "platform/text.h"

namespace recorder {

bool is_internet_file(std::string_view path)
{
    return platform::find_ignoring_case(path, "temporary internet file") != std::string_view::npos;
}

bool is_ignored_temp(std::string_view path, bool ignore_temp_files)
{
    if (!ignore_temp_files)
        return false;
    // The searches start at the third character, just after a drive's "C:".
    if (platform::find_ignoring_case(path, "\\temp\\", 2) != std::string_view::npos)
        return true;
    if (platform::find_ignoring_case(path, "\\history\\history.ie", 2) != std::string_view::npos)
        return true;
    return platform::ends_with_ignoring_case(path, ".tmp");
}

bool is_swap_or_registry_file(std::string_view path, std::string_view windows_folder)
{
    if (platform::ends_with_ignoring_case(path, ".swp"))
        return true;
    if (path.size() <= windows_folder.size() || !platform::starts_with_ignoring_case(path, windows_folder))
        return false;
    auto name = path.substr(windows_folder.size());
    return platform::equals_ignoring_case(name, "SYSTEM.DAT") || platform::equals_ignoring_case(name, "USER.DAT");
}

} // namespace recorder
