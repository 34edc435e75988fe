#pragma once
// The weather record that every weather source fills and every weather
// display reads, its cache file, and the small routines around it: the
// condition names, the icon of a condition, the description of a plug-in,
// the city-code readers, the part of the day, the wind level of a speed and
// the conditions of Chinese forecast words.
#include <array>
#include <cstdint>
#include <string>

#include "platform/rtl/DateTime.h"

// The value of an integer field that the source did not deliver.
inline constexpr int32_t DEF_NULLVALUE = -9999;
inline constexpr double NoVisibility = -9999.0;

// A weather condition, 0..38; stored in files by name.
using TWeatherCondition = uint8_t;
inline constexpr TWeatherCondition wcNA = 38;
inline constexpr int MaxWeatherDays = 10;
// The plug-in of a settings file that names none.
inline constexpr const char* DefaultWeatherPlugin = "OpenMeteo";
// How long (in days) downloaded weather stays fresh: older weather is
// refreshed at start and shown as out of date.
inline constexpr double WeatherFreshDays = 3.0 / 24;

struct TWind {
  std::string Direction, Level;
  int32_t Speed = DEF_NULLVALUE;
  bool operator==(const TWind&) const = default;
};

struct TBarometer {
  std::string Value, Desc;
  bool operator==(const TBarometer&) const = default;
};

struct TUltraviolet {
  int32_t Value = DEF_NULLVALUE;
  std::string Desc;
  bool operator==(const TUltraviolet&) const = default;
};

struct TMoon {
  std::string Reserved1, Reserved2;
  bool operator==(const TMoon&) const = default;
};

// One part of a forecast day.
struct TDayPartInfo {
  TWeatherCondition wType = wcNA;
  std::string Desc;
  TWind Wind;
  int32_t ppcp = DEF_NULLVALUE;
  int32_t hmid = DEF_NULLVALUE;
  bool operator==(const TDayPartInfo&) const = default;
};

// One forecast day.
struct TDayInfo {
  std::string Reserved1;
  int32_t hi = DEF_NULLVALUE;
  int32_t low = DEF_NULLVALUE;
  std::string Reserved2, Reserved3;
  TDayPartInfo am, pm, night;
  bool operator==(const TDayInfo&) const = default;
};

// The current conditions.
struct TTodayInfo {
  std::string Lsup, Reserved1, Reserved2;
  int32_t Tmp = DEF_NULLVALUE;
  int32_t flik = DEF_NULLVALUE;
  std::string desc;
  TWeatherCondition wType = wcNA;
  TBarometer bar;
  TWind wind;
  int32_t hmid = DEF_NULLVALUE;
  double vis = NoVisibility;
  TUltraviolet uv;
  int32_t dewp = DEF_NULLVALUE;
  TMoon moon;
  bool operator==(const TTodayInfo&) const = default;
};

struct TCityInfo {
  std::string Name;      // shown to the user, passed to plug-ins as "City"
  std::string Code;      // the source's code of the city, "CityCode"
  std::string CodeType;  // the kind of code
  std::string Plugins = "WeatherTekoni";  // a plug-in name or a plug-in file's path
  bool operator==(const TCityInfo&) const = default;
};

// The weather of one city. A default-made record holds the no-data values.
struct TWeatherInfo {
  TCityInfo City;
  TDateTime LastUpdate = 0;  // when the source last delivered; 0 never
  TTodayInfo Today;
  std::array<TDayInfo, MaxWeatherDays> Days;  // Days[n] is today + n
  int32_t DayNums = 0;                        // forecast days held, 0..10
  std::string CacheFile;  // an item's own cache file; never in a cache file
  bool operator==(const TWeatherInfo&) const = default;
};

// The description of a weather plug-in.
struct TWeatherPlugin {
  std::string Caption, Author, Name, CodeType, Desc;
  bool operator==(const TWeatherPlugin&) const = default;
};

// The weather of the program's own city (GUI thread only).
extern TWeatherInfo g_WeatherInfo;

void ClearDayPartInfo(TDayPartInfo& Part);
void ClearDayInfo(TDayInfo& Day);
void ClearTodayInfo(TTodayInfo& Today);
// Clears the weather; City, DayNums and CacheFile stay.
void ClearWeatherInfo(TWeatherInfo& Info);

// Reads a cache file over Info (without clearing it first), its days counted
// to the date of Now() (a download dated later counts as today's); nothing
// when the file does not exist.
void LoadWeatherCache(const std::string& FileName, TWeatherInfo& Info);
// Copies the values of Src that hold data over Dest.
void MergeWeatherInfo(TWeatherInfo& Dest, const TWeatherInfo& Src);
// The day change: today's conditions cleared, the forecast moved Days days
// (all cleared from 10 on; none moved for a negative count, the clock set back).
void ShiftWeatherDays(TWeatherInfo& Info, int Days);

// The name of a condition; "NA" for 38 and for anything outside 0..38.
std::string ConditionName(int Condition);
// The condition of a name, compared with case; 38 for anything else.
TWeatherCondition ConditionCode(const std::string& Name);
// The picture of a condition in an icon set (IconDir ends in '/').
std::string WeatherIconFile(int Condition, const std::string& IconDir);

// Reads the description file of the plug-in Name; false, Plugin unchanged,
// when there is none.
bool ReadWeatherPlugin(const std::string& Name, TWeatherPlugin& Plugin);
// The value of City in [stations] of a plain INI file; '' when missing.
std::string ReadStationCode(const std::string& City, const std::string& IniFile);
// The value of Key (without regard to case) in an enciphered table of
// Name=Value lines; '' when the file or the key is missing.
std::string ReadEncryptedValue(const std::string& Key, const std::string& FileName);

// The part of the day of Time's hour (0: now): 0 morning (5..12),
// 1 afternoon (13..18), 2 night.
int DayPart(TDateTime Time = 0);
// The wind force level 0..12 of a speed in miles per hour.
int MilePerHourToWindLevel(int Value);
// The condition name of one Chinese forecast phrase, in its day or night
// form; '' when the phrase is not known.
std::string DescWordToWeatherType(const std::string& Desc, bool Night);
// The day and night conditions of a forecast text such as "多云转晴".
void DescToWeatherTypeStr(const std::string& Value, std::string& Day, std::string& Night);
