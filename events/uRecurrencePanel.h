#pragma once
// The recurrence of a reminder as the reminder editor and the shutdown
// dialog show it: the on/off box and, below it, the unit, the interval, the
// weekdays of a weekly series, solar or lunar months and the end date.
#include <QWidget>
#include <array>
#include <functional>
#include <string>

#include "events/uXml.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QRadioButton;
class QSpinBox;
class TwkDatePicker;

class TRecurrencePanel : public QWidget {
  Q_OBJECT
 public:
  // UnitTag: the unit checked at first, in the document's coding.
  TRecurrencePanel(QWidget* parent, int UnitTag);

  QCheckBox* rbRecurring;
  QWidget* Panel1;  // shown while rbRecurring is checked
  QRadioButton* rbTypeMinute;
  QRadioButton* rbTypeHour;
  QRadioButton* rbTypeDay;
  QRadioButton* rbTypeWeek;
  QRadioButton* rbTypeMonth;
  QRadioButton* rbTypeYear;
  QLabel* lblReccTitle;
  QSpinBox* seRecurring;
  QWidget* pnlCycWeek;
  std::array<QCheckBox*, 7> chkCycWeek;  // chkCycWeek1 .. chkCycWeek7: Monday .. Saturday, Sunday
  QWidget* PnlLunar;
  QRadioButton* rblunar;
  QRadioButton* rbsolar;
  QRadioButton* rbNoCycWeek;
  QRadioButton* rbCycWeek;
  TwkDatePicker* sfdtpCycWeek;

  // The reminder editor's rule: when set, a weekly series never lists no
  // weekday; the start date's weekday is checked instead.
  std::function<TDateTime()> StartDate;
  // After rbRecurring changed (the shutdown dialog resizes).
  std::function<void()> OnRecurringChanged;

  // The Tag of the checked unit radio; 0 when none is.
  int UnitTag() const;
  // Checks the unit radio of Tag and shows what that unit needs.
  void SetUnitTag(int Tag);
  // The checked boxes as a weekly series lists them ("0,1,3": Sunday first).
  std::string WeekdayList() const;

  // The recurrence fields of Remind into the controls.
  void LoadRemind(const TRemindRec& Remind);
  // The controls into Remind's RecurringType, RecurringNum, EndTime,
  // isHaveFinishTime, WeekN and isLunar.
  void StoreInto(TRemindRec& Remind) const;

  // The handlers of the controls.
  void rbRecurringClick();
  void rbTypeDayClick();
  void chkCycWeekClick();

 private:
  void PlaceIntervalEdit();

  QButtonGroup* units_;  // the unit radios, by Tag
};
