#pragma once
// The go-to-date dialog: a month calendar with OK and Cancel.
#include <QDialog>

#include "platform/rtl/DateTime.h"

class QLabel;
class QPushButton;
class TwkFormLangRes;
class TwkMonthCalendar;

class TFrmSelDate : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmSelDate(QWidget* Parent = nullptr);
  ~TFrmSelDate() override;

  QWidget* pnlTop;
  QLabel* lblPleaseSelDate;
  QLabel* lblDate;  // the calendar's date as a short date
  TwkMonthCalendar* wkMonthCal;
  QWidget* pnlBottom;
  QPushButton* btnOK;
  QPushButton* btnCancel;
  TwkFormLangRes* LangFrm;

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  void wkMonthCalChange();
};

// Shows the dialog on ADate; on OK ADate becomes the chosen day and the
// result is true, otherwise ADate stays as it was.
bool SelectDateDialog(TDateTime& ADate);
