/*
 * Drives a TwkMonthCalendar through synthetic mouse and key events and checks its dates, layout,
 * painted pixels and lunar texts. A fake clock fixes today, and two counters record the change and
 * click callbacks. The tests find a day's cell through CellDate, then click it, ask for its text
 * or compare the colours in a grabbed image of the widget. Cells are numbered 0 to 41, row by row
 * from the top left. The clock has to be installed before a calendar is made and stay until it is
 * gone.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <cmath>

#include "platform/rtl/Text.h"
#include "tests/wkUnits/LunarTestSupport.h"
#include "tests/wkUnits/SkinLooksTestSupport.h"
#include "wkUnits/wkLunar.h"
#include "wkUnits/wkMonthCalendar.h"

namespace {

TDateTime Day(int y, int m, int d) { return EncodeDate(y, m, d); }

// Held is the button state after the event, so a release passes NoButton. A move names no button
// as its cause, as Qt expects. The event is handled before the call returns, so checks may follow
// directly.
void SendMouse(QWidget* Widget, QEvent::Type Type, const QPoint& Pos, Qt::MouseButtons Held) {
  QMouseEvent event(Type, QPointF(Pos), QPointF(Widget->mapToGlobal(Pos)),
                    Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Held, Qt::NoModifier);
  QApplication::sendEvent(Widget, &event);
}

void SendKey(QWidget* Widget, int Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, Key, Modifiers);
  QApplication::sendEvent(Widget, &press);
}

// The cell that shows Date in the calendar's grid.
int CellOf(const TwkMonthCalendar& Cal, TDateTime Date) {
  // Six weeks of seven days. The result is -1 when the date is not in the shown grid, so callers
  // test it before using it as an index where that could happen.
  for (int cell = 0; cell < 42; ++cell)
    if (Cal.CellDate(cell) == Date) return cell;
  return -1;
}

class MonthCalendarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes before the calendar is made, which takes its starting date from this clock.
    InstallClock(&clock);
    cal = std::make_unique<TwkMonthCalendar>();
    cal->OnChange = [this] { ++changes; };
    cal->OnCalendarClick = [this] { ++clicks; };
  }
  void TearDown() override {
    // The calendar goes first so that it never lives on without the clock it was made with.
    cal.reset();
    InstallClock(nullptr);
  }

  // The time of day is there on purpose: the calendar must start on the whole day, not on 9:30.
  TFakeClock clock{EncodeDate(2026, 12, 16) + EncodeTime(9, 30, 0, 0)};
  std::unique_ptr<TwkMonthCalendar> cal;
  int changes = 0, clicks = 0;
};

TEST_F(MonthCalendarTest, StartsOnTodayWithTheDefaults) {
  EXPECT_EQ(cal->Date(), Day(2026, 12, 16));
  EXPECT_EQ(cal->size(), QSize(300, 210));
  EXPECT_EQ(cal->CalStyle(), csBottom);
  EXPECT_TRUE(cal->SmoothText());
  EXPECT_EQ(cal->SmoothQuality(), aqLow);
  EXPECT_EQ(cal->CalColors().BackColor(), clWindow);
  EXPECT_EQ(cal->CalColors().TitleBackColor(), clActiveCaption);
  EXPECT_EQ(cal->CalColors().TitleTextColor(), clHighlightText);
  EXPECT_EQ(cal->CalColors().TrailingTextColor(), clInactiveCaptionText);
  EXPECT_EQ(cal->CalColors().SaturdayColor(), clMaroon);
  EXPECT_FALSE(cal->SpinEditYear->isVisible());
  EXPECT_EQ(cal->MonthMenu->actions().size(), 12);
  EXPECT_EQ(FromQ(cal->MonthMenu->actions()[0]->text()), "一月");
  EXPECT_EQ(FromQ(cal->MonthMenu->actions()[11]->text()), "十二月");
}

TEST_F(MonthCalendarTest, SetDateKeepsTheDayAndFiresOnlyOnAChange) {
  // The fraction .75 is 18:00 and is cut off. The second call, at 6:00 on the same day, is then no
  // change, so OnChange has fired once in all.
  cal->SetDate(Day(2024, 3, 15) + 0.75);
  EXPECT_EQ(cal->Date(), Day(2024, 3, 15));
  EXPECT_EQ(cal->PendingDate(), Day(2024, 3, 15));
  cal->SetDate(Day(2024, 3, 15) + 0.25);
  EXPECT_EQ(changes, 1);
  TwkCalColors colors;
  colors.SetSundayColor(clGreen);
  cal->SetCalColors(colors);
  EXPECT_EQ(cal->CalColors().SundayColor(), clGreen);
  // Setting one colour leaves the others at their defaults.
  EXPECT_EQ(cal->CalColors().BackColor(), clWindow);
}

TEST_F(MonthCalendarTest, LayoutOfTheDefaultSize) {
  cal->show();
  // Seven columns and eight rows, the title, the weekday names and six weeks, in whole pixels: 300
  // / 7 = 42 and 210 / 8 = 26. The remainder stays unused, so the grid is 7 * 42 = 294 wide.
  EXPECT_EQ(cal->CellSize(), QSize(42, 26));
  EXPECT_EQ(cal->TitleRect(), QRect(0, 0, 300, 26));
  EXPECT_EQ(cal->GridRect(), QRect(0, 52, 294, 156));
  EXPECT_EQ(cal->CellRect(0), QRect(0, 52, 42, 26));
  // Last column and last row: 6 * 42 = 252 across, and 52 + 5 * 26 = 182 down.
  EXPECT_EQ(cal->CellRect(41), QRect(252, 182, 42, 26));
  EXPECT_EQ(cal->ButtonPrevMonth->geometry(), QRect(6, 2, 22, 22));
  EXPECT_EQ(cal->ButtonNextMonth->geometry(), QRect(273, 2, 22, 22));
  // The year ends and the month begins in the middle of the title's text area.
  EXPECT_EQ(cal->YearRect().right() + 1, 31 + (300 - 30 - 31) / 2);
  // Gives 31 + 239 / 2 = 150. QRect::right() is the last pixel inside, hence the + 1 above: the
  // year ends at 149 and the month begins at 150.
  EXPECT_EQ(cal->MonthRect().left(), 31 + (300 - 30 - 31) / 2);
  cal->resize(350, 240);
  EXPECT_EQ(cal->CellSize(), QSize(50, 30));
  // The button keeps its width and its distance from the right edge, 350 - 27 = 323, and is four
  // pixels lower than the row: 30 - 4 = 26.
  EXPECT_EQ(cal->ButtonNextMonth->geometry(), QRect(323, 2, 22, 26));
}

// Each fitted size is the largest at which its text fits its box.
TEST_F(MonthCalendarTest, FontSizesFitTheirBoxesForEachStyle) {
  const auto fits = [&](int size, const QString& text, int w, int h, bool bold = false) {
    QFont f = cal->font();
    f.setPointSize(size);
    f.setBold(bold);
    const QFontMetrics m(f);
    return m.horizontalAdvance(text) <= w && m.height() <= h;
  };
  // The size fits and the next one does not. At 72 there is no next size to try, as fitting stops
  // there; 4 is refused because it is also the result when nothing fits.
  const auto largest = [&](int size, const QString& text, int w, int h, bool bold = false) {
    return size >= 5 && fits(size, text, w, h, bold) && (size == 72 || !fits(size + 1, text, w, h, bold));
  };
  cal->SetDate(Day(2024, 3, 15));
  // The cell of the default size. The boxes below use whole-number division in this order: H / 5 *
  // 3 is 15 and H / 5 * 2 is 10, not 15.6 and 10.4.
  const int W = 42, H = 26;
  EXPECT_TRUE(largest(cal->WeekFontSize(), ToQ("星期三"), 38, H));  // 0.9 W
  EXPECT_TRUE(largest(cal->DayFontSize(), "15", W, H / 5 * 3));
  EXPECT_TRUE(largest(cal->LunarFontSize(), ToQ("九九"), W, H / 5 * 2)) << cal->LunarFontSize();
  cal->SetCalStyle(csRight);
  // With the lunar text at the right the day number has 28 of the 42 pixels and the full height;
  // the lunar text has 14 by 13 and is measured by a single character.
  EXPECT_TRUE(largest(cal->DayFontSize(), "15", W / 3 * 2, H));
  EXPECT_TRUE(largest(cal->LunarFontSize(), ToQ("九"), W / 3, H / 2));
  cal->SetCalStyle(csNone);
  EXPECT_TRUE(largest(cal->DayFontSize(), "15", W, H));
  EXPECT_TRUE(largest(cal->TitleFontSize(), ToQ("2024年03月"), 300 - 30, 21, true));
}

TEST(MonthCalendarFitTest, FitFontSizeStaysWithin4And72) {
  QFont font(QStringLiteral("DejaVu Sans"));
  EXPECT_EQ(TwkMonthCalendar::FitFontSize(font, "8", 10000, 10000), 72);
  // The lower limit is returned even though eight digits cannot fit into four pixels, so a caller
  // may get a size that overflows its box.
  EXPECT_EQ(TwkMonthCalendar::FitFontSize(font, "88888888", 4, 4), 4);
}

// A month that begins on a Sunday still gets a full row of the previous month: October 2023 starts
// in cell 7, after September 24 to 30. The first therefore lies in cells 1 to 7, and the last day
// in cell first + days - 1, here 7 + 31 - 1 = 37.
TEST_F(MonthCalendarTest, TheGridStartsOnTheSundayBeforeTheFirst) {
  const struct {
    TDateTime date, firstCell;
    int cellOfFirst, cellOfLast;
  } cases[] = {
      {Day(2023, 10, 9), Day(2023, 9, 24), 7, 37},  // begins on a Sunday: second row
      {Day(2022, 10, 9), Day(2022, 9, 25), 6, 36},  // begins on a Saturday; the 31st in row 6
      {Day(2024, 3, 15), Day(2024, 2, 25), 5, 35},
      {Day(2015, 2, 9), Day(2015, 1, 25), 7, 34},  // 28 days from a Sunday
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(FormatDateTime("yyyy-mm-dd", c.date));
    cal->SetDate(c.date);
    EXPECT_EQ(cal->CellDate(0), c.firstCell);
    // DayOfWeek counts from 1 for Sunday.
    EXPECT_EQ(DayOfWeek(cal->CellDate(0)), 1);
    int y, m, d;
    DecodeDate(c.date, y, m, d);
    EXPECT_EQ(CellOf(*cal, Day(y, m, 1)), c.cellOfFirst);
    EXPECT_EQ(CellOf(*cal, Day(y, m, DaysInAMonth(y, m))), c.cellOfLast);
  }
}

// Month steps keep the day of the month and cut it to the length of the new month, so January 31
// becomes February 29 in 2024 and 28 in 2023. Day and week steps run across month and year ends.
// With Ctrl or Shift held the date stays.
TEST_F(MonthCalendarTest, KeysMoveTheDate) {
  const struct {
    TDateTime from;
    int key;
    Qt::KeyboardModifiers modifiers;
    TDateTime to;
  } cases[] = {
      {Day(2024, 1, 31), Qt::Key_PageDown, Qt::NoModifier, Day(2024, 2, 29)},
      {Day(2024, 3, 31), Qt::Key_PageUp, Qt::NoModifier, Day(2024, 2, 29)},
      {Day(2023, 1, 31), Qt::Key_PageDown, Qt::NoModifier, Day(2023, 2, 28)},
      {Day(2024, 12, 15), Qt::Key_PageDown, Qt::NoModifier, Day(2025, 1, 15)},
      {Day(2024, 2, 15), Qt::Key_End, Qt::NoModifier, Day(2024, 2, 29)},
      {Day(2024, 2, 15), Qt::Key_Home, Qt::NoModifier, Day(2024, 2, 1)},
      {Day(2024, 3, 1), Qt::Key_Left, Qt::NoModifier, Day(2024, 2, 29)},
      {Day(2024, 3, 1), Qt::Key_Up, Qt::NoModifier, Day(2024, 2, 23)},
      {Day(2024, 12, 31), Qt::Key_Right, Qt::NoModifier, Day(2025, 1, 1)},
      {Day(2024, 12, 28), Qt::Key_Down, Qt::NoModifier, Day(2025, 1, 4)},
      {Day(2024, 2, 15), Qt::Key_End, Qt::ControlModifier, Day(2024, 2, 15)},
      {Day(2024, 2, 15), Qt::Key_Right, Qt::ShiftModifier, Day(2024, 2, 15)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(FormatDateTime("yyyy-mm-dd", c.from) + " key " + std::to_string(c.key));
    cal->SetDate(c.from);
    SendKey(cal.get(), c.key, c.modifiers);
    EXPECT_EQ(cal->Date(), c.to);
  }
  int enters = 0;
  cal->OnClick = [&] { ++enters; };
  SendKey(cal.get(), Qt::Key_Return);
  // Qt marks keys of the number pad with KeypadModifier, so this modifier must not block the key
  // as Ctrl and Shift do.
  SendKey(cal.get(), Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(enters, 2);
}

TEST_F(MonthCalendarTest, ArrowButtonsAndTheMonthMenuChangeTheMonth) {
  cal->SetDate(Day(2024, 1, 31));
  cal->ButtonNextMonth->click();
  EXPECT_EQ(cal->Date(), Day(2024, 2, 29));
  cal->ButtonPrevMonth->click();
  // The 31st is not remembered: once cut to 29 by February, the day stays 29 on the way back.
  EXPECT_EQ(cal->Date(), Day(2024, 1, 29));
  cal->SetDate(Day(2023, 3, 31));
  // Set back only now, because the SetDate above has fired OnChange itself.
  changes = 0;
  cal->MonthMenu->actions()[1]->trigger();  // February
  EXPECT_EQ(cal->Date(), Day(2023, 2, 28));
  cal->MonthMenu->actions()[1]->trigger();  // the shown month: nothing
  EXPECT_EQ(changes, 1);
  cal->MonthMenu->actions()[11]->trigger();
  EXPECT_EQ(cal->Date(), Day(2023, 12, 28));
}

// The colours of a cell's inside.
QSet<QRgb> CellColors(const QImage& Image, const QRect& Cell) {
  QSet<QRgb> colors;
  // Leaves out two pixels on every side, so a frame along the edge of the cell adds no colour.
  const QRect r = Cell.adjusted(2, 2, -2, -2);
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) colors.insert(Image.pixel(x, y));
  return colors;
}

TEST_F(MonthCalendarTest, TheLastDaysOf9999OpenAndNothingPastThemIsReached) {
  cal->SetSmoothText(false);
  cal->show();
  cal->SetDate(Day(9998, 12, 30));
  // January takes the 30th, February 9999 cuts it to 28, and the ten steps after that keep the 28.
  for (int i = 0; i < 12; ++i) SendKey(cal.get(), Qt::Key_PageDown);
  EXPECT_EQ(cal->Date(), Day(9999, 12, 28));  // by way of February
  SendKey(cal.get(), Qt::Key_End);
  ASSERT_EQ(cal->Date(), Day(9999, 12, 31));
  changes = 0;
  clicks = 0;
  // Each of these would lead past the last day or stay on it; none may move the date or fire
  // OnChange.
  for (const int key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_PageDown, Qt::Key_End}) SendKey(cal.get(), key);
  cal->ButtonNextMonth->click();
  EXPECT_EQ(cal->Date(), Day(9999, 12, 31));
  EXPECT_EQ(changes, 0);
  // The cells after the last day are blank and cannot be picked.
  const int last = CellOf(*cal, Day(9999, 12, 31));
  ASSERT_GE(last, 0);
  // Makes sure that at least one cell follows the last day, so that cell 41 used below is a blank
  // one.
  ASSERT_LT(last, 41);
  SendMouse(cal.get(), QEvent::MouseButtonPress, cal->CellRect(41).center(), Qt::LeftButton);
  SendMouse(cal.get(), QEvent::MouseButtonRelease, cal->CellRect(41).center(), Qt::NoButton);
  EXPECT_EQ(cal->PendingDate(), Day(9999, 12, 31));
  EXPECT_EQ(cal->Date(), Day(9999, 12, 31));
  EXPECT_EQ(changes, 0);
  const QImage image = cal->grab().toImage();
  const QRgb base = cal->palette().color(QPalette::Base).rgb();
  for (int cell = last + 1; cell < 42; ++cell) {
    EXPECT_EQ(cal->LunarText(cell), "") << cell;
    // A single colour means that neither a number nor a frame was drawn.
    EXPECT_EQ(CellColors(image, cal->CellRect(cell)), QSet<QRgb>{base}) << cell;
  }
  // The day before the last is looked at because the last one is selected and filled differently.
  // More than one colour proves that text is there, so the blank cells above are not blank for
  // want of any drawing.
  EXPECT_GT(CellColors(image, cal->CellRect(last - 1)).size(), 1) << "9999-12-30 shows its number";
  // The lunar dates go on up to the solstice month of 9999, whose lunar year
  // would end in 10000.
  EXPECT_NE(cal->LunarText(0), "") << FormatDateTime("yyyy-mm-dd", cal->CellDate(0));
  EXPECT_EQ(cal->LunarText(last), "");
  SendKey(cal.get(), Qt::Key_Left);
  EXPECT_EQ(cal->Date(), Day(9999, 12, 30));
  // November and December both have a 30th, so going back and forth cuts nothing.
  cal->ButtonPrevMonth->click();
  EXPECT_EQ(cal->Date(), Day(9999, 11, 30));
  cal->ButtonNextMonth->click();
  EXPECT_EQ(cal->Date(), Day(9999, 12, 30));
}

TEST_F(MonthCalendarTest, AClickOnTheYearShowsTheSpinEdit) {
  cal->show();
  cal->SetDate(Day(2024, 2, 29));
  const QPoint year = cal->YearRect().center();
  SendMouse(cal.get(), QEvent::MouseButtonPress, year, Qt::LeftButton);
  SendMouse(cal.get(), QEvent::MouseButtonRelease, year, Qt::NoButton);
  ASSERT_TRUE(cal->SpinEditYear->isVisible());
  EXPECT_EQ(cal->SpinEditYear->value(), 2024);
  EXPECT_EQ(cal->SpinEditYear->x(), cal->YearRect().left());
  // Opening the year box is not a calendar click.
  EXPECT_EQ(clicks, 0);
  // The text goes into the line edit inside the spin box, as typing would, and takes effect with
  // the Return sent to the box. February 29 is cut to 28, since 2025 is no leap year.
  cal->SpinEditYear->findChild<QLineEdit*>()->setText("2025");
  SendKey(cal->SpinEditYear, Qt::Key_Return);
  EXPECT_EQ(cal->Date(), Day(2025, 2, 28));
  // Its arrows move a year at a time.
  cal->SetDate(Day(2024, 2, 29));
  // Puts the box on the year of the date just set, so that the step up ends on 2025.
  cal->SpinEditYear->setValue(2024);
  cal->SpinEditYear->stepUp();
  EXPECT_EQ(cal->Date(), Day(2025, 2, 28));
  cal->SpinEditYear->stepDown();
  // The day cut to 28 stays 28, although 2024 has a 29th.
  EXPECT_EQ(cal->Date(), Day(2024, 2, 28));
  // A click on the grid hides it.
  const QPoint cell = cal->CellRect(20).center();
  // The press alone hides the box; no release is needed.
  SendMouse(cal.get(), QEvent::MouseButtonPress, cell, Qt::LeftButton);
  EXPECT_FALSE(cal->SpinEditYear->isVisible());
}

// While the button is held only PendingDate follows the mouse; Date and OnChange wait for the
// release. The grid of March 2024 starts on February 25, so cell 30 is March 26.
TEST_F(MonthCalendarTest, TheMouseTracksTheDayAndTheReleasePicksIt) {
  cal->show();
  cal->SetDate(Day(2024, 3, 15));
  changes = 0;
  SendMouse(cal.get(), QEvent::MouseButtonPress, cal->CellRect(8).center(), Qt::LeftButton);
  SendMouse(cal.get(), QEvent::MouseMove, cal->CellRect(30).center(), Qt::LeftButton);
  EXPECT_EQ(cal->PendingDate(), cal->CellDate(30));
  EXPECT_EQ(cal->Date(), Day(2024, 3, 15));
  SendMouse(cal.get(), QEvent::MouseMove, cal->CellRect(2).center(), Qt::NoButton);  // not held: ignored
  EXPECT_EQ(cal->PendingDate(), cal->CellDate(30));
  SendMouse(cal.get(), QEvent::MouseButtonRelease, cal->CellRect(30).center(), Qt::NoButton);
  EXPECT_EQ(cal->Date(), Day(2024, 3, 26));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(clicks, 1);
  // A trailing day of the next month shows that month; released off the grid
  // the day is still taken but it is no calendar click.
  SendMouse(cal.get(), QEvent::MouseButtonPress, cal->CellRect(40).center(), Qt::LeftButton);
  // At y = 40 the point lies in the row of weekday names, 26 to 51, above the grid. The pending
  // day stays on cell 40, April 5, and the release takes it.
  SendMouse(cal.get(), QEvent::MouseMove, {150, 40}, Qt::LeftButton);
  SendMouse(cal.get(), QEvent::MouseButtonRelease, {150, 40}, Qt::NoButton);
  EXPECT_EQ(cal->Date(), Day(2024, 4, 5));
  EXPECT_EQ(cal->CellDate(0), Day(2024, 3, 31));
  EXPECT_EQ(clicks, 1);
}

TEST_F(MonthCalendarTest, AClickOnTheMonthPopsUpTheMonthMenu) {
  cal->show();
  SendMouse(cal.get(), QEvent::MouseButtonPress, cal->MonthRect().center(), Qt::LeftButton);
  // The menu opens without blocking: the press has returned while the menu is still up.
  EXPECT_TRUE(cal->MonthMenu->isVisible());
  EXPECT_FALSE(cal->SpinEditYear->isVisible());
  cal->MonthMenu->hide();
}

// The selected day is filled with the title colour and today has a red frame.
TEST_F(MonthCalendarTest, PaintsTheSelectedDayAndTodaysFrame) {
  // Another day than today, so that the fill and the red frame are seen in separate cells.
  cal->SetDate(Day(2026, 12, 3));
  cal->show();
  const QImage image = cal->grab().toImage();
  const QRect today = cal->CellRect(CellOf(*cal, Day(2026, 12, 16)));
  EXPECT_EQ(image.pixelColor(today.left() + today.width() / 2, today.top()), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(today.left(), today.top() + today.height() / 2), QColor(Qt::red));
  const QRect selected = cal->CellRect(CellOf(*cal, Day(2026, 12, 3)));
  // Three pixels in from the corner, inside any frame along the edge.
  EXPECT_EQ(image.pixelColor(selected.topLeft() + QPoint(3, 3)), cal->palette().color(QPalette::Highlight));
  EXPECT_EQ(image.pixelColor(32, 1), cal->palette().color(QPalette::Highlight));  // the title bar
  // Today is only framed: inside the frame it keeps the plain background.
  EXPECT_EQ(image.pixelColor(today.left() + 3, today.top() + 3), cal->palette().color(QPalette::Base));
}

// Drawn plainly, each day shows its background and one text colour: the
// trailing colour for the other months' days, Sunday's and Saturday's in
// the first and last column, the title's colours for the selected day.
TEST_F(MonthCalendarTest, EachDayIsDrawnInItsColour) {
  // Smoothed text would add blended shades between the text and the background, and the comparison
  // below allows exactly two colours.
  cal->SetSmoothText(false);
  cal->SetDate(Day(2023, 10, 11));  // October 2023 begins on a Sunday
  cal->show();
  const QImage image = cal->grab().toImage();
  const QPalette& p = cal->palette();
  const QColor base = p.color(QPalette::Base), highlight = p.color(QPalette::Highlight);
  const struct {
    TDateTime day;
    QColor back, text;
  } cases[] = {
      {Day(2023, 9, 24), base, p.color(QPalette::Disabled, QPalette::Text)},  // first row: September
      {Day(2023, 9, 30), base, p.color(QPalette::Disabled, QPalette::Text)},
      {Day(2023, 10, 1), base, QColor(255, 0, 0)},  // Sunday
      {Day(2023, 10, 7), base, QColor(128, 0, 0)},  // Saturday
      {Day(2023, 10, 10), base, p.color(QPalette::Text)},
      {Day(2023, 10, 11), highlight, QColor(255, 255, 255)},
      {Day(2023, 11, 4), base, p.color(QPalette::Disabled, QPalette::Text)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(FormatDateTime("yyyy-mm-dd", c.day));
    const int cell = CellOf(*cal, c.day);
    ASSERT_GE(cell, 0);
    const QRect r = cal->CellRect(cell).adjusted(2, 2, -2, -2);
    QSet<QRgb> colors;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) colors.insert(image.pixel(x, y));
    // Equality catches both a stray third colour and missing text. The cell holds the day number
    // and the lunar text, so the two must share one colour. Today is in 2026 and puts no red frame
    // into this month.
    EXPECT_EQ(colors, (QSet<QRgb>{c.back.rgb(), c.text.rgb()}));
  }
}

// Each day in its two colours under every window skin: the skin's window,
// text, grey text and highlight colours, taken from the skin even when the
// host gives the calendar a palette of its own, the selected day in the
// highlight text colour; Sunday and Saturday keep their colours.
TEST_F(MonthCalendarTest, TheDaysWearTheWindowSkinsColours) {
  TSkinLooks looks;
  cal->SetSmoothText(false);
  cal->SetDate(Day(2023, 10, 11));  // October 2023 begins on a Sunday
  QPalette own = cal->palette();
  // A colour the expectations do not contain: if a cell were painted from the calendar's own
  // palette, it would turn up in the image.
  for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Text, QPalette::Highlight})
    own.setColor(role, QColor(1, 2, 3));
  cal->setPalette(own);
  cal->show();
  for (const TSkinLooks::TLook& look : looks.Looks()) {
    SCOPED_TRACE(look.Name);
    // The same calendar is kept for all skins, so a skin loaded later has to show in a widget that
    // already exists.
    look.Load();
    const QImage image = cal->grab().toImage();
    // Read after the load, as the names stand for other colours under each skin.
    const QColor window = SkinColor("clWindow"), highlight = SkinColor("clHighlight");
    EXPECT_EQ(image.pixelColor(32, 1), highlight) << "the title bar";
    // The second row of the layout, between the title and the grid, across the full width.
    EXPECT_TRUE(HasPixel(image, {0, cal->CellSize().height(), cal->width(), cal->CellSize().height()}, highlight))
        << "the weekday names";
    const struct {
      TDateTime day;
      QColor back, text;
    } cases[] = {
        {Day(2023, 9, 24), window, SkinColor("clGrayText")},  // September's days
        {Day(2023, 10, 1), window, QColor(255, 0, 0)},        // Sunday
        {Day(2023, 10, 7), window, QColor(128, 0, 0)},        // Saturday
        {Day(2023, 10, 10), window, SkinColor("clWindowText")},
        {Day(2023, 10, 11), highlight, SkinColor("clHighlightText")},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(FormatDateTime("yyyy-mm-dd", c.day));
      const QRect r = cal->CellRect(CellOf(*cal, c.day)).adjusted(2, 2, -2, -2);
      QSet<QRgb> colors;
      for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) colors.insert(image.pixel(x, y));
      EXPECT_EQ(colors, (QSet<QRgb>{c.back.rgb(), c.text.rgb()}));
    }
  }
}

// Without SmoothText a day is drawn in its two colours only.
TEST_F(MonthCalendarTest, SmoothTextDrawsAntialiasedText) {
  cal->SetDate(Day(2026, 12, 3));
  cal->show();
  for (bool smooth : {true, false}) {
    SCOPED_TRACE(smooth);
    cal->SetSmoothText(smooth);
    const QImage image = cal->grab().toImage();
    // The 9th is neither selected, as the 3rd is, nor today, so its cell holds only plain text on
    // the background.
    const QRect cell = cal->CellRect(CellOf(*cal, Day(2026, 12, 9))).adjusted(2, 2, -2, -2);
    QSet<QRgb> colors;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
      for (int x = cell.left(); x <= cell.right(); ++x) colors.insert(image.pixel(x, y));
    if (smooth)
      EXPECT_GT(colors.size(), 2);
    else
      EXPECT_EQ(colors.size(), 2);
  }
}

TEST_F(MonthCalendarTest, LunarTextsOfTellingDays) {
  // A solar term goes before the name of a lunar month, and that before the number of the day.
  // June 21, 2020 is both a term and a first day and shows the term; May 23 has no term and shows
  // its leap month.
  const struct {
    TDateTime date;
    const char* text;
  } cases[] = {
      {Day(2020, 4, 23), "四月"},                                // first day of the fourth month
      {Day(2020, 5, 22), "三十"}, {Day(2020, 5, 23), "闰四月"},  // first day of the leap fourth month
      {Day(2020, 5, 24), "初二"}, {Day(2020, 6, 5), "芒种"},
      {Day(2020, 6, 21), "夏至"},  // also the first day of the fifth month
      {Day(2023, 6, 21), "夏至"},  // 22:58 in Beijing: a day before a mean-year formula's
      {Day(2023, 6, 22), "初五"}, {Day(2024, 2, 10), "正月"},
      {Day(2024, 2, 19), "雨水"}, {Day(1899, 2, 10), "正月"},  // before the lunar table: the astronomical calendar
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(FormatDateTime("yyyy-mm-dd", c.date));
    // Selecting the date brings its month into the grid, so the cell is always found.
    cal->SetDate(c.date);
    const int cell = CellOf(*cal, c.date);
    ASSERT_GE(cell, 0);
    EXPECT_EQ(cal->LunarText(cell), c.text);
  }
}

// Every solar term of a reference computed independently shows on its day
// in Beijing, in the month's own grid (days within three minutes of
// midnight left out, where the two computations may differ).
TEST_F(MonthCalendarTest, SolarTermsFallOnTheReferenceDays) {
  // Three minutes as a fraction of a day of 1440 minutes, the unit of TDateTime.
  const double tolerance = 3.0 / 1440;
  for (const TReferenceTerm& t : ReferenceTerms(2000, 2030)) {
    // Beijing time is eight hours ahead of UT, so a term late in the UT day falls on the next date
    // there.
    const TDateTime instant = t.instantUT + 8.0 / 24;
    const double timeOfDay = instant - std::floor(instant);
    // Checks both sides of midnight: 00:02 is about 0.0014 of a day, below the tolerance of about
    // 0.0021, and is left out just as 23:58 is.
    if (timeOfDay < tolerance || timeOfDay > 1 - tolerance) continue;
    const TDateTime day = std::floor(instant);
    SCOPED_TRACE(FormatDateTime("yyyy-mm-dd hh:nn", instant));
    cal->SetDate(day);
    // Turns the reference's index from 0 into a term number from 1, starting at another term:
    // index 0 gives 4, 20 gives 24, and 21 wraps round to 1.
    EXPECT_EQ(cal->LunarText(CellOf(*cal, day)), SolarTermName((t.angleIndex + 3) % 24 + 1));
  }
}

TEST_F(MonthCalendarTest, EachCalendarKeepsItsOwnLunarTexts) {
  TwkMonthCalendar other;
  cal->SetDate(Day(2020, 5, 10));
  // Set after the first calendar, so texts kept in common would by now be those of June 2023 in
  // both.
  other.SetDate(Day(2023, 6, 10));
  EXPECT_EQ(cal->LunarText(CellOf(*cal, Day(2020, 5, 23))), "闰四月");
  EXPECT_EQ(other.LunarText(CellOf(other, Day(2023, 6, 21))), "夏至");
}

TEST_F(MonthCalendarTest, NoLunarTextIsMadeWithoutTheStyle) {
  cal->SetDate(Day(2020, 5, 10));
  // Cell 27 is May 23, 2020, the first day of the leap month. In the grid of June 2023 it is June
  // 24, so a rebuilt text would differ.
  const std::string mayCell27 = cal->LunarText(27);
  cal->SetCalStyle(csNone);
  cal->SetDate(Day(2023, 6, 10));
  // With csNone the texts are not renewed when the month changes, so LunarText may be out of date
  // and is of use only under a style that shows it.
  EXPECT_EQ(cal->LunarText(27), mayCell27);  // still May 2020's
  cal->SetCalStyle(csBottom);
  // Going back to a style with lunar texts makes them for the month now shown, without another
  // SetDate.
  EXPECT_EQ(cal->LunarText(CellOf(*cal, Day(2023, 6, 21))), "夏至");
}

}  // namespace
