#pragma once
// The program-wide calendar lists (holiday definitions, the year's solar
// terms, the days with reminders), what falls on a day and in the days ahead,
// the lunar calendar words of the current language and date texts in it.
//
// A holiday definition line is Key=Items: Key "M.D" for a fixed solar or
// lunar date, "M" for a rule within month M; Items are Name=Value entries
// joined by ',', found by name without regard to case (Caption, Enabled,
// isLunar, StartYear, Week, Day). Everything here runs on the GUI thread.
#include <array>
#include <string>

#include "platform/rtl/Classes.h"
#include "platform/rtl/DateTime.h"

// The holiday file's lines as loaded, and beside each, at the same index,
// its flag line Caption "=" "1" (enabled) or "0"; the main window creates
// and frees them.
extern TStringList* g_HolidayLines;
extern TStringList* g_HolidayEnabled;
// The enabled definition lines of the holiday file that are not lunar, and
// the enabled lunar ones, each in file order (LoadHolidays).
extern TStringList SolarHolidayList;
extern TStringList LunarHolidayList;
// 24 lines "M.D=Name(hh:mm)" of one year's solar terms, each with a
// TIntObject holding the term's code (LoadSolarTermsOfYear).
extern TStringList SolarTermList;
// Lines "M.D=Text" of the days that have reminders (filled by the event store).
extern TStringList RemindDayList;

// [system] ShowHolidayDays: how many days GetUpcomingHolidays looks ahead.
extern int ShowHolidayDays;

// The lunar calendar words, two bytes each: 0 the prefix of days 1..10
// (初), 1..10 the numerals, 11 and 12 the words of months 11 and 12, 13 month,
// 14 the prefix of days 21..29 (廿), 15 day, 16 year, 17 leap; 18..44 the 27
// characters of the solar-term names. Built in as Simplified Chinese and
// replaced by LoadLunarChars.
extern std::array<std::string, 45> LunarChars;
// The same words in Traditional Chinese, never replaced.
extern const std::array<const char*, 45> LunarCharsTraditional;

// For the terms 1 (立春) .. 24 (大寒): 100 * a + b, the positions a and b of
// the name's two characters among LunarChars 18..44.
inline constexpr std::array<int, 24> SolarTermCodes{1,  203,  405,  106,  708,  902,  10, 1112, 1314, 1015, 1116, 1716,
                                                    18, 1916, 2021, 1806, 2221, 2324, 25, 1126, 1726, 2515, 1122, 1722};

// Frees every object of the list and clears it.
void FreeListObjects(TStringList& List);

// Fills SolarTermList with the terms of ADate's year (0: now), named by
// LunarChars.
void LoadSolarTermsOfYear(TDateTime ADate);
// Reloads both holiday lists from the file; a missing file keeps them.
void LoadHolidays(const std::string& FileName);
// Fills LunarChars from the language text rsLunarChar, two bytes a word.
void LoadLunarChars();

// The day's captions, one a line, each followed by CR LF: Kind 1 the solar
// part (solar terms, reminder days, solar holidays and rules), 2 the lunar
// holidays, any other both (lunar first).
std::string HolidayTextForDay(int Kind, TDateTime ADate);
// Fills List with "[date] caption" for every holiday and solar term of the
// ShowHolidayDays days from StartDate; Kind as above.
void GetUpcomingHolidays(TStrings& List, int Kind, TDateTime StartDate);
// The caption of a definition line for HolidayTextForDay, with its
// anniversary in Year when it has a StartYear ('' before it), "*" for a
// lunar one, ending in CR LF.
std::string HolidayCaption(const std::string& Entry, bool Lunar, int Year);
// The Caption entry, with "*" for a lunar one.
std::string HolidayShortCaption(const std::string& Entry, bool Lunar);

// The long name of month 1..12 in the current language ('' for another).
std::string LongMonthName(int Month);
// Date words of the current language; Chinese numerals only in the Chinese
// languages (Simplified and Traditional).
std::string DayText(int Day, bool ChineseNumerals);
std::string MonthDayText(int Month, int Day, bool ChineseNumerals);
std::string YearText(int Year, bool ChineseNumerals);
std::string DateText(int Year, int Month, int Day, bool ChineseNumerals);
