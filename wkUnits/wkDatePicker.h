#pragma once
// A combo box that shows a date as text and drops down a month calendar
// window instead of a list.
#include <QComboBox>
#include <functional>
#include <string>

#include "platform/rtl/DateTime.h"

class TwkDatePicker;
class TwkMonthCalendar;

// The drop-down of one picker: a pop-up window holding a month calendar.
// A click on a day or Enter picks the calendar's date for the picker;
// Escape or a click outside closes it and leaves the picker as it was.
class TFrmPopupMonthCalendar : public QWidget {
 public:
  enum TCloseResult { crPicked = 1, crCancelled = 2 };

  explicit TFrmPopupMonthCalendar(TwkDatePicker* Picker);

  TwkMonthCalendar* wkMonthCal;
  TwkDatePicker* Picker() const { return picker_; }
  TCloseResult CloseResult() const { return closeResult_; }

  // Closes with the calendar's date picked, or cancelled.
  void Pick();
  void Cancel();

 protected:
  void keyPressEvent(QKeyEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void hideEvent(QHideEvent* Event) override;

 private:
  friend void ShowPopupMonthCalendar(TwkDatePicker* Picker, bool Lunar);
  TwkDatePicker* picker_;
  TCloseResult closeResult_ = crCancelled;
};

class TwkDatePicker : public QComboBox {
 public:
  explicit TwkDatePicker(QWidget* Parent = nullptr);
  ~TwkDatePicker() override;

  TDateTime Date() const { return date_; }
  // 0 means now; sets the text by DateFormatString and fires OnDateChanged.
  void SetDate(TDateTime Value);
  // The platform's short date format after construction; setting it
  // reformats the text.
  const std::string& DateFormatString() const { return dateFormat_; }
  void SetDateFormatString(const std::string& Value);

  // False: typed keys beep and are dropped (the text cannot be edited).
  bool EditorEnabled = false;
  // The drop-down shows the larger calendar with lunar texts below the days.
  bool ShowLunarCalendar = false;
  std::function<void()> OnDateChanged, OnDropDown, OnCloseUp;

  // The drop-down window, made at the first drop-down (nullptr before).
  TFrmPopupMonthCalendar* PopupCalendar() const { return popup_; }

  void showPopup() override;
  void hidePopup() override;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  friend void ShowPopupMonthCalendar(TwkDatePicker* Picker, bool Lunar);
  TDateTime date_ = 0;
  std::string dateFormat_;
  TFrmPopupMonthCalendar* popup_ = nullptr;
};

// Drops the picker's calendar window down: made at the first call, 300 x 210
// with lunar texts or 259 x 152 without, showing the picker's date.
void ShowPopupMonthCalendar(TwkDatePicker* Picker, bool Lunar);

// Where a drop-down of Size opens for a picker at PickerRect (both on the
// screen whose available area is Screen): just below the picker, moved left
// to end before the screen's right edge, above the picker when it would
// pass the screen's bottom.
QPoint PopupCalendarPos(const QRect& PickerRect, const QSize& Size, const QRect& Screen);
