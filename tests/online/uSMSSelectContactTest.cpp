// The SMS recipient picker over the fake service's address book: the tree,
// the saved recipients, the commands and the picker's one instance.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "online/uSMSSelectContact.h"
#include "panels/uPanelGlobals.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Components.h"
#include "tests/LanguageFixture.h"
#include "tests/TestSupport.h"
#include "tests/online/AddressBookFixture.h"
#include "wkUnits/FlatImage.h"

namespace {

const char* const kTreePath = "SMS.pr.PluginContactTree.do";
const char* const kSkin = "sms/sms.ini";

// A picker left open by one test would be handed, with its old skin and list, to the next one, so
// each test has to end without it.
class PickerTest : public testing::Test {
 protected:
  void TearDown() override {
    CloseSMSContactPicker();
    // Closing leaves the form's deletion posted, and no event loop runs here to carry it out.
    // Sending the deferred deletions destroys the form while book still exists, as members outlive
    // TearDown.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  TFormSMSSelectContact* Open() {
    // The colour holds blue in its high byte and red in its low one: 0x9E673D is red 3D, green 67,
    // blue 9E.
    ShowSMSContactPicker(0x9E673D, 100, 50, kSkin);  // "#3D679E"
    return SMSContactPicker();
  }
  std::string RecipientsFile() const { return book.UserFolder() + "contact.txt"; }
  void WriteRecipients(const std::string& lines) {
    ForceDirectories(book.UserFolder());
    WriteBytes(RecipientsFile(), lines);
  }

  static std::vector<std::string> Entries(const TFormSMSSelectContact* picker) {
    std::vector<std::string> entries;
    for (int i = 0; i < picker->lstSMS->count(); ++i) entries.push_back(FromQ(picker->lstSMS->item(i)->text()));
    return entries;
  }
  // Each node as "  " per level + its text + " [x]" when checked.
  static std::vector<std::string> Tree(const TFormSMSSelectContact* picker) {
    std::vector<std::string> lines;
    // Parents come before their children in this walk, so the lines read like the tree. A number
    // under a contact under a group has two parents and gets four spaces. A partly checked node
    // prints without a mark.
    for (QTreeWidgetItem* node : vcl::TreeNodes(picker->tvSMS)) {
      std::string indent;
      for (QTreeWidgetItem* up = node->parent(); up; up = up->parent()) indent += "  ";
      lines.push_back(indent + FromQ(node->text(0)) + (node->checkState(0) == Qt::Checked ? " [x]" : ""));
    }
    return lines;
  }
  static void CheckAll(TFormSMSSelectContact* picker) {
    // Sets the groups alone and relies on the tree to pass the check down to their contacts and
    // numbers.
    for (int i = 0; i < picker->tvSMS->topLevelItemCount(); ++i)
      picker->tvSMS->topLevelItem(i)->setCheckState(0, Qt::Checked);
  }

  TAddressBookFixture book;
};

TEST_F(PickerTest, OpeningShowsTheTreeWithTheSavedRecipientsChecked) {
  // 张三 is in two groups, so the one saved number checks a node in both. 陌生人 is in no group: that
  // entry checks nothing but stays in the list.
  WriteRecipients("[张三]13812345678\r\n[陌生人]13700000000\r\n");
  TFormSMSSelectContact* picker = Open();
  ASSERT_NE(picker, nullptr);
  EXPECT_TRUE(picker->isVisible());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the panel is not kept waiting";
  EXPECT_EQ(picker->pos(), QPoint(100, 50));
  EXPECT_EQ(picker->size(), QSize(386, 260));
  EXPECT_EQ(picker->SkinFile, kSkin);
  EXPECT_EQ(picker->shp1->palette().color(QPalette::Window), QColor(0x3D, 0x67, 0x9E));
  EXPECT_EQ(picker->lblAlready->palette().color(QPalette::Window), QColor(0x3D, 0x67, 0x9E));
  EXPECT_EQ(book.service.Requests(kTreePath).size(), 1u) << "the missing tree is downloaded";
  EXPECT_TRUE(FileExists(book.UserFolder() + "contact.xml"));
  // A contact whose numbers are all checked is checked too.
  EXPECT_EQ(Tree(picker), (std::vector<std::string>{"同事", "  张三 [x]", "    13812345678 [x]", "  李四",
                                                    "    13912345678", "    010-62345679", "朋友", "  张三 [x]",
                                                    "    13812345678 [x]", "  王五", "    15800001111", "家人"}));
  EXPECT_EQ(Entries(picker), (std::vector<std::string>{"[张三]13812345678", "[陌生人]13700000000"}));
  EXPECT_EQ(FromQ(picker->lblAlready->text()), "Already some contact people(2)");

  // Opened again, the same picker comes up; nothing is read again.
  picker->lstSMS->clear();
  // Emptied just before, the list would hold the two saved recipients again if this call read the
  // file. The other skin name is ignored while a picker exists.
  ShowSMSContactPicker(0, 0, 0, "other.ini");
  EXPECT_EQ(SMSContactPicker(), picker);
  EXPECT_EQ(picker->lstSMS->count(), 0);
  EXPECT_EQ(picker->SkinFile, kSkin);
  EXPECT_EQ(book.service.Requests(kTreePath).size(), 1u);
}

TEST_F(PickerTest, AddTakesTheCheckedMobileNumbersOnce) {
  // Three numbers under the first 甲 qualify: eleven digits with 3, 5 or 8 second. The others there
  // are too short or too long, have a 2 second, or hold dashes or a letter. The second group
  // repeats 甲 with a number already taken, which must not appear twice.
  book.service.Answer(kTreePath,
                      "<data><menuItem name=\"组\"><menuItem name=\"甲\">"
                      "<menuItem name=\"13812345678\"/><menuItem name=\"23512345678\"/>"
                      "<menuItem name=\"18800001111\"/><menuItem name=\"1381234567\"/>"
                      "<menuItem name=\"12812345678\"/><menuItem name=\"138-1234-567\"/>"
                      "<menuItem name=\"1381234567x\"/><menuItem name=\"138123456789\"/>"
                      "</menuItem><menuItem name=\"乙\"><menuItem name=\"15912345678\"/></menuItem></menuItem>"
                      "<menuItem name=\"另一组\"><menuItem name=\"甲\"><menuItem name=\"13812345678\"/></menuItem>"
                      "</menuItem></data>");
  TFormSMSSelectContact* picker = Open();
  ASSERT_NE(picker, nullptr);
  CheckAll(picker);
  // The number under 乙 would qualify, so the missing check is what keeps it out.
  picker->tvSMS->topLevelItem(0)->child(1)->setCheckState(0, Qt::Unchecked);  // 乙
  // This entry is gone afterwards: Add rebuilds the list from the checked nodes instead of
  // appending to it.
  picker->lstSMS->addItem(QStringLiteral("[old]13000000000"));
  picker->btn1Click();
  EXPECT_EQ(Entries(picker), (std::vector<std::string>{"[甲]13812345678", "[甲]23512345678", "[甲]18800001111"}));
  EXPECT_EQ(FromQ(picker->lblAlready->text()), "Already some contact people(3)");
  // The picture does the same.
  picker->lstSMS->clear();
  picker->img1->OnClick();
  EXPECT_EQ(picker->lstSMS->count(), 3);
}

TEST_F(PickerTest, RemoveAndClearKeepTheCaptionBeforeTheCount) {
  WriteRecipients("[张三]13812345678\r\n[李四]13912345678\r\n[王五]15800001111\r\n");
  TFormSMSSelectContact* picker = Open();
  ASSERT_NE(picker, nullptr);
  // The two selected rows lie around the one that stays. Removing row 0 moves the others up, so
  // row 2 must be found by its selection and not by its old index.
  picker->lstSMS->item(0)->setSelected(true);
  picker->lstSMS->item(2)->setSelected(true);
  picker->btn2Click();
  EXPECT_EQ(Entries(picker), std::vector<std::string>{"[李四]13912345678"});
  EXPECT_EQ(FromQ(picker->lblAlready->text()), "Already some contact people(1)");

  // Both bracketed parts leave the caption and the new count goes to its end: 已选(旧)联系人(1) becomes
  // 已选联系人(0). Clearing again must not pile up a second count.
  picker->lblAlready->setText(ToQ("已选(旧)联系人(1)"));
  picker->btn4Click();
  EXPECT_EQ(picker->lstSMS->count(), 0);
  EXPECT_EQ(FromQ(picker->lblAlready->text()), "已选联系人(0)");
  picker->lstSMS->addItem(QStringLiteral("x"));
  picker->img3->OnClick();
  EXPECT_EQ(FromQ(picker->lblAlready->text()), "已选联系人(0)");
}

TEST_F(PickerTest, ClosingSavesTheRecipientsAndOnlyItsPanelClosesIt) {
  TFormSMSSelectContact* picker = Open();
  ASSERT_NE(picker, nullptr);
  CheckAll(picker);
  picker->btn1Click();
  // A panel is told apart by its skin file. Another panel's name must neither close the picker nor
  // save its list.
  CloseSMSContactPicker("another/panel.ini");
  EXPECT_EQ(SMSContactPicker(), picker);
  EXPECT_FALSE(FileExists(RecipientsFile()));
  CloseSMSContactPicker(kSkin);
  // The second number of 李四, 010-62345679, is no mobile number, and 张三 is checked in two groups
  // but taken once, so three lines come out, each ended by CR LF.
  EXPECT_EQ(ReadBytes(RecipientsFile()), "[张三]13812345678\r\n[李四]13912345678\r\n[王五]15800001111\r\n");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(SMSContactPicker(), nullptr);

  // The next opening shows them again.
  picker = Open();
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(Entries(picker).size(), 3u);
  picker->btn4Click();
  // Closing the form itself saves too, and the cleared list replaces the three saved lines with
  // nothing.
  picker->close();
  EXPECT_EQ(ReadBytes(RecipientsFile()), "");
}

TEST_F(PickerTest, RefreshSignsInAndShowsTheNewTree) {
  WriteRecipients("[王五]15800001111\r\n");
  TFormSMSSelectContact* picker = Open();
  ASSERT_NE(picker, nullptr);
  picker->lstSMS->clear();
  book.service.Exec("insert into PhoneNumbers (UserID, CONTACTID, Number) values ('2001', '7', '13500007777')");
  g_IsLogin = false;  // the stored account signs in silently
  picker->btn3Click();
  EXPECT_TRUE(g_IsLogin);
  EXPECT_EQ(book.service.Requests(kTreePath).size(), 2u);
  // Nodes 0 to 5 are 同事 with its contacts and 6 to 8 are 朋友 and 张三, so 王五 is node 9. The new
  // number is no saved recipient, so not all numbers of 王五 are checked and the contact is not
  // checked either.
  EXPECT_EQ(Tree(picker)[9], "  王五");
  EXPECT_EQ(Tree(picker)[10], "    15800001111 [x]");
  EXPECT_EQ(Tree(picker)[11], "    13500007777");
  EXPECT_EQ(Entries(picker), std::vector<std::string>{"[王五]15800001111"}) << "the saved recipients again";
  picker->img2->OnClick();
  EXPECT_EQ(book.service.Requests(kTreePath).size(), 3u);
}

TEST_F(PickerTest, ATreeThatCannotBeReadShowsNone) {
  // The reply breaks off inside a tag, so it must not be kept as contact.xml, where a later
  // opening would find it.
  book.service.Answer(kTreePath, "<data><menuItem");
  TFormSMSSelectContact* picker = Open();
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->tvSMS->topLevelItemCount(), 0);
  EXPECT_FALSE(FileExists(book.UserFolder() + "contact.xml"));
  EXPECT_EQ(FromQ(picker->lblAlready->text()), "Already some contact people(0)");
}

TEST_F(PickerTest, TheLanguageFilesHoldItsTexts) {
  for (const char* language : {"English", "Chinese Traditional"}) {
    SCOPED_TRACE(language);
    TLanguageFixture fixture(ShippedLanguage(language));
    TFormSMSSelectContact* picker = Open();
    ASSERT_NE(picker, nullptr);
    // The picker must be gone before the next language, or Open would bring up the one that
    // already has this language's texts.
    CloseSMSContactPicker();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(AddedTexts(ShippedLanguage(language), ReadBytes(fixture.FileName())), std::vector<std::string>{})
        << "no text was missing";
  }
  TLanguageFixture chinese(ShippedLanguage("Chinese"));
  TFormSMSSelectContact* picker = Open();
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(FromQ(picker->lblAlready->text()), "已选联系人(0)");
  EXPECT_EQ(FromQ(picker->lblSelContact->text()), "联系人分组");
  EXPECT_EQ(FromQ(picker->btn1->text()), "加入到短信接收人");
  EXPECT_EQ(FromQ(picker->tvSMS->toolTip()), "打对钩选择联系人");
}

}  // namespace
