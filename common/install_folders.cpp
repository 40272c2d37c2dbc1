#include "common/install_folders.h"

#include "common/file_tests.h"
#include "platform/program_file.h"
#include "platform/windows_api.h"
#include "platform/windows_path.h"

namespace common {

std::string find_install_folder()
{
    // A drive that is missing or cannot be read holds no folder; e: is
    // taken without a test, so the settings test reports what is missing.
    for (char const* candidate : { "c:\\ORNEX", "d:\\ORNEX" }) {
        std::string folder = candidate;
        if (folder_exists(folder))
            return std::string(candidate) + "\\";
    }
    return "e:\\ORNEX\\";
}

std::string viewer_install_folder()
{
    auto own = platform::to_windows_path(platform::own_program_file());
    if (!own)
        return find_install_folder();
    auto last = own->find_last_of('\\');
    if (last == std::string::npos)
        return find_install_folder();
    return own->substr(0, last + 1);
}

std::string windows_folder()
{
    std::string folder = platform::get_windows_directory();
    if (folder.empty() || folder.back() != '\\')
        folder += '\\';
    return folder;
}

} // namespace common
