/*
 * Borrows the X server connection that Qt already holds and answers two lookups on it, an atom by
 * name and a root window.
 */
#include "platform/vcl/Xcb.h"

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>

namespace vcl {

xcb_connection_t* XcbConnection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

xcb_atom_t XcbAtom(xcb_connection_t* connection, const char* name) {
  // xcb leaves freeing the reply to the caller; without a reply the pointer is null, which free
  // accepts.
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

xcb_window_t XcbRootWindow(xcb_connection_t* connection) {
  return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

}  // namespace vcl
