#include "platform/vcl/FramePosition.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QPointer>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "platform/vcl/Xcb.h"

namespace vcl {

namespace {

template <typename T>
using TReply = std::unique_ptr<T, decltype(&std::free)>;

class TFrameFollower : public QAbstractNativeEventFilter {
 public:
  static TFrameFollower& Instance() {
    static auto* follower = [] {
      auto* created = new TFrameFollower;
      QCoreApplication::instance()->installNativeEventFilter(created);
      return created;
    }();
    return *follower;
  }

  void Follow(QWidget* window, xcb_connection_t* connection) {
    const auto id = static_cast<xcb_window_t>(window->winId());
    windows_[id] = window;
    WatchFrames(connection, id, ParentOf(connection, id));
  }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (eventType != kXcbEventType) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    xcb_connection_t* connection = XcbConnection();
    switch (event->response_type & 0x7f) {
      case XCB_REPARENT_NOTIFY: {
        const auto* reparent = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
        if (reparent->event == reparent->window && windows_.count(reparent->window))
          WatchFrames(connection, reparent->window, reparent->parent);
        break;
      }
      case XCB_CONFIGURE_NOTIFY: {
        const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
        const auto [first, last] = frames_.equal_range(configure->window);
        std::vector<xcb_window_t> inside;
        for (auto frame = first; frame != last; ++frame) inside.push_back(frame->second);
        for (const xcb_window_t window : inside) Sync(connection, window);
        break;
      }
      case XCB_DESTROY_NOTIFY: {
        const auto* destroy = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
        frames_.erase(destroy->window);
        if (windows_.erase(destroy->window)) Forget(destroy->window);
        break;
      }
      default:
        break;
    }
    return false;  // the toolkit handles every event as before
  }

 private:
  // Watches the moves of every window between Window and the root, then
  // tells the place once: the frame may have moved before it was watched.
  void WatchFrames(xcb_connection_t* connection, xcb_window_t window, xcb_window_t parent) {
    Forget(window);
    const xcb_window_t root = XcbRootWindow(connection);
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    for (xcb_window_t frame = parent; frame != XCB_NONE && frame != root; frame = ParentOf(connection, frame)) {
      // A frame gone meanwhile only fails this request.
      std::free(xcb_request_check(connection,
                                  xcb_change_window_attributes_checked(connection, frame, XCB_CW_EVENT_MASK, &mask)));
      frames_.emplace(frame, window);
    }
    Sync(connection, window);
  }

  void Forget(xcb_window_t window) {
    std::erase_if(frames_, [window](const auto& entry) { return entry.second == window; });
  }

  // XCB_NONE when the window is gone.
  static xcb_window_t ParentOf(xcb_connection_t* connection, xcb_window_t window) {
    xcb_generic_error_t* error = nullptr;
    TReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), &error), &std::free);
    std::free(error);
    return tree ? tree->parent : xcb_window_t(XCB_NONE);
  }

  // Tells the toolkit where the window really is, in the synthetic notice
  // the window manager should have sent. The notice goes out even when the
  // widget's geometry looks right: the toolkit may hold a stale place that it
  // has not delivered yet, and the notice lands after it.
  void Sync(xcb_connection_t* connection, xcb_window_t window) {
    const auto found = windows_.find(window);
    if (found == windows_.end()) return;
    if (!found->second) {
      windows_.erase(found);
      Forget(window);
      return;
    }
    xcb_generic_error_t* sizeError = nullptr;
    xcb_generic_error_t* placeError = nullptr;
    const xcb_get_geometry_cookie_t sizeCookie = xcb_get_geometry(connection, window);
    const xcb_translate_coordinates_cookie_t placeCookie =
        xcb_translate_coordinates(connection, window, XcbRootWindow(connection), 0, 0);
    TReply<xcb_get_geometry_reply_t> size(xcb_get_geometry_reply(connection, sizeCookie, &sizeError), &std::free);
    TReply<xcb_translate_coordinates_reply_t> place(
        xcb_translate_coordinates_reply(connection, placeCookie, &placeError), &std::free);
    std::free(sizeError);
    std::free(placeError);
    if (!size || !place) return;
    xcb_configure_notify_event_t notice{};
    notice.response_type = XCB_CONFIGURE_NOTIFY;
    notice.event = window;
    notice.window = window;
    notice.above_sibling = XCB_NONE;
    notice.x = place->dst_x;
    notice.y = place->dst_y;
    notice.width = size->width;
    notice.height = size->height;
    xcb_send_event(connection, 0, window, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&notice));
    xcb_flush(connection);
  }

  std::map<xcb_window_t, QPointer<QWidget>> windows_;
  std::multimap<xcb_window_t, xcb_window_t> frames_;  // a frame and a window inside it
};

}  // namespace

void FollowFramePosition(QWidget* Window) {
  xcb_connection_t* connection = XcbConnection();
  if (!connection || !Window->isWindow()) return;
  TFrameFollower::Instance().Follow(Window, connection);
}

}  // namespace vcl
