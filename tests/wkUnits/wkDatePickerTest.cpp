/*
 * Exercises the date picker and its drop-down calendar by sending mouse and key events straight to
 * the widgets. A test typically gets a dated picker from Picker(), opens the calendar with
 * DropDown(), picks or cancels, then compares the picker's date, its text and the counts of its
 * callbacks. The calendar moves its own date while open, and the picker takes it over only on a
 * pick. A fake clock fixes the current time, and the placement rule is also checked as plain
 * arithmetic on rectangles.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Text.h"
#include "tests/wkUnits/SkinLooksTestSupport.h"
#include "wkUnits/wkDatePicker.h"
#include "wkUnits/wkMonthCalendar.h"

namespace {

// Builds the event by Qt's convention that a release no longer lists the released button as held.
// Pos is relative to Widget and may lie outside it, which is how a click beside an open popup is
// imitated.
void SendMouse(QWidget* Widget, QEvent::Type Type, const QPoint& Pos) {
  const Qt::MouseButtons held = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(Type, QPointF(Pos), QPointF(Widget->mapToGlobal(Pos)), Qt::LeftButton, held, Qt::NoModifier);
  QApplication::sendEvent(Widget, &event);
}

void Click(QWidget* Widget, const QPoint& Pos) {
  SendMouse(Widget, QEvent::MouseButtonPress, Pos);
  SendMouse(Widget, QEvent::MouseButtonRelease, Pos);
}

// Sends only the press. Text matters for characters, since a line edit inserts the event's text
// and not its key code.
void SendKey(QWidget* Widget, int Key, const QString& Text = QString()) {
  QKeyEvent press(QEvent::KeyPress, Key, Qt::NoModifier, Text);
  QApplication::sendEvent(Widget, &press);
}

class DatePickerTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallClock(&clock); }
  void TearDown() override { InstallClock(nullptr); }

  // A picker on a shown window, dated 2024-03-15, counting its events.
  TwkDatePicker& Picker() {
    window.resize(400, 300);
    picker.move(20, 20);
    window.show();
    picker.SetDate(EncodeDate(2024, 3, 15));
    // The callbacks are attached after SetDate, so setting the starting date is not counted.
    picker.OnDateChanged = [this] { ++changes; };
    picker.OnDropDown = [this] { ++dropDowns; };
    picker.OnCloseUp = [this] { ++closeUps; };
    return picker;
  }
  TFrmPopupMonthCalendar* DropDown() {
    picker.showPopup();
    return picker.PopupCalendar();
  }

  TFakeClock clock{EncodeDate(2026, 12, 16) + EncodeTime(9, 30, 0, 0)};
  QWidget window;
  // Constructed before SetUp installs the clock, so its initial date does not come from the fake
  // time; Picker() gives it a fixed one.
  TwkDatePicker picker{&window};
  int changes = 0, dropDowns = 0, closeUps = 0;
};

// Date() must equal the clock's value exactly, time of day included, although the text shows only
// the day.
TEST_F(DatePickerTest, ZeroMeansNowAndTheTextFollowsTheFormat) {
  TwkDatePicker p;
  EXPECT_EQ(p.Date(), clock.Now());
  EXPECT_EQ(p.DateFormatString(), FormatSettings.ShortDateFormat);
  EXPECT_EQ(FromQ(p.currentText()), "2026-12-16");
  int changed = 0;
  p.OnDateChanged = [&] { ++changed; };
  p.SetDate(EncodeDate(2023, 6, 21));
  EXPECT_EQ(FromQ(p.currentText()), "2023-06-21");
  p.SetDateFormatString("yyyy'年'm'月'd'日'");
  EXPECT_EQ(FromQ(p.currentText()), "2023年6月21日");
  p.SetDate(0);
  EXPECT_EQ(FromQ(p.currentText()), "2026年12月16日");
  // One event for each of the three calls since the callback was set: a new format counts as a
  // change just like a new date.
  EXPECT_EQ(changed, 3);
}

TEST_F(DatePickerTest, TypedKeysAreDroppedUnlessTheEditorIsEnabled) {
  TwkDatePicker& p = Picker();
  SendKey(p.lineEdit(), Qt::Key_End);
  SendKey(p.lineEdit(), Qt::Key_7, QStringLiteral("7"));
  SendKey(p.lineEdit(), Qt::Key_Backspace, QStringLiteral("\b"));
  SendKey(&p, Qt::Key_8, QStringLiteral("8"));  // the combo box, which hands keys to its editor
  EXPECT_EQ(FromQ(p.currentText()), "2024-03-15");
  p.EditorEnabled = true;
  SendKey(p.lineEdit(), Qt::Key_7, QStringLiteral("7"));
  SendKey(&p, Qt::Key_8, QStringLiteral("8"));
  // The refused keys left no trace. Once enabled, 7 and 8 are appended as typed, without a check
  // that the text is still a date.
  EXPECT_EQ(FromQ(p.currentText()), "2024-03-1578");
}

TEST_F(DatePickerTest, DropsDownItsOwnPopupWindowSizedByTheLunarSetting) {
  TwkDatePicker& p = Picker();
  TFrmPopupMonthCalendar* popup = DropDown();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(dropDowns, 1);
  EXPECT_TRUE(popup->isVisible());
  EXPECT_TRUE(popup->windowFlags().testFlag(Qt::Popup));
  EXPECT_EQ(popup->size(), QSize(259, 152));
  EXPECT_EQ(popup->wkMonthCal->CalStyle(), csNone);
  EXPECT_EQ(popup->wkMonthCal->Date(), EncodeDate(2024, 3, 15));
  EXPECT_TRUE(popup->wkMonthCal->hasFocus());
  EXPECT_FALSE(p.view()->isVisible());  // no list, only the calendar
  // The popup has to be closed before the next DropDown(), which must apply the changed lunar
  // setting to the same window.
  popup->Cancel();
  p.ShowLunarCalendar = true;
  EXPECT_EQ(DropDown(), popup);  // made once for the picker
  EXPECT_EQ(popup->size(), QSize(300, 210));
  EXPECT_EQ(popup->wkMonthCal->CalStyle(), csBottom);
  EXPECT_FALSE(popup->wkMonthCal->LunarText(0).empty());
  popup->Cancel();
  // Another picker has a window of its own.
  TwkDatePicker other(&window);
  other.showPopup();
  EXPECT_NE(other.PopupCalendar(), popup);
  EXPECT_EQ(other.PopupCalendar()->parentWidget(), &other);
  other.hidePopup();
  EXPECT_FALSE(other.PopupCalendar()->isVisible());
}

// The open drop-down follows each window skin: its title bar and the picked
// day in the highlight colour, the days on the window colour.
TEST_F(DatePickerTest, TheDropDownWearsTheWindowSkinsColours) {
  TSkinLooks looks;
  for (bool lunar : {false, true}) {
    SCOPED_TRACE(lunar);
    Picker().ShowLunarCalendar = lunar;
    TFrmPopupMonthCalendar* popup = DropDown();
    ASSERT_TRUE(popup->isVisible());
    const TwkMonthCalendar& cal = *popup->wkMonthCal;
    int picked = -1, other = -1;
    // The grid has 42 cells, six weeks of seven days, and may show days of the neighbouring
    // months, so cells are found by their full date.
    for (int cell = 0; cell < 42; ++cell) {
      if (cal.CellDate(cell) == EncodeDate(2024, 3, 15)) picked = cell;
      if (cal.CellDate(cell) == EncodeDate(2024, 3, 20)) other = cell;
    }
    ASSERT_GE(picked, 0);
    ASSERT_GE(other, 0);
    for (const TSkinLooks::TLook& look : looks.Looks()) {
      SCOPED_TRACE(look.Name);
      look.Load();
      const QImage image = popup->grab().toImage();
      EXPECT_EQ(image.pixelColor(32, 1), SkinColor("clHighlight"));
      // The cell rectangles are in the calendar's coordinates but are applied to the popup's image
      // without an offset, so this relies on the calendar lying at the popup's top left.
      EXPECT_EQ(image.pixelColor(cal.CellRect(picked).topLeft() + QPoint(3, 3)), SkinColor("clHighlight"));
      EXPECT_EQ(image.pixelColor(cal.CellRect(other).topLeft() + QPoint(3, 3)), SkinColor("clWindow"));
    }
    popup->Cancel();
  }
}

TEST_F(DatePickerTest, AClickOnADayPicksIt) {
  TwkDatePicker& p = Picker();
  TFrmPopupMonthCalendar* popup = DropDown();
  TwkMonthCalendar* cal = popup->wkMonthCal;
  // March 2024 starts on a Friday: the grid begins on Sunday 25 February, so
  // cell 23 is 19 March.
  ASSERT_EQ(cal->CellDate(0), EncodeDate(2024, 2, 25));
  Click(cal, cal->CellRect(23).center());
  EXPECT_FALSE(popup->isVisible());
  EXPECT_EQ(popup->CloseResult(), TFrmPopupMonthCalendar::crPicked);
  EXPECT_EQ(p.Date(), EncodeDate(2024, 3, 19));
  EXPECT_EQ(FromQ(p.currentText()), "2024-03-19");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(closeUps, 1);
}

TEST_F(DatePickerTest, EnterPicksTheDateChosenWithTheKeys) {
  TwkDatePicker& p = Picker();
  TFrmPopupMonthCalendar* popup = DropDown();
  SendKey(popup->wkMonthCal, Qt::Key_Down);
  SendKey(popup->wkMonthCal, Qt::Key_Right);
  EXPECT_TRUE(popup->isVisible());
  SendKey(popup->wkMonthCal, Qt::Key_Return);
  EXPECT_FALSE(popup->isVisible());
  // Down adds a week and Right a day: 15 + 7 + 1 = 23.
  EXPECT_EQ(p.Date(), EncodeDate(2024, 3, 23));
  // The two arrow keys moved only the calendar; the picker reports a single change, on Return.
  EXPECT_EQ(changes, 1);
}

// While a popup is open Qt hands it the clicks made elsewhere too, so both outside clicks are sent
// to the popup, with positions beyond its own area.
TEST_F(DatePickerTest, EscapeAndAClickOutsideCancel) {
  TwkDatePicker& p = Picker();
  const struct {
    const char* how;
    std::function<void(TFrmPopupMonthCalendar*)> close;
  } cases[] = {
      {"Escape", [](TFrmPopupMonthCalendar* w) { SendKey(w->wkMonthCal, Qt::Key_Escape); }},
      {"click outside", [](TFrmPopupMonthCalendar* w) { Click(w, QPoint(w->width() + 40, w->height() + 40)); }},
      {"click on the picker",
       [&p](TFrmPopupMonthCalendar* w) { Click(w, w->mapFromGlobal(p.mapToGlobal(QPoint(5, 5)))); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    TFrmPopupMonthCalendar* popup = DropDown();
    SendKey(popup->wkMonthCal, Qt::Key_Right);  // the calendar moved, the picker must not
    c.close(popup);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(popup->CloseResult(), TFrmPopupMonthCalendar::crCancelled);
    EXPECT_EQ(p.Date(), EncodeDate(2024, 3, 15));
  }
  EXPECT_EQ(changes, 0);
  // A cancelled drop-down still reports its closing, once for each of the three ways.
  EXPECT_EQ(closeUps, 3);
}

TEST_F(DatePickerTest, NearTheScreensBottomRightTheCalendarOpensAboveAndMovesLeft) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  TwkDatePicker& p = Picker();
  // The picker sits at 20, 20 in the window, which leaves too little room for the calendar below
  // it or to its right.
  window.move(screen.right() - 60, screen.bottom() - 60);
  TFrmPopupMonthCalendar* popup = DropDown();
  const QRect pickerRect(p.mapToGlobal(QPoint(0, 0)), p.size());
  EXPECT_EQ(popup->geometry().bottom() + 1, pickerRect.top());
  // QRect's right() is the last column inside, so the calendar ends one pixel short of the
  // screen's edge.
  EXPECT_EQ(popup->geometry().right(), screen.right() - 1);
  popup->Cancel();
}

TEST(PopupCalendarPosTest, BelowThePickerMovedInAtTheRightAndAboveNearTheBottom) {
  const QRect screen(0, 0, 1024, 768);
  const QSize size(300, 210);
  const struct {
    QRect picker;
    QPoint expected;
  } cases[] = {
      {{100, 100, 120, 22}, {101, 123}},  // below, one pixel in and down
      {{900, 100, 120, 22}, {723, 123}},  // ends one pixel before the right edge
      {{100, 600, 120, 22}, {101, 390}},  // no room below: above the picker
      {{100, 535, 120, 22}, {101, 558}},  // exactly fits below
      {{950, 700, 70, 22}, {723, 490}},   // bottom right corner
  };
  // The left edge is the picker's plus 1, at most the screen's exclusive right edge minus 1 minus
  // the width: 1024 - 1 - 300 = 723. The top is the picker's bottom plus 1 if the calendar fits:
  // 535 + 22 + 1 + 210 = 768 just does, while from 600 it would reach 833, so it goes to 600 - 210
  // = 390.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.picker.y());
    EXPECT_EQ(PopupCalendarPos(c.picker, size, screen), c.expected);
  }
  // A screen that does not start at 0 (a second monitor).
  EXPECT_EQ(PopupCalendarPos({1900, 100, 120, 22}, size, QRect(1024, 0, 1000, 700)), QPoint(1723, 123));
}

}  // namespace
