/*
 * Turns a Windows path into a host file, finds the desktop's default application for its content
 * type, then either names that application's executable or launches it on the file. Both public
 * functions start with look_up, which settles the code for every failure before a launch, and both
 * release the application it hands over.
 */
#include "platform/shell.h"

#include "platform/errors.h"
#include "platform/windows_path.h"

#include <gio/gio.h>

namespace platform {

namespace {

struct Lookup {
    ShellCode code;
    std::string host_path;
    GAppInfo* app = nullptr; // owned by the caller when set
};

Lookup look_up(std::string_view windows_file)
{
    Lookup lookup;
    auto host = resolve(windows_file);
    if (!host) {
        // A bad file name answers 2, like a missing file; any other failure to resolve answers 3.
        lookup.code = ShellCode(
            host.error().number == kBadFileNameOrNumber ? ShellCode::kFileNotFound : ShellCode::kPathNotFound);
        return lookup;
    }
    if (!host->exists) {
        // A missing file in an existing folder answers 2, a missing folder 3.
        lookup.code = ShellCode(host->parent_exists ? ShellCode::kFileNotFound : ShellCode::kPathNotFound);
        return lookup;
    }
    lookup.host_path = host->path.string();

    GFile* file = g_file_new_for_path(lookup.host_path.c_str());
    GFileInfo* info = g_file_query_info(
        file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE, G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr, nullptr);
    gchar* content_type = nullptr;
    if (info) {
        if (char const* type = g_file_info_get_content_type(info))
            content_type = g_strdup(type);
        g_object_unref(info);
    }
    // Without a type from the query, the guess rests on the file name alone, as no content is
    // passed.
    if (!content_type)
        content_type = g_content_type_guess(lookup.host_path.c_str(), nullptr, 0, nullptr);
    g_object_unref(file);

    lookup.app = content_type ? g_app_info_get_default_for_type(content_type, FALSE) : nullptr;
    g_free(content_type);
    lookup.code = ShellCode(lookup.app ? ShellCode::kDone : ShellCode::kNoAssociation);
    return lookup;
}

} // namespace

FoundExecutable find_executable(std::string_view windows_file)
{
    FoundExecutable found;
    auto lookup = look_up(windows_file);
    found.code = lookup.code;
    if (lookup.app) {
        // An application may name no executable; the code is then still 42 with an empty string.
        if (char const* executable = g_app_info_get_executable(lookup.app))
            found.executable = executable;
        g_object_unref(lookup.app);
    }
    return found;
}

ShellCode shell_execute_open(std::string_view windows_file)
{
    auto lookup = look_up(windows_file);
    if (!lookup.app)
        return lookup.code;
    GFile* file = g_file_new_for_path(lookup.host_path.c_str());
    GList* files = g_list_append(nullptr, file);
    GError* error = nullptr;
    gboolean launched = g_app_info_launch(lookup.app, files, nullptr, &error);
    // Frees only the list cells, so the file needs its own release.
    g_list_free(files);
    g_object_unref(file);
    g_object_unref(lookup.app);
    if (launched)
        return ShellCode(ShellCode::kDone);
    int code = ShellCode::kBadFormat;
    if (error && error->domain == G_IO_ERROR && error->code == G_IO_ERROR_PERMISSION_DENIED)
        code = ShellCode::kAccessDenied;
    if (error)
        g_error_free(error);
    return ShellCode(code);
}

} // namespace platform
