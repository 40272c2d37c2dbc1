#pragma once
// The real window backend (Qt) is a module of its own, loaded the first time
// a program needs a window: a program that never shows one never loads the
// window libraries, and every program reaches main, and sets its close
// handlers, without waiting for them to load.
//
// The module is looked for, by full path only, in the folder `modules` beside
// the running program's file (a build tree, or the install's library folder
// when a program is run from there), then in the modules folders of the
// build tree's own modules folder and the library folders this build installs
// into (the programs inside a machine are copies that the setup made, and
// their own folder is the machine's). A module of another build is passed
// over. Nothing from the environment changes where.

#include "base/result.h"
#include "ui/application.h"

#include <filesystem>
#include <vector>

namespace ui {

inline constexpr char kWindowBackendModuleName[] = "korvane-qt.so";
inline constexpr char kModulesFolderName[] = "modules";
// The module's one entry: a C function that returns its BackendFactory when
// the module was built by the same build as the program (`build_stamp`, the
// program's own), and nullptr otherwise.
inline constexpr char kWindowBackendEntryName[] = "korvane_window_backend_factory";
using WindowBackendEntry = BackendFactory (*)(char const* build_stamp);

// Where the module is looked for, in order, for a program at `program_file`.
std::vector<std::filesystem::path> window_backend_module_places(std::filesystem::path const& program_file);

// Loads the module from the first of the places where it exists and returns
// its factory. Fails with every place tried and what went wrong.
[[nodiscard]] korvane::Result<BackendFactory> load_window_backend_module();

} // namespace ui
