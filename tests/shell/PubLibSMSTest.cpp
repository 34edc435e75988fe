// The SMS panel's send and contact chooser as the shell gives them to the
// panels: a real SMS panel whose buttons are pressed, against the fake
// service's address book, the warning and question boxes recorded.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <string>
#include <vector>

#include "online/Login.h"
#include "online/uSMSSelectContact.h"
#include "panels/FormSkin.h"
#include "panels/uItemButton.h"
#include "panels/uItemSMSEdit.h"
#include "panels/uPanelGlobals.h"
#include "panels/uPanelHooks.h"
#include "platform/rtl/Files.h"
#include "platform/win/Profile.h"
#include "shell/PubLib.h"
#include "tests/LanguageFixture.h"
#include "tests/LoginDialogStep.h"
#include "tests/RecordedBoxes.h"
#include "tests/TestSupport.h"
#include "tests/online/AddressBookFixture.h"
#include "tests/panels/PanelTestSupport.h"
#include "wkUnits/wkMsgLangRes.h"

namespace {

// The fake service logs its requests by path. Asking for this one tells whether a message went
// out, and an empty answer means that nothing was sent.
const char* const kSendPath = "SMS/page/PluginSMSSend.jsp";
const char* const kLoginPath = "login.action";
const char* const kSkin = "sms\\sms.ini";

// Makes one button section of a skin file. It ends with a line break, so sections can be joined by
// plain addition. Rect reads left/top/width/height, so "30/0/30/10" puts a button where the point
// (35, 5) hits it.
std::string Button(const std::string& Section, const std::string& Rect, const std::string& Command) {
  return "[" + Section + "]\r\nType=button\r\nRect=" + Rect + "\r\nCommand=" + Command +
         "\r\nBitmapName=btn.png\r\nNumOfComponents=3\r\n";
}

// Where the panel's buttons are pressed.
const TPoint kSend{5, 5}, kContacts{35, 5}, kResult{65, 5};

// Opens an SMS panel from a skin file written for the test and presses its buttons through
// ButtonCommand. What a press did is read back from four places: the boxes shown, the requests the
// fake service logged, the panel's SMS lists and the values written into the skin file. The
// settings file name and the panel hooks are globals, so SetUp replaces them and TearDown puts
// them back.
class PanelSMSTest : public testing::Test {
 protected:
  void SetUp() override {
    savedIniFile_ = g_IniFile;
    g_IniFile = book.dir / "Tandrel.ini";
    language_.ReadMessages();
    // The picture must stand in the same folder as sms.ini, because the button sections name it
    // without a path.
    f.WritePicture("sms/btn.png", 30, 10, Qt::blue);
    // The hook hands over a pointer while SendSMSFromPanel takes a reference, so the panel must
    // not be null here.
    g_PanelHooks.SendSMS = [](TFrmSkin* Panel, const std::string& Message, int X, int Y) {
      SendSMSFromPanel(*Panel, Message, X, Y);
    };
    g_PanelHooks.ToggleContactChooser = ToggleSMSContactChooser;
  }
  void TearDown() override {
    // The chooser is deleted later through Qt's event queue. Closing it first and then delivering
    // the DeferredDelete events makes sure that it is gone before the next test starts.
    CloseSMSContactPicker();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    g_PanelHooks = TPanelHooks{};
    g_IniFile = savedIniFile_;
  }

  // The SMS panel with its two texts and the signature, on a background.
  TFrmSkin* Open(const std::string& Message, const std::string& Typed, const std::string& Background = "blue.png") {
    // Item0 holds both edits: SMS0 is the message and SMS1 the typed number. Item7 carries the
    // signature "sig", which is added to a message on sending. Item8 starts disabled, and the
    // result button enables it and fills in its text.
    f.WriteSkin("sms/sms.ini",
                "[system]\r\nWidth=240\r\nHeight=120\r\nBackgroundBitmapName=" + Background +
                    "\r\n[Item0]\r\nType=smsedit\r\nRect=0/0/240/120/0/0\r\nSMS0Rect=0/20/240/40/0/0\r\nSMS0EditText=" +
                    Message + "\r\nSMS1Rect=0/70/240/20/0/0\r\nSMS1EditText=" + Typed +
                    "\r\n[Item7]\r\nItem0=sig\r\n" + Button("Item2", "0/0/30/10", "<!SMS_SendSMSFromTekoni>") +
                    Button("Item3", "30/0/30/10", "<!SMS_SelectSMSContacts>") +
                    Button("Item4", "60/0/30/10", "<!SMS_ShowSendSMSResult>") +
                    "[Item8]\r\nType=transparentmemoedit\r\nRect=0/20/240/40/0/0\r\nEnable=0\r\n");
    EXPECT_TRUE(OpenSkin(kSkin, false));
    // The lookup can give null when the skin did not open. The failure is recorded above without
    // ending the test, so callers have to assert on the returned panel themselves.
    TFrmSkin* panel = f.Panel(kSkin);
    // The fixed place gives the tests known numbers from which to work out where the login dialog
    // and the chooser must appear.
    if (panel) panel->move(300, 200);
    return panel;
  }
  // The saved recipients are lines of the form [name]number, parted by CR LF. The user's folder
  // may not exist yet, so it is made first.
  void WriteRecipients(const std::string& Lines) {
    ForceDirectories(book.UserFolder());
    WriteBytes(book.UserFolder() + "contact.txt", Lines);
  }
  // Opens the skin file anew at each call, so it returns what the panel has written there by now
  // and not what Open wrote.
  std::string Skin(const std::string& Section, const std::string& Key) {
    return win::TIniFile(f.Skins() + "sms/sms.ini").ReadString(Section, Key, "");
  }
  static std::string Warning(const char* Key) { return GetLangString("rsWarning") + "|" + GetLangString(Key); }
  // Index is the place in the panel's button list and not the item number: 1 is the contacts
  // button, which the skin calls Item3. The result is null if the entry is of another class, and
  // an index past the end throws.
  static TItemButton* ButtonOf(TFrmSkin* Panel, size_t Index) {
    return dynamic_cast<TItemButton*>(Panel->Buttons.at(Index).second);
  }

  TAddressBookFixture book;
  TPanelFixture f;
  TLanguageFixture language_{ShippedLanguage("English")};
  TRecordedBoxes boxes;

 private:
  std::string savedIniFile_;
};

// The credit needed is messages times recipients. "hi" to two people needs 2, so a credit of 1 is
// refused; seventy characters make two messages, so two people need 4 and a credit of 3 is
// refused. A typed number of ten or twelve digits does not count as a recipient, which leaves the
// message without any.
TEST_F(PanelSMSTest, WhatCannotBeSentIsToldAndNothingGoesOut) {
  const std::string longMessage(70, 'x');  // two messages
  struct Case {
    const char* name;
    std::string message, typed, recipients, credit;
    std::string box;
  } cases[] = {
      {"empty message", "", "13912345678", "", "10", Warning("rsSendSMSInfo3")},
      {"credit for one of two", "hi", "", "[张三]13812345678\r\n[李四]13912345678\r\n", "1", Warning("rsSendSMSInfo1")},
      {"credit for three of four", longMessage, "", "[张三]13812345678\r\n[李四]13912345678\r\n", "3",
       Warning("rsSendSMSInfo1")},
      {"no recipient", "hi", "", "", "10", Warning("rsSMSMissContact")},
      {"a typed number of ten", "hi", "1391234567", "", "10", Warning("rsSMSMissContact")},
      {"a typed number of twelve", "hi", "139123456789", "", "10", Warning("rsSMSMissContact")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The recipients file outlives a case, so it is removed first. Otherwise the "no recipient"
    // case would find the two people of the case before it.
    DeleteFile(book.UserFolder() + "contact.txt");
    if (!c.recipients.empty()) WriteRecipients(c.recipients);
    g_LeftCoinCount = c.credit;
    TFrmSkin* panel = Open(c.message, c.typed);
    ASSERT_NE(panel, nullptr);
    // Cleared after the panel has opened, so that the comparison covers just the boxes that the
    // press itself brings up.
    boxes.Shown.clear();
    panel->ButtonCommand(kSend, 1);
    EXPECT_EQ(boxes.Shown, std::vector<std::string>{c.box});
    EXPECT_TRUE(book.service.Requests(kSendPath).empty());
  }
  // Enough credit for both long messages goes on to the question.
  g_LeftCoinCount = "4";
  // Two messages to two people cost exactly the 4 there is, so the limit itself is still allowed.
  WriteRecipients("[张三]13812345678\r\n[李四]13912345678\r\n");
  TFrmSkin* panel = Open(longMessage, "");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(g_SMSCountText, "2");
  boxes.Shown.clear();
  // The answer 2 cancels the question, so this last press sends nothing either.
  boxes.Answer = 2;
  panel->ButtonCommand(kSend, 1);
  ASSERT_EQ(boxes.Shown.size(), 1u);
  // rfind with start position 0 can match only at the beginning, so this checks the prefix and
  // leaves the recipients listed after it open.
  EXPECT_EQ(boxes.Shown[0].rfind(GetLangString("rsWarning") + "|" + GetLangString("rsSendSMSHint"), 0), 0u);
}

// A typed number is listed when it is eleven characters long, counted in characters and not in
// bytes. The eleven Chinese characters, 22 bytes, are listed, while one Chinese character with
// nine digits has eleven bytes but ten characters and is left out. Whether the characters are
// digits plays no part.
TEST_F(PanelSMSTest, TheQuestionListsTheRecipientsAndTheTypedNumberAndCancelSendsNothing) {
  struct Case {
    std::string typed;
    std::string listed;  // after the saved recipients
  } cases[] = {
      {"13912345678", "\r\n13912345678"},
      {"一二三四五六七八九十壹", "\r\n一二三四五六七八九十壹"},  // eleven characters of two bytes
      {"一123456789", ""},  // eleven bytes, ten characters
      {"", ""},
  };
  WriteRecipients("[张三]13812345678\r\n[王五]15800001111\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TFrmSkin* panel = Open("hi", c.typed);
    ASSERT_NE(panel, nullptr);
    // A leftover from an earlier send. It must still be there after the cancel, which shows that
    // the lists are not cleared before the question is answered.
    panel->SMSSent = {"earlier"};
    boxes.Shown.clear();
    boxes.Answer = 2;
    panel->ButtonCommand(kSend, 1);
    EXPECT_EQ(boxes.Shown, std::vector<std::string>{GetLangString("rsWarning") + "|" + GetLangString("rsSendSMSHint") +
                                                    "\r\n\r\n[张三]13812345678\r\n[王五]15800001111" + c.listed});
    EXPECT_TRUE(book.service.Requests(kSendPath).empty());
    EXPECT_EQ(panel->SMSSent, std::vector<std::string>{"earlier"});
  }
}

// Follows a send to three people of whom one fails. The press asks, sends a single request for all
// of them, sorts the recipients into the sent and failed lists by the reply, and takes over the
// new credit. The second press turns those lists into the overlay's text.
TEST_F(PanelSMSTest, ASendFillsTheListsTheCreditAndTheResultOverlay) {
  WriteRecipients("[张三]13812345678\r\n[王五]15800001111\r\n");
  TFrmSkin* panel = Open("hello #$D#$Athere", "13912345678");
  ASSERT_NE(panel, nullptr);
  panel->SMSInterrupted = {"earlier"};
  panel->ButtonCommand(kSend, 1);
  ASSERT_EQ(boxes.Shown.size(), 1u);  // the question, answered OK
  const auto requests = book.service.Requests(kSendPath);
  ASSERT_EQ(requests.size(), 1u);
  // The typed number goes first and the saved recipients follow from last to first, without their
  // names. A comma stands after the last number too.
  EXPECT_EQ(requests[0].Param("toMobileNumber"), "13912345678,15800001111,13812345678,");
  // The line break, written #$D#$A in the skin, does not reach the service, and the signature
  // follows the text after a space.
  EXPECT_EQ(requests[0].Param("smsContent"), "hello there sig");
  EXPECT_EQ(requests[0].Param("userID"), "2001");
  EXPECT_EQ(requests[0].Param("nickName"), "tester");
  EXPECT_EQ(panel->SMSSent, (std::vector<std::string>{"13912345678", "[张三]13812345678"}));
  EXPECT_EQ(panel->SMSFailed, std::vector<std::string>{"[王五]15800001111"});
  // The entry seeded before the press is gone, so a send that goes ahead replaces the results of
  // the one before.
  EXPECT_TRUE(panel->SMSInterrupted.empty());
  // The status line shows the credit left.
  EXPECT_EQ(g_LeftCoinCount, "8");
  EXPECT_EQ(Skin("Item1", "Item0"), SMSStatusLine("8", "1"));

  panel->ButtonCommand(kResult, 1);
  EXPECT_EQ(Skin("Item8", "Enable"), "1");
  // Line breaks stay in their written form #$D#$A because an ini value has to fit on one line. The
  // list of interrupted recipients is empty here, so its heading is left out.
  EXPECT_EQ(Skin("Item8", "TransText"),
            "发送成功：#$D#$A13912345678,#$D#$A[张三]13812345678,#$D#$A发送失败：#$D#$A[王五]15800001111,#$D#$A");
}

TEST_F(PanelSMSTest, ARequestThatBreaksOffLeavesEveryRecipientInterrupted) {
  WriteRecipients("[张三]13812345678\r\n");
  // The service still logs the request but breaks off without a usable answer. That is why one
  // request is counted although no recipient ends up as sent or failed.
  book.service.Close(kSendPath);
  TFrmSkin* panel = Open("hello", "13912345678");
  ASSERT_NE(panel, nullptr);
  panel->SMSSent = {"earlier"};
  panel->ButtonCommand(kSend, 1);
  EXPECT_EQ(book.service.Requests(kSendPath).size(), 1u);
  EXPECT_TRUE(panel->SMSSent.empty());
  EXPECT_TRUE(panel->SMSFailed.empty());
  // Without an answer nobody can be called sent or failed, so the saved recipient and the typed
  // number both land here, and the credit stays at 10.
  EXPECT_EQ(panel->SMSInterrupted, (std::vector<std::string>{"[张三]13812345678", "13912345678"}));
  EXPECT_EQ(g_LeftCoinCount, "10");
  panel->ButtonCommand(kResult, 1);
  EXPECT_EQ(Skin("Item8", "TransText"), "发送中断：#$D#$A[张三]13812345678,#$D#$A13912345678,#$D#$A");
}

// The login count shows the order of the attempts. A good stored password needs one login and no
// dialog. A wrong one costs one login before the dialog opens; cancelling adds none, and a good
// password typed there makes two.
TEST_F(PanelSMSTest, SignedOutTheStoredAccountIsTriedThenTheLoginDialog) {
  struct Case {
    const char* name;
    std::string storedPassword;
    std::string typedPassword;  // '' cancels the dialog
    bool dialog, sent;
    size_t logins;
  } cases[] = {
      {"the stored account signs in", "tester-pass", "", false, true, 1},
      {"the dialog cancelled", "wrong", "", true, false, 1},
      {"the dialog signs in", "wrong", "tester-pass", true, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_IsLogin = false;
    g_Password = c.storedPassword;
    book.service.ClearLog();
    boxes.Shown.clear();
    TFrmSkin* panel = Open("hello", "13912345678");
    ASSERT_NE(panel, nullptr);
    QPoint dialogAt;
    // The step has to be in place before the press, because ButtonCommand does not return until
    // the login dialog has been answered. Runs then tells how often the dialog came up.
    TLoginDialogStep step([&](TLoginForm* Form) {
      dialogAt = Form->pos();
      if (c.typedPassword.empty()) {
        Form->btnCancel->click();
        return;
      }
      Form->edtPassword->setText(QString::fromStdString(c.typedPassword));
      Form->btnOK->click();
    });
    // Pressed at height 7 so that the point shows in the dialog's place: the panel stands at (300,
    // 200) and the dialog must appear at (300, 207). The press's own x of 5 is not added.
    panel->ButtonCommand({5, 7}, 1);
    EXPECT_EQ(book.service.Requests(kLoginPath).size(), c.logins);
    EXPECT_EQ(step.Runs, c.dialog ? 1 : 0);
    if (c.dialog) {
      EXPECT_EQ(dialogAt, QPoint(300, 207));
    }
    EXPECT_EQ(g_IsLogin, c.sent);
    EXPECT_EQ(book.service.Requests(kSendPath).size(), c.sent ? 1u : 0u);
    EXPECT_EQ(boxes.Shown.size(), c.sent ? 1u : 0u);  // only the question
  }
}

TEST_F(PanelSMSTest, TheSignInsCreditShowsOnThePanelBeforeTheQuestion) {
  g_IsLogin = false;
  g_LeftCoinCount = "";
  TFrmSkin* panel = Open("hello", "13912345678");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(Skin("Item1", "Item0"), SMSStatusLine("", "1"));
  std::string statusAsked;
  // Reads the skin file at the moment the question is shown. A look after the press could not tell
  // whether the status line was refreshed before or after it.
  boxes.OnShow = [&] { statusAsked = Skin("Item1", "Item0"); };
  boxes.Answer = 2;
  panel->ButtonCommand(kSend, 1);
  ASSERT_EQ(boxes.Shown.size(), 1u);  // the question
  EXPECT_TRUE(g_IsLogin);
  EXPECT_EQ(statusAsked, SMSStatusLine("10", "1"));
  EXPECT_TRUE(book.service.Requests(kSendPath).empty());
}

// The first press opens the chooser and the second closes it. The button's state follows along, 3
// while the chooser is open and 0 afterwards.
TEST_F(PanelSMSTest, TheContactsButtonOpensAndClosesTheChooserInTheSkinsColour) {
  TFrmSkin* panel = Open("", "", "orange_red.png");
  ASSERT_NE(panel, nullptr);
  panel->ButtonCommand(kContacts, 1);
  TFormSMSSelectContact* picker = SMSContactPicker();
  ASSERT_NE(picker, nullptr);
  EXPECT_TRUE(picker->isVisible());
  // The chooser must not be modal, or the panel could not take the second press that closes it.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  // The chooser's left edge lies 160 to the left of the panel's right edge: 300 + 240 - 160 = 380.
  // Its top is level with the panel's.
  EXPECT_EQ(picker->pos(), QPoint(300 + 240 - 160, 200));
  EXPECT_EQ(picker->SkinFile, panel->SkinFileName);
  EXPECT_EQ(picker->shp1->palette().color(QPalette::Window), QColor(0x8E, 0x16, 0x16));
  EXPECT_EQ(ButtonOf(panel, 1)->State, 3);

  panel->ButtonCommand(kContacts, 1);
  // Closing leaves the deletion to the event queue, so the pending event has to be delivered
  // before the picker can read as null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(SMSContactPicker(), nullptr);
  EXPECT_EQ(ButtonOf(panel, 1)->State, 0);
}

}  // namespace
