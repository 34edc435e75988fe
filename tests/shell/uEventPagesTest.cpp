// The reminder, task and holiday pages' rows, sorting, the event export file
// and the legacy import, the holiday check marks and the scheduled
// shutdown's reserved reminder, on a store in a fresh folder and the
// built-in English texts.
#include <gtest/gtest.h>

#include <QWidget>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "events/uEventText.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "shell/FormMainMessages.h"
#include "shell/uEventPages.h"
#include "tests/TestSupport.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/events/EventsTestSupport.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkHolidays.h"
#include "wkUnits/wkMsgLangRes.h"
#include "wkUnits/wkStrings.h"

namespace {

// A text's sort key.
std::string Key(const std::string& Text) {
  // AppendRowSortKey adds to what the string already holds, so the key has to start empty.
  std::string key;
  AppendRowSortKey(key, Text);
  return key;
}

// The literal is split after \x01 because a hex escape takes every hex digit that follows; joined,
// the "Ac" of "Action" would become part of it. The byte 1 separates the two items.
const std::string ShutdownParams =
    "SkinFile=default\x01"
    "Action=Action_Sys_Shutdown";

// Adds the English message table to the store fixture and opens the store. The helpers put records
// in the store and give them back with their IDs, so a test can compare rows with what was stored.
class EventPagesTest : public StoreTest {
 protected:
  EventPagesTest() {
    // The language and the table are set before the store is opened, and the old language is kept
    // for the destructor.
    savedLanguage_ = g_LangName;
    g_LangName = "english";
    InstallMessageTable(&table_);
    Open();
  }
  ~EventPagesTest() override {
    // Uninstalled here because table_ is a member and is destroyed right after this body; the
    // global must not keep pointing at it.
    InstallMessageTable(nullptr);
    g_LangName = savedLanguage_;
  }

  // Works on a copy and returns it with the ID the store gave it, so callers have to use the
  // returned record and not the one they passed in.
  TRemindRec AddRemind(TRemindRec r) {
    EXPECT_GT(store->AddRemind(r), 0);
    return r;
  }
  TTodoRec AddTodo(const std::string& caption, int status, TDateTime create, TDateTime plan, TDateTime finally) {
    TTodoRec t;
    t.Caption = caption;
    t.Priority = 1;
    t.Status = status;
    t.CreateDate = create;
    t.PlanDate = plan;
    t.FinallyDate = finally;
    // The store returns the new task's number, which is put into the record as text, the form in
    // which rows carry their IDs.
    t.ID = IntToStr(store->AddTodo(t));
    return t;
  }
  // Stores a shutdown schedule under the reserved ID 32766. The ID alone does not make it one: a
  // reminder with other Params under the same number is listed like any other.
  TRemindRec Schedule(TDateTime remindTime, bool finished) {
    TRemindRec r = MakeRemind(srkNone, 1, clock.Now(), "自动关机");
    r.Params = ShutdownParams;
    r.RemindTime = remindTime;
    r.isFinished = finished;
    EXPECT_EQ(store->AddRemindWithId(r, "32766"), 32766);
    r.ID = "32766";
    return r;
  }
  std::vector<std::string> Captions(const std::vector<TEventRow>& rows) {
    std::vector<std::string> captions;
    // The caption is a row's first text; at() throws if a row has none.
    for (const TEventRow& row : rows) captions.push_back(row.Texts.at(0));
    return captions;
  }

 private:
  // Declared before table_, which is built with its address.
  QWidget owner_;
  TwkMsgLangRes table_{&owner_, false, BuiltInMessages()};
  std::string savedLanguage_;
};

// --- Rows ---

TEST_F(EventPagesTest, RemindTimesShowTheirTimeOfDayUnlessItIsMidnight) {
  struct Case {
    TDateTime time;
    const char* text;
  };
  // 1e9 days lies far beyond the year 9999, so it stands for no date and gives an empty text, with
  // or without a time of day.
  for (const Case& c : {Case{DT(2024, 5, 20), "2024-05-20"}, Case{DT(2024, 5, 20, 8, 30), "2024-05-20 08:30:00"},
                        Case{DT(2024, 12, 31, 23, 59, 59), "2024-12-31 23:59:59"}, Case{1e9, ""}, Case{1e9 + 0.5, ""}})
    EXPECT_EQ(EventTimeText(c.time), c.text);
}

// The list writes its times without FormatDateTime's pattern parser; both
// must agree on every moment, also before 1899, in year 1 and 9999 and a
// fraction of a millisecond before midnight.
TEST_F(EventPagesTest, RemindTimesReadAsFormatDateTimeWritesThem) {
  // In a TDateTime before 1899-12-30 the fraction still counts forward from midnight, so -0.25 is
  // 06:00 of that day, the same moment as the 0.25 before it. -700000.75 lies before the year 1.
  // The last value is under a millisecond past 23:59:59 and tests the rounding.
  std::vector<TDateTime> times{DT(1, 1, 1), DT(1, 1, 1, 0, 0, 1), DT(9999, 12, 31, 23, 59, 59), DT(1899, 12, 30, 6),
                               -0.25, -700000.75, DT(2024, 2, 29, 23, 59, 59) + 0.9996 / MSecsPerDay};
  // The odd step moves both the day and the time of day, giving about 220 moments over 220 years.
  for (TDateTime t = DT(1890, 1, 1); t < DT(2110, 1, 1); t += 367.123456789) times.push_back(t);
  for (TDateTime t : times) {
    // A whole number of days has no time part, which is the case in which the row leaves the time
    // out.
    const bool midnight = std::trunc(t) == t;
    EXPECT_EQ(EventTimeText(t), FormatDateTime(midnight ? "yyyy-mm-dd" : "yyyy-mm-dd hh:nn:ss", t)) << t;
  }
}

TEST_F(EventPagesTest, AReminderRowHasItsFourTextsAndItsState) {
  TRemindRec lunar = MakeRemind(srkNone, 1, DT(2024, 5, 21, 8, 30), "Lunar one");
  lunar.RemindTime = DT(2024, 5, 21, 8, 30);
  lunar.isLunar = true;
  TRemindRec done = MakeRemind(srkNone, 1, DT(2024, 5, 1), "Done");
  done.RemindTime = DT(2024, 5, 1);
  done.isFinished = true;
  // Replaced by the stored copy, so that the row's ID can be compared with the store's below.
  lunar = AddRemind(lunar);
  const TEventRow a = RemindRow(lunar), b = RemindRow(AddRemind(done));
  EXPECT_EQ(a.Texts, (std::vector<std::string>{"Lunar one", "2024-05-21 08:30:00", "Lunar", "2024-05-21 08:30:00"}));
  // The image tells the state: 0 for a reminder still open, 1 for a finished one.
  EXPECT_EQ(a.Image, 0);
  EXPECT_EQ(b.Texts, (std::vector<std::string>{"Done", "2024-05-01", "", "2024-05-01"}));
  EXPECT_EQ(b.Image, 1);
  EXPECT_EQ(a.ID, lunar.ID);
  EXPECT_FALSE(a.Colour.has_value());
}

// The schedule lies in the store as a reminder but has its own menu entry, so both the rows and
// the count leave it out. The two have to agree, which is why they are checked together before and
// after a real reminder is added.
TEST_F(EventPagesTest, AStoreHoldingOnlyTheScheduleListsNoReminder) {
  Schedule(DT(2024, 5, 21, 22, 0), false);
  EXPECT_TRUE(RemindRows(*store).empty());
  EXPECT_EQ(ListedRemindCount(*store), 0);
  AddRemind(MakeRemind(srkNone, 1, DT(2024, 5, 22), "mine"));
  EXPECT_EQ(Captions(RemindRows(*store)), std::vector<std::string>{"mine"});
  EXPECT_EQ(ListedRemindCount(*store), 1);
}

TEST_F(EventPagesTest, TaskRowsShowTheCreateDateWhenItLiesAfterALaterDate) {
  struct Case {
    TDateTime create, plan, finally;
    std::vector<std::string> dates;
  };
  // One date before the creation date is enough to replace both. In the second case the plan date
  // of 3 May lies before 5 May, so the final date shows 5 May too, although 9 May was valid. The
  // third case is the same with the two swapped.
  const std::vector<Case> cases = {
      {DT(2024, 5, 1), DT(2024, 5, 3), DT(2024, 5, 4), {"2024-05-01", "2024-05-03", "2024-05-04"}},
      {DT(2024, 5, 5), DT(2024, 5, 3), DT(2024, 5, 9), {"2024-05-05", "2024-05-05", "2024-05-05"}},
      {DT(2024, 5, 5), DT(2024, 5, 9), DT(2024, 5, 3), {"2024-05-05", "2024-05-05", "2024-05-05"}},
      {DT(2024, 5, 5), DT(2024, 5, 5), DT(2024, 5, 5), {"2024-05-05", "2024-05-05", "2024-05-05"}},
  };
  for (const Case& c : cases) {
    // The first three texts are caption, priority and status; the dates start at index 3.
    const TEventRow row = TaskRow(AddTodo("t", 0, c.create, c.plan, c.finally));
    EXPECT_EQ(std::vector<std::string>(row.Texts.begin() + 3, row.Texts.end()), c.dates);
  }
  TTodoRec stored;
  // Index 1 is the second case, whose row showed another plan date: the replacement is for display
  // and does not reach the store.
  store->GetTodoByIndex(1, stored);
  EXPECT_EQ(stored.PlanDate, DT(2024, 5, 3)) << "the store keeps its dates";
}

TEST_F(EventPagesTest, TaskRowsMarkFinishedTasksAndColourByStatus) {
  struct Case {
    int status;
    const char* text;
    int image;
    std::optional<TColor> colour;
  };
  // Only a completed task has an image, and a task not started has no colour of its own, which is
  // not the same as having a colour set to black.
  const std::vector<Case> cases = {{0, "Not started", -1, std::nullopt},
                                   {1, "In progress", -1, clGreen},
                                   {2, "Completed", 0, clBlue},
                                   {3, "Deferred", -1, clRed}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    const TTodoRec t = AddTodo("t" + IntToStr(c.status), c.status, DT(2024, 5, 1), DT(2024, 5, 2), DT(2024, 5, 3));
    const TEventRow row = TaskRow(t);
    EXPECT_EQ(row.Texts.at(1), GetLangString("rsPriority1"));
    EXPECT_EQ(row.Texts.at(2), c.text);
    EXPECT_EQ(row.Image, c.image);
    EXPECT_EQ(row.Colour, c.colour);
    EXPECT_EQ(row.ID, t.ID);
  }
  EXPECT_EQ(TaskRows(*store).size(), cases.size());
}

// --- Sorting ---

TEST_F(EventPagesTest, HeaderClicksCycleAscendingAndDescendingOnOneColumn) {
  // There is one mark per column, with -1 for unsorted. For reminders 7 is ascending and 6
  // descending.
  std::vector<int> marks(4, -1);
  ClickSortColumn(marks, 1, RemindSortMarks);
  EXPECT_EQ(marks, (std::vector<int>{-1, 7, -1, -1}));
  ClickSortColumn(marks, 1, RemindSortMarks);
  EXPECT_EQ(marks, (std::vector<int>{-1, 6, -1, -1}));
  ClickSortColumn(marks, 1, RemindSortMarks);
  EXPECT_EQ(marks, (std::vector<int>{-1, 7, -1, -1}));
  // A click on another column clears the old mark and starts ascending again, so at most one
  // column is marked.
  ClickSortColumn(marks, 3, RemindSortMarks);
  EXPECT_EQ(marks, (std::vector<int>{-1, -1, -1, 7}));
  std::vector<int> tasks(6, -1);
  ClickSortColumn(tasks, 0, TaskSortMarks);
  ClickSortColumn(tasks, 0, TaskSortMarks);
  // Tasks have their own pair of marks; 3 is their descending one, reached by the second click.
  EXPECT_EQ(tasks, (std::vector<int>{3, -1, -1, -1, -1, -1}));
}

TEST_F(EventPagesTest, TextsCompareByGbkBytesWithAsciiLettersFolded) {
  struct Case {
    std::string a, b;
    int sign;
  };
  const std::vector<Case> cases = {
      {"apple", "APPLE", 0},
      {"Apple", "banana", -1},
      {"a", "B", -1},
      {"", "a", -1},
      {"abc", "ab", 1},
      {"Z", "a", 1},                  // folded: 'z' after 'a'
      {"[", "a", -1},                 // '[' (0x5B) stays below the folded letters
      {"提醒", "任务", 1},            // by bytes: 0xCC 0xE1 after 0xC8 0xCE
      {"\xB0\x41", "\xB0\x61", -1},   // trail bytes of double-byte characters are not folded
      {"\xB0\x41Z", "\xB0\x41z", 0},  // letters after a double-byte character are folded again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " / " + c.b);
    const int expected = c.sign;
    const int got = Key(c.a).compare(Key(c.b));
    // compare() promises only the sign of its result, so it is reduced to -1, 0 or 1 before the
    // check.
    EXPECT_EQ((got > 0) - (got < 0), expected);
    // The reverse comparison must give the opposite sign; this would catch a key that depends on
    // which text comes first.
    const int back = Key(c.b).compare(Key(c.a));
    EXPECT_EQ((back > 0) - (back < 0), -expected);
  }
}

// Standard sorts have undefined behaviour without such an ordering. The loops try every triple of
// the 14 texts, 2744 in all, for irreflexivity, asymmetry, and transitivity of both "less" and
// "equivalent".
TEST_F(EventPagesTest, TheComparisonIsAStrictWeakOrdering) {
  const std::vector<std::string> texts = {
      "", "a", "A", "ab", "aB", "b", "[", "_", "提醒", "\xB0\x41", "\xB0\x61", "2024-05-20", "2024-05-20 08:30:00",
      "Z"};
  auto less = [](const std::string& x, const std::string& y) { return Key(x) < Key(y); };
  auto equiv = [&](const std::string& x, const std::string& y) { return !less(x, y) && !less(y, x); };
  for (const std::string& a : texts) {
    EXPECT_FALSE(less(a, a));
    for (const std::string& b : texts) {
      EXPECT_FALSE(less(a, b) && less(b, a)) << a << " " << b;
      for (const std::string& c : texts) {
        if (less(a, b) && less(b, c)) {
          EXPECT_TRUE(less(a, c)) << a << " " << b << " " << c;
        }
        if (equiv(a, b) && equiv(b, c)) {
          EXPECT_TRUE(equiv(a, c)) << a << " " << b << " " << c;
        }
      }
    }
  }
}

TEST_F(EventPagesTest, RowsSortByTheMarkedColumnAndMissingTextsCountAsEmpty) {
  // The first text doubles as the ID, so an order can be read off as a string of letters.
  auto row = [](std::vector<std::string> texts) { return TEventRow{texts.at(0), texts, -1, std::nullopt}; };
  const std::vector<TEventRow> rows = {row({"b", "2"}), row({"C", "1"}), row({"a"}), row({"B", "3"}), row({"d", ""})};
  auto ids = [](const TEventListRows& sorted) {
    std::string order;
    for (int i = 0; i < sorted.RowCount(); ++i) order += sorted.Row(i).ID;
    return order;
  };
  TEventListRows sorted;
  sorted.SetRows(rows);
  sorted.Sort({-1, -1}, RemindSortMarks);
  EXPECT_EQ(ids(sorted), "bCaBd") << "no mark, no change";
  sorted.Sort({7, -1}, RemindSortMarks);
  EXPECT_EQ(ids(sorted), "abBCd") << "stable for b and B";
  // Starts from abBCd, the result of the sort before. The missing text of a and the empty one of d
  // are equal, so a stays before d; then come C with 1, b with 2 and B with 3.
  sorted.Sort({-1, 7}, RemindSortMarks);
  EXPECT_EQ(ids(sorted), "adCbB");
  sorted.Sort({-1, 6}, RemindSortMarks);
  EXPECT_EQ(ids(sorted), "BbCad");
  // All texts are missing in the third column and therefore equal, so the order stays as it was.
  sorted.Sort({-1, -1, 7}, RemindSortMarks);
  EXPECT_EQ(ids(sorted), "BbCad") << "a column no row has";
  // The same click gave abBCd earlier. Now B comes first because the descending sort on the second
  // column had left it before b.
  sorted.Sort({7, -1}, RemindSortMarks);
  EXPECT_EQ(ids(sorted), "aBbCd") << "B and b in the order of the sort before";
  sorted.SetRows(rows);
  sorted.Sort({-1, 3, -1}, TaskSortMarks);
  EXPECT_EQ(ids(sorted), "BbCad");
  // The new rows are as many as the old ones, so sort keys kept from before would not stand out by
  // their number, only by the wrong order.
  sorted.SetRows({row({"e"}), row({"d"}), row({"c"}), row({"b"}), row({"a"})});
  sorted.Sort({7, -1}, RemindSortMarks);
  EXPECT_EQ(ids(sorted), "abcde") << "the keys of the rows set last";
}

TEST_F(EventPagesTest, EqualTextsKeepTheirOrderBothWays) {
  auto row = [](std::string id, std::vector<std::string> texts) { return TEventRow{id, texts, -1, std::nullopt}; };
  const std::vector<TEventRow> rows = {row("p", {"b", "2024-05-20 09:00:00"}),
                                       row("q", {"B", "2024-05-20"}),
                                       row("r", {"提醒", "2024-05-20 09:00:00"}),
                                       row("s", {"a"}),
                                       row("t", {"b", ""}),
                                       row("u", {"\xB0\x41", "2024-05-19 23:00:00"}),
                                       row("v", {"\xB0\x61", "2024-05-20"}),
                                       row("w", {"z", "2024-05-20 09:00:01"})};
  // In the first order p, q and t are equal as b, B and b, and they keep that order in the
  // descending one too: rvuw, then pqt, then s. Reversing the ascending result would give tqp. In
  // the second column a plain date sorts before the same date with a time, being its prefix.
  struct {
    std::vector<int> marks;
    std::string order;
  } const cases[] = {{{7, -1}, "spqtwuvr"}, {{6, -1}, "rvuwpqts"}, {{-1, 7}, "stuqvprw"}, {{-1, 6}, "wprqvust"}};
  for (const auto& c : cases) {
    // A new list for each case, so that ties fall back to the order of the rows as given and not
    // to an earlier sort.
    TEventListRows sorted;
    sorted.SetRows(rows);
    sorted.Sort(c.marks, RemindSortMarks);
    std::string order;
    for (int i = 0; i < sorted.RowCount(); ++i) order += sorted.Row(i).ID;
    EXPECT_EQ(order, c.order) << c.marks[0] << " " << c.marks[1];
  }
}

// Clicks in turn on columns of rows whose keys share long heads and differ
// past 24 bytes, in case, in length or not at all: each sort orders the rows
// as a stable sort of the order before by the folded texts.
TEST_F(EventPagesTest, EverySortIsAStableSortOfTheOrderBefore) {
  const std::vector<std::string> texts = {"",
                                          "a",
                                          "A",
                                          "2024-05-20 09:00:00",
                                          "2024-05-20 09:00:00 and more past the head",
                                          "2024-05-20 09:00:00 AND MORE past the head",
                                          "2024-05-20 09:00:00 and more past the head, longer",
                                          "2024-05-20 09:00:00 and more past the heac",
                                          "提醒提醒提醒提醒提醒提醒提醒提醒提醒提醒提醒提醒甲",
                                          "提醒提醒提醒提醒提醒提醒提醒提醒提醒提醒提醒提醒乙"};
  std::vector<TEventRow> rows;
  // There are ten texts, and 7 and 3 share no factor with 10, so over 60 rows each text occurs six
  // times in each column. That gives every sort groups of ties to keep in order.
  for (size_t i = 0; i < 60; ++i)
    rows.push_back({std::to_string(i), {texts[i * 7 % texts.size()], texts[i * 3 % texts.size()]}, -1, std::nullopt});
  TEventListRows sorted;
  sorted.SetRows(rows);
  // Row numbers in the expected order. They are carried over from click to click, as the list
  // under test carries its own order.
  std::vector<size_t> expected(rows.size());
  for (size_t i = 0; i < expected.size(); ++i) expected[i] = i;
  const std::vector<int> clicks[] = {{7, -1}, {-1, 6}, {6, -1}, {-1, 7}, {7, -1}, {6, -1}};
  for (const std::vector<int>& marks : clicks) {
    // Each click marks one of the two columns, so if the first is unmarked it is the second.
    const size_t column = marks[0] >= 0 ? 0 : 1;
    const bool descending = marks[column] == 6;
    std::stable_sort(expected.begin(), expected.end(), [&](size_t a, size_t b) {
      const std::string ka = Key(rows[a].Texts[column]), kb = Key(rows[b].Texts[column]);
      // Descending swaps the operands instead of reversing the result, so equal keys still count
      // as equal and stay in their order.
      return descending ? kb < ka : ka < kb;
    });
    sorted.Sort(marks, RemindSortMarks);
    // The row count is checked first, because the loop below reads as many rows as were expected.
    ASSERT_EQ(sorted.RowCount(), static_cast<int>(rows.size()));
    for (size_t i = 0; i < expected.size(); ++i)
      ASSERT_EQ(sorted.Row(static_cast<int>(i)).ID, rows[expected[i]].ID) << "row " << i << ", marks " << marks[0] << " " << marks[1];
  }
}

// --- The event export file ---

TEST_F(EventPagesTest, AnExportedFileImportsAgainUnderNewIds) {
  const TRemindRec a = AddRemind(MakeRemind(srkDaily, 2, DT(2024, 5, 21, 9, 0), "every other day"));
  TRemindRec b = MakeRemind(srkNone, 1, DT(2024, 6, 1), "line\r\nbreak");
  b.isLunar = true;
  b = AddRemind(b);
  const std::string file = dir / EventExportFileName(TEventKind::Remind, clock.Now());
  EXPECT_EQ(ExtractFileName(file), "Remind_20240520.TXT");
  // The records are written in the order of the IDs given, b before a. The unknown ID 999 is
  // skipped and does not make the export fail.
  ASSERT_TRUE(ExportEvents(*store, TEventKind::Remind, {b.ID, "999", a.ID}, file));
  EXPECT_FALSE(ExportEvents(*store, TEventKind::Remind, {a.ID}, dir / "missing/folder/x.TXT"));
  const std::string bytes = ReadBytes(file);
  // The header is 14 characters plus CR LF, 16 bytes.
  EXPECT_EQ(bytes.substr(0, 16), "vellora_remind\r\n");
  // One caption holds a CR LF itself. Written as it stands it would add a fourth line feed and
  // split the record over two lines, so the count also shows that it is encoded.
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 3) << "the header and two records, CR LF each";

  const TImportResult result = ImportEvents(*store, TEventKind::Remind, file);
  EXPECT_TRUE(result.Valid);
  EXPECT_EQ(result.Imported, 2);
  EXPECT_EQ(result.Failed, 0);
  EXPECT_EQ(ImportMessage(TEventKind::Remind, result), "导入提醒记录成功，共导入2条记录");
  // The two originals are still there at 0 and 1; the imported ones follow in the order of the
  // file.
  ASSERT_EQ(store->RemindCount(), 4);
  TRemindRec first, second;
  store->GetRemindByIndex(2, first);
  store->GetRemindByIndex(3, second);
  EXPECT_EQ(first.Caption, b.Caption);
  EXPECT_TRUE(first.isLunar);
  EXPECT_EQ(second.Caption, a.Caption);
  EXPECT_EQ(second.RecurringType, srkDaily);
  EXPECT_EQ(second.RecurringNum, 2);
  // The IDs in the file are not taken over, since they would collide with the records still in the
  // store.
  for (const TRemindRec* r : {&first, &second}) EXPECT_TRUE(r->ID != a.ID && r->ID != b.ID) << r->ID;

  EXPECT_EQ(ImportEvents(*store, TEventKind::Remind, file).Imported, 2);
  EXPECT_EQ(store->RemindCount(), 6) << "a second import adds every record again";
}

TEST_F(EventPagesTest, ABadLineIsCountedAsFailedAndTheImportGoesOn) {
  const TTodoRec t = AddTodo("task one", 1, DT(2024, 5, 1), DT(2024, 5, 2), DT(2024, 5, 3));
  const std::string good = store->TodoToText(t);
  const std::string file = dir / "tasks.txt";
  TStringList fields;
  SplitToStringList(good, "\x05", &fields);
  // One field is changed and the rest joined again with the same separator, so the line has the
  // right number of fields and fails on its content.
  fields.SetString(3, "x");  // the priority is no number
  std::string bad;
  for (int i = 0; i < fields.Count(); ++i) bad += (i ? "\x05" : "") + fields[i];
  // Shows that this line makes the converter throw, so the import further down has to catch the
  // error for the count to come out.
  ASSERT_THROW(store->TextToTodo(bad), EConvertError);
  // Four lines after the header: a good one, one that is no record, a blank one, and a good one
  // ending in a bare LF, which is accepted as well.
  WriteBytes(file, "vellora_task\r\n" + good + "\r\nnot a record\r\n\r\n" + good + "\n");
  const TImportResult result = ImportEvents(*store, TEventKind::Task, file);
  EXPECT_TRUE(result.Valid);
  EXPECT_EQ(result.Imported, 2);
  EXPECT_EQ(result.Failed, 1) << "the blank line is no record";
  // The task added at the start and the two imported copies of it.
  EXPECT_EQ(store->TodoCount(), 3);
  EXPECT_EQ(ImportMessage(TEventKind::Task, result), "共导入2条任务记录，导入失败：1条");

  WriteBytes(file, "vellora_task\r\n" + bad + "\r\n");
  const TImportResult none = ImportEvents(*store, TEventKind::Task, file);
  EXPECT_EQ(none.Imported, 0);
  EXPECT_EQ(none.Failed, 1);
  // Nothing imported gives the plain failure text, without the number of failed lines.
  EXPECT_EQ(ImportMessage(TEventKind::Task, none), "导入任务记录失败！");
  EXPECT_EQ(store->TodoCount(), 3);
}

TEST_F(EventPagesTest, AFileWithoutTheKindsHeaderIsRefused) {
  const std::string file = dir / "f.txt";
  struct Case {
    std::string bytes;
    bool valid;
  };
  // The header must match exactly, with no space before it and in lower case; the line end after
  // it may be missing. Such a file is valid but holds no records, so its message is the failure
  // text and not the one about a wrong file.
  const std::vector<Case> cases = {{"vellora_task\r\n", false},
                                   {"", false},
                                   {" vellora_remind\r\n", false},
                                   {"VELLORA_REMIND\r\n", false},
                                   {"vellora_remind", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    WriteBytes(file, c.bytes);
    const TImportResult result = ImportEvents(*store, TEventKind::Remind, file);
    EXPECT_EQ(result.Valid, c.valid);
    EXPECT_EQ(ImportMessage(TEventKind::Remind, result),
              c.valid ? "导入提醒记录失败！" : "你选择的不是有效的提醒记录文件，请重新选择！");
  }
  EXPECT_FALSE(ImportEvents(*store, TEventKind::Remind, dir / "missing.txt").Valid);
  EXPECT_EQ(store->RemindCount(), 0);
}

TEST_F(EventPagesTest, ALegacyFileGivesOneReminderALineAndSkipsItsBadAndBlankLines) {
  int refills = 0;
  // The lambda refers to a local counter, so the global is cleared again at the end of the test.
  g_FillRemindList = [&] { ++refills; };
  const std::string file = dir / "legacy.txt";
  WriteBytes(file, LegacyLine("one") + "\r\n" + LegacyLine("two") + "\r\n" + LegacyLine("three") + "\r\n");
  TImportResult result = ImportLegacySchedule(file);
  EXPECT_EQ(result.Imported, 3);
  EXPECT_EQ(ImportMessage(TEventKind::Remind, result), "导入提醒记录成功，共导入3条记录");
  // The list is refilled after each imported reminder, not once per file.
  EXPECT_EQ(refills, 3);

  WriteBytes(file, LegacyLine("four") + "\r\n\r\nbroken\x05line\r\n" + LegacyLine("five") + "\r\n");
  result = ImportLegacySchedule(file);
  EXPECT_TRUE(result.Valid);
  // Of the four lines the blank one is not counted at all, and the broken one counts as failed
  // without stopping the import of "five" after it.
  EXPECT_EQ(result.Imported, 2);
  EXPECT_EQ(result.Failed, 1);
  EXPECT_EQ(ImportMessage(TEventKind::Remind, result), "共导入2条提醒记录，导入失败：1条");
  std::vector<std::string> captions;
  for (int i = 0; i < store->RemindCount(); ++i) {
    TRemindRec r;
    store->GetRemindByIndex(i, r);
    captions.push_back(r.Caption);
  }
  EXPECT_EQ(captions, (std::vector<std::string>{"one", "two", "three", "four", "five"}));

  WriteBytes(file, "");
  // With no header to look for, an empty file is what the legacy import refuses as invalid.
  EXPECT_FALSE(ImportLegacySchedule(file).Valid);
  g_FillRemindList = nullptr;
}

// --- The holiday page ---

TEST_F(EventPagesTest, HolidayRowsShowTheDefinitionsTexts) {
  struct Case {
    std::string line, caption, date, startYear, lunar;
    bool checked;
    int image;
  };
  // The key is month.day, or a month alone whose day comes from Week and Day. Week 5 and -1 both
  // read as "Last", and a week without a name is shown as its number, as with 9. Day 7 is Sunday,
  // while 0 and 1 both give Monday. A Day without a Week, or month 13, leaves the date empty.
  // Without an Enabled item the holiday is checked, and an icon that is no number gives -1.
  const std::vector<Case> cases = {
      {"1.1=Icon=2,Caption=New Year,StartYear=1949", "New Year", "January 1", "1949", "", true, 2},
      {"8.15=isLunar=1,Caption=Moon,Enabled=0,Icon=x", "Moon", "August 15", "", "Lunar", false, -1},
      {"10=Caption=Last Sunday,Week=5,Day=7", "Last Sunday", "October Last星期日", "", "", true, -1},
      {"10=Caption=Codec last,Week=-1,Day=1", "Codec last", "October Last星期一", "", "", true, -1},
      {"5=Caption=Second week,Week=2", "Second week", "May Second Week", "", "", true, -1},
      {"5=Caption=Odd week,Week=9,Day=0", "Odd week", "May 9星期一", "", "", true, -1},
      {"6=Caption=Month,Enabled=1", "Month", "June", "", "", true, -1},
      {"6=Caption=Day only,Day=3", "Day only", "", "", "", true, -1},
      {"13=Caption=No month", "No month", "", "", "", true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const THolidayRow row = HolidayRowOfLine(c.line);
    EXPECT_EQ(row.Caption, c.caption);
    EXPECT_EQ(row.DateText, c.date);
    EXPECT_EQ(row.StartYear, c.startYear);
    EXPECT_EQ(row.Lunar, c.lunar);
    EXPECT_EQ(row.Checked, c.checked);
    EXPECT_EQ(row.Image, c.image);
  }
}

TEST_F(EventPagesTest, TheFilterListsSolarOrLunarLinesAndNeverBlankOnes) {
  TStringList lines;
  lines.SetText(
      "1.1=Caption=A\r\n   "
      "\r\n8.15=isLunar=1,Caption=B\r\n5=Caption=C,isLunar="
      "0\r\n\r\n1.1=ISLUNAR=1,Caption=D\r\n");
  auto listed = [&](int filter) {
    std::string s;
    for (const THolidayRow& row : HolidayRows(lines, filter)) s += row.Caption + IntToStr(row.Line);
    return s;
  };
  // 0 lists both kinds, 1 solar and 2 lunar. C counts as solar because its isLunar is 0, and D as
  // lunar because item names are read without regard to case.
  EXPECT_EQ(listed(0), "A0B2C3D5");
  EXPECT_EQ(listed(1), "A0C3");
  EXPECT_EQ(listed(2), "B2D5");
}

// Holds the definition lines and, parallel to them, a list of "caption=flag" lines. An index means
// the same holiday in both, so blank lines need an entry too. The lines are 0 New Year, 1 blank, 2
// a disabled Twin, 3 an enabled Twin and 4 the lunar Moon.
class HolidayFlagsTest : public EventPagesTest {
 protected:
  HolidayFlagsTest() {
    lines.SetText(
        "1.1=Caption=New "
        "Year\r\n\r\n5.1=Caption=Twin,Enabled=0\r\n6.1=Caption="
        "Twin\r\n8.15=Caption=Moon,isLunar=1\r\n");
    for (int i = 0; i < lines.Count(); ++i) {
      // The blank line has neither item, so its entry becomes "=1" and the two lists stay the same
      // length.
      const std::string value = lines.ValueFromIndex(i);
      enabled.Add(GetDelimitedValue(value, "Caption", ",") + "=" +
                  (GetDelimitedValue(value, "Enabled", ",") == "0" ? "0" : "1"));
    }
    // A save reloads the program's global holiday lists from the file, so copies are kept for the
    // destructor.
    saved = {SolarHolidayList, LunarHolidayList};
  }
  ~HolidayFlagsTest() override {
    SolarHolidayList.Assign(saved[0]);
    LunarHolidayList.Assign(saved[1]);
  }
  std::string file = dir / "Holidays.dat";
  TStringList lines, enabled;
  std::vector<TStringList> saved;
};

TEST_F(HolidayFlagsTest, ClearingAMarkWritesEnabled0AndSettingItAgainRemovesTheItem) {
  ASSERT_TRUE(SaveHolidayFlags(lines, enabled, {{0, false}, {4, false}}, file));
  // A cleared mark is added at the end of the line, and the other items stay as they were.
  EXPECT_EQ(lines[0], "1.1=Caption=New Year,Enabled=0");
  EXPECT_EQ(lines[4], "8.15=Caption=Moon,isLunar=1,Enabled=0");
  EXPECT_EQ(enabled[0], "New Year=0");
  EXPECT_EQ(ReadBytes(file), lines.Text()) << "blank lines are saved again";
  // The global lists hold the enabled holidays only. Moon is the one lunar line, so clearing it
  // empties the lunar list.
  EXPECT_EQ(LunarHolidayList.Count(), 0);
  EXPECT_EQ(SolarHolidayList.IndexOf(lines[0]), -1);
  EXPECT_EQ(SolarHolidayList.IndexOf(lines[2]), -1);
  EXPECT_GE(SolarHolidayList.IndexOf(lines[3]), 0) << "the second Twin is enabled";

  ASSERT_TRUE(SaveHolidayFlags(lines, enabled, {{0, true}, {4, true}}, file));
  // Setting the mark takes the item out again instead of writing Enabled=1, so the line is back to
  // its first text.
  EXPECT_EQ(lines[0], "1.1=Caption=New Year");
  EXPECT_EQ(lines[4], "8.15=Caption=Moon,isLunar=1");
  EXPECT_EQ(enabled[4], "Moon=1");
  EXPECT_EQ(LunarHolidayList.IndexOf(lines[4]), 0);
  EXPECT_GE(SolarHolidayList.IndexOf(lines[0]), 0);
}

TEST_F(HolidayFlagsTest, SettingAMarkRemovesEveryEnabledItem) {
  // A hand-edited line that says it twice.
  lines.SetString(2, "5.1=Caption=Twin,Enabled=0,Icon=29,Enabled=0");
  ASSERT_TRUE(SaveHolidayFlags(lines, enabled, {{2, true}}, file));
  // Both items are gone and the Icon between them is kept. If one Enabled=0 stayed behind, the
  // holiday would still read as cleared after being checked.
  EXPECT_EQ(lines[2], "5.1=Caption=Twin,Icon=29");
  EXPECT_TRUE(HolidayRowOfLine(lines[2]).Checked);
  EXPECT_GE(SolarHolidayList.IndexOf(lines[2]), 0);
}

TEST_F(HolidayFlagsTest, AFlagFollowsTheLastEqualsSignOfItsLine) {
  // A hand-edited caption with '=' in it: its flag line reads "a=b=1".
  lines.SetString(0, "1.1=Caption=a=b");
  // A string list splits at the first "=", which would make this the name "a" with the value
  // "b=1". The flag has to be taken from after the last one.
  enabled.SetString(0, "a=b=1");
  ASSERT_TRUE(SaveHolidayFlags(lines, enabled, {{0, false}}, file));
  EXPECT_EQ(lines[0], "1.1=Caption=a=b,Enabled=0");
  EXPECT_EQ(enabled[0], "a=b=0");
  EXPECT_FALSE(HolidayRowOfLine(lines[0]).Checked);
  ASSERT_TRUE(SaveHolidayFlags(lines, enabled, {{0, true}}, file));
  EXPECT_EQ(lines[0], "1.1=Caption=a=b");
  EXPECT_EQ(enabled[0], "a=b=1");
}

TEST_F(HolidayFlagsTest, HolidaysAreFoundByTheirLineNotByTheirCaption) {
  // Both "Twin" lines: the second one's mark is cleared, the first one's set.
  ASSERT_TRUE(SaveHolidayFlags(lines, enabled, {{3, false}, {2, true}}, file));
  EXPECT_EQ(lines[2], "5.1=Caption=Twin");
  EXPECT_EQ(lines[3], "6.1=Caption=Twin,Enabled=0");
  EXPECT_EQ(enabled[2], "Twin=1");
  EXPECT_EQ(enabled[3], "Twin=0");
}

TEST_F(HolidayFlagsTest, UnchangedMarksAndLinesOutsideTheListsLeaveTheLinesAlone) {
  const TStringList before = lines;
  ASSERT_TRUE(SaveHolidayFlags(lines, enabled, {{0, true}, {2, false}, {-1, false}, {99, false}}, file));
  EXPECT_EQ(lines.Text(), before.Text());
  EXPECT_EQ(ReadBytes(file), before.Text()) << "saved also with no change";
}

TEST_F(HolidayFlagsTest, AFileThatCannotBeWrittenIsReported) {
  SolarHolidayList.Clear();
  // A marker that is not in the holiday file: a reload would drop it.
  SolarHolidayList.Add("9.9=Caption=kept");
  EXPECT_FALSE(SaveHolidayFlags(lines, enabled, {{0, false}}, dir / "no/such/folder/Holidays.dat"));
  // The mark is changed before the file is written and is not taken back on failure, so a caller
  // can save again later.
  EXPECT_EQ(lines[0], "1.1=Caption=New Year,Enabled=0") << "the lists keep the marks";
  EXPECT_EQ(SolarHolidayList.Count(), 1) << "nothing reloaded";
}

TEST_F(HolidayFlagsTest, SelectAllAndInvertTakeTheSelectedRowsWhenMoreThanOneIsSelected) {
  struct Case {
    std::vector<bool> selected;
    bool invert;
    std::vector<bool> checked;
  };
  // The rows start checked, unchecked, checked, unchecked.
  const std::vector<Case> cases = {
      {{false, false, false, false}, false, {true, true, true, true}},
      {{false, true, false, false}, false, {true, true, true, true}},  // one selected: every row
      {{false, true, false, true}, false, {true, true, true, true}},
      {{true, true, false, false}, false, {true, true, true, false}},
      {{false, false, false, false}, true, {false, true, false, true}},
      {{true, false, false, false}, true, {false, true, false, true}},
      {{true, true, false, false}, true, {false, true, true, false}},
  };
  for (const Case& c : cases) {
    std::vector<THolidayMark> rows = {{0, true}, {2, false}, {3, true}, {4, false}};
    MarkHolidayRows(rows, c.selected, c.invert);
    std::vector<bool> checked;
    for (const THolidayMark& row : rows) checked.push_back(row.Checked);
    EXPECT_EQ(checked, c.checked);
  }
}

TEST_F(HolidayFlagsTest, DeletedLinesGoFromBothListsByTheirIndex) {
  DeleteHolidayLines(lines, enabled, {2, 4, 2, 99, -1});
  EXPECT_EQ(lines.Text(), "1.1=Caption=New Year\r\n\r\n6.1=Caption=Twin\r\n");
  EXPECT_EQ(enabled.Text(), "New Year=1\r\n=1\r\nTwin=1\r\n");
}

// --- The scheduled shutdown ---

TEST_F(EventPagesTest, AMissingScheduleIsCreatedFinishedUnderItsId) {
  // The schedule is created as finished, so it does not count as a coming shutdown and the caption
  // has no time before it.
  EXPECT_EQ(EnsureAutoShutdownEvent(*store), "自动关机");
  TRemindRec r;
  store->GetRemind("32766", r);
  EXPECT_EQ(r.ID, "32766");
  EXPECT_TRUE(IsShutdownSchedule(r));
  EXPECT_EQ(r.Caption, "自动关机");
  EXPECT_EQ(r.Params, ShutdownParams);
  EXPECT_TRUE(r.isFinished);
  EXPECT_TRUE(r.isNoSyncData);
  EXPECT_FALSE(r.isOverdueRemind || r.isLunar || r.isEmail || r.isSMS || r.isHaveFinishTime);
  EXPECT_EQ(r.RecurringType, srkNone);
  EXPECT_EQ(r.RecurringNum, 1);
  EXPECT_EQ(r.StartTime, clock.Now());
  EXPECT_EQ(r.RemindTime, clock.Now());
  // The second call finds the schedule under its ID and only returns the caption.
  EXPECT_EQ(EnsureAutoShutdownEvent(*store), "自动关机");
  EXPECT_EQ(store->RemindCount(), 1) << "made once";
}

TEST_F(EventPagesTest, AUsersReminderUnderTheReservedIdMovesToANewIdFirst) {
  TRemindRec mine = MakeRemind(srkNone, 1, DT(2024, 5, 20, 18, 0), "mine");
  mine.RemindTime = DT(2024, 5, 20, 18, 0);
  ASSERT_EQ(store->AddRemindWithId(mine, "32766"), 32766);
  // Fills the list of pending reminders while the user's reminder still has the reserved ID, so
  // the test can see whether that entry is changed along with the store.
  pending.Rebuild(0);
  ASSERT_EQ(pending.Count(), 1);
  EXPECT_EQ(ListedRemindCount(*store), 1) << "it is no schedule, so it is listed";

  EnsureAutoShutdownEvent(*store);
  ASSERT_EQ(store->RemindCount(), 2);
  TRemindRec schedule;
  store->GetRemind("32766", schedule);
  EXPECT_TRUE(IsShutdownSchedule(schedule));
  const std::vector<TEventRow> rows = RemindRows(*store);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Texts[0], "mine");
  // The user's reminder gives way and keeps its caption; the schedule takes the reserved number
  // because it is looked up by it.
  EXPECT_NE(rows[0].ID, "32766");
  TRemindRec moved;
  pending.GetRemind(0, moved);
  EXPECT_EQ(pending.Count(), 1);
  EXPECT_EQ(moved.ID, rows[0].ID) << "the pending entry follows it";
}

TEST_F(EventPagesTest, TheMenuCaptionShowsTheNextShutdownWhileOneIsAhead) {
  struct Case {
    TDateTime remindTime;
    bool finished;
    const char* caption;
  };
  // The time is shown only while it lies after the given moment and the schedule is unfinished.
  // The second case has the same time as the first, but is finished.
  const std::vector<Case> cases = {{DT(2024, 5, 20, 22, 30), false, "2024-05-20 22:30:00自动关机"},
                                   {DT(2024, 5, 20, 22, 30), true, "自动关机"},
                                   {DT(2024, 5, 20, 14, 3, 7), false, "自动关机"},
                                   {DT(2024, 5, 19, 22, 30), false, "自动关机"}};
  for (const Case& c : cases) {
    TRemindRec r;
    r.RemindTime = c.remindTime;
    r.isFinished = c.finished;
    EXPECT_EQ(ShutdownMenuCaption(r, clock.Now()), c.caption);
  }
  Schedule(DT(2024, 5, 21, 6, 0), false);
  // An existing schedule is left as it is, so its own time appears in the caption.
  EXPECT_EQ(EnsureAutoShutdownEvent(*store), "2024-05-21 06:00:00自动关机");
}

}  // namespace
