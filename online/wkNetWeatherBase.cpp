/*
 * Reads the INI cache file of a weather source into a TWeatherInfo record and merges, shifts and
 * clears such records. LoadWeatherCache lines the file's days up with today's date, and
 * MergeWeatherInfo lays a newer record over an older one. Both depend on the no-data values
 * (DEF_NULLVALUE, NoVisibility, wcNA, empty text): reading puts them in for missing keys, and
 * merging skips them. Conditions are numbers in memory but names in files, and one name table
 * serves both directions. The remaining routines look up icons, plug-in descriptions and city
 * codes, and turn hours, wind speeds and Chinese forecast phrases into the values the record uses.
 */
#include "online/wkNetWeatherBase.h"

#include <algorithm>
#include <cmath>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Profile.h"
#include "wkUnits/FReplace.h"
#include "wkUnits/wkEncrypt.h"
#include "wkUnits/wkGlobals.h"

TWeatherInfo g_WeatherInfo;

namespace {

// The position in this table is the condition's code, so the order must stay in step with the
// codes. The names are also what cache files store and the keys looked up in an icon set's
// weather.ini; after a renaming, older files read back as wcNA.
const char* const kConditionNames[wcNA + 1] = {
    // by code, 0..38
    "Sunny",
    "CloudyLightPartly",
    "CloudyPartly",
    "CloudyMostly",
    "SunnyHot",
    "Cloudy",
    "RainLight",
    "Rain",
    "RainHeavy",
    "ShowerLight",
    "Shower",
    "ShowerHeavy",
    "LighteningLight",
    "Lightening",
    "Thunderstorms",
    "RainIcyLight",
    "RainIcy",
    "RainIcyHeavy",
    "Hail",
    "SnowRainMix",
    "SnowLight",
    "Snow",
    "Snowflakes",
    "SnowHeavy",
    "SnowWindy",
    "Dust",
    "Fog",
    "Haze",
    "Smoke",
    "Windy",
    "Frigid",
    "Night_Clear",
    "Night_CloudyLightPartly",
    "Night_CloudyPartly",
    "Night_CloudyMostly",
    "Night_Rain",
    "Night_Thunderstorms",
    "Night_Snow",
    "NA"};

// Day and Night hold condition names spelled as in kConditionNames, not codes; a spelling missing
// there would become wcNA in ConditionCode.
struct TDescWord {
  const char* Phrase;
  const char* Day;
  const char* Night;
};

// Phrases are compared whole, so "小雨-中雨" needs its own row and the order of the rows does not
// matter.
const TDescWord kDescWords[] = {
    {"晴", "Sunny", "Night_Clear"},
    {"薄云", "CloudyLightPartly", "Night_CloudyLightPartly"},
    {"晴间多云", "CloudyLightPartly", "Night_CloudyLightPartly"},
    {"少云", "CloudyPartly", "Night_CloudyPartly"},
    {"多云间晴", "CloudyPartly", "Night_CloudyPartly"},
    {"多云", "CloudyMostly", "Night_CloudyMostly"},
    {"阴", "Cloudy", "Night_CloudyMostly"},
    {"小雨", "RainLight", "RainLight"},
    {"雨", "Rain", "Rain"},
    {"中雨", "Rain", "Rain"},
    {"小雨-中雨", "Rain", "Rain"},
    {"大雨", "RainHeavy", "RainHeavy"},
    {"小阵雨", "ShowerLight", "Night_Thunderstorms"},
    {"阵雨", "Shower", "Night_Thunderstorms"},
    {"大阵雨", "ShowerHeavy", "Night_Thunderstorms"},
    {"小雷雨", "LighteningLight", "Night_Thunderstorms"},
    {"雷雨", "Lightening", "Night_Thunderstorms"},
    {"暴雨", "Lightening", "Night_Thunderstorms"},
    {"大雨-暴雨", "Lightening", "Night_Thunderstorms"},
    {"雷暴", "Thunderstorms", "Night_Thunderstorms"},
    {"大雷雨", "Thunderstorms", "Night_Thunderstorms"},
    {"暴雨-大暴雨", "Thunderstorms", "Night_Thunderstorms"},
    {"小冰雨", "RainIcyLight", "Night_Rain"},
    {"中冰雨", "RainIcy", "Night_Rain"},
    {"冰雨", "RainIcy", "Night_Rain"},
    {"大冰雨", "RainIcyHeavy", "Night_Rain"},
    {"冰雹", "Hail", "Night_Snow"},
    {"雨加雪", "SnowRainMix", "Night_Snow"},
    {"小雪", "SnowLight", "Night_Snow"},
    {"雪", "Snow", "Night_Snow"},
    {"中雪", "Snow", "Night_Snow"},
    {"雪花", "Snowflakes", "Night_Snow"},
    {"大雪", "SnowHeavy", "Night_Snow"},
    {"风雪", "SnowWindy", "Night_Snow"},
    {"尘", "Dust", "Night_CloudyMostly"},
    {"雾", "Fog", "Night_CloudyMostly"},
    {"薄雾", "Haze", "Night_CloudyMostly"},
    {"烟", "Smoke", "Night_CloudyMostly"},
    {"风", "Windy", "Night_Clear"},
    {"寒冷", "Frigid", "Night_Snow"},
};

// A name of a file in a given folder, not a path that leaves it.
bool IsPlainFileName(const std::string& Name) {
  // ExtractFileName drops a folder part, so a name that has one no longer equals itself. "." and
  // ".." contain no separator and have to be refused separately.
  return !Name.empty() && Name != "." && Name != ".." && ExtractFileName(Name) == Name;
}

// Writers put the date-time in their locale's notation: "." or ",".
TDateTime ReadLastUpdate(const win::TIniFile& Ini) {
  std::string text = Ini.ReadString("system", "LastUpdate", "");
  // The value is a day count with a fraction: "45000,5" becomes "45000.5". Missing or unreadable
  // text gives 0, which stands for never updated.
  std::replace(text.begin(), text.end(), ',', '.');
  return StrToFloatDef(text, 0);
}

// 3 when the file does not say; what it says kept to 0..10.
int ReadDayNums(const win::TIniFile& Ini) {
  // A missing key and a stored 0 differ: the first means 3 days, the second none. The clamp keeps
  // the count usable as a bound for Days, so 14 becomes 10 and -1 becomes 0.
  if (!Ini.ValueExists("system", "DayNums")) return 3;
  return std::clamp(Ini.ReadInteger("system", "DayNums", 0), 0, MaxWeatherDays);
}

// Each field read here is overwritten even when its key is missing, then with its no-data value.
// Fields without a key here, such as wind and moon, keep what Today held.
void ReadToday(const win::TIniFile& Ini, TTodayInfo& Today) {
  const char* const s = "Today";
  Today.Lsup = Ini.ReadString(s, "Lsup", "");
  Today.Tmp = Ini.ReadInteger(s, "Tmp", DEF_NULLVALUE);
  Today.flik = Ini.ReadInteger(s, "flik", DEF_NULLVALUE);
  Today.desc = Ini.ReadString(s, "desc", "");
  Today.wType = ConditionCode(Ini.ReadString(s, "wType", ""));
  Today.bar.Value = Ini.ReadString(s, "bar_Value", "");
  Today.bar.Desc = Ini.ReadString(s, "bar_Desc", "");
  Today.hmid = Ini.ReadInteger(s, "hmid", DEF_NULLVALUE);
  Today.vis = Ini.ReadFloat(s, "vis", NoVisibility);
  Today.uv.Value = Ini.ReadInteger(s, "uv_value", DEF_NULLVALUE);
  Today.uv.Desc = Ini.ReadString(s, "uv_Desc", "");
  Today.dewp = Ini.ReadInteger(s, "dewp", DEF_NULLVALUE);
}

// Part is the prefix of the keys: "am" reads am_wType, am_Wind_Speed and so on from the day's
// section.
void ReadDayPart(const win::TIniFile& Ini, const std::string& Section, const std::string& Part, TDayPartInfo& Info) {
  Info.wType = ConditionCode(Ini.ReadString(Section, Part + "_wType", ""));
  Info.Desc = Ini.ReadString(Section, Part + "_Desc", "");
  Info.Wind.Direction = Ini.ReadString(Section, Part + "_Wind_Direction", "");
  Info.Wind.Level = Ini.ReadString(Section, Part + "_Wind_Level", "");
  Info.Wind.Speed = Ini.ReadInteger(Section, Part + "_Wind_Speed", DEF_NULLVALUE);
  Info.ppcp = Ini.ReadInteger(Section, Part + "_ppcp", DEF_NULLVALUE);
  Info.hmid = Ini.ReadInteger(Section, Part + "_hmid", DEF_NULLVALUE);
}

// Index counts from the day of the download, as the file's sections do, and not from today;
// LoadWeatherCache converts between the two.
void ReadDay(const win::TIniFile& Ini, int Index, TDayInfo& Day) {
  const std::string section = "Day" + IntToStr(Index);
  Day.hi = Ini.ReadInteger(section, "hi", DEF_NULLVALUE);
  Day.low = Ini.ReadInteger(section, "low", DEF_NULLVALUE);
  ReadDayPart(Ini, section, "am", Day.am);
  ReadDayPart(Ini, section, "pm", Day.pm);
  ReadDayPart(Ini, section, "night", Day.night);
}

void MergeText(std::string& Dest, const std::string& Src) {
  if (!Src.empty()) Dest = Src;
}

// Only DEF_NULLVALUE counts as missing, so 0 and ordinary negative temperatures do replace the old
// number.
void MergeNumber(int32_t& Dest, int32_t Src) {
  if (Src != DEF_NULLVALUE) Dest = Src;
}

// The wind goes whole, its empty texts too, when any of it holds data.
void MergeWind(TWind& Dest, const TWind& Src) {
  // Copying the whole struct keeps an old direction from being paired with a new level. If only
  // Level "3" arrives, the old direction is emptied and the old speed becomes DEF_NULLVALUE. A
  // speed of 0 alone does not count as data.
  if (!Src.Direction.empty() || !Src.Level.empty() || Src.Speed > 0) Dest = Src;
}

void MergeDayPart(TDayPartInfo& Dest, const TDayPartInfo& Src) {
  if (Src.wType != wcNA) Dest.wType = Src.wType;
  MergeText(Dest.Desc, Src.Desc);
  MergeWind(Dest.Wind, Src.Wind);
  MergeNumber(Dest.ppcp, Src.ppcp);
  MergeNumber(Dest.hmid, Src.hmid);
}

void MergeToday(TTodayInfo& Dest, const TTodayInfo& Src) {
  MergeText(Dest.Lsup, Src.Lsup);
  MergeText(Dest.Reserved1, Src.Reserved1);
  MergeText(Dest.Reserved2, Src.Reserved2);
  // The temperature and the felt one only together.
  if (Src.Tmp != DEF_NULLVALUE && Src.flik != DEF_NULLVALUE) {
    Dest.Tmp = Src.Tmp;
    Dest.flik = Src.flik;
  }
  MergeText(Dest.desc, Src.desc);
  if (Src.wType != wcNA) Dest.wType = Src.wType;
  MergeText(Dest.bar.Value, Src.bar.Value);
  MergeText(Dest.bar.Desc, Src.bar.Desc);
  MergeWind(Dest.wind, Src.wind);
  MergeNumber(Dest.hmid, Src.hmid);
  if (Src.vis != NoVisibility) Dest.vis = Src.vis;
  // The value must be above 0 to replace the old one, which excludes both 0 and DEF_NULLVALUE.
  if (Src.uv.Value > 0) Dest.uv.Value = Src.uv.Value;
  MergeText(Dest.uv.Desc, Src.uv.Desc);
  MergeNumber(Dest.dewp, Src.dewp);
  MergeText(Dest.moon.Reserved1, Src.moon.Reserved1);
  MergeText(Dest.moon.Reserved2, Src.moon.Reserved2);
}

void MergeDay(TDayInfo& Dest, const TDayInfo& Src) {
  MergeText(Dest.Reserved1, Src.Reserved1);
  MergeText(Dest.Reserved2, Src.Reserved2);
  MergeText(Dest.Reserved3, Src.Reserved3);
  MergeNumber(Dest.hi, Src.hi);
  MergeNumber(Dest.low, Src.low);
  MergeDayPart(Dest.am, Src.am);
  MergeDayPart(Dest.pm, Src.pm);
  MergeDayPart(Dest.night, Src.night);
}

}  // namespace

// Assigning a fresh object restores the member defaults, so the no-data values are defined only in
// the type.
void ClearDayPartInfo(TDayPartInfo& Part) { Part = TDayPartInfo{}; }

void ClearDayInfo(TDayInfo& Day) { Day = TDayInfo{}; }

void ClearTodayInfo(TTodayInfo& Today) { Today = TTodayInfo{}; }

void ClearWeatherInfo(TWeatherInfo& Info) {
  Info.LastUpdate = 0;
  ClearTodayInfo(Info.Today);
  for (TDayInfo& day : Info.Days) ClearDayInfo(day);
}

void LoadWeatherCache(const std::string& FileName, TWeatherInfo& Info) {
  if (!FileExists(FileName)) return;
  // One reading of the file, also while a run writes it.
  const win::TProfileSnapshot snapshot;
  const win::TIniFile ini(FileName);
  Info.LastUpdate = ReadLastUpdate(ini);
  Info.DayNums = ReadDayNums(ini);
  // Whole days from the download to today; a download dated later counts as today's.
  const double elapsed = std::max(0.0, std::trunc(Date()) - std::trunc(Info.LastUpdate));
  // Calendar days count, not hours: weather fetched at 45000.9 and read at 45002.1 is 2 days old.
  // Current conditions are taken only on the day of the download, while the forecast can still
  // serve later.
  if (elapsed == 0) ReadToday(ini, Info.Today);
  // Past this point elapsed is below DayNums, hence at most 9, so the cast to int and the indexes
  // below stay in range. A LastUpdate of 0 gives a huge age and ends here.
  if (elapsed >= Info.DayNums) return;
  const int skipped = static_cast<int>(elapsed);
  // With 7 days in the file and 2 elapsed, Day2 to Day6 land in Days[0] to Days[4]. Later entries
  // are not touched.
  for (int r = 0; r < Info.DayNums - skipped; ++r) ReadDay(ini, r + skipped, Info.Days[r]);
}

void MergeWeatherInfo(TWeatherInfo& Dest, const TWeatherInfo& Src) {
  if (Src.LastUpdate != 0) Dest.LastUpdate = Src.LastUpdate;
  MergeToday(Dest.Today, Src.Today);
  // DayNums is a plain field that a source may set, so the array's size limits the loop as well.
  for (int i = 0; i < std::min(Src.DayNums, MaxWeatherDays); ++i) MergeDay(Dest.Days[i], Src.Days[i]);
  // The count only grows. Merging 3 days over a record of 7 renews the first three and leaves the
  // other four and the count of 7 in place.
  if (Src.DayNums > 0 && Dest.DayNums < Src.DayNums) Dest.DayNums = Src.DayNums;
}

void ShiftWeatherDays(TWeatherInfo& Info, int Days) {
  ClearTodayInfo(Info.Today);
  // A clock set back leaves the forecast where it is.
  if (Days <= 0) return;
  // Going upwards, each entry is read before it is overwritten. For Days = 3, Days[0] takes
  // Days[3], Days[6] takes Days[9], and Days[7] to Days[9] are cleared. Subtracting on the right
  // avoids the overflow that n + Days could have with a huge count.
  for (int n = 0; n < MaxWeatherDays; ++n) Info.Days[n] = Days < MaxWeatherDays - n ? Info.Days[n + Days] : TDayInfo{};
}

std::string ConditionName(int Condition) {
  return kConditionNames[Condition >= 0 && Condition <= wcNA ? Condition : wcNA];
}

TWeatherCondition ConditionCode(const std::string& Name) {
  // The loop can stop before wcNA because "NA" and an unknown name share the final return.
  for (int code = 0; code < wcNA; ++code)
    if (Name == kConditionNames[code]) return static_cast<TWeatherCondition>(code);
  return wcNA;
}

std::string WeatherIconFile(int Condition, const std::string& IconDir) {
  // The condition's name is the key in [setting], and its value is a file name without extension:
  // "sun" gives IconDir + "sun.png". A missing entry leads to na.png.
  std::string name = win::GetPrivateProfileString("setting", ConditionName(Condition), "na", IconDir + "weather.ini");
  // A picture of the set's own folder only.
  if (!IsPlainFileName(name)) name = "na";
  return IconDir + name + ".png";
}

bool ReadWeatherPlugin(const std::string& Name, TWeatherPlugin& Plugin) {
  // Name becomes part of a path, so one with a folder part is refused before the disk is touched.
  if (!IsPlainFileName(Name)) return false;
  const std::string file = g_AppPath + "Plugins/Weather/" + Name + ".ini";
  if (!FileExists(file)) return false;
  const win::TIniFile ini(file);
  Plugin.Caption = ini.ReadString("system", "Caption", "");
  Plugin.Author = ini.ReadString("system", "Author", "");
  Plugin.Name = Name;
  Plugin.CodeType = ini.ReadString("system", "CodeType", "");
  Plugin.Desc = ini.ReadString("system", "Desc", "");
  return true;
}

std::string ReadStationCode(const std::string& City, const std::string& IniFile) {
  return win::GetPrivateProfileString("stations", City, "", IniFile);
}

std::string ReadEncryptedValue(const std::string& Key, const std::string& FileName) {
  if (!FileExists(FileName)) return "";
  std::string text;
  try {
    // The table is deciphered into memory, and an Exception raised on the way gives the same empty
    // result as a missing key, so callers cannot tell the two apart.
    DecryptFileToText(FileName, g_CityCodePassPhrase, text);
  } catch (const Exception&) {
    return "";
  }
  TStringList lines;
  lines.SetText(text);
  return lines.Values(Key);
}

// Whole hours decide: 12:59 is still morning, 18:59 still afternoon, and 0:00 to 4:59 belongs to
// the night. As 0 stands for now, a bare time of day of exactly midnight cannot be passed.
int DayPart(TDateTime Time) {
  int hour, min, sec, msec;
  DecodeTime(Time == 0 ? Now() : Time, hour, min, sec, msec);
  if (hour >= 5 && hour <= 12) return 0;
  if (hour >= 13 && hour <= 18) return 1;
  return 2;
}

int MilePerHourToWindLevel(int Value) {
  // Upper bounds in km/h of the levels 1..11; each bound is the next level's.
  static const double kBounds[] = {5.5, 12, 19.5, 28.5, 39, 51, 62, 75, 88, 103, 118};
  // For 10 mph this is 16.093 km/h, which is not below 12 but is below 19.5, so the level is 3. At
  // 73 mph (117.5) it is 11 and at 74 mph (119.1) 12. Negative speeds, DEF_NULLVALUE included, end
  // as level 0.
  const double kmh = Value * 1.6093;
  if (kmh < 1.1) return 0;
  for (int level = 1; level <= 11; ++level)
    if (kmh < kBounds[level - 1]) return level;
  return 12;
}

// The empty result for an unknown phrase becomes wcNA when passed to ConditionCode.
std::string DescWordToWeatherType(const std::string& Desc, bool Night) {
  for (const TDescWord& word : kDescWords)
    if (Desc == word.Phrase) return Night ? word.Night : word.Day;
  return "";
}

void DescToWeatherTypeStr(const std::string& Value, std::string& Day, std::string& Night) {
  static const std::string kTurn = "转";
  // The position is in bytes and counts from 1, with 0 for not found, hence the p - 1 below.
  const int p = MbcsPos(Value, kTurn, static_cast<int>(Value.size()), static_cast<int>(kTurn.size()), 1);
  if (p == 0) {
    // Without a turn the one phrase describes both halves: "晴" gives Sunny and Night_Clear.
    Day = DescWordToWeatherType(Value, false);
    Night = DescWordToWeatherType(Value, true);
    return;
  }
  // "多云转晴" gives CloudyMostly for the day and Night_Clear for the night. Each half is looked up on
  // its own, so an unknown one empties only its own result. Value must not be the same string as
  // Day, which is written before Value is read again.
  Day = DescWordToWeatherType(Value.substr(0, p - 1), false);
  Night = DescWordToWeatherType(Value.substr(p - 1 + kTurn.size()), true);
}
