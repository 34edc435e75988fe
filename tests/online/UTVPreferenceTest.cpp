// The TV guide's dialog: the extra channels and their file, the search of
// the stored programmes, its list's order, and reminders made from it.
#include <gtest/gtest.h>

#include <QAction>
#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <string>
#include <vector>

#include "online/UTVPreference.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Components.h"
#include "platform/win/Shell.h"
#include "tests/online/TVGuideTestSupport.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkStrings.h"

namespace {

// sendEvent runs the edit's handlers before it returns, so a test can check the result on its next
// line. Only the press is sent, so whatever Return does has to happen as the key goes down.
void PressReturn(QWidget* Edit) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(Edit, &press);
}

void Click(QWidget* Control) {
  const QPointF at(2, 2);
  QMouseEvent press(QEvent::MouseButtonPress, at, Control->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, Control->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(Control, &press);
  QApplication::sendEvent(Control, &release);
}

// Every test gets a fixture of its own, so the seven programmes are stored and the recorded
// warnings are empty before it begins.
class TVDialogTest : public TVGuideTest {
 protected:
  // The tests count on this order: in an unsorted full list, rows 0 to 2 are the CCTV-1 titles and
  // rows 3 to 6 the others. The titles are picked to trip a careless search: a quote, a percent
  // sign, an underscore, Latin letters in both cases, and double-byte characters whose second byte
  // equals an ASCII letter.
  TVDialogTest() {
    StoreRows("CCTV-1", {{"2024-05-20 19:00:00", "新闻联播"},
                         {"2024-05-20 19:38:00", "It's 100% 真_好"},
                         {"2024-05-21 08:00:00", "50%折扣"}});
    StoreRows("湖南卫视", {{"2024-05-20 20:00:00", "a_b"},
                           {"2024-05-20 21:00:00", "衛視新聞"},  // GBK d06c: a byte 'l'
                           {"2024-05-21 22:00:00", "華人世界"},  // GBK c841: a byte 'A'
                           {"2024-05-22 23:00:00", "Abc"}});
  }

  // The titles of the rows lvTV shows, top to bottom.
  static std::string Cell(const TFrmTVPreference& dialog, int Row, int Column) {
    return FromQ(dialog.lvTV->model()->index(Row, Column).data().toString());
  }
  static int ListedCount(const TFrmTVPreference& dialog) { return dialog.lvTV->model()->rowCount(); }
  // Select is used without Clear, so each call adds to the selection: choosing 0, 3 and 5 leaves
  // three rows selected. Row numbers are those of the list as it is sorted now, not of the table.
  static void Choose(const TFrmTVPreference& dialog, int Row) {
    dialog.lvTV->selectionModel()->select(dialog.lvTV->model()->index(Row, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  std::vector<std::string> ListedTitles(const TFrmTVPreference& dialog, int Column = 4) {
    std::vector<std::string> titles;
    for (int i = 0; i < ListedCount(dialog); ++i) titles.push_back(Cell(dialog, i, Column));
    return titles;
  }
  static std::vector<std::string> Titles(const std::vector<TTVProgramRow>& rows) {
    std::vector<std::string> titles;
    for (const TTVProgramRow& row : rows) titles.push_back(row.Programs);
    return titles;
  }
  static std::vector<std::string> Listed(const TFrmTVPreference& dialog) {
    std::vector<std::string> names;
    for (int i = 0; i < dialog.lstNewList->count(); ++i) names.push_back(FromQ(dialog.lstNewList->item(i)->text()));
    return names;
  }
  std::string ChannelFile() const { return dir / "Channel.txt"; }

  // Shown keeps growing with each message, written as title, bar and text, so a test that checks
  // one message at a time has to clear it in between.
  TRecordedWarnings warnings{{"rsIsHaveThisChannel=This TV channel already existed", "rsWarning=Warning"}};
  db::TQuery query;
};

// The text is looked for as it stands: no pattern characters, no case
// folded, never inside a double-byte character.
TEST_F(TVDialogTest, TheSearchFindsTheTitlesThatHoldTheText) {
  // The expected titles stand in stored order, because the vectors are compared element by
  // element. The text "0% " ends in a blank that counts: it finds "100% 真" but not "50%折扣", so the
  // search itself must not trim.
  const struct {
    const char* text;
    std::vector<std::string> titles;
  } cases[] = {
      {"新闻", {"新闻联播"}},
      {"'", {"It's 100% 真_好"}},
      {"%", {"It's 100% 真_好", "50%折扣"}},
      {"_", {"It's 100% 真_好", "a_b"}},
      {"0% ", {"It's 100% 真_好"}},
      {"真_好", {"It's 100% 真_好"}},
      {"l", {}},
      {"挛", {}},  // GBK c1 ce: the last byte of 新 and the first of 闻
      {"A", {"Abc"}},
      {"a", {"a_b"}},
      {"衛視", {"衛視新聞"}},
      {"%折", {"50%折扣"}},
      {"nothing", {}},
      {"", {"新闻联播", "It's 100% 真_好", "50%折扣", "a_b", "衛視新聞", "華人世界", "Abc"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Titles(SearchTVPrograms(query, c.text)), c.titles) << "'" << c.text << "'";
  const std::vector<TTVProgramRow> rows = SearchTVPrograms(query, "真_好");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].ChannelName, "CCTV-1");
  EXPECT_EQ(rows[0].StartDate, "2024-05-20");
  EXPECT_EQ(rows[0].StartTime, "19:38:00");
  EXPECT_EQ(rows[0].Weekn, "周一");
}

TEST_F(TVDialogTest, TheSearchButtonListsWhatIsFoundAndAnEmptyFieldDoesNothing) {
  TFrmTVPreference dialog;
  dialog.edtProgram->setText(ToQ("新闻"));
  dialog.btnProgram->click();
  ASSERT_EQ(ListedCount(dialog), 1);
  std::vector<std::string> cells;
  for (int c = 0; c < 6; ++c) cells.push_back(Cell(dialog, 0, c));
  EXPECT_EQ(cells, (std::vector<std::string>{"", "CCTV-1", "2024-05-20", "19:00:00", "新闻联播", "周一"}));

  // The earlier hit has to stay in the list. Searching for an empty text would match all seven
  // programmes, so the dialog must turn an empty field away before it searches.
  dialog.edtProgram->clear();
  dialog.btnProgram->click();
  EXPECT_EQ(ListedTitles(dialog), std::vector<std::string>{"新闻联播"}) << "an empty field does nothing";
  // Blanks take the other path: the field is not empty but its trimmed text is, and an empty text
  // is found in every title.
  dialog.edtProgram->setText(QStringLiteral("   "));
  PressReturn(dialog.edtProgram);
  EXPECT_EQ(ListedCount(dialog), 7) << "blanks list every programme";
}

// The list shows every row found, in the table's order, cell by cell.
TEST_F(TVDialogTest, TheListShowsTheRowsFoundInTheirOrder) {
  // The new channel is stored after the seven rows, with its 22 May programme ahead of the 20 May
  // one. A list ordered by date would swap the two.
  StoreRows("CCTV-新闻", {{"2024-05-22 06:00:00", "朝闻天下"}, {"2024-05-20 12:00:00", "新闻30分"}});
  TFrmTVPreference dialog;
  for (const char* text : {"新闻", "闻", "%", "挛", " "}) {
    SCOPED_TRACE(text);
    dialog.edtProgram->setText(ToQ(text));
    dialog.btnProgramClick();
    std::vector<std::vector<std::string>> listed, found;
    for (int i = 0; i < ListedCount(dialog); ++i) {
      std::vector<std::string>& cells = listed.emplace_back();
      for (int c = 1; c < 6; ++c) cells.push_back(Cell(dialog, i, c));
    }
    // The dialog trims what was typed, so the direct search needs the trimmed text too; for " "
    // both then look for the empty string and give all nine rows.
    for (const TTVProgramRow& row : SearchTVPrograms(query, Trim(text)))
      found.push_back({row.ChannelName, row.StartDate, row.StartTime, row.Programs, row.Weekn});
    EXPECT_EQ(listed, found);
  }
  EXPECT_EQ(ListedTitles(dialog), (std::vector<std::string>{"新闻联播", "It's 100% 真_好", "50%折扣", "a_b", "衛視新聞",
                                                             "華人世界", "Abc", "朝闻天下", "新闻30分"}));
  dialog.edtProgram->setText(ToQ("闻"));
  dialog.btnProgramClick();
  EXPECT_EQ(ListedTitles(dialog), (std::vector<std::string>{"新闻联播", "朝闻天下", "新闻30分"}));
  EXPECT_EQ(ListedTitles(dialog, 1), (std::vector<std::string>{"CCTV-1", "CCTV-新闻", "CCTV-新闻"}));
  EXPECT_EQ(ListedTitles(dialog, 5), (std::vector<std::string>{"周一", "周三", "周一"}));
}

TEST_F(TVDialogTest, HeaderClicksSortAscendingThenDescending) {
  TFrmTVPreference dialog;
  dialog.edtProgram->setText(QStringLiteral(" "));
  dialog.btnProgramClick();
  // Column 2 holds dates written year first with leading zeros, so plain string order is also
  // order in time.
  dialog.lvTVColumnClick(2);
  const std::vector<std::string> ascending = ListedTitles(dialog, 2);
  EXPECT_TRUE(std::is_sorted(ascending.begin(), ascending.end()));
  EXPECT_EQ(ascending.front(), "2024-05-20");
  dialog.lvTVColumnClick(2);
  const std::vector<std::string> descending = ListedTitles(dialog, 2);
  EXPECT_TRUE(std::is_sorted(descending.rbegin(), descending.rend()));
  EXPECT_EQ(descending.front(), "2024-05-22");
  dialog.lvTVColumnClick(3);  // the direction flips with every click, on any column
  EXPECT_EQ(ListedTitles(dialog, 3).front(), "08:00:00");
}

TEST(TVCells, NumbersComeFirstByValueThenTextsWithoutCase) {
  EXPECT_LT(CompareListCells("9", "10"), 0);
  EXPECT_LT(CompareListCells("a", "B"), 0);
  EXPECT_EQ(CompareListCells("a", "A"), 0);
  EXPECT_LT(CompareListCells("10", "a"), 0);
  EXPECT_LT(CompareListCells("-1", "2.5"), 0);
  EXPECT_EQ(CompareListCells("2", "2.0"), 0);
  EXPECT_GT(CompareListCells("10", "9"), 0);
  // A strict weak order over mixed cells: irreflexive, asymmetric,
  // transitive, with transitive equivalence.
  // ("2", "10", "1a" would go round in a circle if only two numbers were
  // compared as numbers.)
  const std::vector<std::string> cells = {"10", "9", "b", "A", "a", "2.5", "-1", "", "19:00:00", "1e3", "Z", "009",
                                          "新闻", "9 ", "2", "1a"};
  auto less = [](const std::string& x, const std::string& y) { return CompareListCells(x, y) < 0; };
  // Two cells are the same when neither sorts before the other, and this has to agree with a
  // result of exactly 0. A result above 0 one way must therefore be below 0 the other way.
  auto same = [&](const std::string& x, const std::string& y) { return !less(x, y) && !less(y, x); };
  for (const std::string& x : cells) {
    EXPECT_FALSE(less(x, x)) << x;
    for (const std::string& y : cells) {
      EXPECT_FALSE(less(x, y) && less(y, x)) << x << " " << y;
      EXPECT_EQ(CompareListCells(x, y) == 0, same(x, y)) << x << " " << y;
      for (const std::string& z : cells) {
        if (less(x, y) && less(y, z)) {
          EXPECT_TRUE(less(x, z)) << x << " " << y << " " << z;
        }
        if (same(x, y) && same(y, z)) {
          EXPECT_TRUE(same(x, z)) << x << " " << y << " " << z;
        }
      }
    }
  }
  // "A" and "a" compare as equal, so the stable sort leaves them as they came in, "A" first;
  // std::sort would not promise that.
  std::vector<std::string> sorted = {"b", "10", "A", "9", "-1", "a"};
  std::stable_sort(sorted.begin(), sorted.end(), less);
  EXPECT_EQ(sorted, (std::vector<std::string>{"-1", "9", "10", "A", "a", "b"}));
}

TEST_F(TVDialogTest, ThreeSelectedProgrammesBecomeThreeOneOffReminders) {
  TFrmTVPreference dialog;
  dialog.edtProgram->setText(QStringLiteral(" "));
  dialog.btnProgramClick();
  for (int row : {0, 3, 5}) Choose(dialog, row);
  dialog.actAddRemind->trigger();
  ASSERT_EQ(g_EventDB->RemindCount(), 3);
  const struct {
    const char* caption;
    TDateTime start;
  } expected[] = {{"新闻联播[CCTV-1]", DT(2024, 5, 20, 19, 0, 0)},
                  {"a_b[湖南卫视]", DT(2024, 5, 20, 20, 0, 0)},
                  {"華人世界[湖南卫视]", DT(2024, 5, 21, 22, 0, 0)}};
  for (int i = 0; i < 3; ++i) {
    TRemindRec r;
    g_EventDB->GetRemindByIndex(i, r);
    EXPECT_EQ(r.Caption, expected[i].caption);
    EXPECT_EQ(r.StartTime, expected[i].start);
    EXPECT_EQ(r.RecurringType, srkNone);
    // A TDateTime counts days, with the time as the fraction, so floor drops the time and adding 1
    // gives the next midnight: a start at 19:00 on 20 May ends at 0:00 on 21 May.
    EXPECT_EQ(r.EndTime, std::floor(expected[i].start) + 1) << "ends the next day";
  }
  EXPECT_EQ(pending.Count(), 2) << "today's two are pending";
}

// The programmes chosen in the sorted list are the ones made into reminders,
// in the list's order; a sort and a new search forget what was chosen.
TEST_F(TVDialogTest, TheProgrammesChosenInTheSortedListBecomeTheirReminders) {
  TFrmTVPreference dialog;
  dialog.edtProgram->setText(QStringLiteral(" "));
  dialog.btnProgramClick();
  Choose(dialog, 0);
  dialog.lvTVColumnClick(4);
  EXPECT_FALSE(dialog.lvTV->selectionModel()->hasSelection()) << "a sort forgets what was chosen";
  // Abc comes before a_b, which fits folding to upper case: B is hex 42 and the underscore 5F,
  // whereas b would be 62. The Chinese titles follow by their GBK bytes: 華 begins with C8, 衛 is D0
  // 6C, and 新 is D0 with a higher second byte.
  ASSERT_EQ(ListedTitles(dialog), (std::vector<std::string>{"50%折扣", "Abc", "a_b", "It's 100% 真_好", "華人世界",
                                                             "衛視新聞", "新闻联播"}));
  // Row 5 is chosen before row 2, yet the reminders are expected from the top down: the order of
  // choosing must not matter.
  for (int row : {5, 2}) Choose(dialog, row);
  dialog.actAddRemind->trigger();
  std::vector<std::string> captions;
  for (int i = 0; i < g_EventDB->RemindCount(); ++i) {
    TRemindRec r;
    g_EventDB->GetRemindByIndex(i, r);
    captions.push_back(r.Caption);
  }
  EXPECT_EQ(captions, (std::vector<std::string>{"a_b[湖南卫视]", "衛視新聞[湖南卫视]"}));
  dialog.btnProgramClick();
  EXPECT_FALSE(dialog.lvTV->selectionModel()->hasSelection());
  dialog.actAddRemind->trigger();
  EXPECT_EQ(g_EventDB->RemindCount(), 2);
}

TEST_F(TVDialogTest, AChannelThatExistsIsRefusedAndANewOneIsSavedOnClosing) {
  WriteBytes(ChannelFile(), "A\r\nB\r\n");
  TFrmTVPreference dialog;
  EXPECT_EQ(Listed(dialog), (std::vector<std::string>{"A", "B"}));
  // "cctv-1" shows that case is ignored, "A" that names read from the file count too, and " B "
  // that blanks around a name are cut off before it is compared.
  for (const char* refused : {"CCTV-1", "cctv-1", "甘肃卫视", "A", " B "}) {
    dialog.edtNew->setText(ToQ(refused));
    dialog.btn1->click();
    EXPECT_EQ(warnings.Shown, std::vector<std::string>{"Warning|This TV channel already existed"}) << refused;
    warnings.Shown.clear();
  }
  dialog.edtNew->setText(QStringLiteral("  "));
  dialog.actAddExecute();
  EXPECT_TRUE(warnings.Shown.empty()) << "a blank name is no channel";
  // This channel has stored programmes and is still accepted as new: rows in the programme table
  // alone do not make a channel count as existing.
  dialog.edtNew->setText(ToQ("湖南卫视"));
  PressReturn(dialog.edtNew);
  // The second call reads the field again, so the name must still be there after the first add. A
  // cleared field would count as blank and give no warning.
  dialog.actAddExecute();  // now in the list
  EXPECT_EQ(warnings.Shown.size(), 1u);
  EXPECT_EQ(Listed(dialog), (std::vector<std::string>{"A", "B", "湖南卫视"}));
  EXPECT_EQ(ReadBytes(ChannelFile()), "A\r\nB\r\n") << "saved only when the dialog closes";
  // Closing by reject saves as well, so cancelling does not take back a channel already added.
  dialog.reject();
  EXPECT_EQ(ReadBytes(ChannelFile()), "A\r\nB\r\n湖南卫视\r\n");
  EXPECT_TRUE(g_TVChannelsChanged);
}

TEST_F(TVDialogTest, DeleteTakesTheSelectedEntryOnly) {
  WriteBytes(ChannelFile(), "A\r\nB\r\n");
  TFrmTVPreference dialog;
  dialog.actDelete->trigger();
  EXPECT_EQ(Listed(dialog), (std::vector<std::string>{"A", "B"})) << "nothing selected";
  dialog.lstNewList->setCurrentRow(0);
  dialog.btn3->click();
  EXPECT_EQ(Listed(dialog), std::vector<std::string>{"B"});
  dialog.accept();
  EXPECT_EQ(ReadBytes(ChannelFile()), "B\r\n");
  EXPECT_TRUE(g_TVChannelsChanged);
}

TEST_F(TVDialogTest, ClosingWithoutAChangeLeavesTheFlag) {
  // The refused CCTV-1 changes nothing, so an existing file must keep its bytes, a missing one
  // must still read as empty, and the flag must stay false.
  for (const bool withFile : {true, false}) {
    SCOPED_TRACE(withFile);
    if (withFile) WriteBytes(ChannelFile(), "A\r\nB\r\n");
    else DeleteFile(ChannelFile());
    TFrmTVPreference dialog;
    dialog.edtNew->setText(QStringLiteral("CCTV-1"));
    dialog.actAddExecute();
    dialog.btnOK->click();
    EXPECT_FALSE(g_TVChannelsChanged);
    EXPECT_EQ(ReadBytes(ChannelFile()), withFile ? "A\r\nB\r\n" : "");
  }
}

TEST_F(TVDialogTest, ShowsThePageAskedForWithItsCaptionOnceAtATime) {
  for (int page : {0, 1}) {
    SCOPED_TRACE(page);
    bool seen = false, again = true;
    // ShowTVPreferences does not return while its dialog is open. The timer is set beforehand and
    // fires in the dialog's own event loop, where the callback can examine the open window.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<TFrmTVPreference*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      seen = true;
      EXPECT_EQ(FromQ(dialog->windowTitle()), page == 0 ? "电视设置" : "电视搜索");
      EXPECT_EQ(dialog->RzPageControl1->currentIndex(), page);
      EXPECT_FALSE(dialog->RzPageControl1->tabBar()->isVisible()) << "one page shows";
      EXPECT_EQ(dialog->focusWidget(), page == 0 ? static_cast<QWidget*>(dialog->edtNew) : dialog->edtProgram);
      EXPECT_EQ(dialog->size(), QSize(417, 322));
      // Asks for the other page while the dialog is open. This call has to return at once; the
      // click on btnCancel then ends the outer one.
      again = ShowTVPreferences(1 - page, "x");
      dialog->btnCancel->click();
    });
    // True is expected although the dialog is cancelled, so the result does not tell which button
    // closed it.
    EXPECT_TRUE(ShowTVPreferences(page, page == 0 ? "电视设置" : "电视搜索"));
    EXPECT_TRUE(seen);
    EXPECT_FALSE(again) << "the open dialog is raised instead";
  }
}

TEST_F(TVDialogTest, TheLinkOpensTheMakersTVGuide) {
  std::vector<std::string> opened;
  // The opener records the target and reports success, so no browser starts. The lambda refers to
  // the local list, which is why the opener is taken out again before the test ends.
  win::InstallShellOpener([&](const std::string& target) {
    opened.push_back(target);
    return true;
  });
  const std::string savedSite = g_MakerSiteURL;
  g_MakerSiteURL = "http://maker.example";
  TFrmTVPreference dialog;
  Click(dialog.lbl3);
  EXPECT_EQ(opened, std::vector<std::string>{"http://maker.example/p_calendars?category=4"});
  g_MakerSiteURL = savedSite;
  win::InstallShellOpener(nullptr);
}

}  // namespace
