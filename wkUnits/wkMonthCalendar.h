#pragma once
// A self-drawn month calendar: a title bar with the year, the month and two
// arrow buttons, a row of weekday names and six weeks from a Sunday, each day
// with its lunar day, lunar month or solar term below it, beside it or not
// at all. The year changes in a spin edit shown by a click on the year, the
// month in a menu shown by a click on the month.
#include <QWidget>
#include <array>
#include <functional>
#include <string>

#include "platform/rtl/DateTime.h"
#include "wkUnits/wkGraphics.h"

class QMenu;
class QPushButton;
class QSpinBox;
class TwkMonthCalendar;

// Lunar text below the day number, right of it, or none.
enum TwkCalStyle { csBottom, csRight, csNone };
// How smoothly the text is drawn when SmoothText is on.
enum TAAQuality { aqLow, aqNormal, aqHigh };

// The seven colours of one calendar. System colours are taken from the
// window skin (clActiveCaption as its highlight, clInactiveCaptionText as its
// grey text, the others by their names); other colours as they are.
class TwkCalColors {
 public:
  enum TIndex { ciBack, ciText, ciTitleBack, ciTitleText, ciTrailingText, ciSunday, ciSaturday };

  explicit TwkCalColors(TwkMonthCalendar* Owner = nullptr) : owner_(Owner) {}

  TColor Color(TIndex Index) const { return colors_[Index]; }
  // Stores the colour and repaints the owner with BackColor as background.
  void SetColor(TIndex Index, TColor Value);
  void Assign(const TwkCalColors& Source);

  TColor BackColor() const { return Color(ciBack); }
  TColor TextColor() const { return Color(ciText); }
  TColor TitleBackColor() const { return Color(ciTitleBack); }
  TColor TitleTextColor() const { return Color(ciTitleText); }
  TColor TrailingTextColor() const { return Color(ciTrailingText); }
  TColor SundayColor() const { return Color(ciSunday); }
  TColor SaturdayColor() const { return Color(ciSaturday); }
  void SetBackColor(TColor Value) { SetColor(ciBack, Value); }
  void SetTextColor(TColor Value) { SetColor(ciText, Value); }
  void SetTitleBackColor(TColor Value) { SetColor(ciTitleBack, Value); }
  void SetTitleTextColor(TColor Value) { SetColor(ciTitleText, Value); }
  void SetTrailingTextColor(TColor Value) { SetColor(ciTrailingText, Value); }
  void SetSundayColor(TColor Value) { SetColor(ciSunday, Value); }
  void SetSaturdayColor(TColor Value) { SetColor(ciSaturday, Value); }

 private:
  TwkMonthCalendar* owner_;
  // The title's text in the skin's highlight text colour, white in the
  // default look, so that it reads on any skin's highlight.
  std::array<TColor, 7> colors_{clWindow, clWindowText, clActiveCaption, clHighlightText, clInactiveCaptionText,
                                clRed,    clMaroon};
};

// The lunar text of a day: the name of Term (1..24, 0 for none) when one
// falls on it, else the lunar month's name on its first day ("闰四月"), else
// the lunar day's name; empty for a day without a lunar date.
std::string CalendarLunarText(TDateTime Day, int Term);

class TwkMonthCalendar : public QWidget {
 public:
  explicit TwkMonthCalendar(QWidget* Parent = nullptr);
  ~TwkMonthCalendar() override;

  // The selected day (always a whole day). Setting another day selects it,
  // fires OnChange and repaints; the time of day is dropped.
  TDateTime Date() const { return date_; }
  void SetDate(TDateTime Value);

  TwkCalStyle CalStyle() const { return calStyle_; }
  void SetCalStyle(TwkCalStyle Value);
  bool SmoothText() const { return smoothText_; }
  void SetSmoothText(bool Value);
  TAAQuality SmoothQuality() const { return smoothQuality_; }
  void SetSmoothQuality(TAAQuality Value);
  TwkCalColors& CalColors() { return calColors_; }
  void SetCalColors(const TwkCalColors& Value) { calColors_.Assign(Value); }

  std::function<void()> OnChange;         // after each change of Date
  std::function<void()> OnCalendarClick;  // a click released on the day grid
  std::function<void()> OnClick;          // Enter

  // The calendar's own parts, unnamed, so that a form's language component
  // passes them by.
  QPushButton* ButtonPrevMonth;
  QPushButton* ButtonNextMonth;
  QSpinBox* SpinEditYear;
  QMenu* MonthMenu;

  // The date of grid cell 0..41 (cell 0 is the Sunday the grid starts on).
  TDateTime CellDate(int Cell) const { return firstCellDate_ + Cell; }
  // The lunar text of cell 0..41: a solar term, the first day's lunar month
  // or the lunar day; empty with csNone until another style is set.
  const std::string& LunarText(int Cell) const { return lunarTexts_[Cell]; }
  // The date the pointer is on while the button is held (Date otherwise).
  TDateTime PendingDate() const { return pendingDate_; }

  // Layout: cell size, the title, weekday row and day grid, the year and
  // month areas of the title, and the fitted font sizes.
  QSize CellSize() const { return {cellW_, cellH_}; }
  QRect TitleRect() const { return {0, 0, width(), cellH_}; }
  QRect GridRect() const { return {0, 2 * cellH_, 7 * cellW_, 6 * cellH_}; }
  QRect CellRect(int Cell) const;
  QRect YearRect() const;
  QRect MonthRect() const;
  int TitleFontSize() const { return titleSize_; }
  int WeekFontSize() const { return weekSize_; }
  int DayFontSize() const { return daySize_; }
  int LunarFontSize() const { return lunarSize_; }

  // The largest point size from 4 to 72 at which Text in Font fits Width x
  // Height (4 when even size 5 does not fit).
  static int FitFontSize(QFont Font, const QString& Text, int Width, int Height);
  // Date moved by Months, the day clamped to the new month's last day.
  static TDateTime AddMonths(TDateTime Date, int Months);

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void focusInEvent(QFocusEvent* Event) override;
  void focusOutEvent(QFocusEvent* Event) override;
  void changeEvent(QEvent* Event) override;

 private:
  void Select(TDateTime Day);
  void Layout();
  void UpdateLunarTexts();
  void TrackPointer(const QPoint& Pos);
  void ShowYearEdit();
  void HideYearEdit();
  void SetYear(int Year);
  void SelectMonth(int Month);
  int CellAt(TDateTime Day) const;
  static QColor ToColor(TColor Value);
  QFont TextFont(int PointSize, bool Bold) const;

  TDateTime date_ = 0;
  TDateTime pendingDate_ = 0;
  TDateTime firstCellDate_ = 0;
  int year_ = 0, month_ = 0, day_ = 0;  // of date_
  TwkCalStyle calStyle_ = csBottom;
  bool smoothText_ = true;
  TAAQuality smoothQuality_ = aqLow;
  TwkCalColors calColors_{this};
  int cellW_ = 0, cellH_ = 0;
  int titleSize_ = 0, weekSize_ = 0, daySize_ = 0, lunarSize_ = 0;
  // This calendar's lunar texts and the year and month they were made for.
  std::array<std::string, 42> lunarTexts_;
  int lunarYear_ = 0, lunarMonth_ = 0;
};
