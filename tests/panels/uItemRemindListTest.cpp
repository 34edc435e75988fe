/*
 * Checks how the reminder list turns stored reminders into the rows of one day, and which of them
 * it draws and answers for. Reminders normally go into the store first; List then writes the skin
 * and paints, which loads keys and rows. RemindRows holds what the load found and ShownRows the
 * indexes drawn at the last paint, so hints have to go through the second to reach the first.
 */
#include <gtest/gtest.h>

#include "panels/uItemRemindList.h"
#include "tests/panels/EventBoardTestSupport.h"

namespace {

// A reminder list at (10, 10) on the vertical board; the item's day is
// Friday 10 May 2024.
class RemindListTest : public EventBoardTest {
 protected:
  // MaxRows is part of the default keys because without it no row is drawn.
  std::unique_ptr<TItemRemindList> List(const std::string& Keys = "MaxRows=10\r\n") {
    WriteSkin(BoardKeys("remindlist") + Keys);
    auto item = Create<TItemRemindList>();
    item->Paint(nullptr);  // the first paint loads the keys and the rows
    return item;
  }

  std::string Add(TRemindRec Remind, bool Finished = false) {
    Remind.isFinished = Finished;
    store->AddRemind(Remind);
    return Remind.ID;
  }

  // The cast relies on each row's object being a TRemindType. The time printed is the
  // occurrence's: a daily reminder begun on 1 May reads 10 08:00.
  static std::vector<std::string> Rows(const TItemRemindList& Item) {
    std::vector<std::string> rows;
    for (int i = 0; i < Item.RemindRows.Count(); ++i)
      rows.push_back(
          Item.RemindRows[i] + " @ " +
          FormatDateTime("d hh:nn", static_cast<const TRemindType*>(Item.RemindRows.Objects(i))->Remind.RemindTime));
    return rows;
  }
};

}  // namespace

// The daily series reaches 10 May from its start on the 1st; the weekly one for Mondays gives no
// row, as the 10th is a Friday. A reminder at midnight is listed without a bracketed time and
// sorts first.
TEST_F(RemindListTest, RowsAreTheDaysOccurrencesInTimeOrder) {
  Add(MakeRemind(srkNone, 1, DT(2024, 5, 10, 14, 15), "once"));
  Add(MakeRemind(srkDaily, 1, DT(2024, 5, 1, 8, 0), "daily"));
  Add(MakeRemind(srkNone, 1, DT(2024, 5, 11, 8, 0), "tomorrow"));
  TRemindRec monday = MakeRemind(srkWeekly, 1, DT(2024, 5, 6, 7, 0), "mondays");
  monday.WeekN = "1";
  Add(monday);
  Add(MakeRemind(srkNone, 1, DT(2024, 5, 10), "all day"));
  Add(MakeRemind(srkNone, 1, DT(2024, 5, 10, 9, 0), "done"), true);

  struct Case {
    bool hide;
    std::vector<std::string> rows;
  } cases[] = {
      {true, {"all day @ 10 00:00", "[08:00] daily @ 10 08:00", "[14:15] once @ 10 14:15"}},
      {false, {"all day @ 10 00:00", "[08:00] daily @ 10 08:00", "[09:00] done @ 10 09:00", "[14:15] once @ 10 14:15"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hide);
    // Set before List, since the load picks the rows by it.
    HideFinishedTodoOrRemind = c.hide;
    auto item = List();
    EXPECT_EQ(Rows(*item), c.rows);
  }

  // The finished reminder is struck out.
  auto item = List();
  // The switch is still false from the last case, so done is row 2, counted from 0, and the only
  // one struck.
  const auto painted = PaintItem(*item, 130, 200);
  std::vector<std::string> texts;
  for (int i = 0; i < item->RemindRows.Count(); ++i) texts.push_back(item->RemindRows[i]);
  EXPECT_TRUE(SamePixels(*painted, *DrawSections(*item, {{":", texts, {false, false, true, false}}}, 130, 200)));
  EXPECT_FALSE(SamePixels(*painted, *DrawSections(*item, {{":", texts}}, 130, 200)));
}

// A missing, zero or negative limit draws no row, yet the load keeps all five. For MaxRows=2 the
// rows are 36 high and the bottom is 10 + 20 + 36 + 22 = 88.
TEST_F(RemindListTest, MaxRowsLimitsTheRowsDrawn) {
  for (int h = 1; h <= 5; ++h) Add(MakeRemind(srkNone, 1, DT(2024, 5, 10, h, 0), "r" + std::to_string(h)));
  struct Case {
    std::string keys;
    int rows;
  } cases[] = {{"", 0}, {"MaxRows=0\r\n", 0}, {"MaxRows=-3\r\n", 0}, {"MaxRows=2\r\n", 2}, {"MaxRows=9\r\n", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    auto item = List(c.keys);
    const auto painted = PaintItem(*item, 130, 250);
    EXPECT_EQ(item->RemindRows.Count(), 5);
    EXPECT_EQ(item->ShownRows.size(), size_t(c.rows));
    EXPECT_EQ(item->RemindArea.Bottom - item->RemindArea.Top, 18 * c.rows);
    EXPECT_EQ(item->Bounds.Bottom, 10 + 20 + 18 * c.rows + 22);
    EXPECT_EQ(painted->GetPixel(10, 10), gdiplus::MakeARGB(255, 255, 0, 0));  // the title, rows or not
    EXPECT_EQ(painted->GetPixel(10, 30 + 18 * c.rows), gdiplus::MakeARGB(255, 0, 0, 255));
  }
}

TEST_F(RemindListTest, TheTitleExpandsMacrosForTheItemsDay) {
  auto item = List("Title=<#Month>\r\n");
  const auto painted = PaintItem(*item, 130, 100);
  // The month is that of the item's day, May; the comparison with 6 below proves that a wrong
  // digit would be noticed.
  EXPECT_TRUE(SamePixels(*painted, *DrawSections(*item, {{"5:", {}}}, 130, 100)));
  EXPECT_FALSE(SamePixels(*painted, *DrawSections(*item, {{"6:", {}}}, 130, 100)));
}

TEST_F(RemindListTest, SwitchedOffOnlyTheEndPieceIsDrawn) {
  Add(MakeRemind(srkNone, 1, DT(2024, 5, 10, 9, 0), "r"));
  ShowRemindList = false;
  auto item = List();
  const auto painted = PaintItem(*item, 130, 100);
  EXPECT_TRUE(item->ShownRows.empty());
  // The title is gone too, so the blue end piece begins at the item's top, y 10, and y 32 is
  // already unpainted.
  EXPECT_EQ(item->Bounds.Bottom, 10 + 22);
  EXPECT_EQ(painted->GetPixel(10, 10), gdiplus::MakeARGB(255, 0, 0, 255));
  EXPECT_EQ(painted->GetPixel(10, 32), 0u);
}

TEST_F(RemindListTest, RowsChangeOnlyWhenTheKeysAreLoaded) {
  auto item = List();
  Add(MakeRemind(srkNone, 1, DT(2024, 5, 10, 9, 0), "late"));
  item->Paint(nullptr);
  EXPECT_EQ(item->RemindRows.Count(), 0);
  item->LoadFromSkin();
  item->Paint(nullptr);
  EXPECT_EQ(Rows(*item), std::vector<std::string>({"[09:00] late @ 10 09:00"}));

  g_EventDB = nullptr;  // without a store no rows are made
  item->LoadFromSkin();
  // No paint comes before this check: the load itself has to drop the earlier row.
  EXPECT_EQ(item->RemindRows.Count(), 0);
}

TEST_F(RemindListTest, HintsAndDoubleClicksOfTheRows) {
  const std::string daily = Add(MakeRemind(srkDaily, 1, DT(2024, 5, 1, 8, 0), "daily"));
  TRemindRec described = MakeRemind(srkNone, 1, DT(2024, 5, 10, 9, 0), "noted");
  described.Desc = "Bring it";
  const std::string noted = Add(described);
  auto item = List("MaxRows=10\r\nDBClick=<!Run=cmd>\r\n");
  item->Paint(nullptr);  // DBClick is read at a paint
  // Title 10..29, rows 30..47 and 48..65, end piece 66..87.
  struct Case {
    int y;
    std::string key, hint;
    // The DBClick command runs first wherever the click lands. On a row the reminder follows with
    // the time of its occurrence, 10 May for the daily one, and a refresh comes last.
    std::vector<std::string> calls;
  } cases[] = {
      {15, "Event", "board hint", {"run <!Run=cmd>"}},
      {30, "Remind_" + daily, "daily", {"run <!Run=cmd>", "remind " + daily + " daily 2024-05-10 08:00", "refresh"}},
      {60,
       "Remind_" + noted,
       "noted\r\n----------------\r\nBring it",
       {"run <!Run=cmd>", "remind " + noted + " noted 2024-05-10 09:00", "refresh"}},
      {70, "Event", "board hint", {"run <!Run=cmd>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    std::string key, hint;
    item->GetHint({50, c.y}, key, hint);
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(hint, c.hint);
    THookRecorder hooks(true);
    item->DblClick({50, c.y});
    EXPECT_EQ(hooks.Calls, c.calls);
  }
}

TEST_F(RemindListTest, RowsLeftOutAtThePaintKeepHintsOnTheirReminders) {
  // Loaded while finished entries are listed, painted once they are hidden.
  HideFinishedTodoOrRemind = false;
  Add(MakeRemind(srkNone, 1, DT(2024, 5, 10, 8, 0), "finished"), true);
  const std::string open = Add(MakeRemind(srkNone, 1, DT(2024, 5, 10, 9, 0), "open"));
  auto item = List();
  ASSERT_EQ(item->RemindRows.Count(), 2);
  HideFinishedTodoOrRemind = true;
  item->Paint(nullptr);
  // The indexes point into RemindRows, which was loaded with both entries. At y 35 the first drawn
  // row is entry 1, open; taking the drawn position as the index would name the finished one.
  EXPECT_EQ(item->ShownRows, std::vector<int>({1}));
  std::string key, hint;
  item->GetHint({50, 35}, key, hint);
  EXPECT_EQ(key, "Remind_" + open);
  EXPECT_EQ(hint, "open");
  std::string off;
  item->GetHint({50, 50}, off, hint);  // past the one drawn row: the end piece
  EXPECT_EQ(off, "Event");
}
