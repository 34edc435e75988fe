/*
 * Keeps a date shown as combo-box text and lets the user choose another in a pop-up calendar, made
 * once and reused. Opening copies the picker's date into the calendar; Pick and Cancel record how
 * it ended and close the window, and hideEvent acts on that record. Dates are stored through
 * SetDate, so the text and the change callback follow each one.
 */
#include "wkUnits/wkDatePicker.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <algorithm>

#include "platform/rtl/Text.h"
#include "wkUnits/wkMonthCalendar.h"

TFrmPopupMonthCalendar::TFrmPopupMonthCalendar(TwkDatePicker* Picker)
    : QWidget(Picker, Qt::Popup | Qt::FramelessWindowHint), wkMonthCal(new TwkMonthCalendar(this)), picker_(Picker) {
  setObjectName(QStringLiteral("FrmPopupMonthCalendar"));
  wkMonthCal->setObjectName(QStringLiteral("wkMonthCal"));
  wkMonthCal->SetSmoothText(true);
  wkMonthCal->SetSmoothQuality(aqLow);
  wkMonthCal->OnCalendarClick = [this] { Pick(); };
  wkMonthCal->OnClick = [this] { Pick(); };
  setFocusProxy(wkMonthCal);
}

void TFrmPopupMonthCalendar::Pick() {
  // Set before close(), because hideEvent runs within that call and reads it.
  closeResult_ = crPicked;
  close();
}

void TFrmPopupMonthCalendar::Cancel() {
  closeResult_ = crCancelled;
  close();
}

void TFrmPopupMonthCalendar::keyPressEvent(QKeyEvent* Event) {
  if (Event->key() == Qt::Key_Escape) return Cancel();
  QWidget::keyPressEvent(Event);
}

void TFrmPopupMonthCalendar::mousePressEvent(QMouseEvent* Event) {
  const QPoint global = Event->globalPosition().toPoint();
  if (rect().contains(Event->position().toPoint())) return QWidget::mousePressEvent(Event);
  // A click on the picker itself only closes; it does not drop down again.
  const QRect pickerRect(picker_->mapToGlobal(QPoint(0, 0)), picker_->size());
  // Set anew at each outside press, so a click elsewhere is still passed on to what lies under the
  // pointer.
  setAttribute(Qt::WA_NoMouseReplay, pickerRect.contains(global));
  Cancel();
}

void TFrmPopupMonthCalendar::hideEvent(QHideEvent* Event) {
  QWidget::hideEvent(Event);
  // Being tied to hiding, this also serves closings that bypass Pick and Cancel. The date is
  // stored first, so OnCloseUp already sees the new one.
  if (closeResult_ == crPicked) picker_->SetDate(wkMonthCal->Date());
  if (picker_->OnCloseUp) picker_->OnCloseUp();
}

TwkDatePicker::TwkDatePicker(QWidget* Parent) : QComboBox(Parent), dateFormat_(FormatSettings.ShortDateFormat) {
  setEditable(true);
  lineEdit()->installEventFilter(this);
  // Keys can arrive at the inner editor or at the combo box itself, so both are filtered.
  installEventFilter(this);
  SetDate(0);
}

TwkDatePicker::~TwkDatePicker() = default;

void TwkDatePicker::SetDate(TDateTime Value) {
  date_ = Value == 0 ? Now() : Value;
  setEditText(ToQ(FormatDateTime(dateFormat_, date_)));
  if (OnDateChanged) OnDateChanged();
}

void TwkDatePicker::SetDateFormatString(const std::string& Value) {
  dateFormat_ = Value;
  SetDate(date_);
}

void TwkDatePicker::showPopup() {
  // Runs before the calendar reads the date, so a handler may still change it.
  if (OnDropDown) OnDropDown();
  ShowPopupMonthCalendar(this, ShowLunarCalendar);
}

void TwkDatePicker::hidePopup() {
  if (popup_ && popup_->isVisible()) popup_->Cancel();
}

bool TwkDatePicker::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() != QEvent::KeyPress || EditorEnabled) return QComboBox::eventFilter(Watched, Event);
  const auto* key = static_cast<QKeyEvent*>(Event);
  // Keys that carry text count as edits, Backspace included, while arrow keys carry none and pass
  // through. The editing shortcuts are tested separately because a shortcut need not carry text.
  const bool edits = !key->text().isEmpty() || key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Cut) ||
                     key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo);
  if (!edits) return QComboBox::eventFilter(Watched, Event);
  QApplication::beep();
  return true;
}

void ShowPopupMonthCalendar(TwkDatePicker* Picker, bool Lunar) {
  if (!Picker->popup_) Picker->popup_ = new TFrmPopupMonthCalendar(Picker);
  TFrmPopupMonthCalendar* popup = Picker->popup_;
  // The window is reused: a crPicked left from last time would make a plain dismissal store a
  // date.
  popup->closeResult_ = TFrmPopupMonthCalendar::crCancelled;
  const QSize size = Lunar ? QSize(300, 210) : QSize(259, 152);
  popup->resize(size);
  popup->wkMonthCal->setGeometry(0, 0, size.width(), size.height());
  popup->wkMonthCal->SetDate(Picker->Date());
  popup->wkMonthCal->SetCalStyle(Lunar ? csBottom : csNone);
  const QScreen* screen = Picker->screen() ? Picker->screen() : QGuiApplication::primaryScreen();
  const QRect pickerRect(Picker->mapToGlobal(QPoint(0, 0)), Picker->size());
  popup->move(PopupCalendarPos(pickerRect, size, screen->availableGeometry()));
  popup->show();
  popup->wkMonthCal->setFocus(Qt::PopupFocusReason);
}

QPoint PopupCalendarPos(const QRect& PickerRect, const QSize& Size, const QRect& Screen) {
  // For a picker at (100, 1000) sized 120 by 24, bottom() is 1023 and y starts at 1025. On a
  // 1080-row screen a 152-high calendar would end at 1177, so it flips to 1000 - 152 = 848.
  int x = PickerRect.left() + 1, y = PickerRect.bottom() + 2;
  if (x + Size.width() > Screen.right()) x = Screen.right() - Size.width();
  if (y + Size.height() > Screen.bottom() + 1) y = PickerRect.top() - Size.height();
  // The left edge is applied last, so on a screen narrower than the calendar its left side stays
  // visible.
  return {std::max(x, Screen.left()), y};
}
