/*
 * Finds the holidays, solar terms and reminders of a day or of the days ahead, and writes dates in
 * the current language. LoadHolidays sorts definition lines into a solar and a lunar list, and
 * LoadSolarTermsOfYear adds one year's terms as lines with the same kind of key. HolidayTextForDay
 * and GetUpcomingHolidays turn a date into an "M.D" key and scan the lists for it, with
 * RuleApplies deciding on lines keyed by month alone. Term names are copied from LunarChars at
 * load time, so LoadLunarChars has to run before LoadSolarTermsOfYear for a new language to show
 * in them.
 */
#include "wkUnits/wkHolidays.h"

#include <cstdlib>

#include "platform/rtl/Files.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"
#include "wkUnits/wkClasses.h"
#include "wkUnits/wkDateUtils.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkLunar.h"
#include "wkUnits/wkMsgLangRes.h"

namespace {

// Words are fetched by position, so the order is fixed. 冬 stands twice, at 11 for the month and at
// 43 for the term names; dropping either would shift the words after it.
constexpr std::array<const char*, 45> kSimplifiedLunarChars{
    "初", "一", "二", "三", "四", "五", "六", "七", "八", "九", "十", "冬", "腊", "月", "廿",
    "日", "年", "闰", "立", "春", "雨", "水", "惊", "蛰", "分", "清", "明", "谷", "夏", "小",
    "满", "芒", "种", "至", "暑", "大", "秋", "处", "白", "露", "寒", "霜", "降", "冬", "雪"};

std::array<std::string, 45> BuiltInLunarChars() {
  std::array<std::string, 45> words;
  for (size_t i = 0; i < words.size(); ++i) words[i] = kSimplifiedLunarChars[i];
  return words;
}

}  // namespace

TStringList* g_HolidayLines = nullptr;
TStringList* g_HolidayEnabled = nullptr;
TStringList SolarHolidayList;
TStringList LunarHolidayList;
// Has to stay defined above g_termObjectsOwned, whose initializer sets OwnsObjects on it; globals
// of one file are initialized in order of definition.
TStringList SolarTermList;
TStringList RemindDayList;
int ShowHolidayDays = 7;

std::array<std::string, 45> LunarChars = BuiltInLunarChars();
const std::array<const char*, 45> LunarCharsTraditional{
    "初", "一", "二", "三", "四", "五", "六", "七", "八", "九", "十", "冬", "臘", "月", "廿",
    "日", "年", "閏", "立", "春", "雨", "水", "驚", "蟄", "分", "清", "明", "谷", "夏", "小",
    "滿", "芒", "種", "至", "暑", "大", "秋", "處", "白", "露", "寒", "霜", "降", "冬", "雪"};

namespace {

// The terms' code objects go with their lines.
const bool g_termObjectsOwned = (SolarTermList.OwnsObjects = true);

// The line's key, the text before its first '=', is `key`; a line without
// '=' has no key and no items.
bool HasKey(const std::string& line, const std::string& key) {
  // The size test comes first so that line[key.size()] exists. Demanding '=' there keeps key "5"
  // from matching "5.1=" and "1.1" from matching "1.11=".
  return line.size() > key.size() && line.compare(0, key.size(), key) == 0 && line[key.size()] == '=';
}

// The value of the first item named `name` (case ignored); false when none.
bool FindItem(const std::string& line, const char* name, std::string& value) {
  const size_t keyEnd = line.find('=');
  if (keyEnd == std::string::npos) return false;
  // In "5.1=Caption=May Day,Enabled=0" the scan starts after the first '=' and steps from comma to
  // comma, so a value cannot hold a comma. When the next '=' lies beyond the item's end, the item
  // has no value and counts as found with an empty string.
  for (size_t pos = keyEnd + 1; pos <= line.size();) {
    size_t end = line.find(',', pos);
    if (end == std::string::npos) end = line.size();
    const size_t eq = line.find('=', pos);
    const size_t nameEnd = eq < end ? eq : end;
    if (SameText(line.substr(pos, nameEnd - pos), name)) {
      value = eq < end ? line.substr(eq + 1, end - eq - 1) : "";
      return true;
    }
    pos = end + 1;
  }
  return false;
}

std::string Item(const std::string& line, const char* name) {
  std::string value;
  FindItem(line, name, value);
  return value;
}

bool IsEnabled(const std::string& line) {
  std::string value;
  return !FindItem(line, "Enabled", value) || value != "0";
}

bool IsLunar(const std::string& line) {
  std::string value;
  return FindItem(line, "isLunar", value) && value == "1";
}

std::string DayKey(int month, int day) { return IntToStr(month) + "." + IntToStr(day); }

struct TSolarDay {
  int year, month, day;
};

TSolarDay SolarDayOf(TDateTime date) {
  TSolarDay d;
  DecodeDate(date, d.year, d.month, d.day);
  return d;
}

// Also hands back the lunar year, in which the anniversaries of lunar holidays are counted.
std::string LunarKey(TDateTime date, uint16_t& lunarYear) {
  uint16_t month, day;
  DecodeLunarDate(date, lunarYear, month, day);
  return DayKey(month, day);
}

// A rule line (Week and Day, the weekday counted by day number within the
// month) applies on the date. Like a month without Week on its 1st, a week
// without Day falls on its first day (1, 8, .., 29; -1 the first of the
// last seven days).
bool RuleApplies(const std::string& line, TDateTime date, const TSolarDay& d) {
  std::string week, day;
  if (!FindItem(line, "Week", week)) return d.day == 1;
  // Days 1 to 7 are week 1, 8 to 14 week 2: day 15 gives 14 / 7 + 1 = 3. Week=2 with Day=7 thus
  // means the second Sunday.
  const std::string n = IntToStr((d.day - 1) / 7 + 1);
  // The first of the last seven days, 25 in a month of 31 and 22 in one of 28. Each weekday occurs
  // once from there on, so Week=-1 with a weekday finds the last one of the month.
  const int lastSeven = DaysInAMonth(d.year, d.month) - 6;
  if (!FindItem(line, "Day", day)) return (week == n && (d.day - 1) % 7 == 0) || (week == "-1" && d.day == lastSeven);
  const int weekday = IsoDayOfWeek(date);
  const std::string w = IntToStr(weekday);
  return (week == n && day == w) || (week == n && weekday == 1 && day == "-1") ||
         (week == "-1" && d.day >= lastSeven && day == w);
}

void AddValuesNamed(std::string& text, const TStringList& list, const std::string& key) {
  for (int i = 0; i < list.Count(); ++i)
    if (HasKey(list[i], key)) text += list.ValueFromIndex(i) + "\r\n";
}

bool IsChinese() { return g_LangName == "chinese" || g_LangName == "chinese traditional"; }
bool IsTraditional() { return g_LangName == "chinese traditional"; }

// The numeral and date words: LunarChars, or the built-in Traditional table.
std::string Word(size_t index) { return IsTraditional() ? LunarCharsTraditional[index] : LunarChars[index]; }

// The instants of the 24 terms of the year last asked for.
struct TTermYear {
  int year = 0;
  std::array<TDateTime, 24> instants{};
};

const TTermYear& TermsOfYear(int year) {
  static TTermYear cache;
  // One year is kept, so asking for another overwrites what earlier returned references point to.
  if (cache.year != year) {
    for (int term = 1; term <= 24; ++term) cache.instants[term - 1] = SolarTermTime(year, term, true);
    cache.year = year;
  }
  return cache;
}

}  // namespace

void FreeListObjects(TStringList& List) {
  for (int i = 0; i < List.Count(); ++i) {
    TObject* object = List.Objects(i);
    // Emptied before the delete because a list with OwnsObjects, such as SolarTermList, frees what
    // it still holds on Clear; a pointer left here would be freed twice.
    List.SetObject(i, nullptr);
    delete object;
  }
  List.Clear();
}

// The lines carry no year, so the list has to be loaded again when another year is to be shown.
void LoadSolarTermsOfYear(TDateTime ADate) {
  if (ADate == 0) ADate = Now();
  const TTermYear& terms = TermsOfYear(SolarDayOf(ADate).year);
  FreeListObjects(SolarTermList);
  for (int term = 1; term <= 24; ++term) {
    const int code = SolarTermCodes[term - 1];
    const TDateTime instant = terms.instants[term - 1];
    int year, month, day, hour, min, sec, msec;
    DecodeDate(instant, year, month, day);
    DecodeTime(instant, hour, min, sec, msec);
    // Code 203 splits into 2 and 3, giving LunarChars[20] and LunarChars[21], 雨 and 水. A code
    // below 100 has 0 as its first position, which is 立.
    const std::string name = LunarChars[18 + code / 100] + LunarChars[18 + code % 100];
    auto* object = new TIntObject;
    object->Value = code;
    SolarTermList.AddObject(Format("%d.%d=%s(%.2d:%.2d)", {month, day, name, hour, min}), object);
  }
}

void LoadHolidays(const std::string& FileName) {
  if (!FileExists(FileName)) return;
  TStringList lines;
  lines.LoadFromFile(FileName);
  SolarHolidayList.Clear();
  LunarHolidayList.Clear();
  for (int i = 0; i < lines.Count(); ++i) {
    const std::string& line = lines[i];
    if (!IsEnabled(line)) continue;
    (IsLunar(line) ? LunarHolidayList : SolarHolidayList).Add(line);
  }
}

void LoadLunarChars() {
  const std::string text = GetLangString("rsLunarChar");
  // Word 13 is bytes 26 and 27 of the text. Words past its end become empty instead of keeping the
  // previous language's characters.
  for (size_t i = 0; i < LunarChars.size(); ++i) LunarChars[i] = 2 * i < text.size() ? text.substr(2 * i, 2) : "";
}

std::string HolidayCaption(const std::string& Entry, bool Lunar, int Year) {
  std::string caption = Item(Entry, "Caption");
  std::string startText;
  int startYear;
  // A StartYear that is missing or not a number gives the plain caption. Start 1949 gives 75 in
  // 2024; in the start year or before, the result is empty without even CR LF, so the caller adds
  // no blank line.
  if (FindItem(Entry, "StartYear", startText) && TryStrToInt(startText, startYear)) {
    if (startYear >= Year) return "";
    // Widened first, since subtracting a very negative StartYear could overflow an int.
    caption += " - (" + IntToStr(int64_t(Year) - startYear) + GetLangString("rsAnniversary") + ")";
  }
  if (Lunar) caption += "*";
  return caption + "\r\n";
}

std::string HolidayShortCaption(const std::string& Entry, bool Lunar) {
  return Item(Entry, "Caption") + (Lunar ? "*" : "");
}

std::string HolidayTextForDay(int Kind, TDateTime ADate) {
  std::string text;
  if (Kind != 1) {
    uint16_t lunarYear;
    const std::string key = LunarKey(ADate, lunarYear);
    for (int i = 0; i < LunarHolidayList.Count(); ++i) {
      const std::string& line = LunarHolidayList[i];
      if (HasKey(line, key) && IsEnabled(line)) text += HolidayCaption(line, true, lunarYear);
    }
    if (Kind == 2) return text;
  }
  const TSolarDay d = SolarDayOf(ADate);
  const std::string key = DayKey(d.month, d.day), month = IntToStr(d.month);
  AddValuesNamed(text, SolarTermList, key);
  AddValuesNamed(text, RemindDayList, key);
  for (int i = 0; i < SolarHolidayList.Count(); ++i) {
    const std::string& line = SolarHolidayList[i];
    if (!IsEnabled(line)) continue;
    if (HasKey(line, key) || (HasKey(line, month) && RuleApplies(line, ADate, d)))
      text += HolidayCaption(line, false, d.year);
  }
  return text;
}

void GetUpcomingHolidays(TStrings& List, int Kind, TDateTime StartDate) {
  List.Clear();
  // With the time cut off, the dates below are whole day numbers and can equal today exactly; a
  // time of day left in would prevent the match.
  const TDateTime first = static_cast<TDateTime>(Trunc(StartDate)), today = Date();
  // StartDate is itself the first day, so 7 covers it and the six days after; 0 or less leaves
  // List empty.
  for (int k = 0; k < ShowHolidayDays; ++k) {
    const TDateTime date = first + k;
    const TSolarDay d = SolarDayOf(date);
    const std::string dateText = date == today ? GetLangString("rsToday") : MonthDayText(d.month, d.day, false);
    const auto add = [&](const std::string& when, const std::string& what) {
      List.Add(Format("[%s] %s", {when, what}));
    };
    if (Kind != 1) {
      uint16_t lunarYear;
      const std::string key = LunarKey(date, lunarYear);
      for (int i = 0; i < LunarHolidayList.Count(); ++i) {
        const std::string& line = LunarHolidayList[i];
        if (HasKey(line, key) && IsEnabled(line)) add(dateText, HolidayShortCaption(line, true));
      }
    }
    if (Kind == 2) continue;
    const std::string key = DayKey(d.month, d.day), month = IntToStr(d.month);
    for (int i = 0; i < SolarTermList.Count(); ++i)
      if (HasKey(SolarTermList[i], key)) add(dateText, SolarTermList.ValueFromIndex(i));
    for (int i = 0; i < SolarHolidayList.Count(); ++i) {
      const std::string& line = SolarHolidayList[i];
      if (!IsEnabled(line)) continue;
      if (HasKey(line, key)) {
        add(dateText, HolidayShortCaption(line, false));
      } else if (HasKey(line, month) && RuleApplies(line, date, d)) {
        std::string week;  // a rule without Week names the month
        // A month-wide entry turns up when the month's 1st is among the days scanned, and is
        // labelled with the month instead of a date.
        add(FindItem(line, "Week", week) ? dateText : LongMonthName(d.month), HolidayShortCaption(line, false));
      }
    }
  }
}

std::string LongMonthName(int Month) {
  return Month >= 1 && Month <= 12 ? GetLangString("rsLongMonth" + IntToStr(Month)) : "";
}

std::string DayText(int Day, bool ChineseNumerals) {
  if (!IsChinese() || !ChineseNumerals) return IntToStr(Day);
  // 17 becomes 十七, 25 becomes 廿五 and 31 becomes 三十一; 20 and 30 have their own lines because no
  // numeral follows their 十.
  if (Day >= 1 && Day <= 10) return Word(Day);
  if (Day >= 11 && Day <= 19) return Word(10) + Word(Day - 10);
  if (Day == 20) return Word(2) + Word(10);
  if (Day >= 21 && Day <= 29) return Word(14) + Word(Day - 20);
  if (Day == 30) return Word(3) + Word(10);
  if (Day >= 31 && Day <= 33) return Word(3) + Word(10) + Word(Day - 30);
  return "";
}

std::string MonthDayText(int Month, int Day, bool ChineseNumerals) {
  if (!IsChinese()) return Format("%s %d", {LongMonthName(Month), Day});
  if (!ChineseNumerals) return Format("%d%s%d%s", {Month, LunarChars[13], Day, LunarChars[15]});
  return LongMonthName(Month) + DayText(Day, true) + Word(15);
}

std::string YearText(int Year, bool ChineseNumerals) {
  if (!IsChinese() || !ChineseNumerals) return IntToStr(Year);
  // Without abs a negative year would give negative remainders and so indexes outside
  // ChineseDigits. Digits are spelled one by one, 2024 as 2, 0, 2, 4, and anything above the
  // thousands is cut off.
  const int y = std::abs(Year);
  return Format("%s%s%s%s%s", {ChineseDigits[y / 1000 % 10], ChineseDigits[y / 100 % 10], ChineseDigits[y / 10 % 10],
                               ChineseDigits[y % 10], Word(16)});
}

std::string DateText(int Year, int Month, int Day, bool ChineseNumerals) {
  if (!IsChinese()) return Format("%s %d, %.4d", {LongMonthName(Month), Day, Year});
  if (ChineseNumerals) return YearText(Year, true) + MonthDayText(Month, Day, true);
  return Format("%d%s%d%s%d%s", {Year, LunarChars[16], Month, LunarChars[13], Day, LunarChars[15]});
}
