/*
 * Signs the user in to the online service, with the stored name and password or through a modal
 * dialog. SignInToService tries the stored pair first and opens the dialog when that fails. The
 * dialog puts an accepted name and password into the shared globals, then writes them to the
 * settings file if asked to. g_IsLogin carries the result between them, since ShowLoginDialog
 * returns nothing.
 */
#include "online/Login.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <memory>

#include "online/uWebService.h"
#include "panels/uPanelGlobals.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/FormControls.h"
#include "platform/win/DataProtection.h"
#include "platform/win/Profile.h"
#include "platform/win/Shell.h"
#include "wkUnits/wkAppServices.h"
#include "wkUnits/wkFormLangRes.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkMsgLangRes.h"
#include "wkUnits/wkNetInfo.h"

using vcl::Button;
using vcl::Label;
using vcl::Named;

namespace {

// The dialog while it is open.
QPointer<TLoginForm> g_LoginForm;

// A missing or unreadable file gives a null pixmap, which leaves the label blank instead of
// failing.
QPixmap Picture(const char* Name) { return QPixmap(QString::fromStdString(NativePath(g_ResPath + "Login/" + Name))); }

void Warn(const std::string& Text) { AppServices().MessageBox(Text, GetLangString("rsWarning"), false); }

}  // namespace

TLoginForm::TLoginForm(QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint),
      TiledPanel1(Named(new QWidget(this), "TiledPanel1", {0, 0, 400, 60})),
      Image1(Named(new QLabel(TiledPanel1), "Image1", {0, 0, 400, 60})),
      pnlHomeInfo(Named(new QWidget(this), "pnlHomeInfo", {0, 60, 400, 178})),
      GroupBox1(Named(new QGroupBox(pnlHomeInfo), "GroupBox1", {10, 6, 380, 168})),
      lblHint(Label(GroupBox1, "lblHint", QStringLiteral("Please input your tekoni user name and the password"),
                    {56, 22, 310, 36})),
      Image2(Named(new QLabel(GroupBox1), "Image2", {14, 24, 32, 32})),
      lblUserName(Label(GroupBox1, "lblUserName", QStringLiteral("UserName:"), {14, 70, 92, 24})),
      lblPassword(Label(GroupBox1, "lblPassword", QStringLiteral("Password:"), {14, 104, 92, 24})),
      edtUserName(Named(new QLineEdit(GroupBox1), "edtUserName", {110, 70, 210, 24})),
      edtPassword(Named(new QLineEdit(GroupBox1), "edtPassword", {110, 104, 210, 24})),
      lblForget(Label(GroupBox1, "lblForget", QStringLiteral("Forgets the password"), {110, 136, 210, 20})),
      chkKeepNP(Named(new QCheckBox(QStringLiteral("storage Login info"), this), "chkKeepNP", {20, 244, 240, 22})),
      btnOK(Button(this, "btnOK", QStringLiteral("OK"), {200, 278, 90, 28})),
      btnCancel(Button(this, "btnCancel", QStringLiteral("Cancel"), {300, 278, 90, 28})),
      Button1(Button(this, "Button1", QStringLiteral("Registers"), {10, 278, 100, 28})),
      LangFrm(new TwkFormLangRes(this)) {
  setObjectName(QStringLiteral("LoginForm"));
  setWindowTitle(QStringLiteral("Login"));
  setFixedSize(400, 318);
  Image1->setPixmap(Picture("LoginHeader.png"));
  Image2->setPixmap(Picture("LoginHint.png"));
  lblHint->setWordWrap(true);
  edtPassword->setEchoMode(QLineEdit::Password);
  lblForget->setStyleSheet(QStringLiteral("color: red; text-decoration: underline;"));
  lblForget->setCursor(Qt::PointingHandCursor);
  // A QLabel has no click signal, so the form watches the label's mouse events in eventFilter.
  lblForget->installEventFilter(this);
  chkKeepNP->setChecked(true);
  btnOK->setDefault(true);
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

  // FormCreate: the main window's language file, the stored name.
  for (const char* name : {"Image1", "Image2", "GroupBox1"}) LangFrm->IgnoreControls.Add(name);  // no caption
  if (const TwkMsgLangRes* table = MessageTable()) {
    LangFrm->SetLangFileName(table->LangFileName());
    LangFrm->SetActive(true);
  }
  // The name last used is offered again; the password field starts empty even when a password is
  // stored.
  edtUserName->setText(ToQ(g_NickName));
}

TLoginForm::~TLoginForm() = default;

// The cursor starts in the first field still to be filled: the name when none is known, else the
// password.
void TLoginForm::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  (g_NickName.empty() ? edtUserName : edtPassword)->setFocus(Qt::OtherFocusReason);
}

void TLoginForm::keyPressEvent(QKeyEvent* Event) {
  // Enter in the name goes on to the password; Enter in the password submits.
  if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
    // Handled before QDialog sees the key, because Enter would otherwise press the default button
    // and submit without a password.
    if (focusWidget() == edtUserName) {
      edtPassword->setFocus(Qt::TabFocusReason);
      return;
    }
    if (focusWidget() == edtPassword) {
      // Goes through the button, so Enter and a mouse click take the same path.
      btnOK->click();
      return;
    }
  }
  QDialog::keyPressEvent(Event);  // Esc closes the dialog
}

bool TLoginForm::eventFilter(QObject* Watched, QEvent* Event) {
  // Acts on the release of any mouse button and consumes it; all other events take the normal
  // route.
  if (Watched == lblForget && Event->type() == QEvent::MouseButtonRelease) {
    lblForgetClick();
    return true;
  }
  return QDialog::eventFilter(Watched, Event);
}

void TLoginForm::btnOKClick() {
  const std::string name = FromQ(edtUserName->text()), password = FromQ(edtPassword->text());
  // An exception from the service counts as a refusal, so the user gets the same message as for a
  // wrong password. NoAnswer has a text of its own.
  TLoginOutcome outcome = TLoginOutcome::Refused;
  try {
    outcome = ServiceLoginOutcome(name, password);
  } catch (const std::exception&) {
    outcome = TLoginOutcome::Refused;
  }
  if (outcome != TLoginOutcome::SignedIn) {
    Warn(GetLangString(outcome == TLoginOutcome::NoAnswer ? "rsServiceNoAnswer" : "rsSendSMSInfo2"));
    return;
  }
  // These must be set before SaveLoginInfo, which reads the name and password from the globals and
  // not from the fields.
  g_NickName = name;
  g_Password = password;
  g_IsLogin = true;
  // The session is already signed in at this point. A failed save keeps the dialog open with a
  // warning, but cancelling it then does not sign the user out.
  if (!SaveLoginInfo()) {
    Warn(FormatLangString("rsSaveLoginInfoFailed", {g_IniFile}));
    return;
  }
  accept();
}

// Returns true when everything asked for was written. The flag goes first: if it cannot be
// written, the name and password are not attempted.
bool TLoginForm::SaveLoginInfo() const {
  const win::TIniFile ini(g_IniFile);
  const bool keep = chkKeepNP->isChecked();
  if (!ini.WriteBool("login", "IsAutoLogin", keep)) return false;
  // With the box unchecked just the flag changes; the name and password keys are not touched.
  if (!keep) return true;
  // A password that cannot be protected is not stored, and the save fails.
  const std::string password = g_Password.empty() ? "" : win::ProtectData(g_Password);
  // An empty result for a non-empty password means that the protection failed. The empty text is
  // still written below, so no older password stays beside the new name, and false is returned.
  bool saved = g_Password.empty() || !password.empty();
  // The write stands left of && so that it runs even when saved is already false; swapped, a
  // failed protection would skip the name and password.
  saved = ini.WriteString("login", "nickname", ScrambleString(g_NickName)) && saved;
  return ini.WriteString("login", "password", password) && saved;
}

void TLoginForm::Button1Click() { win::ShellOpen("http://" + g_WebURL + "/MEMB.pr.MemberRegister.do"); }

void TLoginForm::lblForgetClick() { win::ShellOpen(g_MakerSiteURL + "/MEMB.pr.LossPsw.do"); }

void ShowLoginDialog(int X, int Y) {
  // exec below runs its own event loop, so a second request can arrive while the dialog is open.
  // It brings that dialog to the front and returns at once.
  if (g_LoginForm) {
    g_LoginForm->raise();
    g_LoginForm->activateWindow();
    return;
  }
  const auto form = std::make_unique<TLoginForm>();
  // A QPointer turns null by itself when the form is destroyed at the end of this function, so the
  // next call opens a new dialog.
  g_LoginForm = form.get();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // Both coordinates 0 means centred. On a work area of 1920 by 1040 at the origin the centre is
  // (959, 519), and less half of 400 by 318 the form goes to (759, 360). With X 0 and Y 5 it goes
  // to (0, 5).
  form->move(X || Y ? QPoint(X, Y) : screen.center() - QPoint(form->width() / 2, form->height() / 2));
  form->exec();
}

bool SignInToService(int Left, int Top) {
  if (g_IsLogin) return true;
  bool signedIn = false;
  try {
    // Tried silently with the name and password in memory; a refusal and an exception both lead to
    // the dialog.
    signedIn = ServiceLogin(g_NickName, g_Password);
  } catch (const std::exception&) {
    signedIn = false;
  }
  if (signedIn)
    g_IsLogin = true;
  else
    ShowLoginDialog(Left, Top);
  // Read again because the dialog may have set it. If a dialog was already open, ShowLoginDialog
  // returned without waiting, and this is false unless that sign-in has finished.
  return g_IsLogin;
}

// Not a silent test: each call that returns false also shows the message box, so callers need no
// warning of their own.
bool CheckVIP() {
  if (g_IsVIP) return true;
  Warn(FormatLangString("rsIsTekoniVIPmessage", {g_MakerSiteURL}));
  return false;
}
