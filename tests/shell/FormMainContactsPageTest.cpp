// The contacts page over the fake service's address book: the groups and
// contacts from the local tables, the downloads, the name search, the sort,
// the contact cards and the export.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolButton>
#include <algorithm>
#include <string>
#include <vector>

#include "online/USelContact.h"
#include "online/uSMS.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Components.h"
#include "shell/PubLib.h"
#include "tests/TestSupport.h"
#include "tests/online/AddressBookFixture.h"
#include "tests/shell/ShellTestSupport.h"
#include "wkUnits/wkMsgLangRes.h"

namespace {

// Filters the service's log, so that the sign-in and the group download don't count among the
// contact requests.
const char* const kContactsPath = "VELLORA.pr.PluginContactOne.do";

// Gives each test its own address book and main window. The tests call the page's handlers
// directly, then compare the list, the combos and the status panels as text. The destructor's body
// deletes the leftover cards first, while the window and the book still exist; the members follow
// in reverse order.
class ContactsPageTest : public testing::Test {
 protected:
  // A fresh list per test, so that the ids expected in it start from nothing.
  ContactsPageTest() { g_OpenContactCards = new TStringList; }
  ~ContactsPageTest() override {
    // topLevelWidgets() returns a copy of the list, so deleting a card doesn't disturb the loop.
    // Hidden cards are found too.
    for (QWidget* window : QApplication::topLevelWidgets())
      if (qobject_cast<TFrmSelContact*>(window)) delete window;
    // The export test's save hook holds a reference to a local of its body, so it must not outlive
    // the test.
    g_DefaultApplicationFor = savedDefaultApplication_;
    g_AskSaveFileName = savedAskSaveFileName_;
  }

  // The address book downloaded as the two buttons would.
  void Download() {
    // Mode 0 fetches the groups and needs no group id; mode 1 fetches the contacts of one group.
    DownloadContacts(0, "");
    for (const char* group : {"1", "2", "3"}) DownloadContacts(1, group);
  }
  static std::vector<std::string> Items(const QComboBox* combo) {
    std::vector<std::string> items;
    for (int i = 0; i < combo->count(); ++i) items.push_back(FromQ(combo->itemText(i)));
    return items;
  }
  // Each row's texts after the empty caption, joined by "|".
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int i = 0; i < form.lvContact->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* item = form.lvContact->topLevelItem(i);
      std::string row = FromQ(item->text(0));
      for (int c = 1; c < 6; ++c) row += "|" + FromQ(item->text(c));
      rows.push_back(row);
    }
    return rows;
  }
  std::string Status(int panel) {
    auto* label = form.statusBar()->findChild<QLabel*>(QStringLiteral("bsSkinStatusPanel%1").arg(panel));
    return label ? FromQ(label->text()) : "<none>";
  }
  void ChooseGroup(int index) {
    form.cbbSContactGroup->setCurrentIndex(index);
    // Called outright, so that the list is refilled whether or not setting the index from code
    // runs the handler.
    form.cbbSContactGroupChange();
  }
  // The old selection goes first, so a name that isn't listed leaves nothing selected.
  void SelectRowOf(const std::string& name) {
    form.lvContact->clearSelection();
    for (int i = 0; i < form.lvContact->topLevelItemCount(); ++i)
      if (FromQ(form.lvContact->topLevelItem(i)->text(1)) == name) form.lvContact->topLevelItem(i)->setSelected(true);
  }
  // Counts visible cards only; one that is hidden but still alive is left out. Sorted, because Qt
  // promises no order for its top-level windows.
  static std::vector<int> OpenCards() {
    std::vector<int> ids;
    for (QWidget* window : QApplication::topLevelWidgets())
      if (auto* card = qobject_cast<TFrmSelContact*>(window); card && card->isVisible())
        ids.push_back(card->ContactID());
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  // Declared before the window, so the book is there first and goes last.
  TAddressBookFixture book;
  PagedFrmMain form;

 private:
  const decltype(g_DefaultApplicationFor) savedDefaultApplication_ = g_DefaultApplicationFor;
  const decltype(g_AskSaveFileName) savedAskSaveFileName_ = g_AskSaveFileName;
};

// The texts stop before the group column, because that differs with the view: 张三 has 同事 in the
// first group but 同事;朋友 under all contacts.
const std::string kZhang = "|张三|zhangsan@example.com|13812345678|";
const std::string kLi = "|李四|lisi@example.com|13912345678|";
const std::string kWang = "|王五|wangwu@example.com,boss@example.com|15800001111|";

TEST_F(ContactsPageTest, ThePageIsBuiltOnItsSheet) {
  const QWidget* sheet = form.RzPManager->widget(5);
  EXPECT_EQ(form.lvContact->window(), &form);
  EXPECT_TRUE(sheet->isAncestorOf(form.lvContact));
  EXPECT_TRUE(form.lvContact->isColumnHidden(0));
  EXPECT_TRUE(form.lvContact->isColumnHidden(5));
  EXPECT_GE(form.lvContact->columnWidth(3), 80);
  // Measured in the list's own font, so that an eleven-digit phone number fits whatever font is in
  // use.
  EXPECT_GE(form.lvContact->columnWidth(3),
            form.lvContact->fontMetrics().horizontalAdvance(QStringLiteral("13812345678")));
  // Asks whether the combo would show along with the window; isVisible() would be false for
  // everything in a window not yet shown.
  EXPECT_EQ(form.cbbGroupID->isVisibleTo(&form), false);
}

TEST_F(ContactsPageTest, ShowingThePageListsTheFirstGroup) {
  form.SelectPage(6);
  EXPECT_EQ(form.cbbSContactGroup->count(), 0) << "nothing downloaded yet";
  EXPECT_TRUE(Rows().empty());

  Download();
  // Showing the page again reads the tables anew, so the groups downloaded since the first showing
  // appear.
  form.SelectPage(6);
  EXPECT_EQ(Items(form.cbbSContactGroup), (std::vector<std::string>{"同事", "朋友", "家人", "所有联系人"}));
  // Runs parallel to the names: the entry at an index holds the id of the group at that index, and
  // -100 stands for all contacts. Choosing a group must move both combos.
  EXPECT_EQ(Items(form.cbbGroupID), (std::vector<std::string>{"1", "2", "3", "-100"}));
  EXPECT_EQ(Rows(), (std::vector<std::string>{kZhang + "同事|12", kLi + "同事|123"}));
  EXPECT_EQ(Status(1), "同事" + GetLangString("rsColon"));
  EXPECT_EQ(Status(2), "2");
  EXPECT_EQ(Status(3), GetLangString("rsContactExplain"));

  ChooseGroup(1);
  EXPECT_EQ(form.cbbGroupID->currentText(), QStringLiteral("2"));
  EXPECT_EQ(Rows(), (std::vector<std::string>{kZhang + "朋友|12", kWang + "朋友|7"}));
  EXPECT_EQ(Status(1), "朋友" + GetLangString("rsColon"));
  // The explanation belongs to the page's first showing and goes once a group is chosen.
  EXPECT_EQ(Status(3), "");
  ChooseGroup(2);
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(Status(2), "0");
}

TEST_F(ContactsPageTest, AllContactsListsAContactInTwoGroupsOnceWithBothNames) {
  Download();
  form.SelectPage(6);
  ChooseGroup(3);
  // The groups hold 12 and 123, and 12 and 7: four memberships but three rows, as 12 is merged and
  // its group names are joined with a semicolon.
  EXPECT_EQ(Rows(), (std::vector<std::string>{kZhang + "同事;朋友|12", kLi + "同事|123", kWang + "朋友|7"}));

  // An empty text finds everybody. The percent sign and the quote count as plain characters, while
  // a LIKE wildcard would list all three. For the GBK cases, 张三 is D5 C5 C8 FD and 湃 is C5 C8, so
  // a search by bytes would wrongly find it.
  const struct {
    const char* name;
    std::vector<std::string> rows;
  } searches[] = {
      {"张", {kZhang + "同事;朋友|12"}},
      {"四", {kLi + "同事|123"}},
      {"", {kZhang + "同事;朋友|12", kLi + "同事|123", kWang + "朋友|7"}},
      {"%", {}},
      {"'", {}},
      // The GBK bytes of each lie across the two characters of a name.
      {"湃", {}},
      {"钏", {}},
      {"跷", {}},
  };
  // The searches follow one another on the same page: 四 is found although the search before left
  // only 张三 listed, so the whole book is searched and not the rows on show.
  for (const auto& s : searches) {
    SCOPED_TRACE(s.name);
    form.edtQContact->setText(ToQ(s.name));
    form.btnQryContactClick();
    EXPECT_EQ(Rows(), s.rows);
    EXPECT_EQ(Status(1), FromQ(form.btnQryContact->text()) + "'" + s.name + "'" + GetLangString("rsColon"));
    EXPECT_EQ(Status(2), std::to_string(s.rows.size()));
  }
}

TEST_F(ContactsPageTest, TheButtonsDownloadGroupsThenTheChosenGroupsContacts) {
  g_IsLogin = false;  // the stored account signs in silently
  form.btnRefContactClick();
  EXPECT_TRUE(g_IsLogin);
  EXPECT_EQ(Items(form.cbbSContactGroup), (std::vector<std::string>{"同事", "朋友", "家人", "所有联系人"}));
  // Downloading the groups brings no contacts; those need the second button.
  EXPECT_TRUE(Rows().empty());

  form.btnRefConListClick();
  std::vector<fake::TLoggedRequest> asked = book.service.Requests(kContactsPath);
  // Stops the test here if the log is empty, since the next line reads its first entry.
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].Param("T_GROUP_CONTACTS/GROUPID"), "1");
  EXPECT_EQ(Rows(), (std::vector<std::string>{kZhang + "同事|12", kLi + "同事|123"}));

  // The all-contacts entry downloads every group's contacts, in turn.
  book.service.ClearLog();
  ChooseGroup(3);
  form.btnRefConListClick();
  std::vector<std::string> groups;
  for (const fake::TLoggedRequest& request : book.service.Requests(kContactsPath))
    groups.push_back(request.Param("T_GROUP_CONTACTS/GROUPID"));
  // The requests follow the order of the combo, and the all-contacts entry's own id, -100, is sent
  // last.
  EXPECT_EQ(groups, (std::vector<std::string>{"1", "2", "3", "-100"}));
  EXPECT_EQ(Rows(), (std::vector<std::string>{kZhang + "同事;朋友|12", kLi + "同事|123", kWang + "朋友|7"}));
}

TEST_F(ContactsPageTest, SortingPutsNumbersFirstByValueAndTextsWithoutCase) {
  form.lvContact->clear();
  for (const char* phone : {"10", "B", "9", "a", "010-1", "2.5", "-3", "Ab"})
    new QTreeWidgetItem(form.lvContact, {QString(), QString(), QString(), QString::fromLatin1(phone)});
  auto phones = [this] {
    std::vector<std::string> texts;
    for (int i = 0; i < form.lvContact->topLevelItemCount(); ++i)
      texts.push_back(FromQ(form.lvContact->topLevelItem(i)->text(3)));
    return texts;
  };
  form.lvContactColumnClick(3);
  // "010-1" is no number as a whole, so it sorts among the texts. Case is ignored there: "a" comes
  // before "Ab", and "B" after both.
  EXPECT_EQ(phones(), (std::vector<std::string>{"-3", "2.5", "9", "10", "010-1", "a", "Ab", "B"}));
  form.lvContactColumnClick(3);
  // A second click on the same column turns the order round completely, so the numbers come last.
  EXPECT_EQ(phones(), (std::vector<std::string>{"B", "Ab", "a", "010-1", "10", "9", "2.5", "-3"}));

  // The order is a strict weak one whichever texts meet.
  const std::vector<const char*> texts = {"9", "10", "1a", "2", "a", "A", "b", "", "1e3", " 7 ", "x9"};
  std::vector<QTreeWidgetItem> items;
  items.reserve(texts.size());
  for (const char* text : texts) items.emplace_back(QStringList{QString(), QString(), QString(), QString(text)});
  for (bool ascending : {true, false}) {
    form.ContactSortAscending = ascending;
    // Compares through the page's own function, which follows ContactSortAscending, so both
    // directions are tried.
    auto less = [&](size_t i, size_t j) { return form.lvContactCompare(&items[i], &items[j]); };
    for (size_t i = 0; i < items.size(); ++i) {
      EXPECT_FALSE(less(i, i));
      for (size_t j = 0; j < items.size(); ++j)
        for (size_t k = 0; k < items.size(); ++k) {
          if (less(i, j) && less(j, k)) {
            EXPECT_TRUE(less(i, k)) << texts[i] << " " << texts[j] << " " << texts[k];
          }
          // Two texts are equivalent when neither comes first, as with "a" and "A". This has to
          // carry over from pair to pair too, or std::sort has undefined behaviour.
          const bool ij = !less(i, j) && !less(j, i), jk = !less(j, k) && !less(k, j), ik = !less(i, k) && !less(k, i);
          if (ij && jk) {
            EXPECT_TRUE(ik) << texts[i] << " " << texts[j] << " " << texts[k];
          }
        }
    }
  }
}

TEST_F(ContactsPageTest, ARowOpensItsCardOnceAndTheCardTakesItsIdAlongWhenClosed) {
  Download();
  form.SelectPage(6);
  SelectRowOf("李四");
  form.actShowContactListExecute();
  EXPECT_EQ(OpenCards(), std::vector<int>{123});
  SelectRowOf("张三");
  form.actShowContactListExecute();
  EXPECT_EQ(OpenCards(), (std::vector<int>{12, 123}));
  // The list keeps the order of opening, while OpenCards() sorts.
  EXPECT_EQ(g_OpenContactCards->CommaText(), "123,12");

  // Again: the open card comes up, no second one.
  TFrmSelContact* zhang = nullptr;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (auto* card = qobject_cast<TFrmSelContact*>(window); card && card->ContactID() == 12) zhang = card;
  ASSERT_NE(zhang, nullptr);
  EXPECT_EQ(FromQ(zhang->lblWorkName->text()), "张三");
  // With the card hidden, a second card for 12 would give the same visible ids; only the check on
  // this very card tells the two cases apart.
  zhang->hide();
  form.actShowContactListExecute();
  EXPECT_EQ(OpenCards(), (std::vector<int>{12, 123}));
  EXPECT_TRUE(zhang->isVisible());

  zhang->close();
  // The closed card is deleted by a deferred event, which has to be delivered by hand as no event
  // loop runs here. The pointer is dangling afterwards.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(OpenCards(), std::vector<int>{123});
  EXPECT_EQ(g_OpenContactCards->CommaText(), "123");
  form.actShowContactListExecute();
  EXPECT_EQ(OpenCards(), (std::vector<int>{12, 123}));

  // A row without a number for an id opens nothing.
  form.lvContact->clear();
  // The id is read from the hidden column 5, and "12a" must be refused as a whole.
  auto* row = new QTreeWidgetItem(form.lvContact, {QString(), QStringLiteral("x"), {}, {}, {}, QStringLiteral("12a")});
  row->setSelected(true);
  form.actShowContactListExecute();
  EXPECT_EQ(OpenCards(), (std::vector<int>{12, 123}));
}

TEST_F(ContactsPageTest, TheExportWritesTheShownRows) {
  Download();
  form.SelectPage(6);
  const std::string file = book.dir / "contacts.txt";
  g_DefaultApplicationFor = [](const std::string&) { return std::string(); };  // no spreadsheet application
  // Stands in for the save dialog and answers with the test's path.
  g_AskSaveFileName = [&](const TSaveDialogRequest&) { return file; };
  form.actOutputDataContact->trigger();
  // Every field follows a separator, as the empty caption column comes first. The hidden id is
  // written too, lines are parted by CRLF, and none follows the last row. 王五 is missing because
  // only the first group is shown.
  EXPECT_EQ(ReadBytes(file),
            "___name___email___phone___group___ID\r\n"
            "___张三___zhangsan@example.com___13812345678___同事___12\r\n"
            "___李四___lisi@example.com___13912345678___同事___123");
}

}  // namespace
