/*
 * Builds each folder by appending fixed parts, a startup folder extending its programs folder; the
 * all-users pair ignores the machine's Windows folder and stays on C:.
 */
#include "platform/start_menu.h"

namespace platform {

static std::string with_backslash(std::string_view folder)
{
    std::string out(folder);
    // An empty folder becomes a lone backslash; a closing slash of either kind is kept.
    if (out.empty() || (out.back() != '\\' && out.back() != '/'))
        out += '\\';
    return out;
}

std::string user_programs_folder(std::string_view windows_folder)
{
    return with_backslash(windows_folder) + "Start Menu\\Programs\\";
}

std::string user_startup_folder(std::string_view windows_folder)
{
    return user_programs_folder(windows_folder) + "StartUp\\";
}

std::string all_users_programs_folder()
{
    return "C:\\WINDOWS\\All Users\\Start Menu\\Programs\\";
}

std::string all_users_startup_folder()
{
    return all_users_programs_folder() + "Startup\\";
}

} // namespace platform
