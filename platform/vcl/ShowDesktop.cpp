/*
 * Speaks the window manager's root-window protocol over the program's xcb connection. The two
 * queries read root properties through Property32, where a missing property and a failed request
 * both give an empty list and so count as "no". The setter only sends a request and does not wait
 * for its effect. Without a connection the queries answer false and the setter does nothing.
 */
#include "platform/vcl/ShowDesktop.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/vcl/Xcb.h"

namespace vcl {
namespace {

// The 32-bit values of a window's property; none when the window or the
// property is missing.
std::vector<uint32_t> Property32(xcb_connection_t* connection, xcb_window_t window, const char* name,
                                 xcb_atom_t type) {
  xcb_generic_error_t* error = nullptr;
  // The length argument counts 32-bit units, so at most 1024 values are read.
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, XcbAtom(connection, name), type, 0, 1024), &error);
  std::free(error);
  std::vector<uint32_t> values;
  if (reply && reply->format == 32) {
    const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
    // The reply's length is in bytes: 12 bytes give 3 values.
    values.assign(data, data + xcb_get_property_value_length(reply) / 4);
  }
  std::free(reply);
  return values;
}

// A window manager is running when its check window names itself; what it
// left on the root window after it ended does not count.
bool WindowManagerRunning(xcb_connection_t* connection, xcb_window_t root) {
  const std::vector<uint32_t> check = Property32(connection, root, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW);
  // The root names a window, and that window must carry the same property with its own id. If the
  // window is gone, the second read is empty and differs from check.
  return !check.empty() && Property32(connection, check[0], "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW) == check;
}

}  // namespace

bool ShowDesktopSupported() {
  xcb_connection_t* connection = XcbConnection();
  if (!connection) return false;
  const xcb_window_t root = XcbRootWindow(connection);
  if (!WindowManagerRunning(connection, root)) return false;
  const std::vector<uint32_t> supported = Property32(connection, root, "_NET_SUPPORTED", XCB_ATOM_ATOM);
  return std::ranges::find(supported, XcbAtom(connection, "_NET_SHOWING_DESKTOP")) != supported.end();
}

bool ShowingDesktop() {
  xcb_connection_t* connection = XcbConnection();
  if (!connection) return false;
  const std::vector<uint32_t> showing =
      Property32(connection, XcbRootWindow(connection), "_NET_SHOWING_DESKTOP", XCB_ATOM_CARDINAL);
  return !showing.empty() && showing[0] != 0;
}

void SetShowingDesktop(bool On) {
  xcb_connection_t* connection = XcbConnection();
  if (!connection) return;
  const xcb_window_t root = XcbRootWindow(connection);
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = root;
  message.type = XcbAtom(connection, "_NET_SHOWING_DESKTOP");
  message.data.data32[0] = On ? 1 : 0;
  // The message goes to the root window with the substructure masks because a window manager
  // listens there for such requests.
  xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&message));
  // No reply is awaited that would push the request out, so it is flushed from the buffer here.
  xcb_flush(connection);
}

}  // namespace vcl
