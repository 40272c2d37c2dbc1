/*
 * Splits the text after the drive letter at either separator and joins the pieces to the drive's
 * root with single slashes, returning an empty string at the first refused component.
 */
#include "platform/written_host_path.h"

namespace platform {

std::string written_host_path(Machine const& machine, std::string_view windows_path)
{
    if (windows_path.size() < 2 || windows_path[1] != ':')
        return {};
    auto drive = machine.drive(windows_path[0]);
    if (!drive)
        return {};
    std::string host = drive->root.string();
    std::string_view rest = windows_path.substr(2);
    while (!rest.empty()) {
        auto end = rest.find_first_of("\\/");
        auto name = rest.substr(0, end);
        if (name == "." || name == ".." || name.find('\0') != std::string_view::npos)
            return {};
        // Leading, doubled and closing separators give empty names: \A\\B yields "", A, "", B and
        // adds /A/B.
        if (!name.empty()) {
            if (host.empty() || host.back() != '/')
                host += '/';
            host += name;
        }
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    char const last = windows_path.back();
    if ((last == '\\' || last == '/') && host.back() != '/')
        host += '/';
    return host;
}

} // namespace platform
