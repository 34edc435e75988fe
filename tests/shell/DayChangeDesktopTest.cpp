// The program left running over midnight: the calendar page it opens on
// moves to the new day by itself. The program reads the local time through
// the time zone of its environment (TZ), which the test sets so that
// midnight comes a few seconds after the start; what the page shows is read
// from the X server's pixels.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QScreen>
#include <cstdlib>
#include <optional>

#include "tests/shell/ProgramDesktop.h"

namespace day_change_desktop {

using namespace program_desktop;

// A fixed time zone (POSIX TZ, no summer time) whose clock reaches midnight
// Lead after now.
QString ZoneWithMidnightIn(std::chrono::seconds Lead) {
  const long secondsPerDay = 86400;
  const long utc = static_cast<long>(Seconds() % secondsPerDay);
  // POSIX counts the offset west of Greenwich: local = UTC - offset.
  long offset = ((utc - (secondsPerDay - static_cast<long>(Lead.count()))) % secondsPerDay + secondsPerDay) %
                secondsPerDay;
  if (offset > secondsPerDay / 2) offset -= secondsPerDay;
  const char sign = offset < 0 ? '-' : '+';
  offset = std::labs(offset);
  return QString::asprintf("TST%c%02ld:%02ld:%02ld", sign, offset / 3600, offset / 60 % 60, offset % 60);
}

// The middle of the day number that the calendar writes in its colour of
// today (fuchsia) below its heading row, the first row of the screen with
// both a red (Sunday) and a green (Saturday) weekday name; none before the
// calendar is painted.
std::optional<QPoint> TodayOnScreen() {
  const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
  const auto red = [](QRgb c) { return qRed(c) - qGreen(c) >= 80 && qRed(c) - qBlue(c) >= 80; };
  const auto green = [](QRgb c) { return qGreen(c) - qRed(c) >= 60 && qGreen(c) - qBlue(c) >= 60; };
  const auto fuchsia = [](QRgb c) { return qRed(c) > 200 && qBlue(c) > 200 && qGreen(c) < 100; };
  const auto rowHas = [&](int y, auto match) {
    for (int x = 0; x < screen.width(); ++x)
      if (match(screen.pixel(x, y))) return true;
    return false;
  };
  int heading = 0;
  while (heading < screen.height() && !(rowHas(heading, red) && rowHas(heading, green))) ++heading;
  long x = 0, y = 0, count = 0;
  // The names' height below the heading's first row.
  for (int row = heading + 14; row < screen.height(); ++row)
    for (int col = 0; col < screen.width(); ++col)
      if (fuchsia(screen.pixel(col, row))) {
        x += col;
        y += row;
        ++count;
      }
  if (count < 5) return std::nullopt;
  return QPoint(static_cast<int>(x / count), static_cast<int>(y / count));
}

// Two marks in different cells.
bool Moved(const std::optional<QPoint>& From, const std::optional<QPoint>& To) {
  return From && To && (*To - *From).manhattanLength() > 8;
}

class DayChangeDesktopTest : public ProgramDesktopTest {};

TEST_F(DayChangeDesktopTest, TheCalendarPageMovesToTheNewDayAtMidnight) {
  // No panels; the main window, which opens by itself without a tray, at
  // the top of the screen, where its grid fits.
  fs::create_directories(folder_ / "Data");
  std::ofstream(folder_ / "Data/SkinList.ini", std::ios::binary) << "";
  std::ofstream(folder_ / "Tandrel.ini", std::ios::app)
      << "FrmManage_Left=1\r\nFrmManage_Top=1\r\n";
  const auto lead = 25s;
  const auto midnight = std::chrono::steady_clock::now() + lead;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("TZ"), ZoneWithMidnightIn(lead));
  environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
  Start({}, environment);

  // The calendar is the page the window opens on, on today: the mark stays
  // in its place for a second once the window is laid out.
  std::optional<QPoint> before;
  auto since = std::chrono::steady_clock::now();
  ASSERT_TRUE(vcl::WaitUntil(
      [&] {
        const std::optional<QPoint> seen = TodayOnScreen();
        if (!seen || seen != before) {
          before = seen;
          since = std::chrono::steady_clock::now();
        }
        return before && std::chrono::steady_clock::now() - since >= 1s;
      },
      lead - 3s))
      << "no calendar with today marked before midnight";
  ASSERT_LT(std::chrono::steady_clock::now(), midnight - 2s) << "the program started too slowly for the test";
  // Midnight comes within the second before that moment.
  std::optional<QPoint> early;
  EXPECT_FALSE(vcl::WaitUntil([&] { return Moved(before, early = TodayOnScreen()); },
                               std::chrono::duration_cast<std::chrono::milliseconds>(
                                   midnight - std::chrono::steady_clock::now() - 1500ms)))
      << "today moved before midnight, from (" << before->x() << ", " << before->y() << ") to ("
      << early.value_or(QPoint()).x() << ", " << early.value_or(QPoint()).y() << ")";

  std::optional<QPoint> after;
  EXPECT_TRUE(vcl::WaitUntil(
      [&] {
        after = TodayOnScreen();
        return Moved(before, after);
      },
      10s))
      << "the page still marks the old day at (" << before->x() << ", " << before->y() << ")";
  Stop();
}

}  // namespace day_change_desktop
