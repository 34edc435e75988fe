// The X11 states of layered windows, on the test's private X server.
#include <gtest/gtest.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QRegion>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "platform/vcl/LayeredWindow.h"
#include "platform/vcl/Threads.h"

namespace {

// Qt's own connection, so what is asked here is answered after the requests Qt has already made on
// it. The interface is null on other platforms, which is why each test checks for xcb before it
// calls any helper.
xcb_connection_t* Connection() {
  return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// The 0 lets the server create an atom it does not know yet, so a name no one has used still gives
// a valid atom; XCB_ATOM_NONE stands for a failed request. Replies of xcb are allocated with
// malloc and belong to the caller, hence the deleter.
xcb_atom_t Atom(const char* name) {
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(Connection(), xcb_intern_atom(Connection(), 0, std::strlen(name), name), nullptr),
      &std::free);
  return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The 32-bit items of a window property; empty when it is not set.
std::vector<uint32_t> Property(const QWidget& window, const char* name) {
  // winId() creates the native window if there is none yet.
  const auto id = static_cast<xcb_window_t>(window.winId());
  // The length counts units of 32 bits, so at most 64 items are read.
  const xcb_get_property_cookie_t cookie =
      xcb_get_property(Connection(), 0, id, Atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 64);
  std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
      xcb_get_property_reply(Connection(), cookie, nullptr), &std::free);
  // An unset property is answered with format 0, so it comes back empty just like a failed
  // request.
  if (!reply || reply->format != 32) return {};
  const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
  // The value length is in bytes, four for each item.
  return std::vector<uint32_t>(data, data + xcb_get_property_value_length(reply.get()) / 4);
}

bool Contains(const std::vector<uint32_t>& items, uint32_t item) {
  return std::find(items.begin(), items.end(), item) != items.end();
}

TEST(LayeredWindowX11Test, TheDesktopModeIsStickyOnEveryWorkspaceAndBelowTheOthers) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "no X server";
  vcl::TLayeredWindow desktop(vcl::TLayeredMode::Desktop), onTop(vcl::TLayeredMode::StayOnTop);
  QImage picture(20, 20, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::red);
  for (vcl::TLayeredWindow* window : {&desktop, &onTop}) {
    window->UpdateLayered(picture, 255, QPoint(10, 10));
    window->show();
  }
  xcb_flush(Connection());

  // In the window manager hints, the desktop number 0xFFFFFFFF means all desktops.
  EXPECT_EQ(Property(desktop, "_NET_WM_DESKTOP"), std::vector<uint32_t>{0xFFFFFFFF});
  const std::vector<uint32_t> states = Property(desktop, "_NET_WM_STATE");
  EXPECT_TRUE(Contains(states, Atom("_NET_WM_STATE_STICKY")));
  EXPECT_TRUE(Contains(states, Atom("_NET_WM_STATE_BELOW")));

  // A window that belongs to no special workspace leaves the property unset, rather than naming
  // the current one.
  EXPECT_TRUE(Property(onTop, "_NET_WM_DESKTOP").empty());
  const std::vector<uint32_t> onTopStates = Property(onTop, "_NET_WM_STATE");
  EXPECT_FALSE(Contains(onTopStates, Atom("_NET_WM_STATE_STICKY")));
  EXPECT_TRUE(Contains(onTopStates, Atom("_NET_WM_STATE_ABOVE")));
}

// The window's X input shape as a region.
QRegion InputShape(const QWidget& window) {
  const auto id = static_cast<xcb_window_t>(window.winId());
  std::unique_ptr<xcb_shape_get_rectangles_reply_t, decltype(&std::free)> reply(
      xcb_shape_get_rectangles_reply(Connection(), xcb_shape_get_rectangles(Connection(), id, XCB_SHAPE_SK_INPUT),
                                     nullptr),
      &std::free);
  QRegion region;
  if (!reply) return region;
  const xcb_rectangle_t* rects = xcb_shape_get_rectangles_rectangles(reply.get());
  // The server may cut the shape into rectangles in its own way; joined into a region, they
  // compare equal however they were cut.
  for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply.get()); ++i)
    region += QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
  return region;
}

TEST(LayeredWindowX11Test, TheMouseReachesOnlyPixelsThatAreNotTransparentUnlessItPassesThrough) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "no X server";
  // The left half opaque, the right half transparent.
  QImage picture(20, 10, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) picture.setPixelColor(x, y, Qt::red);
  vcl::TLayeredWindow window;
  window.UpdateLayered(picture, 255, QPoint(10, 10));
  window.show();
  xcb_flush(Connection());
  // The shape is in the window's own coordinates, so the window's place at (10, 10) does not enter
  // into it.
  EXPECT_EQ(InputShape(window), QRegion(0, 0, 10, 10));

  // A dirty part changes only that part of the shape.
  QImage more = picture;
  more.fill(Qt::blue);
  window.UpdateLayeredRect(more, QRect(15, 0, 5, 5), QPoint(10, 10));
  // The second picture is opaque everywhere, yet just its 5 x 5 dirty part joins the shape; the
  // rest of the right half still lets the mouse through.
  EXPECT_EQ(InputShape(window), QRegion(0, 0, 10, 10) + QRegion(15, 0, 5, 5));

  window.SetMousePassThrough(true);
  xcb_flush(Connection());
  EXPECT_TRUE(InputShape(window).isEmpty());
  window.SetMousePassThrough(false);
  xcb_flush(Connection());
  // Switching the pass-through off brings back the whole shape, dirty part included, without a new
  // picture.
  EXPECT_EQ(InputShape(window), QRegion(0, 0, 10, 10) + QRegion(15, 0, 5, 5));
}

TEST(LayeredWindowX11Test, AWindowWithNothingDrawnTakesNoInputAndAChildControlTakesItWhereItLies) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "no X server";
  vcl::TLayeredWindow window;
  window.show();
  xcb_flush(Connection());
  // An X window whose input shape was never set takes input over its whole area, so an empty
  // answer shows that the window set an empty shape.
  EXPECT_TRUE(InputShape(window).isEmpty());

  auto* child = new QWidget(&window);
  child->setGeometry(5, 4, 10, 6);
  child->show();
  xcb_flush(Connection());
  // No picture was ever given, so the child is the sole source of this shape.
  EXPECT_EQ(InputShape(window), QRegion(5, 4, 10, 6));
  child->move(20, 10);
  xcb_flush(Connection());
  EXPECT_EQ(InputShape(window), QRegion(20, 10, 10, 6));
}

xcb_window_t InputFocus() {
  std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> reply(
      xcb_get_input_focus_reply(Connection(), xcb_get_input_focus(Connection()), nullptr), &std::free);
  return reply ? reply->focus : xcb_window_t(XCB_NONE);
}

TEST(LayeredWindowX11Test, AWindowThatMayTakeTheFocusTakesNoneWhenShownOrPainted) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "no X server";
  QWidget other;
  other.show();
  other.activateWindow();
  const auto otherId = static_cast<xcb_window_t>(other.winId());
  // Activation is a request that takes effect later, so the focus is polled. It must lie with the
  // other window first, or the last check would prove nothing.
  ASSERT_TRUE(vcl::WaitUntil([&] { return InputFocus() == otherId; }, std::chrono::seconds(5)));

  vcl::TLayeredWindow window;
  // Without this the window would refuse the focus by its flags, and the test would not show that
  // the steps below leave it alone.
  window.SetTakesFocus(true);
  QImage picture(20, 20, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::red);
  window.UpdateLayered(picture, 255, QPoint(10, 10));
  window.show();
  window.raise();
  picture.fill(Qt::blue);
  // This update moves the window too, from (10, 10) to (12, 12), so repainting, moving and raising
  // are all covered before the mode changes.
  window.UpdateLayeredRect(picture, QRect(0, 0, 20, 20), QPoint(12, 12));
  window.SetMode(vcl::TLayeredMode::StayOnTop);
  // The focus is asked after every request the window made, on the same
  // connection.
  QApplication::processEvents();
  xcb_flush(Connection());
  EXPECT_EQ(InputFocus(), otherId);
}

TEST(LayeredWindowX11Test, StayOnTopTwiceStaysOnTopAndLeavingTheDesktopModeLeavesEveryWorkspace) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "no X server";
  QImage picture(20, 20, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::red);
  vcl::TLayeredWindow window(vcl::TLayeredMode::Desktop);
  window.UpdateLayered(picture, 255, QPoint(10, 10));
  window.show();
  window.SetMode(vcl::TLayeredMode::StayOnTop);
  // Asking for the same mode again must keep the state and not switch it off.
  window.SetMode(vcl::TLayeredMode::StayOnTop);
  xcb_flush(Connection());
  const std::vector<uint32_t> states = Property(window, "_NET_WM_STATE");
  EXPECT_TRUE(Contains(states, Atom("_NET_WM_STATE_ABOVE")));
  EXPECT_FALSE(Contains(states, Atom("_NET_WM_STATE_BELOW")));
  EXPECT_FALSE(Contains(states, Atom("_NET_WM_STATE_STICKY")));
  // The property must be gone, not just changed, since the desktop mode had set it to all
  // workspaces.
  EXPECT_TRUE(Property(window, "_NET_WM_DESKTOP").empty());
  EXPECT_TRUE(window.isVisible());

  window.SetMode(vcl::TLayeredMode::Desktop);
  xcb_flush(Connection());
  EXPECT_TRUE(Contains(Property(window, "_NET_WM_STATE"), Atom("_NET_WM_STATE_STICKY")));
  // The way back is checked as well: the state of the mode that was left must not remain beside
  // the new one.
  EXPECT_FALSE(Contains(Property(window, "_NET_WM_STATE"), Atom("_NET_WM_STATE_ABOVE")));
}

// The window's own pixels in Rect, as the X server holds them.
QImage WindowPixels(const QWidget& window, const QRect& Rect) {
  const auto id = static_cast<xcb_window_t>(window.winId());
  // The rectangle is in window coordinates and ~0u asks for all planes. The server refuses the
  // request when the window is not viewable or the rectangle reaches outside it, and the result is
  // then a null image.
  std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
      xcb_get_image_reply(Connection(),
                          xcb_get_image(Connection(), XCB_IMAGE_FORMAT_Z_PIXMAP, id, int16_t(Rect.x()),
                                        int16_t(Rect.y()), uint16_t(Rect.width()), uint16_t(Rect.height()), ~0u),
                          nullptr),
      &std::free);
  // At depth 32 the server's pixels carry alpha and match the premultiplied format used below;
  // another depth could not be read that way.
  if (!reply || reply->depth != 32) return {};
  // The QImage only wraps the reply's memory, which is freed on return, so the pixels have to be
  // copied out.
  return QImage(xcb_get_image_data(reply.get()), Rect.width(), Rect.height(), QImage::Format_ARGB32_Premultiplied)
      .copy();
}

// Shown, with its first picture painted by an expose.
void ShowAndWait(QWidget& window) {
  window.show();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The native window may not exist yet and the expose arrives as an event, so events are run
  // until it is there. After ten seconds the loop gives up without reporting it, which leaves the
  // check to the caller.
  while (!(window.windowHandle() && window.windowHandle()->isExposed()) && std::chrono::steady_clock::now() < deadline)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  // One more round handles events that are still queued after the expose.
  QCoreApplication::processEvents();
}

TEST(LayeredWindowX11Test, ADirtyPartReachesTheWindowAsItsPixelsAre) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "no X server";
  // Large enough that one part takes more than one request of the server.
  const int side = 2100;
  QImage picture(side, side, QImage::Format_ARGB32_Premultiplied);
  picture.fill(QColor(0, 0, 255, 128));
  vcl::TLayeredWindow window;
  window.UpdateLayered(picture, 255, QPoint(0, 0));
  ShowAndWait(window);
  ASSERT_TRUE(window.windowHandle()->isExposed());
  // Makes sure the first picture is on the server, so that a later match must come from the
  // update.
  ASSERT_EQ(WindowPixels(window, QRect(0, 0, 4, 4)).pixel(1, 1), picture.pixel(1, 1));

  QImage next = picture.copy();
  // Each pixel depends on its column and row, so shifted, swapped or missing rows show up.
  // setPixel stores the value as given, so it must be premultiplied here: a red of 255 at alpha
  // 200 is stored as 200.
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) next.setPixel(x, y, qPremultiply(qRgba(x % 256, y % 256, 40, 200)));
  struct Case {
    const char* name;
    // The order matters: after the small part the far corner must still show the old picture, and
    // after the whole one it must show the new.
    QRect dirty;
  } cases[] = {{"a small part", QRect(30, 40, 17, 9)}, {"the whole picture", QRect(0, 0, side, side)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window.UpdateLayeredRect(next, c.dirty, QPoint(0, 0));
    // Reading back is limited to the first 300 x 300 pixels; the small part lies wholly inside
    // them.
    const QRect seen = c.dirty & QRect(0, 0, 300, 300);
    // No events are run between the update and this read, so the pixels have to be with the server
    // when UpdateLayeredRect returns.
    EXPECT_EQ(WindowPixels(window, seen), next.copy(seen));
    // The last 20 rows and columns tell whether the end of a split picture arrived, and for the
    // small part that nothing outside it changed.
    EXPECT_EQ(WindowPixels(window, QRect(side - 20, side - 20, 20, 20)),
              (c.dirty.contains(side - 1, side - 1) ? next : picture).copy(QRect(side - 20, side - 20, 20, 20)));
  }
  // Faded, the toolkit paints it.
  window.SetConstantAlpha(128);
  window.UpdateLayeredRect(picture, QRect(0, 0, 10, 10), QPoint(0, 0));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // This paint may come later, so events are run until the pixel is no longer the one from the
  // previous picture.
  while (WindowPixels(window, QRect(0, 0, 10, 10)).pixel(5, 5) == next.pixel(5, 5) &&
         std::chrono::steady_clock::now() < deadline)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  // The picture's alpha of 128 is faded by the constant 128: 128 * 128 / 255 gives 64.
  EXPECT_EQ(qAlpha(WindowPixels(window, QRect(0, 0, 10, 10)).pixel(5, 5)), 64);
}

// A window manager that frames the window and then moves only its frame,
// without telling the window: the toolkit's idea of where the window is
// follows the frame all the same.
TEST(LayeredWindowX11Test, AWindowKnowsItsPlaceWhenOnlyItsFrameMoves) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "no X server";
  vcl::TLayeredWindow window(vcl::TLayeredMode::Plain);
  QImage picture(40, 30, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::blue);
  window.UpdateLayered(picture, 255, QPoint(100, 300));
  ShowAndWait(window);
  ASSERT_EQ(window.geometry().topLeft(), QPoint(100, 300));

  // A connection of its own makes the test a separate client to the server, as a window manager
  // would be.
  std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> manager(xcb_connect(nullptr, nullptr), &xcb_disconnect);
  ASSERT_EQ(xcb_connection_has_error(manager.get()), 0);
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(manager.get())).data;
  const xcb_window_t frame = xcb_generate_id(manager.get());
  xcb_create_window(manager.get(), XCB_COPY_FROM_PARENT, frame, screen->root, 0, 0, 40, 30, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
  xcb_map_window(manager.get(), frame);
  // The window is put at (0, 0) of a frame that itself lies at (0, 0), so its place on the screen
  // changes from (100, 300) to (0, 0).
  xcb_reparent_window(manager.get(), static_cast<xcb_window_t>(window.winId()), frame, 0, 0);
  // Requests wait in this connection's buffer until flushed; processing Qt's events does not send
  // them.
  xcb_flush(manager.get());
  // Runs Qt's events until the window believes it is at the given place, and returns false if it
  // does not within five seconds.
  const auto at = [&](QPoint place) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (window.geometry().topLeft() != place && std::chrono::steady_clock::now() < deadline)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return window.geometry().topLeft() == place;
  };
  EXPECT_TRUE(at(QPoint(0, 0))) << "framed at 0,0; believed at " << window.geometry().x() << ","
                                << window.geometry().y();

  const uint32_t place[] = {50, 60};
  // The values are read in the order of the mask bits, x before y. Inside its frame the window
  // stays at (0, 0), so its position relative to its parent does not reveal the move.
  xcb_configure_window(manager.get(), frame, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
  xcb_flush(manager.get());
  EXPECT_TRUE(at(QPoint(50, 60))) << "the frame moved to 50,60; believed at " << window.geometry().x() << ","
                                  << window.geometry().y();
  EXPECT_EQ(window.size(), QSize(40, 30));
}

// Another client (a window manager, a compositor) makes the server lose the
// window's pixels, which it first spoils: an expose, a compositor coming, a
// new parent. The window shows its whole last picture again, the part that
// went straight to the server included.
TEST(LayeredWindowX11Test, WhatTheServerLosesOfTheWindowIsPaintedAgainFromItsLastPicture) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "no X server";
  QImage first(40, 30, QImage::Format_ARGB32_Premultiplied), last = first;
  first.fill(Qt::blue);
  last.fill(QColor(0, 200, 0));
  vcl::TLayeredWindow window;
  window.UpdateLayered(first, 255, QPoint(60, 40));
  ShowAndWait(window);
  // After this the server holds the last picture, while the one the toolkit painted on the expose
  // was the first; a repaint from the wrong source would therefore be blue and not green.
  window.UpdateLayeredRect(last, last.rect(), QPoint(60, 40));
  const QRect all(0, 0, 40, 30);
  ASSERT_EQ(WindowPixels(window, all), last);

  std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> other(xcb_connect(nullptr, nullptr), &xcb_disconnect);
  ASSERT_EQ(xcb_connection_has_error(other.get()), 0);
  xcb_connection_t* c = other.get();
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const auto id = static_cast<xcb_window_t>(window.winId());
  // Serves twice: as owner of the compositor's selection and, later, as the new parent.
  const xcb_window_t helper = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, helper, screen->root, 0, 0, 40, 30, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    screen->root_visual, 0, nullptr);
  const xcb_gcontext_t gc = xcb_generate_id(c);
  const uint32_t red = 0xFFFF0000;
  // A graphics context works only on drawables of the depth it was made for, so it is created on
  // the window itself and not on the root or the helper.
  xcb_create_gc(c, gc, id, XCB_GC_FOREGROUND, &red);
  QImage spoilt(40, 30, QImage::Format_ARGB32_Premultiplied);
  spoilt.fill(Qt::red);
  // The cases run in order on one window. The new parent comes last because it leaves the window
  // inside the helper for good.
  const struct {
    const char* how;
    std::function<void()> lose;
  } cases[] = {
      {"an expose", [&] { xcb_clear_area(c, 1, id, 0, 0, 0, 0); }},
      {"a compositor",
       [&] {
         // Atoms belong to the server, not to a connection, so one interned on Qt's connection can
         // be used on this one.
         const xcb_atom_t selection = Atom("_NET_WM_CM_S0");
         xcb_set_selection_owner(c, helper, selection, XCB_CURRENT_TIME);
       }},
      {"a new parent",
       [&] {
         // The helper is mapped first: a window inside an unmapped parent is not viewable, and its
         // pixels could not be read back.
         xcb_map_window(c, helper);
         xcb_reparent_window(c, id, helper, 0, 0);
       }},
  };
  for (const auto& lost : cases) {
    SCOPED_TRACE(lost.how);
    const xcb_rectangle_t whole{0, 0, 40, 30};
    xcb_poly_fill_rectangle(c, id, gc, 1, &whole);
    // Waiting for a reply proves that the server has carried out the fill. The pixels are read
    // over Qt's connection, and the server keeps no order between two connections.
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));  // spoilt before it is lost
    // Confirms that the red is really there, so the wait below cannot succeed on pixels that were
    // never spoilt.
    ASSERT_EQ(WindowPixels(window, all), spoilt);
    lost.lose();
    // Nothing on this connection waits for a reply after the loss, so without the flush its
    // requests could stay in the buffer.
    xcb_flush(c);
    // Its last picture: neither the spoilt one nor the first, which the toolkit painted.
    EXPECT_TRUE(vcl::WaitUntil([&] { return WindowPixels(window, all) == last; }, std::chrono::seconds(5)));
  }
}

}  // namespace
