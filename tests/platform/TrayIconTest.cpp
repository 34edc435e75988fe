// The tray icon on a real X server and a private message bus, where the
// tests stand for the desktop: its notification service, its status-notifier
// watcher and an X11 tray manager.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QImage>
#include <QSystemTrayIcon>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/rtl/Text.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/TrayIcon.h"
#include "platform/vcl/TrayWatcher.h"
#include "tests/TestSupport.h"

namespace {

// The name serves both as the bus name the fake claims and as the interface its signal is sent
// from. The string in Q_CLASSINFO must stay the same, or calls to this interface would find no
// slots.
const QString kNotifications = QStringLiteral("org.freedesktop.Notifications");
const QString kNotificationsPath = QStringLiteral("/org/freedesktop/Notifications");

// The desktop's notification service, on a bus connection of its own.
class TFakeNotifications : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
 public:
  // The object is exported before the name is claimed, so whoever finds the name on the bus finds
  // the object too. ExportAllSlots offers the two slots below to callers; Closed is not a slot and
  // stays a tool of the tests.
  TFakeNotifications() : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "notifications")) {
    bus_.registerObject(kNotificationsPath, this, QDBusConnection::ExportAllSlots);
    EXPECT_TRUE(bus_.registerService(kNotifications));
  }
  ~TFakeNotifications() override {
    bus_.unregisterService(kNotifications);
    bus_.unregisterObject(kNotificationsPath);
    QDBusConnection::disconnectFromBus("notifications");
  }

  struct TNotice {
    QString appName;
    unsigned replacesId;
    QString icon, summary, body;
    int timeoutMs;
  };
  std::vector<TNotice> Notices;
  std::vector<unsigned> CloseCalls;

  // The notice went away (reason 1: expired, 3: closed by a call).
  void Closed(unsigned id, unsigned reason) {
    QDBusMessage signal = QDBusMessage::createSignal(kNotificationsPath, kNotifications, "NotificationClosed");
    signal << id << reason;
    bus_.send(signal);
  }

 public slots:
  unsigned Notify(const QString& appName, unsigned replacesId, const QString& icon, const QString& summary,
                  const QString& body, const QStringList&, const QVariantMap&, int timeoutMs) {
    Notices.push_back({appName, replacesId, icon, summary, body, timeoutMs});
    // A replacing notice keeps its id; a new one counts up before it is used. Calls with 0 and
    // then 41 both return 41, and the next call with 0 returns 42.
    return replacesId ? replacesId : ++lastId_;
  }
  void CloseNotification(unsigned id) {
    // Answers with reason 3, so the tray also hears of the closing it asked for itself.
    CloseCalls.push_back(id);
    Closed(id, 3);
  }

 private:
  QDBusConnection bus_;
  unsigned lastId_ = 40;
};

// The tray is built before a test body starts its service, so the tray has to find the service
// later than in its constructor. The two counters tell how often each balloon event came.
class TrayBalloonTest : public testing::Test {
 protected:
  void SetUp() override {
    vcl::Application().Title = "Tandrel";
    tray.OnBalloonHintShow = [this] { ++shows; };
    tray.OnBalloonHintHide = [this] { ++hides; };
  }
  void TearDown() override { vcl::Application().Title.clear(); }
  // Lets the bus deliver whatever is under way.
  static void Settle() { ProcessEventsUntil([] { return false; }, 100); }
  vcl::TTrayIcon tray;
  int shows = 0, hides = 0;
};

std::string Repeat(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

TEST_F(TrayBalloonTest, ShownByTheServiceUntilItCloses) {
  TFakeNotifications service;
  // Cut by characters: each "日" is two GBK bytes but one character.
  const std::string title = Repeat("日", 60) + Repeat("a", 10), text = Repeat("x", 250) + Repeat("日", 10);
  tray.ShowBalloonHint(title, text, 15);
  ASSERT_TRUE(ProcessEventsUntil([&] { return tray.BalloonShown(); }, 3000));
  ASSERT_EQ(service.Notices.size(), 1u);
  const TFakeNotifications::TNotice& notice = service.Notices[0];
  EXPECT_EQ(notice.appName, "Tandrel");
  EXPECT_EQ(notice.replacesId, 0u);
  EXPECT_EQ(notice.icon, "dialog-information");
  // Of 70 characters 63 are kept, the 60 wide ones and 3 letters; a cut at 63 bytes of GBK would
  // leave only 31 wide ones.
  EXPECT_EQ(notice.summary, ToQ(Repeat("日", 60) + "aaa"));
  EXPECT_EQ(notice.body, ToQ(Repeat("x", 250) + Repeat("日", 5)));
  EXPECT_EQ(notice.timeoutMs, 15000);
  EXPECT_EQ(shows, 1);

  // Id 99 was never handed out. As the right outcome is that nothing changes, there is no
  // condition to wait for, and Settle gives the signal its time.
  service.Closed(99, 1);
  Settle();
  EXPECT_TRUE(tray.BalloonShown()) << "another program's notice";
  service.Closed(41, 1);
  EXPECT_TRUE(ProcessEventsUntil([&] { return !tray.BalloonShown(); }, 3000));
  EXPECT_EQ(hides, 1);
  EXPECT_TRUE(service.CloseCalls.empty());
}

TEST_F(TrayBalloonTest, ANewBalloonReplacesTheShownOneAndHideClosesIt) {
  TFakeNotifications service;
  tray.ShowBalloonHint("Tandrel", "first", 15);
  ASSERT_TRUE(ProcessEventsUntil([&] { return tray.BalloonShown(); }, 3000));
  tray.ShowBalloonHint("Tandrel", "second", 15);
  ASSERT_TRUE(ProcessEventsUntil([&] { return service.Notices.size() == 2; }, 3000));
  // The wait above ends when the service has the call; this lets its reply reach the tray too, so
  // the hiding below meets a notice already answered.
  Settle();
  EXPECT_EQ(service.Notices[1].replacesId, 41u);
  EXPECT_EQ(service.Notices[1].body, "second");

  tray.HideBalloonHint();
  EXPECT_FALSE(tray.BalloonShown()) << "hidden at once";
  EXPECT_EQ(hides, 1);
  ASSERT_TRUE(ProcessEventsUntil([&] { return !service.CloseCalls.empty(); }, 3000));
  EXPECT_EQ(service.CloseCalls, std::vector<unsigned>{41});
  Settle();
  EXPECT_EQ(hides, 1) << "the service's closing signal tells nothing new";

  // Hidden before the service answered: the notice is closed when it comes.
  tray.ShowBalloonHint("Tandrel", "third", 15);
  // No events ran since the call, so the tray cannot know the notice's id yet; the close can go
  // out only once the reply brings it.
  tray.HideBalloonHint();
  ASSERT_TRUE(ProcessEventsUntil([&] { return service.CloseCalls.size() == 2; }, 3000));
  EXPECT_FALSE(tray.BalloonShown());
}

TEST_F(TrayBalloonTest, WithoutTheServiceTheTrayMessageIsTimed) {
  // Nobody owns the notification name here, and the balloon counts as shown before the call
  // returns. A time of 0 seconds still leaves it up until events are processed, and it then ends
  // within the 3 seconds waited.
  tray.ShowBalloonHint("Tandrel", "text", 0);
  EXPECT_TRUE(tray.BalloonShown());
  EXPECT_EQ(shows, 1);
  EXPECT_TRUE(ProcessEventsUntil([&] { return !tray.BalloonShown(); }, 3000)) << "its time is up";
  EXPECT_EQ(hides, 1);

  tray.ShowBalloonHint("Tandrel", "text", 15);
  tray.HideBalloonHint();
  EXPECT_FALSE(tray.BalloonShown());
  EXPECT_EQ(hides, 2);
}

TEST(TrayIconTest, ClicksOnTheIcon) {
  vcl::TTrayIcon tray;
  std::vector<std::string> events;
  tray.OnMouseDown = [&](Qt::MouseButton button) {
    events.push_back(button == Qt::LeftButton ? "left" : button == Qt::MiddleButton ? "middle" : "other");
  };
  tray.OnDblClick = [&] { events.push_back("double"); };
  // Emitting the inner icon's own signal stands in for clicks, so no tray is needed. This relies
  // on the QSystemTrayIcon being a child object of the tray icon.
  auto* icon = tray.findChild<QSystemTrayIcon*>();
  ASSERT_TRUE(icon);
  for (auto reason : {QSystemTrayIcon::Trigger, QSystemTrayIcon::DoubleClick, QSystemTrayIcon::Context,
                      QSystemTrayIcon::MiddleClick, QSystemTrayIcon::Unknown})
    emit icon->activated(reason);
  // Five reasons give three events: Context and Unknown give none, and a double click alone gives
  // no mouse-down.
  EXPECT_EQ(events, (std::vector<std::string>{"left", "double", "middle"}));
}

// The dark (text) pixels' box inside the page body of a picture.
QRect TextInk(const QImage& image) {
  // Stays null when no pixel qualifies, which is how the test sees that no day is drawn. The
  // margins skip the top and the edges: at 22 pixels, rows 7 to 18 and columns 3 to 18 are
  // searched.
  QRect ink;
  for (int y = int(image.height() * 0.32); y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 110 && qAlpha(image.pixel(x, y)) > 200 &&
          x > image.width() / 8 && x < image.width() * 7 / 8 && y < image.height() * 9 / 10)
        ink |= QRect(x, y, 1, 1);
  return ink;
}

TEST(TrayIconTest, PictureFromTheImageListWithTheDayOnIt) {
  ASSERT_EQ(vcl::TTrayIcon::IconCount(), 4);
  vcl::TTrayIcon tray;
  // An index outside 0 to 3 falls back to picture 0. The pair for 1 comes last because the checks
  // below need picture 1.
  for (auto [asked, taken] : std::vector<std::pair<int, int>>{{2, 2}, {3, 3}, {4, 0}, {-1, 0}, {1, 1}}) {
    tray.SetIconIndex(asked);
    EXPECT_EQ(tray.IconIndex(), taken) << asked;
  }
  const QIcon blank = tray.Icon();
  EXPECT_EQ(blank.availableSizes(), (QList<QSize>{{16, 16}, {22, 22}, {32, 32}, {48, 48}}));
  const QImage header = blank.pixmap(22).toImage();
  const QColor band = header.pixelColor(11, 4);
  EXPECT_GT(band.blue(), band.red() + 80) << "picture 1 has a blue band";
  EXPECT_TRUE(TextInk(header).isNull()) << "no day yet";

  tray.SetDayText("28");
  for (int size : {16, 22, 48}) {
    SCOPED_TRACE(size);
    const QImage page = tray.Icon().pixmap(size).toImage();
    const QRect ink = TextInk(page);
    ASSERT_FALSE(ink.isNull());
    EXPECT_GT(ink.width(), size / 3) << "legible: two digits across most of the page";
    // The page body is taken to reach from 30 to 94 percent of the height: at 16 pixels its centre
    // is at 9.92, with 2.6 pixels allowed either way. The 0.5 added below turns a pixel's index
    // into its middle.
    const QPointF bodyCentre(size / 2.0, size * (0.30 + 0.94) / 2);
    EXPECT_NEAR(ink.center().x() + 0.5, bodyCentre.x(), size / 10.0 + 1);
    EXPECT_NEAR(ink.center().y() + 0.5, bodyCentre.y(), size / 10.0 + 1);
  }
}

// The pictures offered in the options are the same icons at every call, so
// each showing of them reuses what the style drew before.
TEST(TrayIconTest, EachPictureIsOneIconWithItsFourSizes) {
  for (int index = 0; index < vcl::TTrayIcon::IconCount(); ++index) {
    const QIcon picture = vcl::TTrayIcon::Picture(index);
    EXPECT_EQ(picture.availableSizes(), (QList<QSize>{{16, 16}, {22, 22}, {32, 32}, {48, 48}})) << index;
    // Copies of a QIcon share one cache key while icons built separately get different ones, so
    // equal keys show that no new icon was made.
    EXPECT_EQ(vcl::TTrayIcon::Picture(index).cacheKey(), picture.cacheKey()) << index;
  }
  EXPECT_NE(vcl::TTrayIcon::Picture(0).cacheKey(), vcl::TTrayIcon::Picture(1).cacheKey());
}

// ------------------------------------------------------------ tray restart

// A tray manager of X11: holds the tray selection of screen 0 while it lives.
class TX11TrayManager {
 public:
  // Works on an X connection of its own, so to the code under test it is another client. It claims
  // the selection but sends no MANAGER message, which leaves the change of owner as the only sign
  // of its coming.
  TX11TrayManager() : x_(xcb_connect(nullptr, nullptr)) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x_)).data;
    const xcb_window_t window = xcb_generate_id(x_);
    xcb_create_window(x_, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const char name[] = "_NET_SYSTEM_TRAY_S0";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(x_, xcb_intern_atom(x_, 0, std::strlen(name), name), nullptr);
    xcb_set_selection_owner(x_, window, atom->atom, XCB_CURRENT_TIME);
    free(atom);
    // Nothing more is sent on this connection, so without the flush the claim could stay in xcb's
    // buffer.
    xcb_flush(x_);
  }
  // Closing the connection makes the server destroy the window and leave the selection without an
  // owner.
  ~TX11TrayManager() { xcb_disconnect(x_); }

 private:
  xcb_connection_t* x_;
};

TEST(TrayRestartTest, TheStatusNotifierWatcherComing) {
  vcl::TTrayIcon tray;
  int created = 0;
  tray.OnTrayCreated = [&] { ++created; };
  QDBusConnection panel = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "panel");
  ASSERT_TRUE(panel.registerService("org.kde.StatusNotifierWatcher"));
  EXPECT_TRUE(ProcessEventsUntil([&] { return created == 1; }, 3000));
  panel.unregisterService("org.kde.StatusNotifierWatcher");
  QDBusConnection::disconnectFromBus("panel");
}

TEST(TrayRestartTest, AnX11TrayManagerComing) {
  vcl::TTrayIcon tray;
  QPixmap picture(16, 16);
  picture.fill(Qt::red);
  tray.SetIcon(QIcon(picture));
  tray.SetVisible(true);
  int created = 0;
  tray.OnTrayCreated = [&] { ++created; };
  EXPECT_FALSE(vcl::TTrayIcon::TrayAvailable());
  TX11TrayManager manager;
  EXPECT_TRUE(ProcessEventsUntil([&] { return created == 1; }, 3000));
  EXPECT_TRUE(vcl::TTrayIcon::TrayAvailable());
  EXPECT_TRUE(tray.Shown()) << "placed again on the new tray";
}

TEST(TrayRestartTest, BothAtOnceAreOneRestart) {
  int created = 0;
  vcl::TTrayWatcher watcher([&] { ++created; });
  QDBusConnection panel = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "panel");
  ASSERT_TRUE(panel.registerService("org.kde.StatusNotifierWatcher"));
  TX11TrayManager manager;
  ASSERT_TRUE(ProcessEventsUntil([&] { return created == 1; }, 3000));
  // The first call came; twice the gathering time is then waited so that a late second one would
  // still be counted.
  ProcessEventsUntil([] { return false; }, 2 * vcl::TTrayWatcher::kGatherMs);
  EXPECT_EQ(created, 1);
  QDBusConnection::disconnectFromBus("panel");
}

}  // namespace

#include "TrayIconTest.moc"
