// The main window under a window manager as a user meets it: closed with its
// frame's close button and brought back by a second start, the calendar page
// on the first day of the week the options saved, painted after the quick
// show, and kept in its place over restarts. What it shows is read from the
// X server's own pixels, on a screen wide enough for the whole window.
#include <xcb/xcb.h>

#include <QImage>
#include <QRect>
#include <optional>
#include <regex>

#include "tests/shell/ProgramDesktop.h"

namespace main_window_desktop {

using namespace program_desktop;

// A window's place on the screen (its own, without the frame) and whether
// it is shown there.
struct TPlace {
  QRect Rect;
  bool Viewable = false;
};

// True when at least nine pixels in ten are black.
bool MostlyBlack(const QImage& Image) {
  if (Image.isNull()) return false;
  qint64 black = 0;
  for (int y = 0; y < Image.height(); ++y)
    for (int x = 0; x < Image.width(); ++x) black += (Image.pixel(x, y) & 0xFFFFFF) == 0;
  return black * 10 >= qint64(Image.width()) * Image.height() * 9;
}

// The calendar page's heading row, the first row of the window in which
// both a red (Sunday) and a green (Saturday) weekday name are written: the
// right ends of the two names. Nothing until the page is painted.
struct THeading {
  int SundayRight = -1, SaturdayRight = -1;
};

std::optional<THeading> CalendarHeading(const QImage& Window) {
  const auto red = [](QRgb c) { return qRed(c) - qGreen(c) >= 80 && qRed(c) - qBlue(c) >= 80; };
  const auto green = [](QRgb c) { return qGreen(c) - qRed(c) >= 60 && qGreen(c) - qBlue(c) >= 60; };
  // Right of the page buttons' column, whose calendar icon is red: a window
  // caught half painted showed that icon beside the heading's Saturday.
  constexpr int kPageLeft = 60;
  const auto rightmost = [&](int y, auto match) {
    int found = -1;
    for (int x = kPageLeft; x < Window.width(); ++x)
      if (match(Window.pixel(x, y))) found = x;
    return found;
  };
  for (int y = 0; y < Window.height(); ++y) {
    if (rightmost(y, red) < 0 || rightmost(y, green) < 0) continue;
    THeading heading;
    // The names' whole height: a few rows from here.
    for (int row = y; row < std::min(y + 12, Window.height()); ++row) {
      heading.SundayRight = std::max(heading.SundayRight, rightmost(row, red));
      heading.SaturdayRight = std::max(heading.SaturdayRight, rightmost(row, green));
    }
    return heading;
  }
  return std::nullopt;
}

// A screen of its own, wide enough for the whole window (the test's own is
// not), with its window manager; the program and the tools run on it.
class TWideScreen {
 public:
  TWideScreen() {
    xvfb_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                         QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                         QStringLiteral("1280x800x24")});
    if (!vcl::WaitUntil([&] { return xvfb_.canReadLine(); }, 10s)) return;
    display_ = ":" + QString::fromLatin1(xvfb_.readLine()).trimmed();
    environment_.insert(QStringLiteral("DISPLAY"), display_);
    windowManager_.setProcessEnvironment(environment_);
    windowManager_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
  }
  ~TWideScreen() {
    for (QProcess* process : {&windowManager_, &xvfb_}) {
      process->terminate();
      process->waitForFinished();
    }
  }

  // True once its window manager runs.
  bool Started() {
    return vcl::WaitUntil(
        [&] {
          std::string out;
          return Run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")},
                     &out) &&
                 out.find("window id") != std::string::npos;
        },
        10s);
  }
  const QProcessEnvironment& Environment() const { return environment_; }

  // Runs a desktop tool on this screen, as RunTool does on the test's.
  bool Run(const QString& Program, const QStringList& Args, std::string* Output = nullptr) {
    QProcess tool;
    tool.setProcessEnvironment(environment_);
    tool.start(Program, Args);
    if (!vcl::WaitUntil([&] { return tool.state() == QProcess::NotRunning; }, 10s)) {
      tool.kill();
      tool.waitForFinished();
      return false;
    }
    if (Output) *Output = tool.readAllStandardOutput().toStdString();
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
  }
  bool Xdo(const QStringList& Args) { return Run(QStringLiteral("xdotool"), Args); }

  // The main window, shown or not; 0 before it exists.
  unsigned long MainWindow() {
    std::string id;
    Run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^Tandrel [0-9]")},
        &id);
    return std::strtoul(id.c_str(), nullptr, 10);
  }
  TPlace PlaceOf(unsigned long Window) {
    std::string out;
    if (!Run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), N(int(Window))}, &out)) return {};
    const auto number = [&](const char* Label) {
      std::smatch m;
      return std::regex_search(out, m, std::regex(std::string(Label) + ":\\s*(-?[0-9]+)")) ? std::stoi(m[1]) : 0;
    };
    return {QRect(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"), number("Height")),
            out.find("IsViewable") != std::string::npos};
  }
  // The window manager's frame around a window: left, right, top, bottom.
  std::vector<int> FrameExtents(unsigned long Window) {
    std::string out;
    Run(QStringLiteral("xprop"), {QStringLiteral("-id"), N(int(Window)), QStringLiteral("_NET_FRAME_EXTENTS")}, &out);
    std::vector<int> extents;
    const std::string values = out.substr(std::min(out.find('='), out.size()));
    const std::regex number("[0-9]+");
    for (auto m = std::sregex_iterator(values.begin(), values.end(), number); m != std::sregex_iterator(); ++m)
      extents.push_back(std::stoi(m->str()));
    return extents;
  }

  // What the screen shows in Rect, as the server holds it.
  QImage Pixels(const QRect& Rect) {
    xcb_connection_t* connection = xcb_connect(display_.toLatin1().constData(), nullptr);
    QImage image;
    if (!xcb_connection_has_error(connection)) {
      const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
      const QRect part = Rect & QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels);
      xcb_get_image_reply_t* reply = part.isEmpty() ? nullptr
                                                    : xcb_get_image_reply(connection,
                                                                          xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                                                                        screen->root, part.x(), part.y(),
                                                                                        part.width(), part.height(), ~0u),
                                                                          nullptr);
      // Depth 24 in 32-bit pixels: the layout of RGB32.
      if (reply && xcb_get_image_data_length(reply) >= part.width() * part.height() * 4)
        image = QImage(xcb_get_image_data(reply), part.width(), part.height(), QImage::Format_RGB32).copy();
      std::free(reply);
    }
    xcb_disconnect(connection);
    return image;
  }
  // True once Window is shown and painted: on the screen, and not black.
  bool ShownAndPainted(unsigned long Window) {
    return vcl::WaitUntil(
        [&] {
          const TPlace place = PlaceOf(Window);
          return place.Viewable && !MostlyBlack(Pixels(place.Rect));
        },
        20s);
  }

  // With TANDREL_DESKTOP_SHOTS set, a picture of this screen goes there as Name.png.
  void Shot(const char* Name) {
    if (const char* folder = std::getenv("TANDREL_DESKTOP_SHOTS"))
      Run(QStringLiteral("desktop-shot"), {QString::fromLocal8Bit(folder) + "/" + Name + ".png"});
  }

 private:
  QProcess xvfb_, windowManager_;
  QString display_;
  QProcessEnvironment environment_ = QProcessEnvironment::systemEnvironment();
};

class MainWindowDesktopTest : public ProgramDesktopTest {
 protected:
  void SetUp() override {
    ProgramDesktopTest::SetUp();
    ASSERT_TRUE(screen_.Started()) << "no wide screen with a window manager";
    environment_ = screen_.Environment();
    environment_.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));  // the English texts
  }

  // Starts the program and waits for its window, which opens by itself
  // without a tray on the desktop.
  unsigned long StartAndWaitForWindow() {
    Start({}, environment_);
    unsigned long window = 0;
    vcl::WaitUntil([&] { return (window = screen_.MainWindow()) != 0 && screen_.PlaceOf(window).Viewable; }, 60s);
    return window;
  }

  // No panels at start: nothing covers the window.
  void NoPanels() {
    fs::create_directories(folder_ / "Data");
    std::ofstream(folder_ / "Data/SkinList.ini", std::ios::binary) << "";
  }

  void Settings(const std::string& Lines) { std::ofstream(folder_ / "Tandrel.ini", std::ios::app) << Lines; }

  TWideScreen screen_;
  QProcessEnvironment environment_;
};

TEST_F(MainWindowDesktopTest, ClosedWithItsCloseButtonTheWindowComesBackAtASecondStart) {
  const unsigned long window = StartAndWaitForWindow();
  ASSERT_NE(window, 0u) << "the main window did not open";
  ASSERT_TRUE(screen_.ShownAndPainted(window));

  // The close button at the right end of the frame's title bar.
  const std::vector<int> frame = screen_.FrameExtents(window);
  ASSERT_EQ(frame.size(), 4u) << "no frame around the window";
  const QRect place = screen_.PlaceOf(window).Rect;
  const int titleHeight = frame[2];
  ASSERT_TRUE(screen_.Xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"),
                           N(place.right() + frame[1] - titleHeight / 2), N(place.top() - titleHeight / 2),
                           QStringLiteral("click"), QStringLiteral("1")}));
  ASSERT_TRUE(vcl::WaitUntil([&] { return !screen_.PlaceOf(window).Viewable; }, 10s))
      << "the close button did not close it";
  screen_.Shot("main-window-closed");

  StartASecondTime({}, environment_);
  EXPECT_TRUE(screen_.ShownAndPainted(window)) << "a second start did not bring the window back";
  screen_.Shot("main-window-after-second-start");
  Stop();
}

TEST_F(MainWindowDesktopTest, TheCalendarPageStartsOnTheFirstDayOfTheWeekTheOptionsSaved) {
  NoPanels();
  Settings("StartWeekDays=1\r\n");  // Monday, as the options dialog saves it
  const unsigned long window = StartAndWaitForWindow();
  ASSERT_NE(window, 0u) << "the main window did not open";
  // The calendar is the page the window opens on.
  std::optional<THeading> heading;
  ASSERT_TRUE(vcl::WaitUntil(
      [&] { return (heading = CalendarHeading(screen_.Pixels(screen_.PlaceOf(window).Rect))).has_value(); }, 20s))
      << "no calendar heading on the screen";
  screen_.Shot("calendar-monday-first");
  // Saturday's and Sunday's names are the last two: Sunday after Saturday.
  EXPECT_GT(heading->SundayRight, heading->SaturdayRight)
      << "Sunday's name ends at " << heading->SundayRight << ", Saturday's at " << heading->SaturdayRight;
  Stop();
}

TEST_F(MainWindowDesktopTest, TheQuickShowLeavesNoUnpaintedWindowBehind) {
  const unsigned long window = StartAndWaitForWindow();
  ASSERT_NE(window, 0u) << "the main window did not open";
  // A minimising that the window manager finished after the window was
  // hidden would map it again, unpainted; that takes a few rounds to see.
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_TRUE(screen_.ShownAndPainted(window));
    ASSERT_TRUE(screen_.Xdo({QStringLiteral("windowactivate"), QStringLiteral("--sync"), N(int(window))}));
    // Skins > Quick Show, from the keyboard.
    ASSERT_TRUE(screen_.Xdo({QStringLiteral("key"), QStringLiteral("alt+s")}));
    ASSERT_TRUE(screen_.Xdo({QStringLiteral("key"), QStringLiteral("q")}));
    ASSERT_TRUE(vcl::WaitUntil([&] { return !screen_.PlaceOf(window).Viewable; }, 10s)) << "the window stayed";
    EXPECT_FALSE(vcl::WaitUntil([&] { return screen_.PlaceOf(window).Viewable; }, 3s))
        << "the window came back by itself, "
        << (MostlyBlack(screen_.Pixels(screen_.PlaceOf(window).Rect)) ? "black" : "painted");
    if (round == 1) screen_.Shot("quick-show");
    // A click on the veil ends the quick show; a second start brings the
    // window back.
    ASSERT_TRUE(screen_.Xdo({QStringLiteral("mousemove"), QStringLiteral("1200"), QStringLiteral("780"),
                             QStringLiteral("click"), QStringLiteral("1")}));
    StartASecondTime({}, environment_);
  }
  EXPECT_TRUE(screen_.ShownAndPainted(window));
  screen_.Shot("main-window-after-quick-show");
  Stop();
}

TEST_F(MainWindowDesktopTest, ThreeRestartsKeepTheWindowWhereItWasSaved) {
  NoPanels();
  Settings("FrmManage_Left=401\r\nFrmManage_Top=120\r\n");
  const std::string settings = (folder_ / "Tandrel.ini").string();
  for (int start = 1; start <= 3; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    const unsigned long window = StartAndWaitForWindow();
    ASSERT_NE(window, 0u) << "the main window did not open";
    const QRect place = screen_.PlaceOf(window).Rect;
    EXPECT_EQ(place.x(), 401);
    EXPECT_EQ(place.y(), 120);
    if (start == 3) screen_.Shot("main-window-third-start");
    Stop();
    EXPECT_EQ(win::GetPrivateProfileString("system", "FrmManage_Left", "", settings), "401");
    EXPECT_EQ(win::GetPrivateProfileString("system", "FrmManage_Top", "", settings), "120");
  }
}

}  // namespace main_window_desktop
