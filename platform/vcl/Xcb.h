#pragma once
// The X server connection of Qt's xcb platform, for the platform units that
// speak X11 themselves (hot keys, the tray's selection).
#include <xcb/xcb.h>

namespace vcl {

// nullptr when Qt does not run on xcb.
xcb_connection_t* XcbConnection();
// The atom of name; XCB_ATOM_NONE when the server does not answer.
xcb_atom_t XcbAtom(xcb_connection_t* connection, const char* name);
// The root window of the first screen.
xcb_window_t XcbRootWindow(xcb_connection_t* connection);
// The name of Qt's native events that carry an xcb_generic_event_t.
inline constexpr char kXcbEventType[] = "xcb_generic_event_t";

}  // namespace vcl
