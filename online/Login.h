#pragma once
// The login dialog of the maker's web service, and the sign-in step that the
// account operations share.
#include <QDialog>
#include <string>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TwkFormLangRes;

// Signs in with the typed account; after a successful login the account is
// kept in the main settings file's [login] section when "storage Login info"
// is checked (the name scrambled, the password protected for the user); when
// it is not, the stored name and password stay as they are.
class TLoginForm : public QDialog {
  Q_OBJECT
 public:
  explicit TLoginForm(QWidget* Parent = nullptr);
  ~TLoginForm() override;

  QWidget* TiledPanel1;
  QLabel* Image1;
  QWidget* pnlHomeInfo;
  QGroupBox* GroupBox1;
  QLabel* lblHint;
  QLabel* Image2;
  QLabel* lblUserName;
  QLabel* lblPassword;
  QLineEdit* edtUserName;
  QLineEdit* edtPassword;
  QLabel* lblForget;
  QCheckBox* chkKeepNP;
  QPushButton* btnOK;
  QPushButton* btnCancel;
  QPushButton* Button1;
  TwkFormLangRes* LangFrm;

  // The login with the typed name and password: on success the account is
  // signed in, saved and the dialog closes; on failure a warning says whether
  // the service refused the account or did not answer, and the dialog stays
  // as it is.
  void btnOKClick();
  // The service's registration page and the maker's lost-password page in
  // the desktop's browser.
  void Button1Click();
  void lblForgetClick();

 protected:
  void showEvent(QShowEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  // False when the settings file could not take all of it.
  bool SaveLoginInfo() const;
};

// The login dialog at (X, Y), centred on the screen when both are 0; returns
// when it closes. While it is open it is only brought to the top.
void ShowLoginDialog(int X, int Y);

// Unless signed in this run: the stored account silently, else the login dialog at (Left, Top); true once signed in.
bool SignInToService(int Left, int Top);
// True for a VIP account; otherwise shows the warning that the operation is for VIP accounts, and false.
bool CheckVIP();
