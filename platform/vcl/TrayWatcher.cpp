/*
 * Turns two independent signs of a new desktop tray, a D-Bus service registration and a change of
 * X11 selection owner, into one callback. Both start the same single-shot timer, and only its
 * timeout runs the callback. The D-Bus half is set up in any case; the X11 half needs an XCB
 * connection with XFixes, and without them no event filter is installed.
 */
#include "platform/vcl/TrayWatcher.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <cstdlib>
#include <xcb/xfixes.h>

#include "platform/vcl/Xcb.h"

namespace vcl {

TTrayWatcher::TTrayWatcher(std::function<void()> onTrayCreated, QObject* owner)
    : QObject(owner), onTrayCreated_(std::move(onTrayCreated)) {
  gather_.setSingleShot(true);
  gather_.setInterval(kGatherMs);
  connect(&gather_, &QTimer::timeout, this, [this] { onTrayCreated_(); });
  auto* statusNotifier = new QDBusServiceWatcher(QStringLiteral("org.kde.StatusNotifierWatcher"),
                                                 QDBusConnection::sessionBus(),
                                                 QDBusServiceWatcher::WatchForRegistration, this);
  // Starting a running QTimer restarts it, so the wait counts from the last sign: two at 0 and 150
  // ms give one call at about 350 ms.
  connect(statusNotifier, &QDBusServiceWatcher::serviceRegistered, &gather_, qOverload<>(&QTimer::start));
  WatchTraySelection();
}

TTrayWatcher::~TTrayWatcher() {
  xcb_connection_t* connection = XcbConnection();
  // A zero atom means WatchTraySelection returned before installing the filter, so there is
  // nothing to undo.
  if (!traySelection_ || !connection) return;
  QCoreApplication::instance()->removeNativeEventFilter(this);
  xcb_xfixes_select_selection_input(connection, XcbRootWindow(connection), traySelection_, 0);
  xcb_flush(connection);
}

void TTrayWatcher::WatchTraySelection() {
  xcb_connection_t* connection = XcbConnection();
  if (!connection) return;
  const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
  if (!xfixes || !xfixes->present) return;
  // XFixes answers only a client that has told it its version.
  free(xcb_xfixes_query_version_reply(
      connection, xcb_xfixes_query_version(connection, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION), nullptr));
  traySelection_ = XcbAtom(connection, "_NET_SYSTEM_TRAY_S0");
  if (traySelection_ == XCB_ATOM_NONE) return;
  selectionNotify_ = xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY;
  xcb_xfixes_select_selection_input(connection, XcbRootWindow(connection), traySelection_,
                                    XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
  xcb_flush(connection);
  QCoreApplication::instance()->installNativeEventFilter(this);
}

bool TTrayWatcher::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != kXcbEventType) return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  // The top bit only marks events sent by a client's SendEvent; without it 0xD7 and 0x57 compare
  // alike.
  if ((event->response_type & 0x7f) != selectionNotify_) return false;
  const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
  // An owner of XCB_NONE means the selection was given up, so no tray has come.
  if (notify->selection == traySelection_ && notify->owner != XCB_NONE) gather_.start();
  return false;  // Qt keeps its own view of selections
}

}  // namespace vcl
