#pragma once
// The countdown before a power action: fifteen seconds in which the user can
// cancel; OK, or the end of the countdown, carries the action out, forced.
#include <QDialog>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;
class TwkFormLangRes;
namespace vcl {
class TTimer;
}

class TFrmAct_Sys_Shutdown : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmAct_Sys_Shutdown(QWidget* parent = nullptr);
  ~TFrmAct_Sys_Shutdown() override;

  QLabel* imgWarning;
  QLabel* lblWarning;
  QProgressBar* pb;
  QPushButton* btnOK;
  QPushButton* btnCancel;
  vcl::TTimer* tmr;
  TwkFormLangRes* LangFrm;

  int ActionType = 0;  // 0 log off, 1 shut down, 2 restart, 3 standby
  bool Force = false;
  std::string ActionCaption;

  // One second of the countdown: the seconds left, then the bar a step on;
  // at its end the action is carried out as by OK.
  void tmrTimer();

 private:
  void FormCreate();
  void btnOKClick();
  void btnCancelClick();
};

// Shows the countdown for ActionType modally; true when it closed with OK
// (pressed, or the countdown ran out) and the action was asked for. With
// Force the caption of the action is preceded by rsForce.
bool ShowShutdownCountdown(int ActionType, bool Force);
