/*
 * Decides from the text of a path or name alone, without opening a file, which kind of file it is.
 * The tests are independent of each other and keep no state, apart from the shortcut name, which
 * is built once and shared by the last two.
 */
#include "survey/classification.h"

#include "base/program_files.h"
#include "platform/text.h"

#include <string>

namespace survey {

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
    if (is_swap_name(path))
        return true;
    // The length test leaves at least one character for the name. The rest is compared whole, so
    // with "C:\WINDOWS\" the path "C:\WINDOWS\USER.DAT" matches but "C:\WINDOWS\OLD\USER.DAT" does
    // not.
    if (path.size() <= windows_folder.size() || !platform::starts_with_ignoring_case(path, windows_folder))
        return false;
    auto name = path.substr(windows_folder.size());
    return platform::equals_ignoring_case(name, "SYSTEM.DAT") || platform::equals_ignoring_case(name, "USER.DAT");
}

bool is_swap_name(std::string_view name)
{
    return platform::ends_with_ignoring_case(name, ".swp");
}

bool is_internet_index(std::string_view path)
{
    return platform::ends_with_ignoring_case(path, "index.dat");
}

namespace {

std::string const& own_shortcut_name()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static std::string const name = std::string(korvane::program_files::kProductName) + ".lnk";
    return name;
}

} // namespace

bool ends_in_own_shortcut(std::string_view path)
{
    return platform::ends_with_ignoring_case(path, own_shortcut_name());
}

bool is_own_shortcut_name(std::string_view name)
{
    // Compares the whole text, so a path with a folder in front does not match here;
    // ends_in_own_shortcut accepts it.
    return platform::equals_ignoring_case(name, own_shortcut_name());
}

} // namespace survey
