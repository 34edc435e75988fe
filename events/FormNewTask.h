#pragma once
// The task editor: a new or changed to-do task saved in the event store.
// Only one is open at a time; a second request brings it to the top.
#include <QDialog>
#include <string>

#include "events/uXml.h"
#include "platform/rtl/DateTime.h"

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TwkFormLangRes;

// A new task as the editor starts it: the rsNewTaskCaption text, "Common",
// "No Start", created at CreateDate, planned and finished a day later.
TTodoRec NewTaskRecord(TDateTime CreateDate);
// The task as the editor shows it: when the create date lies after the
// planned or the finished date, both of those show the create date.
TTodoRec TaskAsShown(const TTodoRec& Todo);

// What refuses a task: the warning's name ('' for none) and the field to
// put the focus on.
enum class TTaskField { None, Caption, Desc };
struct TTaskProblem {
  std::string Message;
  TTaskField Field = TTaskField::None;
};
// A caption empty after trimming, or a caption or description holding "<"
// or ">".
TTaskProblem CheckTask(const TTodoRec& Todo);
// Adds a task without ID (setting its ID) or updates the one of its ID;
// false when the store did not take it.
bool SaveTask(TEventDB& DB, TTodoRec& Todo);

class TFrmNewTask : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmNewTask(QWidget* parent = nullptr);
  ~TFrmNewTask() override;

  QLabel* lblCaption;
  QLineEdit* edtCaption;
  QLabel* lblPriority;
  QComboBox* cbbPriority;
  QLabel* lblStatus;
  QComboBox* cbbStatus;
  QLabel* lblCreateDate;
  QDateTimeEdit* dtpCreateDate;
  QLabel* lblPlanDate;
  QDateTimeEdit* DateTimePicker1;
  QLabel* lblFinallyDate;
  QDateTimeEdit* DateTimePicker2;
  QLabel* lblDesc;
  QPlainTextEdit* mmoDesc;
  QPushButton* btnOK;
  QPushButton* btnCancel;
  TwkFormLangRes* LangFrm;

  // Shows Todo as TaskAsShown has it; its ID is the one saved.
  void LoadTask(const TTodoRec& Todo);
  // The task the controls show.
  TTodoRec Task() const;
  // OK: a refused task warns and keeps the dialog; otherwise it is saved in
  // g_EventDB and the dialog closes, as cancelled (with a warning) when the
  // store did not take it.
  void btnOKClick();
  // The task saved by OK.
  const TTodoRec& Saved() const { return saved_; }

 private:
  std::string id_;
  TTodoRec saved_;
};

// The editor for a new task; true when it was saved. False without a store,
// when an editor is open already (it comes to the top) or on Cancel.
bool NewTask();
// The same with the create date Year-Month-Day (now when that is no date);
// after saving, the main window's calendar shows the create date.
bool NewTaskOnDate(int Year, int Month, int Day);
// The editor over Todo; true when the change was saved.
bool EditTask(const TTodoRec& Todo);
