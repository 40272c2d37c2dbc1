/*
 * Loads a shared module from an absolute path and looks up symbols in it.
 */
#include "platform/loadable_module.h"

#include "platform/errors.h"

#include <dlfcn.h>
#include <sys/stat.h>

namespace platform {

void* LoadedModule::symbol(char const* name) const
{
    // Without the check, an empty module would pass a null handle, which glibc takes as a search
    // through the whole program.
    return m_handle ? ::dlsym(m_handle, name) : nullptr;
}

korvane::Result<LoadedModule> load_module(std::filesystem::path const& file)
{
    struct stat status { };
    if (!file.is_absolute() || ::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return make_error(kFileNotFound, file.string());
    // RTLD_NOW makes a missing symbol fail here rather than at its first call; RTLD_LOCAL keeps
    // the module's symbols from resolving those of libraries loaded later.
    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        char const* reason = ::dlerror();
        korvane::Error error;
        error.number = kPathFileAccessError;
        error.description = reason ? reason : "cannot be loaded";
        error.path = file.string();
        return error;
    }
    return LoadedModule(handle);
}

} // namespace platform
