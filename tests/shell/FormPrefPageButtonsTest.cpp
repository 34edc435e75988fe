// The options page of the page buttons: its rows from the key, dragging a row
// onto another, and saving into the key and the main window's icons.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QStackedWidget>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Text.h"
#include "platform/vcl/Components.h"
#include "shell/FormPrefPageButtons.h"
#include "shell/PubLib.h"
#include "shell/uPageButtons.h"
#include "tests/LanguageFixture.h"
#include "tests/shell/PageButtonsTestSupport.h"
#include "tests/shell/ShellTestSupport.h"
#include "wkUnits/FlatImage.h"

namespace {

// Fixture with a main window and an options page of its own. Tests load the page from the key,
// change or drag rows, and save; the effects are then read from the key, the icons of the form and
// the page globals.
class PrefPageButtonsTest : public testing::Test {
 protected:
  void SetUp() override {
    // SavePage works on the main window through this global, so it has to point at the fixture's
    // form before a test saves.
    FrmMain = &form;
    g_PageHooks = {};  // the pages' on-show steps are not under test
  }
  // Runs before the members are destroyed, so the global pointer is cleared while the form still
  // exists.
  void TearDown() override {
    FrmMain = nullptr;
    ResetPubLibVariables();
  }

  // The captions stand in column 1, as column 0 carries the check box, and come in the order
  // shown.
  std::vector<std::string> Captions() {
    std::vector<std::string> captions;
    for (int i = 0; i < list()->topLevelItemCount(); ++i) captions.push_back(FromQ(list()->topLevelItem(i)->text(1)));
    return captions;
  }
  // One character per row in the order shown; a state other than Qt::Checked counts as "0".
  std::string Checks() {
    std::string checks;
    for (int i = 0; i < list()->topLevelItemCount(); ++i)
      checks += list()->topLevelItem(i)->checkState(0) == Qt::Checked ? "1" : "0";
    return checks;
  }
  // A caption that is not listed gives the row count, for which topLevelItem returns null, so
  // callers must name a row that is there.
  int Row(const std::string& caption) {
    const std::vector<std::string> captions = Captions();
    return int(std::find(captions.begin(), captions.end(), caption) - captions.begin());
  }
  vcl::TListView* list() { return page.RzlstMainbtn; }

  // Members are built in this order and destroyed in reverse: the page goes first, then the form,
  // then the state.
  TPageButtonState state;
  PagedFrmMain form;
  TPrefPageButtons page;
};

TEST_F(PrefPageButtonsTest, RowsShowTheEntriesInTheBuiltInOrderWithTheirChecks) {
  // Only four fields for thirteen rows: "0" and the unreadable "x" uncheck rows 1 and 3, and the
  // nine missing fields leave their rows checked. That makes 13 - 2 = 11 visible.
  state.SetKey("1;0;1;x;");
  page.LoadPage();
  EXPECT_EQ(Captions(), SplitPageList(MainButtonCaptionsText));
  EXPECT_EQ(Checks(), "1010111111111");
  EXPECT_EQ(g_NavVisibleCount, 11);
  // The image numbers run 0, 2, 3 and on to 13 without a 1, so from row 1 on a row's number is its
  // index plus one: row 8 has 9.
  EXPECT_EQ(list()->topLevelItem(8)->data(0, vcl::TListView::DataRole).toInt(), 9);
  EXPECT_EQ(list()->columnCount(), 2);
  EXPECT_EQ(list()->columnWidth(0), 68);
  EXPECT_EQ(list()->columnWidth(1), 255);
  // Loading again starts from the key and the built-in order.
  page.RzlstMainbtnDragDrop(0);
  page.LoadPage();
  EXPECT_EQ(Captions(), SplitPageList(MainButtonCaptionsText));
}

TEST_F(PrefPageButtonsTest, DroppingTheSelectedRowOnAnotherMovesItToThatPlace) {
  // The target is the index the row has afterwards: row 0 onto 3 ends behind the images 2, 3 and
  // 4. The same row, -1 and 13, which is one past the last row, change nothing.
  struct Case {
    int from, to;
    std::vector<int> images;  // the rows' image numbers afterwards
  };
  const std::vector<Case> cases = {
      {8, 0, {9, 0, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13}},   {0, 3, {2, 3, 4, 0, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
      {12, 11, {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 12}}, {4, 4, {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
      {4, 13, {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},  {4, -1, {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " onto " + std::to_string(c.to));
    // Loading again undoes the previous case's move, so each case starts from the built-in order.
    page.LoadPage();
    list()->topLevelItem(c.from)->setCheckState(0, Qt::Unchecked);
    // The drop handler is given only the target; the row to move is the current item, which must
    // still be current afterwards for the check below.
    list()->setCurrentItem(list()->topLevelItem(c.from));
    page.RzlstMainbtnDragDrop(c.to);
    std::vector<int> images;
    for (int i = 0; i < list()->topLevelItemCount(); ++i)
      images.push_back(list()->topLevelItem(i)->data(0, vcl::TListView::DataRole).toInt());
    EXPECT_EQ(images, c.images);
    EXPECT_EQ(list()->currentItem()->checkState(0), Qt::Unchecked) << "the row moves whole, check and all";
  }
}

TEST_F(PrefPageButtonsTest, TheListTakesItsOwnRowsOverARowOnly) {
  // The rows need a real layout for visualItemRect and itemAt, and the height has to leave free
  // space under the thirteen rows; the ASSERT below confirms it.
  page.resize(400, 700);
  page.show();
  page.LoadPage();
  list()->setCurrentItem(list()->topLevelItem(8));
  // Data made by the list's own model, as a real drag would carry; the caller owns it.
  const std::unique_ptr<QMimeData> rows(list()->model()->mimeData({list()->currentIndex()}));
  QMimeData text;
  text.setText(QStringLiteral("x"));
  const QPoint overRow0 = list()->visualItemRect(list()->topLevelItem(0)).center();
  const QPoint belowRows(10, list()->viewport()->height() - 2);
  ASSERT_EQ(list()->itemAt(belowRows), nullptr);
  struct Case {
    const char* name;
    const QMimeData* data;
    QPoint at;
    bool accepted;
  };
  for (const Case& c : {Case{"a row over a row", rows.get(), overRow0, true},
                        Case{"a row below the rows", rows.get(), belowRows, false},
                        Case{"text over a row", &text, overRow0, false}, Case{"nothing", nullptr, overRow0, false}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(page.RzlstMainbtnDragOver(c.data, c.at), c.accepted);
  }
}

TEST_F(PrefPageButtonsTest, DraggingTheTvGuideUpAndUncheckingItHidesItsIconTillAfterARestart) {
  page.LoadPage();
  list()->setCurrentItem(list()->topLevelItem(Row("收视指南")));
  page.RzlstMainbtnDragDrop(0);
  list()->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
  // The trains moved above the calendar, so the new order shows.
  list()->setCurrentItem(list()->topLevelItem(Row("列车时刻表")));
  page.RzlstMainbtnDragDrop(1);
  EXPECT_TRUE(page.SavePage());
  // The ninth field is the TV guide's, although its row now stands on top: the key keeps the
  // checks in the built-in order and holds nothing of the new order.
  EXPECT_EQ(ReadBytes(g_IniFile), "[MainFormMenu]\r\nisVisible=1;1;1;1;1;1;1;1;0;1;1;1;1;\r\n");
  EXPECT_TRUE(form.NavIcons[4]->isHidden());
  // A hidden icon takes no place, so the second row moves up to 0 and the next one follows 42
  // pixels below.
  EXPECT_EQ(form.NavIcons[7]->y(), 0) << "sm8, the trains";
  EXPECT_EQ(form.NavIcons[10]->y(), 42) << "sm11, the calendar";
  EXPECT_EQ(g_OpeningPage, 7);
  EXPECT_EQ(g_NavVisibleCount, 12);
  // After a restart: the built-in order, the TV guide still hidden.
  LoadMainFormButtons();
  form.ApplyMainFormButtons();
  EXPECT_TRUE(form.NavIcons[4]->isHidden());
  EXPECT_EQ(form.NavIcons[10]->y(), 0);
  EXPECT_EQ(form.NavIcons[1]->y(), 42);
  // 420 is ten steps of 42: ten visible icons stand above the trains again.
  EXPECT_EQ(form.NavIcons[7]->y(), 420);
}

TEST_F(PrefPageButtonsTest, UncheckingThePageShownAndApplyingShowsTheSkinsPage) {
  page.LoadPage();
  // Page number 4 belongs to the icon with index 3, just as page number 1 below belongs to sheet
  // index 0.
  form.SelectPage(4);
  list()->topLevelItem(Row("节日列表"))->setCheckState(0, Qt::Unchecked);
  EXPECT_TRUE(page.SavePage());
  EXPECT_EQ(form.RzPManager->currentIndex(), 0);
  EXPECT_EQ(g_CurrentPageNo, 1);
  EXPECT_TRUE(form.NavIcons[3]->isHidden());
}

TEST(PrefPageButtonsLanguage, ThePageTakesTheMainWindowsLanguageFile) {
  struct Case {
    const char* language;
    const char* show;
    const char* note;
  };
  for (const Case& c : {Case{"Chinese", "是否显示", "主窗口默认把[皮肤列表]显示在第一位"},
                        Case{"Chinese Traditional", "是否顯示", "主窗口默認把[皮膚列表]顯示在第一位"},
                        Case{"English", "Show", "The main window always shows [Skins] first"}}) {
    SCOPED_TRACE(c.language);
    // Must stand before the page, which takes its texts while it is constructed.
    const TLanguageFixture language(ShippedLanguage(c.language));
    TPrefPageButtons page;
    EXPECT_EQ(FromQ(page.RzlstMainbtn->headerItem()->text(0)), c.show);
    // rfind at position 0 yields 0 only when the label starts with the note; the rest of the label
    // is not compared.
    EXPECT_EQ(FromQ(page.lblMainbtn->text()).rfind(c.note, 0), 0u) << FromQ(page.lblMainbtn->text());
  }
}

}  // namespace
