/*
 * Turns stored reminders and tasks and the lines of the holiday file into rows of text, and
 * carries the changes made on those pages back into the store or the file. Reminder and task rows
 * go into TEventListRows, which leaves them in place and sorts a list of indexes by ranks cached
 * for each column. Holiday rows carry the index of their line in the unfiltered lists, and
 * marking, deleting and saving rely on that index. Export and import share one header line per
 * kind of record. The scheduled shutdown is kept as an ordinary reminder under a reserved id, so
 * the reminder list and its count both leave it out.
 */
#include "shell/uEventPages.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "events/uEventText.h"
#include "events/uFormClosePC.h"
#include "events/uRemindList.h"
#include "events/uRemindTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "wkUnits/wkHolidays.h"
#include "wkUnits/wkMsgLangRes.h"
#include "wkUnits/wkStrings.h"

namespace {

constexpr const char* ShutdownCaption = "自动关机";
constexpr const char* ShutdownAction = "Action_Sys_Shutdown";

// '' for a time outside the years 1..9999 (a damaged record).
std::string TimeText(const char* Pattern, TDateTime Time) {
  try {
    return FormatDateTime(Pattern, Time);
  } catch (const EConvertError&) {
    return "";
  }
}

// "yyyy-mm-dd", with " hh:nn:ss" when WithTime, as FormatDateTime writes
// them, without parsing a pattern: the lists show thousands of these.
std::string IsoTimeText(TDateTime Time, bool WithTime) {
  int year, month, day, hour, minute, second, msec;
  try {
    DecodeDate(Time, year, month, day);
    DecodeTime(Time, hour, minute, second, msec);
  } catch (const EConvertError&) {
    return "";
  }
  // The digits below are written at fixed positions with four for the year, so any other year goes
  // to the general formatter.
  if (year < 1 || year > 9999) return TimeText(WithTime ? "yyyy-mm-dd hh:nn:ss" : "yyyy-mm-dd", Time);
  char text[20];
  auto put = [&text](int At, int Value, int Digits) {
    // Fills from the right, taking the last digit each time, which also gives the leading zeros:
    // put(5, 7, 2) writes '7' at 6 and then '0' at 5.
    for (int k = Digits - 1; k >= 0; --k, Value /= 10) text[At + k] = static_cast<char>('0' + Value % 10);
  };
  put(0, year, 4);
  text[4] = text[7] = '-';
  put(5, month, 2);
  put(8, day, 2);
  if (!WithTime) return std::string(text, 10);
  text[10] = ' ';
  put(11, hour, 2);
  text[13] = text[16] = ':';
  put(14, minute, 2);
  put(17, second, 2);
  return std::string(text, 19);
}

std::string DateText(TDateTime Time) { return IsoTimeText(Time, false); }

// The text of the sub-item of Column, '' when the row has fewer.
const std::string& ColumnText(const TEventRow& Row, size_t Column) {
  // Static because a reference to it is returned and has to outlive the call.
  static const std::string none;
  return Column < Row.Texts.size() ? Row.Texts[Column] : none;
}

// Key and items of a definition line "Key=Name=Value,Name=Value".
struct TDefinition {
  std::string Key;
  TStringList Items;
};

TDefinition SplitDefinition(const std::string& Line) {
  TDefinition d;
  const size_t eq = Line.find('=');
  // Without a '=' the find gives npos, so the whole line becomes the key and Items stays empty.
  // "10.1=Caption=A,Icon=3" gives the key "10.1" and the items "Caption=A" and "Icon=3".
  d.Key = Line.substr(0, eq);
  if (eq != std::string::npos) SplitToStringList(Line.substr(eq + 1), ",", &d.Items);
  return d;
}

std::string JoinItems(const TStringList& Items) {
  std::string text;
  for (int i = 0; i < Items.Count(); ++i) text += (i ? "," : "") + Items[i];
  return text;
}

std::string WeekOrdinal(const std::string& Week) {
  // The holiday editor writes -1 for the last week of the month.
  static const std::pair<const char*, const char*> words[] = {{"1", "rsFirst"},  {"2", "rsSeconds"}, {"3", "rsThird"},
                                                              {"4", "rsFourth"}, {"5", "rsLast"},    {"-1", "rsLast"}};
  for (const auto& [value, message] : words)
    if (Week == value) return GetLangString(message);
  return Week;
}

// Words a rule without a fixed day. With neither week nor day it is the month alone, with a week
// only it names that week, and a day without a week gives an empty text because it fixes no date.
std::string MonthRuleText(int Month, const std::string& Week, const std::string& Day) {
  if (Week.empty() && Day.empty()) return LongMonthName(Month);
  if (Week.empty()) return "";
  if (Day.empty()) return LongMonthName(Month) + " " + WeekOrdinal(Week) + " " + GetLangString("rsWeek");
  // Text that is no number and the number 0 both end up as 1, Monday.
  int weekday = StrToIntDef(Day, 1);
  if (weekday == 0) weekday = 1;
  // 1 Monday .. 7 Sunday in the Sunday-first name table.
  const int index = ((weekday % 7) + 7) % 7;
  return LongMonthName(Month) + " " + WeekOrdinal(Week) + FormatSettings.LongDayNames[static_cast<size_t>(index)];
}

// False when the file cannot be read.
bool ReadLines(const std::string& FileName, TStringList& Lines) {
  try {
    Lines.LoadFromFile(FileName);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Counts one line as imported when Add gives a new id; nothing it raises
// leaves the import.
template <typename AddFn>
void ImportLine(TImportResult& Result, AddFn Add) {
  bool added = false;
  try {
    // An exception leaves added false, so a line that cannot be parsed and one that the store
    // refuses are counted the same way.
    added = Add() > 0;
  } catch (const std::exception&) {
  }
  ++(added ? Result.Imported : Result.Failed);
}

}  // namespace

// --- Rows ---

std::string TEventListRows::CellText(int Row, int Column) const {
  // The parameter Row hides the method of that name, hence this->. Rows may hold different numbers
  // of texts, so a column past the end of one is an empty cell.
  const std::vector<std::string>& texts = this->Row(Row).Texts;
  return Column >= 0 && size_t(Column) < texts.size() ? texts[size_t(Column)] : std::string();
}

std::optional<QColor> TEventListRows::RowColour(int Row) const {
  const std::optional<TColor>& colour = this->Row(Row).Colour;
  return colour ? std::optional<QColor>(ColorToQColor(*colour)) : std::nullopt;
}

// The fraction of a TDateTime is the time of day: 45000.0 shows the date alone, 45000.5 adds
// 12:00:00. A reminder set for exactly midnight therefore shows no time.
std::string EventTimeText(TDateTime Time) { return IsoTimeText(Time, std::trunc(Time) != Time); }

TEventRow RemindRow(const TRemindRec& Remind) {
  return {Remind.ID,
          {Remind.Caption, EventTimeText(Remind.RemindTime), Remind.isLunar ? GetLangString("rsLunar") : "",
           EventTimeText(Remind.StartTime)},
          RemindState(Remind),
          std::nullopt};
}

std::vector<TEventRow> RemindRows(const TEventDB& DB) {
  std::vector<TEventRow> rows;
  rows.reserve(static_cast<size_t>(DB.RemindCount()));
  TRemindRec remind;
  for (int i = 0; i < DB.RemindCount(); ++i) {
    DB.GetRemindByIndex(i, remind);
    if (!IsShutdownSchedule(remind)) rows.push_back(RemindRow(remind));
  }
  return rows;
}

int ListedRemindCount(const TEventDB& DB) {
  TRemindRec schedule;
  DB.GetRemind(AutoShutdownRemindID, schedule);
  // Uses the same test as RemindRows, so the count agrees with the list without building its rows.
  // A user's reminder that merely holds the reserved id is still counted.
  return DB.RemindCount() - (IsShutdownSchedule(schedule) ? 1 : 0);
}

TEventRow TaskRow(const TTodoRec& Todo) {
  // One date too early replaces both: created on 10 May, planned for 8 May and due on 20 May shows
  // 10 May in both later columns. Only the row is changed, not the record.
  const bool createdLater = Todo.CreateDate > Todo.PlanDate || Todo.CreateDate > Todo.FinallyDate;
  TEventRow row{Todo.ID,
                {Todo.Caption, GetLangString("rsPriority" + IntToStr(Todo.Priority)),
                 GetLangString("rsTaskStatus" + IntToStr(Todo.Status)), DateText(Todo.CreateDate),
                 DateText(createdLater ? Todo.CreateDate : Todo.PlanDate),
                 DateText(createdLater ? Todo.CreateDate : Todo.FinallyDate)},
                Todo.Status == 2 ? 0 : -1,
                std::nullopt};
  switch (Todo.Status) {
    case 1:
      row.Colour = clGreen;
      break;
    case 2:
      row.Colour = clBlue;
      break;
    case 3:
      row.Colour = clRed;
      break;
    default:
      break;
  }
  return row;
}

std::vector<TEventRow> TaskRows(const TEventDB& DB) {
  std::vector<TEventRow> rows;
  rows.reserve(static_cast<size_t>(DB.TodoCount()));
  TTodoRec todo;
  for (int i = 0; i < DB.TodoCount(); ++i) {
    DB.GetTodoByIndex(i, todo);
    rows.push_back(TaskRow(todo));
  }
  return rows;
}

// --- Sorting ---

void ClickSortColumn(std::vector<int>& Marks, int Column, TSortMarks Kind) {
  if (Column < 0) return;
  // Marks may start out shorter than the list has columns; the new places are filled with -1,
  // unmarked.
  if (static_cast<size_t>(Column) >= Marks.size()) Marks.resize(static_cast<size_t>(Column) + 1, -1);
  // The next mark is worked out before the fill below wipes the old one. With the marks 7 and 6,
  // {-1, 7} becomes {-1, 6} after a click on column 1, and a further click gives {-1, 7}.
  const int next = Marks[static_cast<size_t>(Column)] == Kind.Ascending ? Kind.Descending : Kind.Ascending;
  std::fill(Marks.begin(), Marks.end(), -1);
  Marks[static_cast<size_t>(Column)] = next;
}

void AppendRowSortKey(std::string& Keys, const std::string& Text) {
  const size_t at = Keys.size();
  Keys += Text;
  for (size_t i = at; i < Keys.size(); ++i) {
    // The second byte of a double-byte character can have the value of a capital letter. Folding
    // it would turn the character into another one, so both bytes are stepped over.
    if (IsLeadByte(Keys[i])) {
      ++i;  // the trail byte stays
      continue;
    }
    if (Keys[i] >= 'A' && Keys[i] <= 'Z') Keys[i] = static_cast<char>(Keys[i] - 'A' + 'a');
  }
}

void TEventListRows::SetRows(std::vector<TEventRow> Rows) {
  rows_ = std::move(Rows);
  order_.resize(rows_.size());
  for (size_t i = 0; i < order_.size(); ++i) order_[i] = static_cast<uint32_t>(i);
  size_t columns = 0;
  for (const TEventRow& row : rows_) columns = std::max(columns, row.Texts.size());
  // Empties the cached ranks as well as setting the number of columns. ColumnRanks recognises a
  // finished cache by its size alone, so ranks kept from earlier rows would be taken as current
  // whenever the new set has the same number of rows.
  columns_.assign(columns, {});
}

namespace {

// A row's key in the column's texts, its first 24 bytes (zeros after a
// shorter key; a time's text is 19) also as numbers that order as the bytes
// do.
struct TKey {
  // Compared as numbers, these settle most comparisons without touching the text, provided the
  // first byte of each group is the most significant one.
  uint64_t Head[3];
  // The key's place is an offset, not a pointer, because the shared text is still growing, and may
  // move in memory, while the keys are made.
  uint32_t At, Size;
};

// Orders keys as their texts do: by the numbers, then past them, then by
// length when neither goes on past them.
int CompareKeys(const TKey& a, const TKey& b, std::string_view All) {
  for (int i = 0; i < 3; ++i)
    if (a.Head[i] != b.Head[i]) return a.Head[i] < b.Head[i] ? -1 : 1;
  constexpr uint32_t kHead = sizeof(a.Head);
  // Equal heads decide nothing once a key runs past 24 bytes, so the full texts are compared. When
  // both fit, they can differ only in zero bytes at the end, which the zero padding hides, and the
  // length settles that.
  if (a.Size > kHead || b.Size > kHead) return All.substr(a.At, a.Size).compare(All.substr(b.At, b.Size));
  return a.Size == b.Size ? 0 : a.Size < b.Size ? -1 : 1;
}

}  // namespace

const TEventListRows::TColumnRanks& TEventListRows::ColumnRanks(size_t Column) {
  TColumnRanks& c = columns_[Column];
  // The ranks depend on the rows and not on the order shown, so they serve ascending and
  // descending sorts alike.
  if (c.Ranks.size() == rows_.size()) return c;
  std::string texts;  // the rows' keys one after the other
  std::vector<TKey> keys(rows_.size());
  for (size_t i = 0; i < rows_.size(); ++i) {
    TKey& k = keys[i];
    k = {{0, 0, 0}, static_cast<uint32_t>(texts.size()), 0};
    AppendRowSortKey(texts, ColumnText(rows_[i], Column));
    k.Size = static_cast<uint32_t>(texts.size() - k.At);
    // Zeroed first because the copy takes only as many bytes as the key has.
    unsigned char head[sizeof k.Head] = {};
    std::memcpy(head, texts.data() + k.At, std::min<size_t>(k.Size, sizeof head));
    for (size_t word = 0; word < 3; ++word)
      for (size_t b = 0; b < 8; ++b) k.Head[word] = k.Head[word] << 8 | head[word * 8 + b];
  }
  std::vector<uint32_t> byKey(rows_.size());
  for (size_t i = 0; i < byKey.size(); ++i) byKey[i] = static_cast<uint32_t>(i);
  const std::string_view all(texts);
  // This sort need not be stable, since rows with equal keys receive the same rank whichever comes
  // first.
  std::sort(byKey.begin(), byKey.end(),
            [&](uint32_t x, uint32_t y) { return CompareKeys(keys[x], keys[y], all) < 0; });
  c.Ranks.resize(rows_.size());
  // During the loop Count is the rank being given out, and it rises when a key differs from the
  // one before. For the keys "b", "a", "b" the ranks are 1, 0, 1. The last increment turns the
  // highest rank, 1, into the number of distinct keys, 2.
  c.Count = 0;
  for (size_t i = 0; i < byKey.size(); ++i) {
    if (i > 0 && CompareKeys(keys[byKey[i - 1]], keys[byKey[i]], all) != 0) ++c.Count;
    c.Ranks[byKey[i]] = c.Count;
  }
  if (!byKey.empty()) ++c.Count;
  return c;
}

void TEventListRows::Sort(const std::vector<int>& Marks, TSortMarks Kind) {
  const auto marked =
      std::find_if(Marks.begin(), Marks.end(), [&](int m) { return m == Kind.Ascending || m == Kind.Descending; });
  // A column past every row's texts is empty in all: nothing moves.
  if (marked == Marks.end() || static_cast<size_t>(marked - Marks.begin()) >= columns_.size()) return;
  const TColumnRanks& column = ColumnRanks(static_cast<size_t>(marked - Marks.begin()));
  const bool descending = *marked == Kind.Descending;
  // A stable counting sort of the shown rows by their keys' ranks: rows of
  // equal keys keep their order.
  const auto slot = [&](uint32_t row) {
    const uint32_t rank = column.Ranks[row];
    // Mirroring the rank, instead of reversing the finished order, keeps rows with equal keys in
    // their present order in descending sorts too. Of three distinct keys, rank 0 goes to slot 2.
    return descending ? column.Count - 1 - rank : rank;
  };
  // Each slot is counted one place further on, so that the running sum leaves in starts[s] the
  // number of rows in the slots before s. Slots 1, 0, 1 give the counts {0, 1, 2} and then the
  // starts {0, 1, 3}.
  std::vector<uint32_t> starts(column.Count + 1, 0);
  for (const uint32_t row : order_) ++starts[slot(row) + 1];
  for (size_t i = 1; i < starts.size(); ++i) starts[i] += starts[i - 1];
  std::vector<uint32_t> order(order_.size());
  // Goes through the rows as shown now, which makes the previous sort the order among equals. With
  // the starts {0, 1, 3}, rows 0, 1, 2 land at places 1, 0 and 2.
  for (const uint32_t row : order_) order[starts[slot(row)]++] = row;
  order_ = std::move(order);
}

// --- The event export file ---

const TEventFileTexts& EventFileTexts(TEventKind Kind) {
  static const TEventFileTexts remind{"vellora_remind",
                                      "Remind_",
                                      "提醒记录导出为",
                                      "请选择要导出的提醒记录！",
                                      "打开备份的提醒记录文件",
                                      "你选择的不是有效的提醒记录文件，请重新选择！",
                                      "导入提醒记录成功，共导入%d条记录",
                                      "共导入%d条提醒记录，导入失败：%d条",
                                      "导入提醒记录失败！"};
  static const TEventFileTexts task{"vellora_task",
                                    "Task_",
                                    "任务记录导出为",
                                    "请选择要导出的任务记录！",
                                    "打开备份的任务记录文件",
                                    "你选择的不是有效的任务记录文件，请重新选择！",
                                    "导入任务记录成功，共导入%d条记录",
                                    "共导入%d条任务记录，导入失败：%d条",
                                    "导入任务记录失败！"};
  return Kind == TEventKind::Remind ? remind : task;
}

std::string EventExportFileName(TEventKind Kind, TDateTime Today) {
  return std::string(EventFileTexts(Kind).FilePrefix) + FormatDateTime("yyyymmdd", Today) + ".TXT";
}

bool ExportEvents(const TEventDB& DB, TEventKind Kind, const std::vector<std::string>& IDs,
                  const std::string& FileName) {
  TStringList lines;
  lines.Add(EventFileTexts(Kind).Header);
  for (const std::string& id : IDs) {
    if (Kind == TEventKind::Remind) {
      TRemindRec remind;
      DB.GetRemind(id, remind);
      // An id that was looked up without success is recognised by the empty ID of the fresh
      // record, and adds no line.
      if (!remind.ID.empty()) lines.Add(DB.RemindToText(remind));
    } else {
      TTodoRec todo;
      DB.GetTodo(id, todo);
      if (!todo.ID.empty()) lines.Add(DB.TodoToText(todo));
    }
  }
  try {
    lines.SaveToFile(FileName);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

TImportResult ImportEvents(TEventDB& DB, TEventKind Kind, const std::string& FileName) {
  TImportResult result;
  TStringList lines;
  result.Valid = ReadLines(FileName, lines) && lines.Count() > 0 && lines[0] == EventFileTexts(Kind).Header;
  if (!result.Valid) return result;
  for (int i = 1; i < lines.Count(); ++i) {
    const std::string& line = lines[i];
    if (Trim(line).empty()) continue;
    if (Kind == TEventKind::Remind) {
      // Parsing happens inside the lambda together with storing, so an exception from either is
      // caught in ImportLine and costs this one line only.
      ImportLine(result, [&] {
        TRemindRec remind = DB.TextToRemind(line);
        return DB.AddRemind(remind);
      });
    } else {
      ImportLine(result, [&] { return DB.AddTodo(DB.TextToTodo(line)); });
    }
  }
  return result;
}

TImportResult ImportLegacySchedule(const std::string& FileName) {
  TImportResult result;
  TStringList lines;
  result.Valid = ReadLines(FileName, lines) && lines.Count() > 0;
  for (int i = 0; i < lines.Count(); ++i) {
    const std::string& line = lines[i];
    if (!Trim(line).empty()) ImportLine(result, [&] { return ScheduleToRemind(ParseScheduleText(line)); });
  }
  return result;
}

std::string ImportMessage(TEventKind Kind, const TImportResult& Result) {
  const TEventFileTexts& texts = EventFileTexts(Kind);
  if (!Result.Valid) return texts.NotValid;
  // Tested before the failures, so it covers both a file with nothing after its header and one in
  // which every line failed.
  if (Result.Imported == 0) return texts.NoneImported;
  if (Result.Failed == 0) return Format(texts.AllImported, {Result.Imported});
  return Format(texts.SomeImported, {Result.Imported, Result.Failed});
}

// --- The holiday page ---

THolidayRow HolidayRowOfLine(const std::string& Line) {
  THolidayRow row;
  if (Trim(Line).empty()) return row;
  const TDefinition d = SplitDefinition(Line);
  const bool lunar = d.Items.Values("isLunar") == "1";
  row.Caption = d.Items.Values("Caption");
  // Only an explicit 0 clears the mark; a line without the item counts as enabled, which is why
  // SaveHolidayFlags can remove the item to set it.
  row.Checked = d.Items.Values("Enabled") != "0";
  row.Image = StrToIntDef(d.Items.Values("Icon"), -1);
  const size_t dot = d.Key.find('.');
  // The dot tells the two kinds of key apart. "10.1" is month 10, day 1, whereas "5" with Week=2
  // and Day=7 is the second Sunday of May.
  if (dot != std::string::npos)
    row.DateText = MonthDayText(StrToIntDef(d.Key.substr(0, dot), 0), StrToIntDef(d.Key.substr(dot + 1), 0), lunar);
  else
    row.DateText = MonthRuleText(StrToIntDef(d.Key, 0), d.Items.Values("Week"), d.Items.Values("Day"));
  row.StartYear = d.Items.Values("StartYear");
  if (lunar) row.Lunar = GetLangString("rsLunar");
  return row;
}

bool HolidayPassesFilter(const std::string& Line, int Filter) {
  if (Trim(Line).empty()) return false;
  const bool lunar = SplitDefinition(Line).Items.Values("isLunar") == "1";
  // Any filter value other than 1 and 2 lets both kinds through.
  return Filter == 1 ? !lunar : Filter == 2 ? lunar : true;
}

std::vector<THolidayRow> HolidayRows(const TStringList& Lines, int Filter) {
  std::vector<THolidayRow> rows;
  for (int i = 0; i < Lines.Count(); ++i) {
    if (!HolidayPassesFilter(Lines[i], Filter)) continue;
    rows.push_back(HolidayRowOfLine(Lines[i]));
    rows.back().Line = i;
  }
  return rows;
}

void MarkHolidayRows(std::vector<THolidayMark>& Rows, const std::vector<bool>& Selected, bool Invert) {
  // A single selected row does not narrow the action, since one row is usually selected just by
  // being clicked.
  const bool onlySelected = std::count(Selected.begin(), Selected.end(), true) > 1;
  for (size_t i = 0; i < Rows.size(); ++i)
    if (!onlySelected || (i < Selected.size() && Selected[i])) Rows[i].Checked = Invert ? !Rows[i].Checked : true;
}

void DeleteHolidayLines(TStringList& Lines, TStringList& Enabled, std::vector<int> LineIndexes) {
  std::sort(LineIndexes.begin(), LineIndexes.end());
  // A repeated index would delete twice, and the second time it would hit the line that had moved
  // up. {4, 2, 4} becomes {2, 4} and is then deleted as 4, 2.
  LineIndexes.erase(std::unique(LineIndexes.begin(), LineIndexes.end()), LineIndexes.end());
  for (auto line = LineIndexes.rbegin(); line != LineIndexes.rend(); ++line) {
    // Both lists use the same index for a holiday, so an index missing from either is skipped in
    // both to keep them in step.
    if (*line < 0 || *line >= Lines.Count() || *line >= Enabled.Count()) continue;
    Lines.Delete(*line);
    Enabled.Delete(*line);
  }
}

bool SaveHolidayFlags(TStringList& Lines, TStringList& Enabled, const std::vector<THolidayMark>& Marks,
                      const std::string& FileName) {
  for (const THolidayMark& mark : Marks) {
    if (mark.Line < 0 || mark.Line >= Lines.Count() || mark.Line >= Enabled.Count()) continue;
    // The flag follows the last '=': a caption of a hand-edited file may hold one.
    const std::string& flagLine = Enabled[mark.Line];
    const size_t eq = flagLine.rfind('=');
    // Lines whose flag already agrees are left alone, so their text is not rebuilt from its parts.
    // Only an exact "1" counts as set, and a flag line without '=' counts as cleared.
    if ((eq != std::string::npos && flagLine.compare(eq + 1, std::string::npos, "1") == 0) == mark.Checked) continue;
    Enabled.SetString(mark.Line, flagLine.substr(0, eq) + (mark.Checked ? "=1" : "=0"));
    // The flag inside the definition is what reaches the file. Clearing the mark of
    // "10.1=Caption=A" gives "10.1=Caption=A,Enabled=0", and setting it again takes the item out,
    // leaving the first text.
    TDefinition d = SplitDefinition(Lines[mark.Line]);
    int item = d.Items.IndexOfName("Enabled");
    // Every Enabled item goes: a later "Enabled=0" would be read next.
    if (item >= 0 && mark.Checked)
      for (; item >= 0; item = d.Items.IndexOfName("Enabled")) d.Items.Delete(item);
    else if (item >= 0)
      d.Items.SetString(item, "Enabled=0");
    else if (!mark.Checked)
      d.Items.Add("Enabled=0");
    Lines.SetString(mark.Line, d.Key + "=" + JoinItems(d.Items));
  }
  try {
    Lines.SaveToFile(FileName);
  } catch (const std::exception&) {
    // Returns before the reload, so a failed save leaves the calendar with the holidays it had
    // loaded.
    return false;
  }
  LoadHolidays(FileName);
  return true;
}

// --- The scheduled shutdown ---

bool IsShutdownSchedule(const TRemindRec& Remind) {
  // The id alone is not enough because a user's reminder may hold it; the action stored in Params,
  // whose items are separated by the character 1, has to match as well.
  return Remind.ID == AutoShutdownRemindID && GetDelimitedValue(Remind.Params, "Action", "\x01") == ShutdownAction;
}

std::string ShutdownMenuCaption(const TRemindRec& Schedule, TDateTime Now) {
  // A cancelled schedule keeps its times but never fires.
  if (Schedule.isFinished || Schedule.RemindTime <= Now) return ShutdownCaption;
  return TimeText("yyyy-mm-dd hh:nn:ss", Schedule.RemindTime) + ShutdownCaption;
}

std::string EnsureAutoShutdownEvent(TEventDB& DB) {
  TRemindRec held;
  DB.GetRemind(AutoShutdownRemindID, held);
  if (IsShutdownSchedule(held)) return ShutdownMenuCaption(held, Now());
  if (!held.ID.empty()) {
    // A user's reminder holds the id: it moves to a free one, pending entry and
    // all.
    TRemindRec moved = held;
    moved.ID = IntToStr(DB.NextFreeRemindId(0));
    // The rename has to succeed before anything is created under the reserved id. If it fails, the
    // function stops here and the user's reminder keeps its id, with no schedule added.
    if (!DB.RenameRemind(held, moved.ID)) return ShutdownCaption;
    // The entry under the old id goes before the schedule takes that id over, and the moved
    // reminder is then applied under its new one, if there is a list.
    DB.DropFromPendingList(AutoShutdownRemindID);
    if (g_RemindList) g_RemindList->ApplyRemind(moved, 0);
  }
  TRemindRec schedule;
  // Clearing comes first because it would wipe the fields set after it.
  ClearRemind(schedule);
  SetShutdownFixedFields(schedule);
  schedule.StartTime = schedule.LastModifiedTime = Now();
  schedule.RecurringType = srkNone;
  schedule.RecurringNum = 1;
  // Created as finished, so the schedule exists without being active and the plain caption
  // returned below is the right one.
  schedule.isFinished = true;
  // Worked out after the start time and the recurrence are set, since the whole record is handed
  // over for the calculation.
  schedule.RemindTime = NextRemindTime(schedule, false, Now());
  DB.AddRemindWithId(schedule, AutoShutdownRemindID);
  return ShutdownCaption;
}
