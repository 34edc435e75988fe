/*
 * Checks a panel's event board, which stacks tasks, holidays and reminders as titled sections and
 * closes them with an end piece. The tests fill a store and global settings, create the item,
 * paint it and then read what the paint left: row lists, section areas, bounds and pixels.
 * Painting comes first because hints and double-clicks are answered from the rows and areas of the
 * last paint. On the vertical board a title is 20 pixels high, a row 18 and the end piece 22, and
 * the item starts at (10, 10); the expected coordinates there are sums of these.
 */
#include <gtest/gtest.h>

#include "panels/uItemEvent.h"
#include "tests/panels/EventBoardTestSupport.h"

namespace {

// The task's ID is the name part of its row, so Names(i), the text before the equals sign, is
// enough to tell which tasks are listed and in what order.
std::vector<std::string> TaskIds(const TItemEvent& Item) {
  std::vector<std::string> ids;
  for (int i = 0; i < Item.TaskRows.Count(); ++i) ids.push_back(Item.TaskRows.Names(i));
  return ids;
}

std::vector<std::string> Lines(const TStringList& List) {
  std::vector<std::string> lines;
  for (int i = 0; i < List.Count(); ++i) lines.push_back(List[i]);
  return lines;
}

// Prints the edges as left,top..right,bottom, so that a failed area check shows coordinates and
// not just false.
std::string Show(const TRect& R) {
  return std::to_string(R.Left) + "," + std::to_string(R.Top) + ".." + std::to_string(R.Right) + "," +
         std::to_string(R.Bottom);
}

// Right and bottom are exclusive edges: an area from 20 to 56 holds two rows of 18, at 20..37 and
// 38..55.
bool SameArea(const TRect& A, const TRect& B) {
  return A.Left == B.Left && A.Top == B.Top && A.Right == B.Right && A.Bottom == B.Bottom;
}

// Each piece of the board has a picture of one colour, titles red, rows green and the end piece
// blue, so a single pixel tells which piece was drawn there.
const gdiplus::TARGB kRed = gdiplus::MakeARGB(255, 255, 0, 0), kGreen = gdiplus::MakeARGB(255, 0, 255, 0),
                     kBlue = gdiplus::MakeARGB(255, 0, 0, 255);

}  // namespace

// B is added second but was created on 1 March, so it leads. A and C share the same date and hour,
// so only the store's order can put A before C. The row prefix is month-day without leading zeros,
// as in [3-1].
TEST_F(EventBoardTest, TasksAreListedByCreateDateThenInStoreOrder) {
  const std::string a = AddTask("A", DT(2024, 3, 5, 9)), b = AddTask("B", DT(2024, 3, 1, 18)),
                    c = AddTask("C", DT(2024, 3, 5, 9));
  auto item = Create<TItemEvent>();
  const auto painted = PaintItem(*item, 130, 200);
  EXPECT_EQ(TaskIds(*item), std::vector<std::string>({b, a, c}));
  EXPECT_TRUE(SamePixels(*painted, *DrawSections(*item, {{"To-do:", {"[3-1] B", "[3-5] A", "[3-5] C"}}}, 130, 200)));
}

TEST_F(EventBoardTest, FinishedEntriesAreHiddenOrStruckOut) {
  // The last argument, 2, makes this task a finished one; the flag true does the same for the
  // reminder "Past" below.
  const std::string open = AddTask("Open", DT(2024, 5, 1)), done = AddTask("Done", DT(2024, 5, 2), 2);
  AddRemind("Due", DT(2024, 5, 10, 10, 0));
  AddRemind("Past", DT(2024, 5, 10, 11, 0), true);
  struct Case {
    bool hide;
    std::vector<std::string> tasks;
    // The optional third part of a section says which rows are struck out: {false, true} leaves
    // "Due" plain and strikes "Past". The to-do section gives no such list even where "Done" is
    // shown.
    std::vector<TSectionSpec> sections;
  } cases[] = {
      {true, {open}, {{"To-do:", {"[5-1] Open"}}, {"Reminder:", {"[10:00] Due"}}}},
      {false,
       {open, done},
       {{"To-do:", {"[5-1] Open", "[5-2] Done"}}, {"Reminder:", {"[10:00] Due", "[11:00] Past"}, {false, true}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hide);
    HideFinishedTodoOrRemind = c.hide;
    auto item = Create<TItemEvent>();
    const auto painted = PaintItem(*item, 130, 250);
    EXPECT_EQ(TaskIds(*item), c.tasks);
    EXPECT_TRUE(SamePixels(*painted, *DrawSections(*item, c.sections, 130, 250)));
  }
}

// The window includes its first midnight and excludes its last, so "b" at 10 May 00:00 is in and
// 13 May 00:00 is out. A row of the item's own day shows only its time, one of a later day also
// its date, and a reminder at midnight shows no time: "b", "[09:30] a", "[5-11] d", "[5-12 08:00]
// c".
TEST_F(EventBoardTest, RemindersOfTheComingDaysInTimeOrder) {
  // The item's day is 10 May; three days reach up to 13 May 00:00.
  const std::string timed = AddRemind("a", DT(2024, 5, 10, 9, 30)), later = AddRemind("c", DT(2024, 5, 12, 8, 0)),
                    allDay = AddRemind("b", DT(2024, 5, 10)), nextDay = AddRemind("d", DT(2024, 5, 11));
  AddRemind("too late", DT(2024, 5, 13));
  AddRemind("too early", DT(2024, 5, 9, 23, 59));
  auto item = Create<TItemEvent>();
  item->Paint(nullptr);
  EXPECT_EQ(Lines(item->RemindRows), std::vector<std::string>({"b", "[09:30] a", "[5-11] d", "[5-12 08:00] c"}));
  // The rows' texts carry no ID; it is read from the record that each row keeps as its object. The
  // list owns nothing the test may hold on to past the next paint.
  std::vector<std::string> ids;
  for (int i = 0; i < item->RemindRows.Count(); ++i)
    ids.push_back(static_cast<const TRemindType*>(item->RemindRows.Objects(i))->Remind.ID);
  EXPECT_EQ(ids, std::vector<std::string>({allDay, timed, nextDay, later}));

  // One day leaves the two reminders of 10 May, two days add "d" of 11 May, and zero days give an
  // empty window and so no rows.
  struct Case {
    int days;
    size_t rows;
  } cases[] = {{1, 2}, {2, 3}, {0, 0}};
  for (const Case& c : cases) {
    ShowRemindDays = c.days;
    // The same item is painted again, so the number of days has to be read at paint time and not
    // kept from creation.
    item->Paint(nullptr);
    EXPECT_EQ(size_t(item->RemindRows.Count()), c.rows) << c.days;
  }
}

TEST_F(EventBoardTest, TwoTasksOnAVerticalBoard) {
  AddTask("one", DT(2024, 5, 1));
  AddTask("two", DT(2024, 5, 2));
  auto item = Create<TItemEvent>();
  const auto painted = PaintItem(*item, 130, 120);
  // The height is 20 + 2 * 18 + 22 = 78, which puts the bottom at 88. Bounds are in panel
  // coordinates, while the section areas count from the item's corner: 20 in TaskArea is 30 on the
  // panel.
  EXPECT_TRUE(SameArea(item->Bounds, {10, 10, 110, 88})) << Show(item->Bounds);
  EXPECT_TRUE(SameArea(item->TaskArea, {0, 20, 100, 56})) << Show(item->TaskArea);
  // A section without rows leaves an all-zero area and takes no room, not even for a title.
  EXPECT_TRUE(SameArea(item->HolidayArea, {})) << Show(item->HolidayArea);
  EXPECT_TRUE(SameArea(item->RemindArea, {})) << Show(item->RemindArea);
  struct Pixel {
    int y;
    gdiplus::TARGB colour;
  } pixels[] = {{10, kRed},   {29, kRed},   {30, kGreen}, {47, kGreen},
                {48, kGreen}, {65, kGreen}, {66, kBlue},  {87, kBlue}};
  // The first and last line of each piece are probed, so a gap or an overlap of one pixel between
  // neighbours is noticed.
  for (const Pixel& p : pixels) EXPECT_EQ(painted->GetPixel(10, p.y), p.colour) << p.y;
  EXPECT_EQ(painted->GetPixel(10, 88), 0u);
}

TEST_F(EventBoardTest, WithoutTasksTheHolidaysComeFirst) {
  // The holiday falls on 11 May, the day after the item's day, and is still listed.
  SolarHolidayList.Add("5.11=Caption=Fest");
  AddRemind("r", DT(2024, 5, 10, 9, 0));
  auto item = Create<TItemEvent>();
  const auto painted = PaintItem(*item, 130, 150);
  EXPECT_TRUE(SameArea(item->TaskArea, {})) << Show(item->TaskArea);
  EXPECT_TRUE(SameArea(item->HolidayArea, {0, 20, 100, 38})) << Show(item->HolidayArea);
  EXPECT_TRUE(SameArea(item->RemindArea, {0, 58, 100, 76})) << Show(item->RemindArea);
  EXPECT_EQ(painted->GetPixel(10, 10), kRed);  // the holiday title at the item's corner
  EXPECT_EQ(painted->GetPixel(10, 48), kRed);  // the reminder title after one holiday row
  EXPECT_EQ(painted->GetPixel(10, 86), kBlue);
  // Two sections of one row each: 10 + 20 + 18 + 20 + 18 + 22 = 108.
  EXPECT_EQ(item->Bounds.Bottom, 108);
}

TEST_F(EventBoardTest, SectionsFollowTheSettingsAndTheStore) {
  AddTask("t", DT(2024, 5, 1));
  AddRemind("r", DT(2024, 5, 10, 9, 0));
  SolarHolidayList.Add("5.10=Caption=Fest");
  // The first four flags are the settings and whether there is a store, the last three what must
  // be visible. Without a store the tasks and reminders go but the holiday stays, since it comes
  // from SolarHolidayList.
  struct Case {
    bool todo, holiday, remind, store;
    bool taskShown, holidayShown, remindShown;
  } cases[] = {
      {true, true, true, true, true, true, true},    {false, true, true, true, false, true, true},
      {true, false, true, true, true, false, true},  {true, true, false, true, true, true, false},
      {true, true, true, false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.todo << c.holiday << c.remind << c.store);
    ShowTodoList = c.todo;
    ShowHolidayList = c.holiday;
    ShowRemindList = c.remind;
    g_EventDB = c.store ? store.get() : nullptr;
    auto item = Create<TItemEvent>();
    item->Paint(nullptr);
    // A hidden section's area is empty, so comparing its bottom with its top is enough to tell
    // whether it was laid out.
    EXPECT_EQ(item->TaskArea.Bottom > item->TaskArea.Top, c.taskShown);
    EXPECT_EQ(item->HolidayArea.Bottom > item->HolidayArea.Top, c.holidayShown);
    EXPECT_EQ(item->RemindArea.Bottom > item->RemindArea.Top, c.remindShown);
    EXPECT_EQ(item->TaskRows.Count(), c.taskShown ? 1 : 0);
    EXPECT_EQ(item->RemindRows.Count(), c.remindShown ? 1 : 0);
  }
}

TEST_F(EventBoardTest, EveryPaintReadsTheStoreAgain) {
  auto item = Create<TItemEvent>();
  item->Paint(nullptr);
  EXPECT_EQ(item->RemindRows.Count(), 0);
  EXPECT_EQ(item->Bounds.Bottom, 10 + 22);  // only the end piece
  const std::string id = AddRemind("new", DT(2024, 5, 11, 7, 0));
  item->Paint(nullptr);
  EXPECT_EQ(Lines(item->RemindRows), std::vector<std::string>({"[5-11 07:00] new"}));

  TRemindRec changed;
  // The stored record is read back first, so that the update carries the ID and all other fields
  // and changes only the caption and the time.
  store->GetRemind(id, changed);
  changed.Caption = "moved";
  changed.RemindTime = DT(2024, 5, 10, 7, 0);
  ASSERT_TRUE(store->UpdateRemind(changed, 0));
  item->Paint(nullptr);
  EXPECT_EQ(Lines(item->RemindRows), std::vector<std::string>({"[07:00] moved"}));

  // The item must go through the current store at each paint; a store pointer or rows kept from an
  // earlier paint would still show "moved".
  Open();  // another store in its place, holding the same
  changed.Caption = "elsewhere";
  ASSERT_TRUE(store->UpdateRemind(changed, 0));
  item->Paint(nullptr);
  EXPECT_EQ(Lines(item->RemindRows), std::vector<std::string>({"[07:00] elsewhere"}));
  g_CurDate = DT(2024, 5, 11, 9, 0);  // the next day: that alarm has gone by
  item->Paint(nullptr);
  EXPECT_EQ(item->RemindRows.Count(), 0);
}

TEST_F(EventBoardTest, HorizontalSectionsLieSideBySide) {
  // The final 1 in Rect lays the sections sideways. Titles are then 40 wide and rows 50, as
  // ItemRect's left edge and width say, so two tasks fill 40..140, the reminder title 140..180 and
  // its row 180..230.
  WriteSkin("[Item1]\r\nType=event\r\nRect=10/10/300/30/0/1\r\nItemRect=40/0/50/30\r\n");
  const std::string t1 = AddTask("t1", DT(2024, 5, 1)), t2 = AddTask("t2", DT(2024, 5, 2));
  const std::string r = AddRemind("r", DT(2024, 5, 10, 9, 0));
  auto item = Create<TItemEvent>(400, 100);
  item->Paint(nullptr);
  EXPECT_TRUE(SameArea(item->TaskArea, {40, 0, 140, 30})) << Show(item->TaskArea);
  EXPECT_TRUE(SameArea(item->RemindArea, {180, 0, 230, 30})) << Show(item->RemindArea);
  EXPECT_TRUE(SameArea(item->Bounds, {10, 10, 450, 40})) << Show(item->Bounds);
  // The points sit on the edges: 89 is the last column of the first task, 90 the first of the
  // second, 150 lies in the reminder title, and 230 is just past the only reminder.
  struct Case {
    int x;
    std::string key;
  } cases[] = {{10 + 40, "Todo_" + t1}, {10 + 89, "Todo_" + t1},   {10 + 90, "Todo_" + t2},
               {10 + 150, "Event"},     {10 + 180, "Remind_" + r}, {10 + 230, "Event"}};
  for (const Case& c : cases) {
    std::string key, hint;
    item->GetHint({c.x, 20}, key, hint);
    EXPECT_EQ(key, c.key) << c.x;
  }
}

TEST_F(EventBoardTest, HintsFollowTheRowUnderTheMouse) {
  const std::string plain = AddTask("T1", DT(2024, 5, 1));
  const std::string described = AddTask("T2", DT(2024, 5, 2), 1, "Plan it", DT(2024, 5, 20, 18, 0));
  SolarHolidayList.Add("5.11=Caption=Fest");
  const std::string remind = AddRemind("R1", DT(2024, 5, 10, 9, 30), false, "More");
  const std::string bare = AddRemind("R2", DT(2024, 5, 10, 9, 45));
  auto item = Create<TItemEvent>();
  item->Paint(nullptr);
  // Tasks: title 10..29, rows 30..65; holidays: title 66..85, row 86..103;
  // reminders: title 104..123, rows 124..159; the end piece 160..181.
  ASSERT_EQ(item->Bounds.Bottom, 182);
  // A row's key is its kind plus the ID, while titles and the end piece answer "Event". A task
  // hint is built from the caption, then the planned finish date if there is one, then a ruler and
  // the description if there is one. The holiday row has a key without an ID and falls back to the
  // board's own hint.
  struct Case {
    int y;
    std::string key, hint;
  } cases[] = {
      {15, "Event", "board hint"},
      {30, "Todo_" + plain, "T1"},
      {47, "Todo_" + plain, "T1"},
      {48, "Todo_" + described, "T2\r\n计划完成时间:05-20\r\n----------------\r\nPlan it"},
      {90, "Holiday_", "board hint"},
      {124, "Remind_" + remind, "R1\r\n----------------\r\nMore"},
      {150, "Remind_" + bare, "R2"},
      {170, "Event", "board hint"},
  };
  for (const Case& c : cases) {
    std::string key, hint;
    item->GetHint({50, c.y}, key, hint);
    EXPECT_EQ(key, c.key) << c.y;
    EXPECT_EQ(hint, c.hint) << c.y;
  }

  // A section switched off after the paint gives no row hints.
  ShowTodoList = false;
  std::string key, hint;
  item->GetHint({50, 35}, key, hint);
  EXPECT_EQ(key, "Event");
}

TEST_F(EventBoardTest, DoubleClicksOpenTheEditorOfTheRow) {
  WriteSkin(BoardKeys("event") + "DBClick=<!Run=cmd>\r\n");
  const std::string task = AddTask("T", DT(2024, 5, 1));
  SolarHolidayList.Add("5.11=Caption=Fest");
  const std::string remind = AddRemind("R", DT(2024, 5, 10, 9, 30));
  // Task row 30..47, holiday row 68..85, reminder row 106..123.
  struct Case {
    // Tells what the editor hook answers. The panel's own double-click command runs first in each
    // case, and a refresh follows only when the editor reports that it saved.
    bool saves;
    int y;
    std::vector<std::string> calls;
  } cases[] = {
      {true, 35, {"run <!Run=cmd>", "task " + task, "refresh"}},
      {false, 35, {"run <!Run=cmd>", "task " + task}},
      {true, 110, {"run <!Run=cmd>", "remind " + remind + " R 2024-05-10 09:30", "refresh"}},
      {false, 110, {"run <!Run=cmd>", "remind " + remind + " R 2024-05-10 09:30"}},
      {true, 70, {"run <!Run=cmd>"}},   // a holiday row
      {true, 15, {"run <!Run=cmd>"}},   // a title
      {true, 130, {"run <!Run=cmd>"}},  // the end piece
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.saves << " " << c.y);
    auto item = Create<TItemEvent>();
    item->Paint(nullptr);
    // A new recorder for each case starts with an empty call list; it is gone again before the
    // clicks after the loop.
    THookRecorder hooks(c.saves);
    item->DblClick({50, c.y});
    EXPECT_EQ(hooks.Calls, c.calls);
  }

  auto item = Create<TItemEvent>();
  item->Paint(nullptr);
  item->DblClick({50, 35});  // without hooks nothing happens
  item->DblClick({50, 110});
}

TEST_F(EventBoardTest, TheEditorGetsACopyThatOutlivesARepaint) {
  AddRemind("R", DT(2024, 5, 10, 9, 30));
  auto item = Create<TItemEvent>();
  item->Paint(nullptr);
  THookRecorder hooks(true);
  std::string seen;
  // Set after the recorder is made, so that it takes the place of the recorder's reminder hook.
  // The paint inside rebuilds RemindRows, so a reference into the old row would no longer be valid
  // when the caption is read.
  g_PanelHooks.EditRemindFromPanel = [&](const TRemindRec& Remind) {
    item->Paint(nullptr);  // the panel repaints while the editor is open
    seen = Remind.Caption;
    return false;
  };
  item->DblClick({50, 35});
  EXPECT_EQ(seen, "R");
}
