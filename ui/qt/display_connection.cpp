#include "ui/qt/display_connection.h"

#include <QGuiApplication>

#if KORVANE_HAS_XCB
#include <sys/socket.h>
#include <xcb/xcb.h>
#endif

namespace ui {

#if KORVANE_HAS_XCB

namespace {

xcb_connection_t* x11_connection()
{
#if QT_CONFIG(xcb)
    if (qGuiApp)
        if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
            return x11->connection();
#endif
    return nullptr;
}

} // namespace

int display_descriptor()
{
    xcb_connection_t* connection = x11_connection();
    if (!connection || xcb_connection_has_error(connection))
        return -1;
    return xcb_get_file_descriptor(connection);
}

bool display_lost()
{
    xcb_connection_t* connection = x11_connection();
    if (!connection)
        return false;
    if (xcb_connection_has_error(connection))
        return true;
    // The server closed its end: Qt's reader thread may not have seen it yet.
    // A peek reads nothing away from that thread.
    int descriptor = xcb_get_file_descriptor(connection);
    char byte = 0;
    return descriptor >= 0 && ::recv(descriptor, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

#else

int display_descriptor()
{
    return -1;
}
bool display_lost()
{
    return false;
}

#endif

} // namespace ui
