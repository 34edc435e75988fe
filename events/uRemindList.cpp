#include "events/uRemindList.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

#include "events/uEventTime.h"
#include "events/uRemindTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkMsgLangRes.h"
#include "wkUnits/wk_Calendar.h"

TRemindList* g_RemindList = nullptr;

namespace {

constexpr int64_t kDay = SecsPerDayInt;

const TRemindRec& EntryRecord(const TStringList& list, int index) {
  return static_cast<const TRemindType*>(list.Objects(index))->Remind;
}

int64_t DayStart(TDateTime date) { return DayStartSeconds(date == 0 ? Now() : date); }

bool LiesInDay(int64_t moment, int64_t dayStart) { return moment >= dayStart && moment < dayStart + kDay; }

// "[hh:mm] " for a moment with a time of day, else nothing.
void AppendTimePrefix(std::string& text, int64_t moment) {
  const int64_t timeOfDay = TimeOfDaySeconds(moment);
  if (timeOfDay == 0) return;
  // 32700 seconds give hour 9 and minute 545 % 60 = 5, hence "[09:05] ".
  const int hour = static_cast<int>(timeOfDay / 3600), minute = static_cast<int>(timeOfDay / 60 % 60);
  const char prefix[] = {'[', static_cast<char>('0' + hour / 10), static_cast<char>('0' + hour % 10), ':',
                         static_cast<char>('0' + minute / 10), static_cast<char>('0' + minute % 10), ']', ' '};
  text.append(prefix, sizeof prefix);
}

TRemindType* NewEntry(const TRemindRec& remind) {
  auto* entry = new TRemindType;
  entry->Remind = remind;
  return entry;
}

}  // namespace

std::string RemindDisplayText(const TRemindRec& Remind, bool Overdue) {
  if (Overdue) return "[" + GetLangString("rsOverdue") + "] " + Remind.Caption;
  std::string text;
  AppendTimePrefix(text, DateTimeToSeconds(Remind.RemindTime));
  return text + Remind.Caption;
}

// Gives 1 for finished, 2 for an alarm that has passed, 3 for a recurring reminder and 0 for a
// single one still ahead. A recurring alarm counts as passed only from the next day on: at 10:00,
// today's 08:00 alarm gives 3 for a daily reminder and 2 for a single one.
int RemindState(const TRemindRec& Remind) {
  if (Remind.isFinished) return 1;
  if (Remind.RecurringType != srkNone) return CompareDateTime(Remind.RemindTime, Date()) < 0 ? 2 : 3;
  return CompareDateTime(Remind.RemindTime, Now()) < 0 ? 2 : 0;
}

// TRemindList

TRemindList::TRemindList() { List.OwnsObjects = true; }

void TRemindList::GetRemind(int Index, TRemindRec& Remind) const {
  if (Index >= 0 && Index < Count())
    Remind = EntryRecord(List, Index);
  else
    ClearRemind(Remind);
}

void TRemindList::SetRemind(int Index, const TRemindRec& Remind) {
  if (Index >= 0 && Index < Count()) static_cast<TRemindType*>(List.Objects(Index))->Remind = Remind;
}

void TRemindList::GetCaption(int Index, std::string& Caption) const {
  Caption = Index >= 0 && Index < Count() ? List[Index] : std::string();
}

void TRemindList::Rebuild(TDateTime Date, TDateTime DueSince) {
  if (g_EventDB)
    g_EventDB->BuildPendingList(List, Date, DueSince);
  else
    FreeListObjects(List);
  FindNext(Date);
}

// Replaces the reminder's entry by a new one placed by time, or just removes it when it no longer
// belongs to the day. False means that it was not listed and need not be. Remind must not refer to
// the record inside a list entry, since Delete frees that entry before the copy is made.
bool TRemindList::ApplyRemind(const TRemindRec& Remind, TDateTime Date) {
  const int64_t dayStart = DayStart(Date);
  int listed = -1;
  for (int i = 0; i < Count() && listed < 0; ++i)
    if (EntryRecord(List, i).ID == Remind.ID) listed = i;
  const int64_t alarm = DateTimeToSeconds(Remind.RemindTime);
  // A finished reminder must not fire; one that has fired stays for the day.
  const bool finishedAhead = Remind.isFinished && CompareDateTime(Remind.RemindTime, Date == 0 ? Now() : Date) > 0;
  if (!LiesInDay(alarm, dayStart) || finishedAhead) {
    if (listed < 0) return false;
    TryWriteLog("delete remind from list:" + List[listed]);
    List.Delete(listed);
    FindNext(Date);
    return true;
  }
  if (listed >= 0) {
    TryWriteLog("delete remind from list for add new:" + List[listed]);
    List.Delete(listed);
  }
  // Goes past equal alarms, so a reminder put in again comes after the others of the same second.
  // Overdue entries lie before the day and are passed as well.
  int at = 0;
  while (at < Count() && DateTimeToSeconds(EntryRecord(List, at).RemindTime) <= alarm) ++at;
  const std::string text = RemindDisplayText(Remind, false);
  if (at == 0) TryWriteLog("add remind to list first:" + text);
  List.InsertObject(at, text, NewEntry(Remind));
  FindNext(Date);
  return true;
}

// Finds the first alarm later than Date; one at exactly that moment counts as past. The first hit
// is the nearest because the day's alarms are listed in ascending order. With none, NextIndex
// stays -1 and NextTime 0.
void TRemindList::FindNext(TDateTime Date) {
  NextIndex = -1;
  NextTime = 0;
  const TDateTime moment = Date == 0 ? Now() : Date;
  TryWriteLog("Refresh Reminds count:" + IntToStr(Count()));
  for (int i = 0; i < Count(); ++i) {
    const TDateTime alarm = EntryRecord(List, i).RemindTime;
    // One line per entry: built only while logging is on (a day may list thousands).
    if (g_AutoLog) TryWriteLog(Format("RemindTime List Index:%d, %s  : %s", {i, DateTimeToStr(alarm), List[i]}));
    if (CompareDateTime(alarm, moment) > 0) {
      NextIndex = i;
      NextTime = alarm;
      TryWriteLog(Format("Set RemindTime:%s; Index:%d", {DateTimeToStr(NextTime), NextIndex}));
      return;
    }
  }
}

// TEventDB: the pending list and the month lists

void TEventDB::BuildPendingList(TStringList& List, TDateTime Date, TDateTime DueSince) {
  // The entries before are filled anew: their texts keep their room.
  std::vector<std::unique_ptr<TObject>> spare;
  spare.reserve(static_cast<size_t>(List.Count()));
  // Each object passes to spare and its slot is set to null before Clear; otherwise the list,
  // which owns its objects, would delete them and spare would hold dangling pointers.
  for (int i = 0; i < List.Count(); ++i) {
    spare.emplace_back(List.Objects(i));
    List.SetObject(i, nullptr);
  }
  List.Clear();
  // Reuses a spare object while there is one. It is released before pop_back, which would delete
  // it otherwise; an object of another type is left to be deleted that way.
  const auto newEntry = [&spare](const TRemindRec& remind) {
    TRemindType* entry = nullptr;
    while (!entry && !spare.empty()) {
      entry = dynamic_cast<TRemindType*>(spare.back().get());
      if (entry) spare.back().release();
      spare.pop_back();
    }
    if (!entry) entry = new TRemindType;
    entry->Remind = remind;
    return entry;
  };
  const int64_t dayStart = DayStart(Date);
  // With DueSince 08:00 and now 08:05, an alarm at 08:03 is not before from and stands; with
  // DueSince 0, NextRemindTime is asked for a new one.
  const TDateTime from = DueSince != 0 ? std::min(DueSince, Now()) : Now();
  std::vector<TRemindType*> overdue;  // in store order, listed newest first
  std::vector<std::pair<int64_t, TRemindType*>> today;
  bool changed = false;
  const xml::TXmlElem* section = Section(kRemind);
  for (int i = 0; i < RemindCount(); ++i) {
    const TRemindRec& remind = ParsedRemind(i, section->Items().Item(i));
    if (remind.isFinished) continue;
    // An alarm from DueSince on stands: the main loop fires it, late.
    const bool stands = DueSince != 0 && CompareDateTime(remind.RemindTime, from) >= 0;
    const TDateTime next = stands ? remind.RemindTime : NextRemindTime(remind, false, from);
    // Compared in whole seconds, so a difference lost in rounding does not cause a write to the
    // store.
    const bool moved = DateTimeToSeconds(next) != DateTimeToSeconds(remind.RemindTime);
    const int64_t alarm = DateTimeToSeconds(moved ? next : remind.RemindTime);
    const bool isToday = LiesInDay(alarm, dayStart);
    if (isToday || (remind.isOverdueRemind && alarm < dayStart)) {
      TRemindType* entry = newEntry(remind);
      if (moved) entry->Remind.RemindTime = next;
      if (isToday)
        today.emplace_back(alarm, entry);
      else
        overdue.push_back(entry);
    }
    if (moved) {
      SetRemindTimeAt(i, next);
      changed = true;
    }
  }
  // Stable, so that alarms in the same second keep their store order.
  std::stable_sort(today.begin(), today.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  List.BeginUpdate();
  for (auto entry = overdue.rbegin(); entry != overdue.rend(); ++entry)
    List.AddObject(RemindDisplayText((*entry)->Remind, true), *entry);
  for (const auto& [alarm, entry] : today) List.AddObject(RemindDisplayText(entry->Remind, false), entry);
  List.EndUpdate();
  if (changed) Commit();
}

// Removes the entry from the list in memory; the store's reminder is untouched. FindNext must
// follow, since the entries behind it move up and NextIndex may point to the wrong one.
bool TEventDB::DropFromPendingList(const std::string& ID) {
  if (Trim(ID).empty() || !g_RemindList) return false;
  TStringList& list = g_RemindList->List;
  for (int i = 0; i < list.Count(); ++i)
    if (EntryRecord(list, i).ID == ID) {
      list.Delete(i);
      g_RemindList->FindNext(0);
      return true;
    }
  return false;
}

namespace {

// Every day of Date's month (0: today) on which a reminder that is not
// finished has its alarm, reminder by reminder in store order. Every day up
// to that of the occurrence a day's alarm stands for has the same alarm, so
// those days are not asked again.
// remindAt(i) is the i-th of count reminders.
template <typename R, typename F>
void ForEachMonthAlarm(int count, R remindAt, TDateTime date, F onAlarm) {
  int year, month, day;
  DecodeDate(date == 0 ? Now() : date, year, month, day);
  const int64_t firstDay = DayOfSeconds(DateTimeToSeconds(EncodeDate(year, month, 1)));
  const int64_t days = DaysInAMonth(year, month);
  for (int i = 0; i < count; ++i) {
    const TRemindRec& remind = remindAt(i);
    if (remind.isFinished) continue;
    const int64_t lead = LeadSeconds(remind);
    const TDayAlarms alarms(remind);
    for (int64_t d = 1; d <= days;) {
      const int64_t dayStart = (firstDay + d - 1) * kDay;
      const int64_t alarm = alarms.On(dayStart);
      // The occurrence lies lead seconds after its alarm, and the next day to ask is the one after
      // it. With two days of lead and an alarm on the 8th, the occurrence is on the 10th and same
      // is 11. The max with d + 1 makes the loop advance even when the alarm lies before d.
      const int64_t same = std::max(d + 1, DayOfSeconds(alarm + lead) - firstDay + 2);
      const int64_t alarmDay = DayOfSeconds(alarm) - firstDay + 1;
      if (alarmDay >= d && alarmDay < same && alarmDay <= days)
        onAlarm(remind, month, static_cast<int>(alarmDay), alarm);
      // The next alarm lies at least the quiet days later.
      if (alarmDay >= d && alarms.QuietDays() > 0 && alarmDay + alarms.QuietDays() > days) break;
      d = same;
    }
  }
}

// "M.D=" and then the parts.
std::string DayLine(int month, int day, std::initializer_list<std::string_view> parts, int64_t alarm = 0) {
  // 14 is the longest fixed part: 6 characters for "12.31=" and 8 for the time prefix.
  size_t length = 14;
  for (std::string_view part : parts) length += part.size();
  std::string line;
  line.reserve(length);
  const auto appendNumber = [&line](int n) {
    if (n >= 10) line += static_cast<char>('0' + n / 10);
    line += static_cast<char>('0' + n % 10);
  };
  appendNumber(month);
  line += '.';
  appendNumber(day);
  line += '=';
  AppendTimePrefix(line, alarm);
  for (std::string_view part : parts) line += part;
  return line;
}

}  // namespace

// An alarm on 5 December at 09:05 becomes "12.5=[09:05] " followed by the caption. Lines come
// reminder by reminder, not sorted by day.
void TEventDB::BuildMonthMarks(TStringList& List, TDateTime Date) {
  List.Clear();
  List.BeginUpdate();
  const xml::TXmlElem* section = Section(kRemind);
  const auto remindAt = [&](int i) -> const TRemindRec& { return ParsedRemind(i, section->Items().Item(i)); };
  ForEachMonthAlarm(RemindCount(), remindAt, Date, [&](const TRemindRec& remind, int month, int day, int64_t alarm) {
    List.Add(DayLine(month, day, {remind.Caption}, alarm));
  });
  List.EndUpdate();
}

void TEventDB::MonthRemindLinks(std::vector<TCalendarLink>& Links, TDateTime Date) {
  Links.clear();
  const xml::TXmlElem* section = Section(kRemind);
  const auto remindAt = [&](int i) -> const TRemindRec& { return ParsedRemind(i, section->Items().Item(i)); };
  ForEachMonthAlarm(RemindCount(), remindAt, Date, [&](const TRemindRec& remind, int month, int day, int64_t) {
    Links.push_back({month, day, remind.Caption, "ID=" + remind.ID});
  });
}

void TEventDB::MonthTodoLinks(TStringList& List, TDateTime Date) {
  List.Clear();
  int year, month, day;
  DecodeDate(Date == 0 ? Now() : Date, year, month, day);
  TTodoRec todo;
  List.BeginUpdate();
  for (int i = 0; i < TodoCount(); ++i) {
    GetTodoByIndex(i, todo);
    int y, m, d;
    DecodeDate(todo.CreateDate, y, m, d);
    if (y == year && m == month) List.Add(DayLine(m, d, {"Caption=", todo.Caption, ",Url=TaskID=", todo.ID}));
  }
  List.EndUpdate();
}
