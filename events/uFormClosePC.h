#pragma once
// The scheduled shutdown: the reserved reminder "32766" whose action shuts
// the machine down, edited in a reduced reminder editor (time, recurrence,
// cancelled or not). Its texts are fixed.
#include <QDialog>

#include "events/uXml.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTimeEdit;
class TRecurrencePanel;
class TwkDatePicker;

inline constexpr const char* AutoShutdownRemindID = "32766";

// The fields the schedule always has: its id, caption, Params (default skin,
// the shutdown action), no sync, no e-mail or SMS, no lead time, not overdue.
void SetShutdownFixedFields(TRemindRec& Remind);

class TFormClosePC : public QDialog {
  Q_OBJECT
 public:
  explicit TFormClosePC(QWidget* parent = nullptr);
  ~TFormClosePC() override;

  QLabel* lblStartTime;
  TwkDatePicker* sfdtpStartDate;
  QTimeEdit* dtpStartTime;
  TRecurrencePanel* Recurrence;
  QWidget* bsSkinPanel3;
  QCheckBox* chkFinished;
  QLabel* bsSlblRemindTime;
  QPushButton* btnOK;
  QPushButton* btnCancel;

  TRemindRec Saved;  // the record as saved

  // The controls from the schedule, and the next-time label.
  void LoadRemind(const TRemindRec& Remind);
  // The schedule the controls describe, its next alarm computed from now.
  TRemindRec BuildRemind() const;
  // A weekly schedule without a weekday, or a refused save, gives a warning
  // and false (the dialog stays open); true closes it with OK.
  bool btnOKClick();
  // Shows the recurrence below the box and sizes the dialog to it.
  void rbRecurringClick();
};

// The dialog over Remind (the reserved reminder as read from the store).
// True when confirmed and stored, Remind then the saved record; false, with
// Remind unchanged, on Cancel, with no store, or when the dialog is open
// already (it comes to the top).
bool EditShutdownSchedule(TRemindRec& Remind);
