/*
 * Lets the user create or edit one task in a modal dialog and stores it in g_EventDB. NewTask,
 * NewTaskOnDate and EditTask pass a record to RunTaskEditor, which allows one open editor, fills
 * it with LoadTask and waits for it to close. On OK, Task reads the controls back, CheckTask looks
 * for faults and SaveTask adds or updates the record. After a save, RunTaskEditor refreshes the
 * task list through the optional hooks.
 */
#include "events/FormNewTask.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include "events/uEventHooks.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/FormControls.h"
#include "wkUnits/wkAppServices.h"
#include "wkUnits/wkFormLangRes.h"
#include "wkUnits/wkMsgLangRes.h"

namespace {

// Priority and status are stored as combo positions: 1 is "Common" and 0 is "No Start". Reordering
// the combo entries would change the meaning of tasks already saved.
constexpr int kCommonPriority = 1;
constexpr int kNoStartStatus = 0;

QDateTime ToQDateTime(TDateTime value) {
  int y, m, d, h, n, s, ms;
  DecodeDate(value, y, m, d);
  DecodeTime(value, h, n, s, ms);
  return QDateTime(QDate(y, m, d), QTime(h, n, s, ms));
}

TDateTime FromQDateTime(const QDateTime& value) {
  const QDate date = value.date();
  const QTime time = value.time();
  const TDateTime day = EncodeDate(date.year(), date.month(), date.day());
  const TDateTime clock = EncodeTime(time.hour(), time.minute(), time.second(), time.msec());
  // In a TDateTime the fraction is the time of day counted away from zero, even for days before 30
  // December 1899. Day -2 at 06:00 is -2.25, so the clock part is subtracted; day 2 at 06:00 is
  // 2.25.
  return day < 0 ? day - clock : day + clock;
}

bool HasAngle(const std::string& text) { return text.find_first_of("<>") != std::string::npos; }

using vcl::Button;
using vcl::ComboBox;
using vcl::Label;
using vcl::Named;

QDateTimeEdit* DatePicker(QWidget* parent, const char* name, const QRect& geometry) {
  auto* picker = Named(new QDateTimeEdit(parent), name, geometry);
  picker->setCalendarPopup(true);
  picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
  return picker;
}

// Takes the name of a language string, not the text itself; the lookup happens here.
void Warn(const std::string& message) {
  AppServices().MessageBox(GetLangString(message), GetLangString("rsWarning"), false);
}

// The open editor; a second request only raises it.
QPointer<TFrmNewTask> g_OpenEditor;

// Runs the editor over Todo under Title; true when it saved. After saving,
// the task list is refilled and, for a preset date, the calendar shows it.
bool RunTaskEditor(const TTodoRec& Todo, const char* Title, bool ShowDate) {
  if (!g_EventDB) return false;
  if (g_OpenEditor) {
    g_OpenEditor->raise();
    g_OpenEditor->activateWindow();
    return false;
  }
  TFrmNewTask dialog;
  // Set before exec, which handles events while the dialog is open, so a second request in that
  // time finds this editor and raises it.
  g_OpenEditor = &dialog;
  dialog.setWindowTitle(ToQ(GetLangString(Title)));
  dialog.LoadTask(Todo);
  const bool saved = dialog.exec() == QDialog::Accepted;
  g_OpenEditor = nullptr;
  // A cancel and a failed save both end here, as btnOKClick rejects the dialog when storing fails.
  // No list is refreshed then.
  if (!saved) return false;
  if (g_EventHooks.FillTaskList) g_EventHooks.FillTaskList();
  // Shows the creation date as saved, which may differ from the preset one if the user changed it.
  if (ShowDate && g_EventHooks.ShowCalendarDate) g_EventHooks.ShowCalendarDate(dialog.Saved().CreateDate);
  return true;
}

}  // namespace

// The id stays empty, which later makes SaveTask add the task instead of updating one. Plan and
// finish dates are one day after creation, so TaskAsShown leaves them alone.
TTodoRec NewTaskRecord(TDateTime CreateDate) {
  TTodoRec todo;
  todo.Caption = GetLangString("rsNewTaskCaption");
  todo.Priority = kCommonPriority;
  todo.Status = kNoStartStatus;
  todo.CreateDate = CreateDate;
  todo.PlanDate = todo.FinallyDate = CreateDate + 1;
  return todo;
}

// If either date lies before creation, both are moved to it. Created 10 May, planned 9 May and
// finished 20 May is shown with 10 May in all three fields. The argument itself is not changed.
TTodoRec TaskAsShown(const TTodoRec& Todo) {
  TTodoRec shown = Todo;
  if (Todo.CreateDate > Todo.PlanDate || Todo.CreateDate > Todo.FinallyDate)
    shown.PlanDate = shown.FinallyDate = Todo.CreateDate;
  return shown;
}

// Returns the first problem as a message name and the field to focus; an empty Message means the
// task is fine. An empty description is allowed.
TTaskProblem CheckTask(const TTodoRec& Todo) {
  if (Trim(Todo.Caption).empty()) return {"rsPleaseInputTaskCaption", TTaskField::Caption};
  if (HasAngle(Todo.Caption)) return {"rsInvalidChar", TTaskField::Caption};
  if (HasAngle(Todo.Desc)) return {"rsInvalidChar", TTaskField::Desc};
  return {};
}

bool SaveTask(TEventDB& DB, TTodoRec& Todo) {
  // The id alone decides: a record that has one is updated, one without is added.
  if (!Todo.ID.empty()) return DB.UpdateTodo(Todo);
  const int id = DB.AddTodo(Todo);
  // Zero or less means the store refused the task; its id then stays empty, so it still counts as
  // new.
  if (id <= 0) return false;
  Todo.ID = IntToStr(id);
  return true;
}

TFrmNewTask::TFrmNewTask(QWidget* parent)
    : QDialog(parent),
      lblCaption(Label(this, "lblCaption", QStringLiteral("Caption:"), {12, 15, 90, 20})),
      edtCaption(Named(new QLineEdit(this), "edtCaption", {106, 12, 266, 24})),
      lblPriority(Label(this, "lblPriority", QStringLiteral("Priority:"), {12, 47, 90, 20})),
      cbbPriority(ComboBox(this, "cbbPriority",
                           {QStringLiteral("High"), QStringLiteral("Common"), QStringLiteral("Low")},
                           {106, 44, 90, 24})),
      lblStatus(Label(this, "lblStatus", QStringLiteral("Status:"), {208, 47, 56, 20})),
      cbbStatus(ComboBox(this, "cbbStatus",
                         {QStringLiteral("No Start"), QStringLiteral("In progress"), QStringLiteral("Finished"),
                          QStringLiteral("Suspend")},
                         {266, 44, 106, 24})),
      lblCreateDate(Label(this, "lblCreateDate", QStringLiteral("Create Date:"), {12, 79, 90, 20})),
      dtpCreateDate(DatePicker(this, "dtpCreateDate", {106, 76, 160, 24})),
      lblPlanDate(Label(this, "lblPlanDate", QStringLiteral("Plan Date:"), {12, 111, 90, 20})),
      DateTimePicker1(DatePicker(this, "DateTimePicker1", {106, 108, 160, 24})),
      lblFinallyDate(Label(this, "lblFinallyDate", QStringLiteral("Finished Date:"), {12, 143, 90, 20})),
      DateTimePicker2(DatePicker(this, "DateTimePicker2", {106, 140, 160, 24})),
      lblDesc(Label(this, "lblDesc", QStringLiteral("Description:"), {12, 174, 360, 20})),
      mmoDesc(Named(new QPlainTextEdit(this), "mmoDesc", {12, 196, 360, 110})),
      btnOK(Button(this, "btnOK", QStringLiteral("OK"), {216, 318, 75, 26})),
      btnCancel(Button(this, "btnCancel", QStringLiteral("Cancel"), {297, 318, 75, 26})),
      LangFrm(new TwkFormLangRes(this)) {
  setObjectName(QStringLiteral("FrmNewTask"));
  setWindowTitle(QStringLiteral("New Task"));
  setFixedSize(384, 356);
  btnOK->setDefault(true);
  connect(btnOK, &QPushButton::clicked, this, &TFrmNewTask::btnOKClick);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  if (const TwkMsgLangRes* table = MessageTable()) {
    LangFrm->SetLangFileName(table->LangFileName());
    LangFrm->SetActive(true);
  }
  // Gives the dialog valid contents even if nobody calls LoadTask. RunTaskEditor replaces them at
  // once with its own record.
  LoadTask(NewTaskRecord(Now()));
}

TFrmNewTask::~TFrmNewTask() = default;

void TFrmNewTask::LoadTask(const TTodoRec& Todo) {
  const TTodoRec shown = TaskAsShown(Todo);
  // The id has no control, so it is kept aside for Task to put back; without it an edited task
  // would be saved as a new one.
  id_ = shown.ID;
  edtCaption->setText(ToQ(shown.Caption));
  cbbPriority->setCurrentIndex(shown.Priority);
  cbbStatus->setCurrentIndex(shown.Status);
  dtpCreateDate->setDateTime(ToQDateTime(shown.CreateDate));
  DateTimePicker1->setDateTime(ToQDateTime(shown.PlanDate));
  DateTimePicker2->setDateTime(ToQDateTime(shown.FinallyDate));
  mmoDesc->setPlainText(ToQ(shown.Desc));
}

// Starts from an empty record, not from the one loaded. A field added to TTodoRec must be set here
// and in LoadTask, or an edit would reset it to its default.
TTodoRec TFrmNewTask::Task() const {
  TTodoRec todo;
  todo.ID = id_;
  todo.Caption = FromQ(edtCaption->text());
  todo.Desc = FromQ(mmoDesc->toPlainText());
  todo.Priority = cbbPriority->currentIndex();
  todo.Status = cbbStatus->currentIndex();
  todo.CreateDate = FromQDateTime(dtpCreateDate->dateTime());
  todo.PlanDate = FromQDateTime(DateTimePicker1->dateTime());
  todo.FinallyDate = FromQDateTime(DateTimePicker2->dateTime());
  return todo;
}

void TFrmNewTask::btnOKClick() {
  TTodoRec todo = Task();
  const TTaskProblem problem = CheckTask(todo);
  // A faulty input keeps the dialog open, with the focus on the field CheckTask named.
  if (!problem.Message.empty()) {
    Warn(problem.Message);
    (problem.Field == TTaskField::Desc ? static_cast<QWidget*>(mmoDesc) : edtCaption)->setFocus();
    return;
  }
  // Unlike a faulty input, a missing store or a refused save closes the dialog after the warning,
  // and the caller gets false.
  if (!g_EventDB || !SaveTask(*g_EventDB, todo)) {
    Warn("rsSaveTaskFailed");
    reject();
    return;
  }
  // Set before accept, since RunTaskEditor reads Saved() after exec returns. For a new task it
  // includes the id that SaveTask assigned.
  saved_ = todo;
  accept();
}

bool NewTask() { return RunTaskEditor(NewTaskRecord(Now()), "rsNewTask", false); }

bool NewTaskOnDate(int Year, int Month, int Day) {
  TDateTime date;
  // An impossible date falls back to the current moment. A valid one carries no time, so the task
  // starts at 00:00 of that day and is planned for 00:00 of the next.
  if (!TryEncodeDate(Year, Month, Day, date)) date = Now();
  return RunTaskEditor(NewTaskRecord(date), "rsNewTask", true);
}

bool EditTask(const TTodoRec& Todo) { return RunTaskEditor(Todo, "rsEditTask", false); }
