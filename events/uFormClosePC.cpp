/*
 * Edits the scheduled shutdown in a small modal dialog. EditShutdownSchedule allows one dialog at
 * a time, loads the record into the controls and hands back what btnOKClick stored. BuildRemind
 * makes a new record from the controls and the fixed fields, so nothing else of the loaded record
 * carries over. The recurrence controls are a TRecurrencePanel, whose callback makes the dialog
 * resize itself.
 */
#include "events/uFormClosePC.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>

#include "events/uEventTime.h"
#include "events/uRecurrencePanel.h"
#include "events/uRemindTime.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/FormControls.h"
#include "wkUnits/wkAppServices.h"
#include "wkUnits/wkDatePicker.h"
#include "wkUnits/wkMsgLangRes.h"

namespace {

using vcl::Named;

constexpr int kDayTag = 1;
constexpr int kWidth = 424;

// The open dialog, if there is one; the constructor sets it, the destructor clears it, and it owns
// nothing.
TFormClosePC* g_Dialog = nullptr;

void Warn(const std::string& text) { AppServices().MessageBox(text, GetLangString("rsWarning"), false); }

// The panel's captions in the dialog's own words.
void SetFixedCaptions(TRecurrencePanel& panel) {
  panel.rbRecurring->setText(ToQ("此事件会按规律循环发生"));
  // In the order of the radios in the loop below, as i pairs the two lists.
  const char* const units[] = {"分", "小时", "天", "周", "月", "年"};
  int i = 0;
  for (QRadioButton* unit :
       {panel.rbTypeMinute, panel.rbTypeHour, panel.rbTypeDay, panel.rbTypeWeek, panel.rbTypeMonth, panel.rbTypeYear})
    unit->setText(ToQ(units[i++]));
  const char* const days[] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};
  for (i = 0; i < 7; ++i) panel.chkCycWeek[i]->setText(ToQ(days[i]));
  panel.rblunar->setText(ToQ("农历"));
  panel.rbsolar->setText(ToQ("公历"));
  panel.rbNoCycWeek->setText(ToQ("无结束日期"));
  panel.rbCycWeek->setText(ToQ("结束日期为："));
}

}  // namespace

void SetShutdownFixedFields(TRemindRec& Remind) {
  Remind.ID = AutoShutdownRemindID;
  Remind.Caption = "自动关机";
  Remind.Desc.clear();
  // The literal is split after \x01 because a hex escape takes every hex digit that follows; the A
  // and c of Action would become part of it.
  Remind.Params =
      "SkinFile=default\x01"
      "Action=Action_Sys_Shutdown";
  Remind.isNoSyncData = true;
  Remind.isEmail = Remind.isSMS = false;
  Remind.AheadMinutes = Remind.AheadType = 0;
  Remind.isOverdueRemind = false;
}

TFormClosePC::TFormClosePC(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      lblStartTime(vcl::Label(this, "lblStartTime", ToQ("关机时间："), {12, 12, 76, 22})),
      sfdtpStartDate(Named(new TwkDatePicker(this), "sfdtpStartDate", {90, 10, 130, 24})),
      dtpStartTime(Named(new QTimeEdit(this), "dtpStartTime", {228, 10, 80, 24})),
      Recurrence(new TRecurrencePanel(this, kDayTag)),
      bsSkinPanel3(Named(new QWidget(this), "bsSkinPanel3", {0, 71, kWidth, 84})),
      chkFinished(Named(new QCheckBox(ToQ("取消自动关机"), bsSkinPanel3), "chkFinished", {12, 10, 400, 22})),
      bsSlblRemindTime(vcl::Label(bsSkinPanel3, "bsSlblRemindTime", ToQ("下次关机时间："), {12, 52, 230, 22})),
      btnOK(vcl::Button(bsSkinPanel3, "btnOK", ToQ("确定"), {248, 50, 78, 26})),
      btnCancel(vcl::Button(bsSkinPanel3, "btnCancel", ToQ("取消"), {334, 50, 78, 26})) {
  g_Dialog = this;
  setObjectName(QStringLiteral("FormClosePC"));
  setWindowTitle(ToQ("自动关机"));
  SetFixedCaptions(*Recurrence);
  Recurrence->move(0, 36);
  Recurrence->OnRecurringChanged = [this] { rbRecurringClick(); };
  sfdtpStartDate->SetDateFormatString("yyyy-M-d");
  sfdtpStartDate->ShowLunarCalendar = true;
  sfdtpStartDate->SetDate(Date());
  dtpStartTime->setDisplayFormat(QStringLiteral("HH:mm"));
  int hour, minute, second, msec;
  DecodeTime(Now(), hour, minute, second, msec);
  dtpStartTime->setTime(QTime(hour, minute));
  btnOK->setDefault(true);
  connect(btnOK, &QPushButton::clicked, this, [this] {
    if (btnOKClick()) accept();
  });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // The panel's constructor ran before its callback was set, so the first sizing is done here.
  rbRecurringClick();
}

TFormClosePC::~TFormClosePC() {
  if (g_Dialog == this) g_Dialog = nullptr;
}

// The numbers belong together: the panel starts at 36, so with recurrence it ends at 36 + 246 =
// 282, above bsSkinPanel3 at 286, whose height of 84 makes 370; without it the sum is 71 + 84 =
// 155.
void TFormClosePC::rbRecurringClick() {
  const bool recurring = Recurrence->rbRecurring->isChecked();
  Recurrence->resize(kWidth, recurring ? 246 : 32);
  bsSkinPanel3->move(0, recurring ? 286 : 71);
  setFixedSize(kWidth, recurring ? 370 : 155);
}

void TFormClosePC::LoadRemind(const TRemindRec& Remind) {
  sfdtpStartDate->SetDate(DayAtMinute(Remind.StartTime, 0));
  const int64_t timeOfDay = TimeOfDaySeconds(DateTimeToSeconds(Remind.StartTime));
  // 81000 seconds, for example, give hour 22 and minute 1350 % 60 = 30.
  if (timeOfDay != 0) dtpStartTime->setTime(QTime(static_cast<int>(timeOfDay / 3600), timeOfDay / 60 % 60));
  Recurrence->LoadRemind(Remind);
  chkFinished->setChecked(Remind.isFinished);
  bsSlblRemindTime->setVisible(!Remind.isFinished);
  std::string text = "下次关机时间：";
  // An alarm that has passed is not shown; the label then ends after its caption.
  if (CompareDateTime(Remind.RemindTime, Now()) > 0) text += FormatDateTime("yyyy-mm-dd hh:nn:ss", Remind.RemindTime);
  bsSlblRemindTime->setText(ToQ(text));
}

TRemindRec TFormClosePC::BuildRemind() const {
  TRemindRec r;
  SetShutdownFixedFields(r);
  r.LastModifiedTime = Now();
  Recurrence->StoreInto(r);
  const QTime time = dtpStartTime->time();
  r.StartTime = DayAtMinute(sfdtpStartDate->Date(), EncodeTime(time.hour(), time.minute(), 0, 0));
  r.isFinished = chkFinished->isChecked();
  // Comes last because the record handed to NextRemindTime must already hold the start and the
  // recurrence.
  r.RemindTime = NextRemindTime(r, false, Now());
  return r;
}

bool TFormClosePC::btnOKClick() {
  const TRemindRec remind = BuildRemind();
  if (remind.RecurringType == srkWeekly && remind.WeekN.empty()) {
    Warn("请至少选择一个星期几！");
    return false;
  }
  if (!g_EventDB || !g_EventDB->UpdateRemind(remind, 0)) {
    Warn("自动关机的设置保存失败！");
    return false;
  }
  // Set only after the store has accepted the record, since EditShutdownSchedule hands it to the
  // caller.
  Saved = remind;
  return true;
}

bool EditShutdownSchedule(TRemindRec& Remind) {
  if (!g_EventDB) return false;
  // exec runs its own event loop, so a second call can arrive while the first is still on the
  // stack.
  if (g_Dialog) {
    g_Dialog->raise();
    g_Dialog->activateWindow();
    return false;
  }
  TFormClosePC dialog;
  dialog.LoadRemind(Remind);
  if (dialog.exec() != QDialog::Accepted) return false;
  Remind = dialog.Saved;
  return true;
}
