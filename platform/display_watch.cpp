/*
 * Opens one X connection through libxcb, loaded at run time, and uses it to notice the server
 * going away. open() stores the connection, descriptor() gives a caller something to wait on, and
 * lost() then tells whether the connection has ended. Before open() succeeds, and again after
 * close(), descriptor() gives -1 and lost() gives false.
 */
#include "platform/display_watch.h"

#include <cstdlib>
#include <dlfcn.h>
#include <sys/socket.h>

namespace platform {

namespace {

// The four calls of the X protocol library that a watch needs.
struct DisplayLibrary {
    void* (*connect)(char const* display, int* screen) = nullptr;
    int (*has_error)(void* connection) = nullptr;
    int (*descriptor)(void* connection) = nullptr;
    void (*disconnect)(void* connection) = nullptr;
    // One missing symbol makes the whole library unusable, so open() asks this before it calls
    // through any pointer.
    bool usable() const { return connect && has_error && descriptor && disconnect; }
};

DisplayLibrary const& display_library()
{
    // Runs once, on the first call; a failed load is kept too and not tried again. The handle
    // stays open, so the pointers remain valid.
    static DisplayLibrary const library = [] {
        DisplayLibrary found;
        void* handle = ::dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return found;
        found.connect = reinterpret_cast<void* (*)(char const*, int*)>(::dlsym(handle, "xcb_connect"));
        found.has_error = reinterpret_cast<int (*)(void*)>(::dlsym(handle, "xcb_connection_has_error"));
        found.descriptor = reinterpret_cast<int (*)(void*)>(::dlsym(handle, "xcb_get_file_descriptor"));
        found.disconnect = reinterpret_cast<void (*)(void*)>(::dlsym(handle, "xcb_disconnect"));
        return found;
    }();
    return library;
}

} // namespace

bool DisplayWatch::open()
{
    if (m_connection)
        return true;
    char const* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return false;
    auto const& library = display_library();
    if (!library.usable())
        return false;
    void* connection = library.connect(display, nullptr);
    if (!connection)
        return false;
    // A failed xcb_connect still hands back a connection object, in an error state, which has to
    // be disconnected to be freed.
    if (library.has_error(connection)) {
        library.disconnect(connection);
        return false;
    }
    m_connection = connection;
    return true;
}

int DisplayWatch::descriptor() const
{
    return m_connection ? display_library().descriptor(m_connection) : -1;
}

bool DisplayWatch::lost() const
{
    if (!m_connection)
        return false;
    if (display_library().has_error(m_connection))
        return true;
    // The server closed its end: a peek reads nothing away from the connection.
    char byte = 0;
    int fd = descriptor();
    // Zero means end of stream; waiting data gives 1 and an idle connection -1, and neither counts
    // as lost.
    return fd >= 0 && ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

void DisplayWatch::close()
{
    if (m_connection)
        display_library().disconnect(m_connection);
    m_connection = nullptr;
}

} // namespace platform
