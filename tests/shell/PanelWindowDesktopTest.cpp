// A panel on the desktop as the user meets it: its menu reaches the main
// window's commands, and a clock shows the time after the window manager
// restarts.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <set>

#include "tests/shell/ProgramDesktop.h"

namespace {

using namespace program_desktop;

class PanelWindowDesktopTest : public ProgramDesktopTest {
 protected:
  // A right-click on Window, again while a closing dialog still takes the
  // clicks; true once a new window (its menu) shows.
  bool OpenMenu(unsigned long Window) {
    const std::set<unsigned long> before = ShownWindows();
    const auto menuShown = [&] {
      const std::set<unsigned long> now = ShownWindows();
      return std::any_of(now.begin(), now.end(), [&](unsigned long id) { return !before.count(id); });
    };
    return vcl::WaitUntil(
        [&] {
          // No --sync: it waits for a move that may not come when the
          // pointer is there already.
          return Xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), N(int(Window)), QStringLiteral("40"),
                      QStringLiteral("40"), QStringLiteral("click"), QStringLiteral("3")}) &&
                 vcl::WaitUntil(menuShown, 2s);
        },
        15s);
  }
  bool Keys(std::initializer_list<const char*> Keys) {
    QStringList args{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100")};
    for (const char* key : Keys) args << QString::fromLatin1(key);
    return Xdo(args);
  }
};

TEST_F(PanelWindowDesktopTest, ThePanelMenuOpensTheReminderEditorAndMovesThePanelDate) {
  // The panel date's year, month and day in large white letters.
  OnlyPanel("when",
            "[system]\r\nWidth=260\r\nHeight=150\r\nBackgroundBitmapName=background.png\r\n"
            "[Item1]\r\nType=text\r\nRect=0/0/260/150/0/0\r\nItem0=<#Year>-<#Month>-<#Day>\r\n"
            "Item0Rect=10/50/240/50/0/0\r\nFont=Arial/30/#FFFFFF/1/0/0/0/0/255\r\n",
            360, 300);
  fs::copy_file(TANDREL_RESOURCES "skins/Default/background.png", folder_ / "skins/when/background.png");
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));  // the English texts
  Start({}, environment);
  const QSize size(260, 150);
  unsigned long panel = 0;
  ASSERT_TRUE(vcl::WaitUntil([&] { return (panel = ShownWindow(size)) != 0; }, 60s)) << "the panel did not open";
  // Without a tray on the desktop the program opens its window by itself.
  ASSERT_NE(WaitForWindow(QStringLiteral("^Tandrel [0-9]"), 60s), 0u) << "the main window did not open";
  QImage today;
  // Shown whole once the fade-in is over.
  ASSERT_TRUE(vcl::WaitUntil(
      [&] {
        const QImage now = Seen(size);
        const bool same = !now.isNull() && now == today;
        today = now;
        return same;
      },
      20s));

  ASSERT_TRUE(OpenMenu(panel));
  Shot("panel-menu");
  ASSERT_TRUE(Keys({"r"}));  // New &Remind
  const unsigned long editor = WaitForWindow(QStringLiteral("^Remind$"), 20s);
  ASSERT_NE(editor, 0u) << "New Remind opened no editor";
  ASSERT_TRUE(Keys({"Escape"}));
  ASSERT_TRUE(vcl::WaitUntil([&] { return FindWindow(QStringLiteral("^Remind$")) == 0; }, 10s));

  // Date, four up from the menu's end (Close, Options, Skin Capture), then
  // its Next M&onth, and back with its &Today.
  ASSERT_TRUE(OpenMenu(panel));
  ASSERT_TRUE(Keys({"Up", "Up", "Up", "Up", "Right", "o"}));
  EXPECT_TRUE(vcl::WaitUntil([&] { return Seen(size) != today; }, 10s)) << "Next Month did not move the date";
  Shot("panel-next-month");
  ASSERT_TRUE(OpenMenu(panel));
  ASSERT_TRUE(Keys({"Up", "Up", "Up", "Up", "Right", "t"}));
  EXPECT_TRUE(vcl::WaitUntil([&] { return Seen(size) == today; }, 10s)) << "Today did not bring the date back";

  Stop();
}

// Each digit of the clock is a cell of its own colour.
QRgb DigitColour(int Digit) { return qRgb(30 + 22 * Digit, 220 - 20 * Digit, 60 + 17 * (Digit % 5)); }

// The time a clock of these digits shows ("hhmmss"); '?' for a cell of no
// digit's colour.
std::string ShownTime(const QImage& Clock) {
  if (Clock.isNull()) return "";
  std::string shown;
  for (int place = 0; place < 6; ++place) {
    const QRgb seen = Clock.pixel(place * 25 + 10, 10) | 0xFF000000u;
    char digit = '?';
    for (int d = 0; d < 10; ++d)
      if (seen == DigitColour(d)) digit = char('0' + d);
    shown += digit;
  }
  return shown;
}

std::string TimeAt(std::time_t At) {
  char text[7];
  const std::tm t = Local(At);
  std::snprintf(text, sizeof text, "%02d%02d%02d", t.tm_hour, t.tm_min, t.tm_sec);
  return text;
}

TEST_F(PanelWindowDesktopTest, AClockShowsTheTimeRightAfterTheWindowManagerRestarts) {
  QImage digits(200, 20, QImage::Format_ARGB32);
  QPainter painter(&digits);
  for (int d = 0; d < 10; ++d) painter.fillRect(QRect(d * 20, 0, 20, 20), DigitColour(d));
  painter.end();
  fs::create_directories(folder_ / "skins/clock");
  ASSERT_TRUE(digits.save(QString::fromStdString((folder_ / "skins/clock/digits.png").string())));
  std::string places;
  for (int place = 0; place < 6; ++place)
    places += "Digits" + std::to_string(place) + "Rect=" + std::to_string(place * 25) + "/0/20/20/0/0\r\n";
  OnlyPanel("clock",
            "[system]\r\nWidth=150\r\nHeight=20\r\n[Item1]\r\nType=numberclock\r\nInterval=1\r\n"
            "Rect=0/0/150/20/0/1\r\nDigitsBitmapName=digits.png\r\nSecDigitsBitmapName=digits.png\r\n" +
                places,
            300, 200);
  Start();
  const QSize size(150, 20);
  const auto showsNow = [&] {
    const std::time_t now = Seconds();
    const std::string shown = ShownTime(Seen(size));
    return shown == TimeAt(now) || shown == TimeAt(now - 1);
  };
  ASSERT_TRUE(vcl::WaitUntil(showsNow, 60s)) << "the clock did not show the time";
  // A new ten seconds begun well after the first picture, which the toolkit
  // painted: a clock fallen back on that picture shows a wrong tens digit
  // for 9 s.
  const std::time_t first = Seconds();
  ASSERT_TRUE(vcl::WaitUntil(
      [&] {
        const std::tm t = Local(Seconds());
        return t.tm_sec % 10 == 1 && Seconds() - first > 2;
      },
      20s));
  ASSERT_TRUE(RunTool(QStringLiteral("openbox"), {QStringLiteral("--restart")}));
  // The window manager gives the windows up and frames them again at once;
  // the clock goes on showing the time, second by second.
  for (int tick = 0; tick < 4; ++tick) {
    const std::time_t now = Seconds();
    ASSERT_TRUE(vcl::WaitUntil([&] { return Seconds() > now; }, 5s));
    EXPECT_TRUE(vcl::WaitUntil(showsNow, 2s)) << "shows " << ShownTime(Seen(size)) << " at " << TimeAt(Seconds());
  }
  Shot("clock-after-restart");

  Stop();
}

}  // namespace
