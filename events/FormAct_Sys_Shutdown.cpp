/*
 * Warns of a session action such as log-off or restart, counts down, and requests the action
 * unless the user cancels. ShowShutdownCountdown fills in the action and its caption, then runs
 * the dialog modally. Each timer tick updates the text and moves the progress bar, whose value is
 * the only record of the time elapsed. A full bar takes the same path as a click on OK, which
 * stops the timer, closes the dialog and then makes the request.
 */
#include "events/FormAct_Sys_Shutdown.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include "platform/rtl/Text.h"
#include "platform/vcl/Timer.h"
#include "wkUnits/wkFormLangRes.h"
#include "wkUnits/wkMsgLangRes.h"
#include "wkUnits/wkWindows.h"

namespace {

// Serves as both the bar's maximum and the number of one-second ticks, so the two can't drift
// apart.
constexpr int kCountdownSeconds = 15;

// The messages naming each action type.
constexpr const char* kActionCaptions[] = {
    "rsActionCaption_Sys_LogOff",
    "rsActionCaption_Sys_ShutDown",
    "rsActionCaption_Sys_Reboot",
    "rsActionCaption_Sys_PowerStat",
};

}  // namespace

TFrmAct_Sys_Shutdown::TFrmAct_Sys_Shutdown(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint),
      imgWarning(new QLabel(this)),
      lblWarning(new QLabel(this)),
      pb(new QProgressBar(this)),
      btnOK(new QPushButton(QStringLiteral("OK"), this)),
      btnCancel(new QPushButton(QStringLiteral("Cancel"), this)),
      tmr(new vcl::TTimer(this, 1000, true)),
      LangFrm(new TwkFormLangRes(this)) {
  setObjectName(QStringLiteral("FrmAct_Sys_Shutdown"));
  setWindowTitle(QStringLiteral("Warning"));
  setFixedSize(380, 130);
  imgWarning->setObjectName(QStringLiteral("imgWarning"));
  imgWarning->setGeometry(14, 14, 32, 32);
  imgWarning->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
  lblWarning->setObjectName(QStringLiteral("lblWarning"));
  lblWarning->setGeometry(58, 12, 308, 40);
  lblWarning->setWordWrap(true);
  pb->setObjectName(QStringLiteral("pb"));
  pb->setGeometry(14, 60, 352, 18);
  pb->setRange(0, kCountdownSeconds);
  pb->setValue(0);
  pb->setTextVisible(false);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setGeometry(110, 90, 75, 26);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnCancel->setGeometry(195, 90, 75, 26);
  // Enter pressed as the dialog opens cancels instead of starting the action.
  btnCancel->setDefault(true);
  tmr->setObjectName(QStringLiteral("tmr"));
  tmr->OnTimer = [this] { tmrTimer(); };
  connect(btnOK, &QPushButton::clicked, this, &TFrmAct_Sys_Shutdown::btnOKClick);
  connect(btnCancel, &QPushButton::clicked, this, &TFrmAct_Sys_Shutdown::btnCancelClick);
  FormCreate();
}

TFrmAct_Sys_Shutdown::~TFrmAct_Sys_Shutdown() = default;

void TFrmAct_Sys_Shutdown::FormCreate() {
  // The picture has no text, and the warning's text comes with the countdown.
  LangFrm->IgnoreControls.Add("imgWarning");
  LangFrm->IgnoreControls.Add("lblWarning");
  if (const TwkMsgLangRes* table = MessageTable()) {
    LangFrm->SetLangFileName(table->LangFileName());
    LangFrm->SetActive(true);
  }
  // Set after LangFrm has been activated, so the title and both buttons end up with the texts of
  // the message table.
  setWindowTitle(ToQ(GetLangString("rsWarning")));
  btnOK->setText(ToQ(GetLangString("rsOK")));
  btnCancel->setText(ToQ(GetLangString("rsCancel")));
}

// The text is made before the bar advances, so the first tick shows 15 and sets the bar to 1. The
// fifteenth shows 1, fills the bar to 15 and triggers OK.
void TFrmAct_Sys_Shutdown::tmrTimer() {
  lblWarning->setText(ToQ(FormatLangString("rsWarningShutDown", {kCountdownSeconds - pb->value(), ActionCaption})));
  pb->setValue(pb->value() + 1);
  if (pb->value() == kCountdownSeconds) btnOKClick();
}

void TFrmAct_Sys_Shutdown::btnOKClick() {
  // Stopped first, so that no later tick can fill the bar and request the action a second time.
  tmr->SetEnabled(false);
  // The countdown ends before the request: one that fails leaves no
  // countdown open.
  accept();
  ShutdownWindows(ActionType, true);
}

void TFrmAct_Sys_Shutdown::btnCancelClick() {
  tmr->SetEnabled(false);
  reject();
}

// Returns true when OK was clicked or the countdown ran out; the request has then already been
// made inside btnOKClick. It does not tell whether the request succeeded.
bool ShowShutdownCountdown(int ActionType, bool Force) {
  TFrmAct_Sys_Shutdown dialog;
  dialog.ActionType = ActionType;
  dialog.Force = Force;
  // The type is an index into the captions, so only 0 to 3 have one. Any other value leaves the
  // name empty, but the dialog still opens. The cast keeps the comparison signed.
  if (ActionType >= 0 && ActionType < static_cast<int>(std::size(kActionCaptions)))
    dialog.ActionCaption = GetLangString(kActionCaptions[ActionType]);
  if (Force) dialog.ActionCaption = GetLangString("rsForce") + dialog.ActionCaption;
  // The size is fixed in the constructor, so the rectangle is right before the dialog is shown. On
  // a 1920 by 1080 screen at the origin, (959, 539) minus (189, 64) puts the corner at (770, 475).
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    dialog.move(screen->geometry().center() - dialog.rect().center());
  return dialog.exec() == QDialog::Accepted;
}
