/*
 * Turns reminders and tasks into one line of text and back, and makes reminders from legacy
 * schedule lines. The store's forms code the line breaks in free text and join the fields with
 * character 5; reading splits there, demands a minimum number of fields and raises on a malformed
 * date, flag or number, so the caller gets a whole record or an exception. Reading stores nothing.
 * A legacy line goes through ParseScheduleText and then ScheduleToRemind, which is the step that
 * adds to g_EventDB.
 */
#include "events/uEventText.h"

#include <algorithm>
#include <vector>

#include "events/uEventTime.h"
#include "events/uRemindTime.h"
#include "platform/rtl/SysUtils.h"
#include "wkUnits/wkStrings.h"

namespace {

const std::string kFieldSep(1, '\x05');
// Separates the Name=Value items inside Params; being different from kFieldSep, it lets the whole
// list travel as one field.
const std::string kParamSep(1, '\x01');
// A line break inside a field.
const std::string kLineBreakCode = "\x0B\x0B\x09";

// Every line break, CR LF or a lone LF or CR, as the code.
std::string EncodeLineBreaks(const std::string& text) {
  std::string r;
  r.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      // Steps over the LF of a CR LF pair, so that the pair gives one code and not two.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      r += kLineBreakCode;
    } else {
      r += text[i];
    }
  }
  return r;
}

// Each code becomes CR LF whatever the break was before, so a lone LF comes back as CR LF after a
// round trip.
std::string DecodeLineBreaks(const std::string& text) {
  std::string r = text;
  for (size_t p = r.find(kLineBreakCode); p != std::string::npos; p = r.find(kLineBreakCode, p + 2))
    r.replace(p, kLineBreakCode.size(), "\r\n");
  return r;
}

// The fields of a line; at least `count` of them, else EListError.
TStringList Fields(const std::string& text, int count) {
  TStringList fields;
  StrToStrings(text, &fields, kFieldSep);
  // Guards the fixed indexes the callers use; further fields are accepted and ignored.
  if (fields.Count() < count)
    throw EListError("List index out of bounds (" + std::to_string(fields.Count()) + ")");
  return fields;
}

std::string Join(const std::vector<std::string>& fields) {
  std::string r;
  for (size_t i = 0; i < fields.size(); ++i) r += (i ? kFieldSep : "") + fields[i];
  return r;
}

// In the format nn is the minutes, mm being the month.
std::string DateTimeField(TDateTime value) { return FormatDateTime("yyyy-mm-dd hh:nn:ss", RoundToSecond(value)); }
std::string FlagField(bool value) { return value ? "1" : "0"; }

// 1 to maxDigits decimal digits at pos.
bool ReadDigits(const std::string& text, size_t& pos, size_t maxDigits, int& value) {
  // Stops at maxDigits even when more digits follow: with 2, "123" gives 12 and leaves pos on the
  // "3", where the caller's next Skip fails.
  const size_t start = pos;
  value = 0;
  while (pos < text.size() && pos - start < maxDigits && text[pos] >= '0' && text[pos] <= '9')
    value = value * 10 + (text[pos++] - '0');
  return pos > start;
}

bool Skip(const std::string& text, size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

// "yyyy-mm-dd", optionally followed by a blank and "hh:nn" or "hh:nn:ss".
TDateTime ReadDateTime(const std::string& field) {
  const std::string text = Trim(field);
  size_t p = 0;
  int y, m, d, h = 0, n = 0, s = 0;
  TDateTime date, time = 0;
  // The chain stops at the first mismatch, so TryEncodeDate sees y, m and d only when all three
  // were read. Single digits pass, as in "2024-3-5".
  bool ok = ReadDigits(text, p, 4, y) && Skip(text, p, '-') && ReadDigits(text, p, 2, m) && Skip(text, p, '-') &&
            ReadDigits(text, p, 2, d) && TryEncodeDate(y, m, d, date);
  // Text that ends after the date means midnight.
  if (ok && p < text.size())
    ok = Skip(text, p, ' ') && ReadDigits(text, p, 2, h) && Skip(text, p, ':') && ReadDigits(text, p, 2, n) &&
         (p == text.size() || (Skip(text, p, ':') && ReadDigits(text, p, 2, s))) && p == text.size() &&
         TryEncodeTime(h, n, s, 0, time);
  if (!ok) throw EConvertError("'" + field + "' is not a valid date and time");
  // The time from TryEncodeTime serves only as a range check; the result is built from whole
  // seconds. For 07:30:15 that is 25200 + 1800 + 15 = 27015 seconds after the day's start.
  return SecondsToDateTime(static_cast<int64_t>(date) * SecsPerDayInt + h * 3600 + n * 60 + s);
}

// A number other than 0 or "True" in any case; 0 or "False"; else EConvertError.
bool ReadFlag(const std::string& field) {
  if (SameText(field, "True")) return true;
  if (SameText(field, "False")) return false;
  int64_t value;
  if (!TryStrToInt64(field, value)) throw EConvertError("'" + field + "' is not a valid boolean value");
  return value != 0;
}

// The reminder's parameters without an Action that the runner does not know.
std::string WithoutForeignAction(const std::string& params) {
  TStringList items;
  SplitToStringList(params, kParamSep, &items);
  bool dropped = false;
  // Runs backwards because Delete moves the later items down. The name is matched trimmed and in
  // any case, the value exactly, since the runner would open any other value as a file or program.
  for (int i = items.Count() - 1; i >= 0; --i)
    if (SameText(Trim(items.Names(i)), "Action") && !IsBuiltInAction(items.ValueFromIndex(i))) {
      items.Delete(i);
      dropped = true;
    }
  // Parameters that lost nothing are returned as they came, not rebuilt from the list.
  return dropped ? StringsToStr(&items, kParamSep) : params;
}

// A legacy number field, read with '.' as the decimal separator.
double ReadNumber(const std::string& field) {
  double value;
  if (!TryStrToFloat(field, value)) throw EConvertError("'" + field + "' is not a valid floating point value");
  return value;
}

TRecurringType ReadRecurrenceName(const std::string& field) {
  // The index is cast to TRecurringType, so the names must stay in the order of that enum. An
  // unknown name counts as srkNone.
  static const char* const names[] = {"srkNone",   "srkMinute",  "srkHourly", "srkDaily",
                                      "srkWeekly", "srkMonthly", "srkYearly"};
  for (int i = 0; i < 7; ++i)
    if (field == names[i]) return static_cast<TRecurringType>(i);
  return srkNone;
}

TScheduleEndKind ReadEndKind(const std::string& field) {
  if (field == "sekDate") return sekDate;
  if (field == "sekTriggerCount") return sekTriggerCount;
  return sekNone;
}

// The legacy action names and the runner's action each stands for; a
// program to run (Action_Sys_RunExe) is not carried over.
struct TLegacyAction {
  const char* legacy;
  const char* action;
};
constexpr TLegacyAction kLegacyActions[] = {
    {"Action_Sys_Shutdown", "Action_Sys_Shutdown"},   {"Action_Sys_Reboot", "Action_Sys_Reboot"},
    {"Action_Sys_Logoff", "Action_Sys_Logoff"},       {"Action_Sys_PowerState", "Action_Sys_PowerState"},
    {"Action_Sys_RunExe", ""},                        {"Action_Sound_VoiceTime", "Action_Sys_VoiceTime"},
    {"Action_Net_NetTimeAdjust", "Action_Net_AdjustDateTime"}};

// Looks for the legacy name anywhere in the text, and the first entry of the table that occurs
// decides. "Action_Sound_VoiceTime" gives "Action_Sys_VoiceTime"; a program to run and an unknown
// action both give an empty result.
std::string ActionOf(const std::string& legacy) {
  for (const TLegacyAction& a : kLegacyActions)
    if (legacy.find(a.legacy) != std::string::npos) return a.action;
  return "";
}

}  // namespace

bool IsBuiltInAction(const std::string& Action) {
  return std::find(BuiltInActions.begin(), BuiltInActions.end(), Action) != BuiltInActions.end();
}

// TEventDB: text forms

std::string TEventDB::RemindToText(const TRemindRec& Remind) const {
  // The order is the format: TextToRemind reads these 20 fields by index, so both must change
  // together.
  return Join({Remind.ID, EncodeLineBreaks(Remind.Caption), EncodeLineBreaks(Remind.Desc),
               DateTimeField(Remind.StartTime), DateTimeField(Remind.RemindTime),
               DateTimeField(Remind.LastModifiedTime), IntToStr(RecurringToFile(Remind.RecurringType)),
               IntToStr(Remind.RecurringNum), FlagField(Remind.isLunar), FlagField(Remind.isFinished),
               FlagField(Remind.isOverdueRemind), EncodeLineBreaks(Remind.Params), DateTimeField(Remind.EndTime),
               EncodeLineBreaks(Remind.WeekN), FlagField(Remind.isEmail), FlagField(Remind.isSMS),
               IntToStr(Remind.AheadMinutes), IntToStr(Remind.AheadType), FlagField(Remind.isHaveFinishTime),
               FlagField(Remind.isNoSyncData)});
}

TRemindRec TEventDB::TextToRemind(const std::string& Text) const {
  const TStringList f = Fields(Text, 20);
  TRemindRec r;
  // The ID in field 0 is passed over, so the reminder cannot take the place of a stored one. The
  // number is only looked up here; the record is not added.
  r.ID = IntToStr(NextFreeRemindId(0));
  r.Caption = DecodeLineBreaks(f[1]);
  r.Desc = DecodeLineBreaks(f[2]);
  r.StartTime = ReadDateTime(f[3]);
  r.RemindTime = ReadDateTime(f[4]);
  r.LastModifiedTime = ReadDateTime(f[5]);
  r.RecurringType = RecurringFromFile(StrToInt(f[6]));
  r.RecurringNum = StrToInt(f[7]);
  r.isLunar = ReadFlag(f[8]);
  r.isFinished = ReadFlag(f[9]);
  r.isOverdueRemind = ReadFlag(f[10]);
  r.Params = WithoutForeignAction(DecodeLineBreaks(f[11]));
  r.EndTime = ReadDateTime(f[12]);
  r.WeekN = DecodeLineBreaks(f[13]);
  r.isEmail = ReadFlag(f[14]);
  r.isSMS = ReadFlag(f[15]);
  r.AheadMinutes = StrToInt(f[16]);
  r.AheadType = StrToInt(f[17]);
  r.isHaveFinishTime = ReadFlag(f[18]);
  r.isNoSyncData = ReadFlag(f[19]);
  return r;
}

std::string TEventDB::TodoToText(const TTodoRec& Todo) const {
  // TextToTodo reads these eight fields by index, in this order.
  return Join({Todo.ID, EncodeLineBreaks(Todo.Caption), EncodeLineBreaks(Todo.Desc), IntToStr(Todo.Priority),
               IntToStr(Todo.Status), DateTimeField(Todo.CreateDate), DateTimeField(Todo.PlanDate),
               DateTimeField(Todo.FinallyDate)});
}

TTodoRec TEventDB::TextToTodo(const std::string& Text) const {
  const TStringList f = Fields(Text, 8);
  TTodoRec t;
  // Unlike a reminder, a task keeps the ID from the text.
  t.ID = f[0];
  t.Caption = DecodeLineBreaks(f[1]);
  t.Desc = DecodeLineBreaks(f[2]);
  t.Priority = StrToInt(f[3]);
  t.Status = StrToInt(f[4]);
  t.CreateDate = ReadDateTime(f[5]);
  t.PlanDate = ReadDateTime(f[6]);
  t.FinallyDate = ReadDateTime(f[7]);
  return t;
}

// Legacy schedules

TScheduleInfo ParseScheduleText(const std::string& Text) {
  const TStringList f = Fields(Text, 36);
  // Read only to reject a line with a malformed number; the values are dropped.
  for (int i = 11; i <= 14; ++i) ReadNumber(f[i]);
  TScheduleInfo info;
  info.Caption = f[1];
  info.Desc = DecodeLineBreaks(f[2]);
  info.StartTime = ReadNumber(f[6]);
  info.EndTime = ReadNumber(f[7]);
  info.EndKind = ReadEndKind(f[8]);
  // Flags and counts are lenient, unlike the numbers above: anything but "1" is off, and an
  // unreadable count is 0.
  info.isLunar = f[17] == "1";
  info.AheadUnit = ReadRecurrenceName(f[21]);
  info.AheadCount = StrToIntDef(f[22], 0);
  info.Action = DecodeLineBreaks(f[25]);
  info.isActive = f[28] == "1";
  info.RecurringType = ReadRecurrenceName(f[29]);
  info.RecurringNum = StrToIntDef(f[30], 0);
  info.WeekDays = f[32];
  return info;
}

int ScheduleToRemind(const TScheduleInfo& Info) {
  if (!g_EventDB) return 0;
  TRemindRec r;
  r.LastModifiedTime = Now();
  r.Caption = Info.Caption;
  r.Desc = Info.Desc;
  r.StartTime = RoundToSecond(Info.StartTime);
  r.isLunar = Info.isLunar;
  r.isFinished = !Info.isActive;
  r.RecurringType = Info.RecurringType;
  r.RecurringNum = Info.RecurringNum;
  if (Info.RecurringType == srkWeekly) r.WeekN = WeekBitsToList(Info.WeekDays);
  // Only an end date is carried over; an end by trigger count is not.
  if (Info.EndKind == sekDate) {
    r.EndTime = RoundToSecond(Info.EndTime);
    r.isHaveFinishTime = true;
  }
  r.AheadMinutes = Info.AheadCount;
  // The count is not converted to minutes: 3 with srkDaily is stored as AheadMinutes 3 and
  // AheadType 2. Units other than hours and days give type 0.
  r.AheadType = Info.AheadUnit == srkHourly ? 1 : Info.AheadUnit == srkDaily ? 2 : 0;
  const std::string action = ActionOf(Info.Action);
  // A reboot schedule gets "SkinFile=default" and "Action=Action_Sys_Reboot" with character 1
  // between them; without a known action the first item stands alone.
  r.Params = "SkinFile=default" + (action.empty() ? "" : kParamSep + "Action=" + action);
  // Worked out from r, so the start, recurrence, end and lead fields must be set before this.
  r.RemindTime = NextRemindTime(r, false, Now());
  const int id = g_EventDB->AddRemind(r);
  if (id > 0 && g_FillRemindList) g_FillRemindList();
  return id;
}

std::string CleanCommaList(const std::string& Text) {
  std::string r = Text;
  // Searches again from the same place after each removal, so ",,," shrinks to ",," and then ",".
  // A comma at the end of the text stays.
  for (size_t p = r.find(",,"); p != std::string::npos; p = r.find(",,", p)) r.erase(p, 1);
  if (!r.empty() && r[0] == ',') r.erase(0, 1);
  return r;
}

std::string WeekBitsToList(const std::string& Flags) {
  auto on = [&](size_t i) { return i < Flags.size() && Flags[i] == '1'; };
  // Sunday is the last flag but number 0 in the list, so it is taken first to keep the numbers
  // ascending. "0100010" has flags 1 and 5 on and gives "2,6," and finally "2,6".
  std::string list = on(6) ? "0," : "";
  for (size_t i = 0; i < 6; ++i)
    if (on(i)) list += std::to_string(i + 1) + ",";
  list = CleanCommaList(list);
  // With no day on the list is empty, and pop_back on an empty string is undefined.
  if (!list.empty()) list.pop_back();
  return list;
}
