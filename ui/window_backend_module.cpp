#include "ui/window_backend_module.h"

#include "platform/errors.h"
#include "platform/loadable_module.h"
#include "platform/program_file.h"

#include <string_view>

namespace ui {

namespace {

// The modules folders of the install, ':'-separated, fixed when the build is
// configured.
constexpr std::string_view kInstalledModuleFolders = KORVANE_MODULE_FOLDERS;
// Which build this program is of; a module answers only to its own build's.
constexpr char kBuildStamp[] = KORVANE_BUILD_STAMP;

} // namespace

std::vector<std::filesystem::path> window_backend_module_places(std::filesystem::path const& program_file)
{
    std::vector<std::filesystem::path> places;
    auto add = [&places](std::filesystem::path folder) {
        if (!folder.is_absolute())
            return;
        auto place = (folder / kWindowBackendModuleName).lexically_normal();
        for (auto const& known : places)
            if (known == place)
                return;
        places.push_back(std::move(place));
    };
    if (!program_file.empty())
        add(program_file.parent_path() / kModulesFolderName);
    std::string_view folders = kInstalledModuleFolders;
    while (!folders.empty()) {
        auto end = folders.find(':');
        add(std::filesystem::path(folders.substr(0, end)));
        folders = end == std::string_view::npos ? std::string_view() : folders.substr(end + 1);
    }
    return places;
}

korvane::Result<BackendFactory> load_window_backend_module()
{
    std::string tried;
    for (auto const& place : window_backend_module_places(platform::own_program_file())) {
        auto module = platform::load_module(place);
        if (!module) {
            if (module.error().number == platform::kFileNotFound) {
                tried += (tried.empty() ? "" : ", ") + place.string();
                continue;
            }
            // A module that is there but cannot be loaded is not passed over
            // for another one: the reason is what the user needs to see.
            return module.error();
        }
        auto entry = reinterpret_cast<WindowBackendEntry>(module->symbol(kWindowBackendEntryName));
        if (!entry) {
            korvane::Error error;
            error.number = platform::kPathFileAccessError;
            error.description = "not a window backend";
            error.path = place.string();
            return error;
        }
        // A module of another build (an installed package beside a build
        // tree) is passed over for the next place.
        if (BackendFactory factory = entry(kBuildStamp))
            return factory;
        tried += (tried.empty() ? "" : ", ") + place.string() + " (of another build)";
    }
    korvane::Error error;
    error.number = platform::kFileNotFound;
    error.description = "no window backend module";
    error.path = tried.empty() ? std::string(kWindowBackendModuleName) : tried;
    return error;
}

} // namespace ui
