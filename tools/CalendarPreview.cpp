// calendarpreview RESFOLDER OUT.png [--plain]: the month grid as the
// perpetual-calendar page sets it up, for May 2009 with holidays, a weekday
// rule, lunar holidays, reminders and tasks, saved as a picture (--plain:
// without the month picture).
#include <QApplication>
#include <QFont>
#include <QImage>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wk_Calendar.h"

int main(int argc, char** argv) {
  // No display needed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // QApplication picks its platform plug-in while it is constructed, so the variable has to be set
  // before this line.
  QApplication app(argc, argv);
  if (argc < 3 || argc > 4 || (argc == 4 && std::strcmp(argv[3], "--plain") != 0)) {
    std::fprintf(stderr, "usage: calendarpreview RESFOLDER OUT.png [--plain]\n");
    return 2;
  }
  g_ResPath = IncludeTrailingPathDelimiter(Utf8ToGbk(argv[1]));
  // A fixed "now" keeps the picture the same on any day it is made: 0.4 of a day is 09:36 on 20
  // May 2009.
  TFakeClock clock(EncodeDate(2009, 5, 20) + 0.4);
  InstallClock(&clock);
  TwkCalendar grid;
  QFont font(QStringLiteral("Tahoma"));
  // A size in pixels, unlike one in points, does not change with the screen's resolution.
  font.setPixelSize(11);
  grid.setFont(font);
  grid.Color_Solar = 0x32779C;
  grid.SetShowBackground(argc == 3);
  grid.Holiday_Solar.Add("5.1=Caption=劳动节");
  grid.Holiday_Solar.Add("5.4=Caption=青年节,StartYear=1919");
  // A month without a day, completed by Week and Day: Mother's Day is the second Sunday, 10 May in
  // 2009.
  grid.Holiday_Solar.Add("5=Week=2,Day=7,Caption=母亲节");
  grid.Holiday_Solar.Add("5.12=Caption=护士节,Url=http://example.org/nurses");
  // Lunar dates, chosen to fall in the month shown: in 2009 lunar 5.5 is 28 May and lunar 4.8 is 2
  // May.
  grid.Holiday_Lunar.Add("5.5=Caption=端午节,isLunar=1");
  grid.Holiday_Lunar.Add("4.8=Caption=妈妈生日,isLunar=1,StartYear=1950,Icon=29");
  std::vector<TCalendarLink> links{{5, 6, "[09:30] 例会 Weekly meeting", "ID=3"},
                                   {5, 13, "[14:00] 牙医 Dentist, 2nd floor", "ID=4"},
                                   {5, 20, "[08:00] 晨跑", "ID=5"},
                                   {5, 27, "[09:30] 例会 Weekly meeting", "ID=3"}};
  grid.Holiday_Task.Add("5.15=Caption=写季度报告 <Q2> & 计划,Url=TaskID=1");
  grid.Holiday_Task.Add("5.20=Caption=交电费,Url=TaskID=2");
  // Four reminders share 22 May, to show a crowded cell.
  for (const char* caption : {"[07:00] 起床", "[12:00] 午饭", "[15:00] 电话", "[18:00] 回家"})
    links.push_back({5, 22, caption, "ID=9"});
  grid.SetOtherLinks(std::move(links));
  grid.SetCalDate(EncodeDate(2009, 5, 20));
  grid.resize(740, 372);
  grid.show();
  // The events that show() and resize() queued are handled before the grab.
  QApplication::processEvents();
  const QImage shot = grid.grab().toImage();
  // The clock is a local of main, so it is uninstalled here, ahead of both returns below.
  InstallClock(nullptr);
  if (!shot.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
    std::fprintf(stderr, "calendarpreview: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
