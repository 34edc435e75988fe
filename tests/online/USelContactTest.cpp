// The contact card: the contact read by its whole id from the contact query
// or the table, its values on the cards, and what its links open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <string>
#include <vector>

#include "online/DM.h"
#include "online/USelContact.h"
#include "online/uSMS.h"
#include "platform/rtl/Text.h"
#include "platform/win/Shell.h"
#include "tests/LanguageFixture.h"
#include "tests/TestSupport.h"
#include "tests/online/AddressBookFixture.h"
#include "wkUnits/wkGlobals.h"

namespace {

// Every test gets contacts downloaded through TAddressBookFixture and a shell opener that only
// records its target, so a clicked link ends up in opened and starts no program. Tests open cards
// through Card(), look at their labels and leave the deleting to the destructor.
class ContactCardTest : public testing::Test {
 protected:
  ContactCardTest() {
    win::InstallShellOpener([this](const std::string& target) {
      opened.push_back(target);
      return true;
    });
    // The ids 12 and 123 are chosen to overlap as text; the test that 12 never shows 123 depends
    // on it.
    DownloadContacts(1, "1");  // 张三 (12), 李四 (123)
    DownloadContacts(1, "2");  // 张三, 王五 (7)
  }
  ~ContactCardTest() override {
    // Each card listed here must still exist. A test that closes one has to keep Qt from freeing
    // it first, or it is deleted twice.
    for (TFrmSelContact* card : cards) delete card;
    // The installed lambda holds this fixture's pointer, so it has to go before the fixture does.
    win::InstallShellOpener(nullptr);
  }

  // Remembers the card for the destructor. A test that calls ShowContactCard directly must delete
  // the card or add it to cards itself.
  TFrmSelContact* Card(int id) {
    cards.push_back(ShowContactCard(id));
    return cards.back();
  }
  // The contact query as the contacts page leaves it: the rows of a select.
  void ShowRows(const std::string& SQL) {
    ConnectDatabase("ContactsList");
    RunQuery(DataM->qryContactsList, SQL, false, "ContactsList");
  }

  // Declared first, so it is ready before the constructor downloads into it and is destroyed last,
  // after the cards are gone.
  TAddressBookFixture book;
  std::vector<std::string> opened;
  std::vector<TFrmSelContact*> cards;
};

TEST_F(ContactCardTest, TheCardShowsItsContactsValues) {
  TFrmSelContact* card = Card(12);
  EXPECT_TRUE(card->isVisible());
  EXPECT_EQ(card->property("Tag").toInt(), 12);
  // No caption: the window bears the program's name, never the contact's id.
  EXPECT_EQ(FromQ(card->windowTitle()), "");
  // Work and home values differ wherever the contact has both, apart from the name, so a label
  // filled from the wrong half shows up: the mobiles are 13812345678 and 13900000012.
  const std::vector<std::pair<QLabel*, std::string>> shown = {
      {card->lblWorkName, "张三"},
      {card->lblWorkCompany, "远山贸易"},
      {card->lblWorkJobTitle, "经理"},
      {card->lblWorkAddress, "北京市海淀区中关村大街1号"},
      {card->lblWorkPost, "100080"},
      {card->lblWorkPhone, "010-62345678"},
      {card->lblWorkMobile, "13812345678"},
      {card->lblWorkEmail, "zhangsan@example.com"},
      {card->lblWorkMSN, "zs@msn.example"},
      {card->lblWorkQQ, "10012"},
      {card->lblWorkWWW, "http://www.example.com/zhang"},
      {card->lblHomeName, "张三"},
      {card->lblHomeNick, "小张"},
      {card->lblHomeBirthday, "1980-05-12"},
      {card->lblHomeMobile, "13900000012"},
      {card->lblHomeEmail, "zhang.home@example.com"},
      {card->lblHomeMSN, "zhang@msn.example"},
      {card->lblHomeQQ, "20012"},
      {card->lblHomeWWW, "https://zhang.example.org"},
      {card->lblHomePhone, "010-88880012"},
      {card->lblHomeBlog, "http://blog.example.com/zhang"},
  };
  for (const auto& [label, text] : shown) EXPECT_EQ(FromQ(label->text()), text) << label->objectName().toStdString();
  // The card itself was found visible above, so a false here is about the memo alone and not about
  // a hidden parent.
  EXPECT_FALSE(card->Memo1->isVisible());
}

TEST_F(ContactCardTest, TheCardOf12NeverShows123) {
  // A contact must be matched by its whole id. The id 1 begins both 12 and 123, and 23 ends 123,
  // yet neither is a contact, so their cards stay blank.
  struct Case {
    const char* rows;  // the contact query's rows, '' for none
    int id;
    const char* name;
  };
  // With only 123 in the query, the card of 12 has to come from the table. In descending order 123
  // stands before 12, so a search that accepts a matching beginning would stop at 李四.
  const Case cases[] = {
      {"", 12, "张三"},
      {"select * from ContactsList where CONTACTID='123'", 12, "张三"},
      {"select * from ContactsList order by CONTACTID desc", 12, "张三"},
      {"select * from ContactsList order by CONTACTID desc", 123, "李四"},
      {"select * from ContactsList where CONTACTID='123'", 1, ""},
      {"", 23, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rows) + " / " + std::to_string(c.id));
    // The query stays open from one case to the next, so a case without rows has to close it to
    // leave the table as the only source.
    if (*c.rows)
      ShowRows(c.rows);
    else
      DataM->qryContactsList.Close();
    TFrmSelContact* card = Card(c.id);
    EXPECT_EQ(FromQ(card->lblWorkName->text()), c.name);
    EXPECT_EQ(FromQ(card->lblHomeName->text()), c.name);
  }
}

TEST_F(ContactCardTest, MailAndWebLabelsOpenOnlyTheirKindOfAddress) {
  TFrmSelContact* zhang = Card(12);
  zhang->lblWorkEmailClick();
  zhang->lblHomeEmailClick();
  zhang->lblWorkWWWClick();
  zhang->lblHomeWWWClick();
  // Comparing the whole list also proves the order and that no click opened twice. Mail gets the
  // mailto: prefix, web addresses pass unchanged.
  EXPECT_EQ(opened, (std::vector<std::string>{"mailto:zhangsan@example.com", "mailto:zhang.home@example.com",
                                              "http://www.example.com/zhang", "https://zhang.example.org"}));
  // Cleared so that the final check sees only what the next two clicks open.
  opened.clear();
  // 李四's web page is a file, 王五's mail label holds two addresses.
  Card(123)->lblWorkWWWClick();
  Card(7)->lblWorkEmailClick();
  EXPECT_TRUE(opened.empty());
}

// An empty target means refused. One @ with text on both sides is required; separators, blanks and
// control characters are refused, as are ? and &, which could add fields such as cc or body to a
// mailto link.
TEST(ContactCardLinksTest, AMailLabelMustHoldOnePlainAddress) {
  const struct {
    const char* text;
    const char* target;
  } cases[] = {
      {"a@example.com", "mailto:a@example.com"},
      {"张三@例子.中国", "mailto:张三@例子.中国"},
      {"a@example.com,b@example.com", ""},
      {"a@example.com;b@example.com", ""},
      {"a@example.com?cc=b@example.com", ""},
      {"a@example.com&body=x", ""},
      {"a@b@example.com", ""},
      {"a @example.com", ""},
      {"a@example.com\n", ""},
      {"a@example.com\t", ""},
      {"@example.com", ""},
      {"a@", ""},
      {"example.com", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(MailAddressTarget(c.text), c.target) << c.text;
}

TEST(ContactCardLinksTest, AWebLabelMustHoldAnHttpAddress) {
  const struct {
    const char* text;
    bool opens;
  } cases[] = {
      {"http://www.example.com", true},
      {"https://example.com/a?b=c#d", true},
      {"HTTP://EXAMPLE.COM/", true},
      {"http://例子.中国/", true},
      {"file:///etc/passwd", false},
      {"/etc/passwd", false},
      {"C:\\Windows\\notepad.exe", false},
      {"www.example.com", false},
      {"javascript:alert(1)", false},
      {"ftp://example.com/", false},
      {"http://", false},
      {"http:///etc/passwd", false},
      {"http://exa mple.com", false},
      {" http://example.com", false},
      {"http://example.com\n", false},
      {"", false},
  };
  // An accepted address comes back exactly as written, capitals included; a refused one gives an
  // empty string.
  for (const auto& c : cases) EXPECT_EQ(WebAddressTarget(c.text), c.opens ? c.text : "") << c.text;
}

TEST_F(ContactCardTest, TheSiteLinksOpenTheMakersPagesAndClosingTellsTheId) {
  // The address is a global, put back on the last line. Only EXPECT checks stand between, since a
  // failing ASSERT would return early and leave the test address to later tests.
  const std::string savedSite = g_MakerSiteURL;
  g_MakerSiteURL = "https://www.vellora.example";
  int closed = 0;
  TFrmSelContact* card = ShowContactCard(7, [&closed](int id) { closed = id; });
  // Otherwise close() would let Qt free the card, and the destructor would delete it a second
  // time.
  card->setAttribute(Qt::WA_DeleteOnClose, false);
  cards.push_back(card);
  for (QLabel* link : {card->lblwww, card->lblSendCards}) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), link->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // On a release Qt no longer counts the released button among those held, hence NoButton here
    // and LeftButton in the press.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), link->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(link, &press);
    QApplication::sendEvent(link, &release);
  }
  EXPECT_EQ(opened, (std::vector<std::string>{"https://www.vellora.example",
                                              "https://www.vellora.example/ECARD/page/ecard.jsp"}));
  card->close();
  EXPECT_EQ(closed, 7);
  g_MakerSiteURL = savedSite;
}

TEST_F(ContactCardTest, TheLanguageFilesHoldItsTexts) {
  for (const char* language : {"English", "Chinese Traditional"}) {
    SCOPED_TRACE(language);
    TLanguageFixture fixture(ShippedLanguage(language));
    // Deleted at once, while this language's fixture is still in place, and so not added to cards.
    delete ShowContactCard(12);
    // Compares the shipped file with the fixture's copy after the card has opened; an added entry
    // would mean a text the shipped file lacks.
    EXPECT_EQ(AddedTexts(ShippedLanguage(language), ReadBytes(fixture.FileName())), std::vector<std::string>{})
        << "no text was missing";
  }
  TLanguageFixture chinese(ShippedLanguage("Chinese"));
  TFrmSelContact* card = Card(12);
  EXPECT_EQ(FromQ(card->lalCard1->title()), "工作名片");
  // Looked up by object name, so renaming the label makes findChild return null and this line
  // crash.
  EXPECT_EQ(FromQ(card->findChild<QLabel*>(QStringLiteral("lblWorkPostTitle"))->text()), "邮编：");
  EXPECT_EQ(FromQ(card->lblSendCards->text()), "发送电子贺卡");
  EXPECT_EQ(FromQ(card->windowTitle()), "");
  EXPECT_EQ(FromQ(card->lblWorkName->text()), "张三");
}

}  // namespace
