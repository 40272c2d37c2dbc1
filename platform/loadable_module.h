#pragma once
// Code that a program loads only when it first needs it (the window
// backend), from a file named by its full path: never searched for, so no
// setting of the environment changes what code is loaded.

#include "base/result.h"

#include <filesystem>

namespace platform {

class LoadedModule {
public:
    LoadedModule() = default;
    // The address of the module's symbol `name`; nullptr when it has none.
    void* symbol(char const* name) const;
    bool loaded() const { return m_handle != nullptr; }

private:
    friend korvane::Result<LoadedModule> load_module(std::filesystem::path const&);
    explicit LoadedModule(void* handle)
        : m_handle(handle)
    {
    }
    void* m_handle = nullptr; // never closed: its code may run until the end
};

// Loads the module at `file` (an absolute path) with all its symbols bound at
// once. Fails with 53 when there is no such file, else with the loader's own
// description of what is missing (a library, a symbol).
[[nodiscard]] korvane::Result<LoadedModule> load_module(std::filesystem::path const& file);

} // namespace platform
