// The entry of the window backend's module (korvane-qt.so), which the
// programs load when they first need a window (ui/window_backend_module.h).
#include "ui/qt/qt_backend.h"
#include "ui/window_backend_module.h"

#include <string_view>
#include <type_traits>

extern "C" __attribute__((visibility("default"))) ui::BackendFactory korvane_window_backend_factory(
    char const* build_stamp)
{
    static_assert(std::is_same_v<decltype(&korvane_window_backend_factory), ui::WindowBackendEntry>);
    if (!build_stamp || std::string_view(build_stamp) != KORVANE_BUILD_STAMP)
        return nullptr;
    return &ui::QtBackend::make;
}
