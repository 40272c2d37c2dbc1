#pragma once
// The connection to the display that the windows live on. A display that
// goes away (the X server ends with the session, before the session's own
// signal arrives) is noticed here before Qt notices it, since Qt ends the
// process on the spot once it finds its connection broken.

namespace ui {

// The descriptor of the display connection, to wait on; -1 when the
// window system has none to offer (offscreen, Wayland).
int display_descriptor();
// True once the display's end of the connection has closed or the
// connection has failed. Qt must not run events any more after that.
bool display_lost();

} // namespace ui
