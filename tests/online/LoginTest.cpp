// The login dialog, the shared sign-in step and the VIP gate, against the
// fake service in this process.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "online/Login.h"
#include "panels/uPanelGlobals.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Text.h"
#include "platform/win/DataProtection.h"
#include "platform/win/Profile.h"
#include "platform/win/Shell.h"
#include "online/uWebService.h"
#include "tests/LanguageFixture.h"
#include "tests/RecordedBoxes.h"
#include "tests/LoginDialogStep.h"
#include "tests/ScopedProcessState.h"
#include "tests/TestSupport.h"
#include "tools/fakeservice/FakeService.h"
#include "wkUnits/wkAppServices.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkMsgLangRes.h"
#include "wkUnits/wkNetInfo.h"

namespace {

using namespace std::chrono_literals;

// The form in which the recorded boxes hold a warning: caption, a bar, then the text. The caption
// is looked up at the time of the call, so it follows the language then loaded.
std::string Warning(const std::string& Text) { return GetLangString("rsWarning") + "|" + Text; }

// sendEvent delivers the press directly and returns once it is handled, so a test can check the
// result on its next line. No key release follows.
void PressKey(QWidget* Target, int Key) {
  QKeyEvent press(QEvent::KeyPress, Key, Qt::NoModifier);
  QApplication::sendEvent(Target, &press);
}

// The lines of the dialog's section of a language file, without the font
// keys that a form writes back.
std::vector<std::string> CaptionLines(const std::string& LangFile) {
  TStringList lines;
  win::TIniFile(LangFile).ReadSectionValues("TLoginForm", lines);
  std::vector<std::string> captions;
  // Each line is a key with its value. Dropping the font keys lets a list read before the form is
  // shown be compared with one read afterwards.
  for (int i = 0; i < lines.Count(); ++i)
    if (lines[i].find("_Font") == std::string::npos) captions.push_back(lines[i]);
  return captions;
}

// The service with one account, its settings file and data folder, the
// English texts, the boxes and the desktop's opener recorded.
class LoginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The order of these eight values must match the tie in TearDown. All of them are strings, so
    // a swapped pair would still compile and restore the wrong globals.
    saved_ = {g_WebURL, g_NickName, g_Password, g_UserID, g_LeftCoinCount, g_IniFile, g_DataPath, g_ResPath};
    savedFlags_ = {g_IsLogin, g_IsVIP};
    savedLimit_ = g_ServiceTimeLimit;
    g_IsLogin = g_IsVIP = false;
    g_NickName = g_Password = g_UserID = g_LeftCoinCount = "";
    // The file is named here but not created. Tests that expect nothing to be saved rely on this
    // and check that it still does not exist.
    g_IniFile = dir_ / "Tandrel.ini";
    g_DataPath = dir_ / "Data/";
    g_ResPath = ResourceFile("Res/");
    language_.ReadMessages();
    // The password holds an ampersand, an equals sign, a space and a Chinese character. If any of
    // them were sent without proper encoding, the service would receive a different password and
    // refuse the login.
    service_.AddUser("张三", "p&ss=1 中", "1001", "2", "40");
    service_.Start();
    g_WebURL = service_.Address();
    // Targets are recorded in place of starting a browser, and true reports each one as opened.
    // The lambda holds this fixture, so TearDown has to remove it before the fixture is destroyed.
    win::InstallShellOpener([this](const std::string& Target) {
      opened_.push_back(Target);
      return true;
    });
  }
  void TearDown() override {
    win::InstallShellOpener(nullptr);
    std::tie(g_WebURL, g_NickName, g_Password, g_UserID, g_LeftCoinCount, g_IniFile, g_DataPath, g_ResPath) = saved_;
    std::tie(g_IsLogin, g_IsVIP) = savedFlags_;
    g_ServiceTimeLimit = savedLimit_;
  }
  // Counts the login requests that reached the service, refused ones included. Tests use it to
  // tell a silent attempt from none at all.
  size_t Logins() const { return service_.Requests("login.action").size(); }
  // Reads the settings file anew on each call. The question mark comes back for a missing key,
  // which keeps that case apart from a key stored empty.
  std::string Stored(const std::string& Key) const { return win::TIniFile(g_IniFile).ReadString("login", Key, "?"); }

  // Declared before service_, whose initializer uses its path. Members are destroyed in reverse
  // order, so the folder also outlives the service.
  TempDir dir_;
  TLanguageFixture language_{ShippedLanguage("English")};
  fake::TFakeService service_{dir_.Path()};
  TRecordedBoxes boxes_;
  std::vector<std::string> opened_;
  // HTTP clients commonly take a proxy from these variables. One set on the developer's machine
  // could come between the login request and the service in this process.
  ScopedEnv httpProxy_{"http_proxy", nullptr}, allProxy_{"all_proxy", nullptr}, allProxyUpper_{"ALL_PROXY", nullptr};

 private:
  std::tuple<std::string, std::string, std::string, std::string, std::string, std::string, std::string, std::string>
      saved_;
  std::tuple<bool, bool> savedFlags_;
  std::chrono::milliseconds savedLimit_{};
};

TEST_F(LoginTest, TheStoredNameIsShownAndTheFocusGoesToTheFieldToFill) {
  // The name is set before each form is built. With no name the focus belongs in the name field;
  // with one already filled in, only the password is left to type.
  for (const auto& [nick, focused] : {std::pair{"", "edtUserName"}, std::pair{"张三", "edtPassword"}}) {
    SCOPED_TRACE(nick);
    g_NickName = nick;
    TLoginForm form;
    form.show();
    EXPECT_EQ(FromQ(form.edtUserName->text()), nick);
    ASSERT_NE(form.focusWidget(), nullptr);
    EXPECT_EQ(form.focusWidget()->objectName().toStdString(), focused);
    EXPECT_TRUE(form.chkKeepNP->isChecked());
    EXPECT_EQ(form.edtPassword->echoMode(), QLineEdit::Password);
  }
}

TEST_F(LoginTest, EnterInTheNameMovesOnAndEnterInThePasswordSignsIn) {
  TLoginForm form;
  form.show();
  form.edtUserName->setText(ToQ("张三"));
  form.edtPassword->setText(ToQ("p&ss=1 中"));
  // The starting point must hold, or the check after the key press would prove nothing: the focus
  // could have been in the password field all along.
  ASSERT_EQ(form.focusWidget(), form.edtUserName);
  PressKey(form.edtUserName, Qt::Key_Return);
  EXPECT_EQ(form.focusWidget(), form.edtPassword);
  EXPECT_EQ(Logins(), 0u) << "Enter in the name never submits";
  EXPECT_TRUE(form.isVisible());

  // Key_Enter is the key of the number pad, Key_Return the main one used above. The login is
  // complete when the call returns, so the count and the flag can be read at once.
  PressKey(form.edtPassword, Qt::Key_Enter);
  EXPECT_EQ(Logins(), 1u);
  EXPECT_TRUE(g_IsLogin);
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_FALSE(form.isVisible());
}

TEST_F(LoginTest, EscClosesTheDialogAndChangesNothing) {
  g_NickName = "张三";
  TLoginForm form;
  form.show();
  form.edtPassword->setText(QStringLiteral("typed"));
  PressKey(form.edtPassword, Qt::Key_Escape);
  EXPECT_EQ(form.result(), QDialog::Rejected);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(Logins(), 0u);
  EXPECT_FALSE(g_IsLogin);
  EXPECT_FALSE(FileExists(g_IniFile));
}

TEST_F(LoginTest, ASuccessfulLoginKeepsTheAccountScrambledAndProtected) {
  TLoginForm form;
  form.show();
  form.edtUserName->setText(ToQ("张三"));
  form.edtPassword->setText(ToQ("p&ss=1 中"));
  form.btnOK->click();

  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_TRUE(boxes_.Shown.empty());
  EXPECT_TRUE(g_IsLogin);
  EXPECT_TRUE(g_IsVIP);
  EXPECT_EQ(g_UserID, "1001");
  EXPECT_EQ(g_NickName, "张三");
  EXPECT_EQ(g_Password, "p&ss=1 中");
  const auto logins = service_.Requests("login.action");
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(logins[0].Param("nickName"), "张三");
  EXPECT_EQ(logins[0].Param("Password"), "p&ss=1 中");

  EXPECT_EQ(Stored("IsAutoLogin"), "1");
  const std::string nick = Stored("nickname"), password = Stored("password");
  // The name can be compared with a freshly scrambled one. The password is instead turned back
  // into plain text below and compared there.
  EXPECT_EQ(nick, ScrambleString("张三"));
  EXPECT_EQ(UnscrambleString(nick), "张三");
  EXPECT_EQ(password.find("中"), std::string::npos) << "the password is not stored in the clear";
  std::string plain;
  ASSERT_TRUE(win::UnprotectData(password, plain)) << password;
  EXPECT_EQ(plain, "p&ss=1 中");
}

TEST_F(LoginTest, ASuccessfulLoginNotToBeKeptLeavesTheStoredAccount) {
  // The file starts with another account, automatic login on and a key of an unrelated section.
  // After the login only IsAutoLogin may differ, going from 1 to 0; the old name, the old password
  // and TrayIconIndex must survive, although g_NickName already holds the new name.
  WriteBytes(g_IniFile, "[login]\r\nIsAutoLogin=1\r\nnickname=" + ScrambleString("old") + "\r\npassword=" +
                            win::ProtectData("old-pass") + "\r\n[system]\r\nTrayIconIndex=3\r\n");
  TLoginForm form;
  form.show();
  form.edtUserName->setText(ToQ("张三"));
  form.edtPassword->setText(ToQ("p&ss=1 中"));
  form.chkKeepNP->setChecked(false);
  form.btnOK->click();

  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_TRUE(g_IsLogin);
  EXPECT_EQ(g_NickName, "张三");
  EXPECT_EQ(Stored("IsAutoLogin"), "0");
  EXPECT_EQ(UnscrambleString(Stored("nickname")), "old");
  std::string password;
  ASSERT_TRUE(win::UnprotectData(Stored("password"), password));
  EXPECT_EQ(password, "old-pass");
  EXPECT_EQ(win::TIniFile(g_IniFile).ReadString("system", "TrayIconIndex", ""), "3");
}

// A refused account is told as the wrong name or password; a service that
// does not answer as such.
TEST_F(LoginTest, AFailedLoginWarnsAndKeepsTheDialogAsTyped) {
  // Bounds the wait in the case where the service holds its answer. TearDown puts the former limit
  // back.
  g_ServiceTimeLimit = 300ms;
  // Starting the second service gives it an address, and stopping it leaves that address without a
  // listener.
  fake::TFakeService gone(dir_.Path());  // nothing listens at its address
  gone.Start();
  const std::string unreachable = gone.Address();
  gone.Stop();
  const std::string address = g_WebURL;
  // Each case pairs a fault with the password typed and the message expected. An answer that
  // arrives but cannot be read as XML counts as a refusal; a timeout, a closed connection, a
  // status of 500 or a missing listener counts as no answer.
  const struct {
    const char* name;
    std::function<void(fake::TFakeService&)> fault;
    const char* password;
    const char* message;
  } cases[] = {
      {"wrong password", [](fake::TFakeService&) {}, "wrong", "rsSendSMSInfo2"},
      {"not XML", [](fake::TFakeService& s) { s.Answer("login.action", "Service busy <success>"); }, "p&ss=1 中",
       "rsSendSMSInfo2"},
      {"no answer in time", [](fake::TFakeService& s) { s.Hold("login.action"); }, "p&ss=1 中", "rsServiceNoAnswer"},
      {"connection closed", [](fake::TFakeService& s) { s.Close("login.action"); }, "p&ss=1 中",
       "rsServiceNoAnswer"},
      {"server error", [](fake::TFakeService& s) { s.FailWith("login.action", 500); }, "p&ss=1 中",
       "rsServiceNoAnswer"},
      {"nothing listens", [&](fake::TFakeService&) { g_WebURL = unreachable; }, "p&ss=1 中", "rsServiceNoAnswer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The last case overwrites g_WebURL, so each pass starts from the working address and the
    // cases may be reordered.
    g_WebURL = address;
    c.fault(service_);
    boxes_.Shown.clear();
    TLoginForm form;
    form.show();
    form.edtUserName->setText(ToQ("张三"));
    form.edtPassword->setText(ToQ(c.password));
    form.btnOK->click();
    // The held request is let go only after the click has returned, that is after the client gave
    // up waiting. Clearing the faults then keeps this case from affecting the next.
    service_.Release();
    service_.ClearFaults();

    EXPECT_EQ(boxes_.Shown, std::vector<std::string>{Warning(GetLangString(c.message))});
    EXPECT_TRUE(form.isVisible());
    // Zero is also the value of QDialog::Rejected, so it shows only that the dialog was not
    // accepted. That it is still open is shown by the visibility check above.
    EXPECT_EQ(form.result(), 0);
    EXPECT_EQ(FromQ(form.edtUserName->text()), "张三");
    EXPECT_EQ(FromQ(form.edtPassword->text()), c.password);
    EXPECT_FALSE(g_IsLogin);
    EXPECT_EQ(g_NickName, "");
    EXPECT_FALSE(FileExists(g_IniFile));
  }
  EXPECT_EQ(GetLangString("rsSendSMSInfo2"), "The input user name or the password are not correct, please reinputs!");
  EXPECT_EQ(GetLangString("rsServiceNoAnswer"),
            "The service did not answer. Please check the network connection and try again later.");
}

TEST_F(LoginTest, ASaveThatFailsSaysSoAfterTheLoginTookEffect) {
  // A regular file stands where the path needs a folder, so the settings cannot be written
  // whatever rights the user running the test has.
  WriteBytes(dir_ / "file", "a file, not a folder");
  g_IniFile = dir_ / "file/Tandrel.ini";
  TLoginForm form;
  form.show();
  form.edtUserName->setText(ToQ("张三"));
  form.edtPassword->setText(ToQ("p&ss=1 中"));
  form.btnOK->click();

  const std::string message = Format(GetLangString("rsSaveLoginInfoFailed"), {g_IniFile});
  // Guards the comparison below: if the text lost its placeholder, both sides would lack the path
  // and still be equal.
  EXPECT_NE(message.find(g_IniFile), std::string::npos);
  EXPECT_EQ(boxes_.Shown, std::vector<std::string>{Warning(message)});
  EXPECT_TRUE(g_IsLogin);
  EXPECT_EQ(g_NickName, "张三");
  EXPECT_TRUE(form.isVisible()) << "the dialog stays, so the user may try again";
}

TEST_F(LoginTest, TheLinksOpenTheRegistrationAndLostPasswordPagesInTheBrowser) {
  TLoginForm form;
  form.show();
  form.Button1->click();
  const QPointF at(2, 2);
  // The label acts on the release of the left button, so no press is sent first. The point lies
  // just inside its corner.
  QMouseEvent release(QEvent::MouseButtonRelease, at, form.lblForget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(form.lblForget, &release);
  EXPECT_EQ(opened_, (std::vector<std::string>{"http://" + g_WebURL + "/MEMB.pr.MemberRegister.do",
                                               g_MakerSiteURL + "/MEMB.pr.LossPsw.do"}));
  EXPECT_TRUE(form.isVisible());
}

TEST_F(LoginTest, ShowLoginDialogPlacesTheDialogAndOnlyRaisesItWhileOpen) {
  QPoint placed;
  int forms = 0;
  // The step has to be in place before ShowLoginDialog, which does not return until the dialog
  // closes. It makes a second call from inside the open dialog, counts the login forms among the
  // top-level widgets, then closes the dialog. A count of 1 means the second call built no other
  // form.
  const TLoginDialogStep raiseAgain([&](TLoginForm* form) {
    placed = form->pos();
    ShowLoginDialog(300, 300);  // returns at once
    for (QWidget* w : QApplication::topLevelWidgets()) forms += qobject_cast<TLoginForm*>(w) != nullptr;
    form->reject();
  });
  ShowLoginDialog(40, 50);
  EXPECT_EQ(placed, QPoint(40, 50));
  EXPECT_EQ(forms, 1);
  EXPECT_EQ(OpenLoginForm(), nullptr) << "the dialog goes when it closes";
  EXPECT_FALSE(g_IsLogin);

  QPoint centre;
  // A position of 0, 0 means the middle of the screen, not its top left corner.
  const TLoginDialogStep measure([&](TLoginForm* form) {
    centre = form->geometry().center();
    form->reject();
  });
  ShowLoginDialog(0, 0);
  const QPoint screen = QGuiApplication::primaryScreen()->availableGeometry().center();
  // The two offsets are added, so a centre one pixel off both across and down gives 2 and still
  // passes. This leaves room for rounding with odd sizes.
  EXPECT_LE((centre - screen).manhattanLength(), 2);
}

TEST_F(LoginTest, SignInUsesTheStoredAccountSilently) {
  g_NickName = "张三";
  g_Password = "p&ss=1 中";
  // Should a dialog appear after all, this closes it, so the test fails on the count of runs
  // instead of waiting for input.
  const TLoginDialogStep noDialog([](TLoginForm* form) { form->reject(); });
  EXPECT_TRUE(SignInToService(10, 20));
  EXPECT_TRUE(g_IsLogin);
  EXPECT_EQ(Logins(), 1u);
  EXPECT_TRUE(SignInToService(10, 20)) << "signed in: nothing is sent";
  EXPECT_EQ(Logins(), 1u);
  QApplication::processEvents();
  EXPECT_EQ(noDialog.Runs, 0);
}

TEST_F(LoginTest, SignInFallsBackToTheDialogAndGoesOnOnlyWhenSignedIn) {
  g_NickName = "张三";
  g_Password = "stale";
  {
    // The inner block ends this step before the next one is set up, so that the second dialog is
    // not cancelled as well.
    const TLoginDialogStep cancel([](TLoginForm* form) { form->btnCancel->click(); });
    EXPECT_FALSE(SignInToService(10, 20));
  }
  EXPECT_FALSE(g_IsLogin);
  EXPECT_EQ(Logins(), 1u);
  EXPECT_TRUE(boxes_.Shown.empty()) << "the silent login says nothing";

  QPoint placed;
  const TLoginDialogStep signIn([&](TLoginForm* form) {
    placed = form->pos();
    // Only the password is typed, as the dialog has already filled in the name from g_NickName.
    form->edtPassword->setText(ToQ("p&ss=1 中"));
    form->btnOK->click();
  });
  EXPECT_TRUE(SignInToService(10, 20));
  EXPECT_EQ(placed, QPoint(10, 20));
  EXPECT_TRUE(g_IsLogin);
  EXPECT_EQ(g_Password, "p&ss=1 中");
  // One silent attempt in the first call, then a second silent attempt with the stale password and
  // the one from the dialog: 1 + 1 + 1 = 3. Cancelling therefore does not discard the stored
  // account.
  EXPECT_EQ(Logins(), 3u);
}

TEST_F(LoginTest, OnlyAVipAccountPassesTheGate) {
  // The flag is set directly, without a login, so the gate is tested on g_IsVIP alone.
  g_IsVIP = true;
  EXPECT_TRUE(CheckVIP());
  EXPECT_TRUE(boxes_.Shown.empty());
  g_IsVIP = false;
  EXPECT_FALSE(CheckVIP());
  ASSERT_EQ(boxes_.Shown.size(), 1u);
  EXPECT_EQ(boxes_.Shown[0], Warning(Format(GetLangString("rsIsTekoniVIPmessage"), {g_MakerSiteURL})));
  EXPECT_NE(boxes_.Shown[0].find(g_MakerSiteURL), std::string::npos);
}

// The shipped languages: every caption of the dialog and every message it
// shows is translated, and each caption is shown whole.
TEST(LoginLanguageTest, EachLanguageTranslatesTheDialogAndShowsEveryCaptionWhole) {
  // This test has no LoginTest fixture and so restores the path itself at the end. It uses EXPECT
  // throughout, since a failed ASSERT would return before that line.
  const std::string savedResPath = g_ResPath;
  g_ResPath = ResourceFile("Res/");
  std::vector<std::string> okCaptions;
  for (const char* language : {"English", "Chinese", "Chinese Traditional"}) {
    SCOPED_TRACE(language);
    TLanguageFixture fixture(ShippedLanguage(language));
    fixture.ReadMessages();
    for (const char* name :
         {"rsSendSMSInfo2", "rsServiceNoAnswer", "rsSaveLoginInfoFailed", "rsIsTekoniVIPmessage", "rsWarning"})
      EXPECT_FALSE(fixture.Table().GetMsg(name).empty()) << name;
    // These two are filled in by Format, with the settings file and the maker's address. A
    // translation without the placeholder would drop that detail from the warning.
    for (const char* name : {"rsSaveLoginInfoFailed", "rsIsTekoniVIPmessage"})
      EXPECT_NE(fixture.Table().GetMsg(name).find("%s"), std::string::npos) << name;
    // Read before the form exists, because showing a form can write keys back to the language
    // file.
    const std::vector<std::string> before = CaptionLines(fixture.FileName());
    EXPECT_FALSE(before.empty());
    TLoginForm form;
    form.show();
    EXPECT_EQ(CaptionLines(fixture.FileName()), before) << "the file held every caption";
    okCaptions.push_back(FromQ(form.btnOK->text()));
    for (QLabel* label : form.findChildren<QLabel*>()) {
      if (label->text().isEmpty()) continue;
      // A wrapping label is measured at the width it really has, since its height depends on where
      // the lines break. For other labels the size hint gives the height, and the width is checked
      // as well.
      const int needed = label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
      EXPECT_LE(needed, label->height()) << label->text().toStdString();
      if (!label->wordWrap()) {
        EXPECT_LE(label->sizeHint().width(), label->width()) << label->text().toStdString();
      }
    }
    for (QAbstractButton* button : form.findChildren<QAbstractButton*>())
      EXPECT_LE(button->sizeHint().width(), button->width()) << button->text().toStdString();
    EXPECT_FALSE(form.Image1->pixmap().isNull());
    EXPECT_FALSE(form.Image2->pixmap().isNull());
  }
  // One caption per language, in the order of the loop. Three different texts show that each new
  // form takes the language loaded in its pass and keeps nothing from the one before.
  EXPECT_EQ(okCaptions, (std::vector<std::string>{"OK", "确定", "確定"}));
  g_ResPath = savedResPath;
}

}  // namespace
