#pragma once
// The X display that the session's windows stand on, watched without the
// window toolkit. A program that shows no window (the resident recorder)
// still takes the display's end for the end of the session: the X server
// ends with the session, before the session's own signal arrives. The
// display library is loaded only when a watch is opened, as the linked
// libraries are found.

namespace platform {

class DisplayWatch {
public:
    DisplayWatch() = default;
    ~DisplayWatch() { close(); }
    DisplayWatch(DisplayWatch const&) = delete;
    DisplayWatch& operator=(DisplayWatch const&) = delete;

    // Connects to the display that DISPLAY names; false when none is named,
    // the display library is missing or the server cannot be reached.
    bool open();
    // The connection's descriptor, to wait on; -1 when not open.
    int descriptor() const;
    // True once the server has closed its end of the connection.
    bool lost() const;
    void close();

private:
    void* m_connection = nullptr;
};

} // namespace platform
