#pragma once
// Weather as text: the "<#…>" weather placeholders filled from a weather
// record, the translation of the sources' condition and wind words into the
// user's language, the city-code lookup of a weather source, and the
// summary of one day used for hints.
#include <string>

#include "online/wkNetWeatherBase.h"
#include "platform/rtl/DateTime.h"

// Text with the weather placeholders filled from Info, the days counted from
// Date (0: now).
std::string ReplaceWeatherMacros(const std::string& Text, const TWeatherInfo& Info, TDateTime Date = 0);

// Text with the first occurrence of Macro (found without regard to case)
// replaced by Value; unchanged when Macro is absent.
std::string ReplaceFirstText(const std::string& Macro, const std::string& Text, const std::string& Value);
// The same with a decimal Value, or '' when Value is NoData (or, for the
// non-negative form, below 0).
std::string ReplaceFirstNumber(const std::string& Macro, const std::string& Text, int Value, int NoData);
std::string ReplaceFirstNonNegative(const std::string& Macro, const std::string& Text, int Value, int NoData);

// A source's condition text in the user's language; unchanged when no
// translation table exists.
std::string TranslateWeatherDesc(const std::string& Desc);
// A wind direction and level in the user's language.
std::string TranslateWind(const std::string& Direction, const std::string& Level);

// The file Name of the current language folder, else the English one; ''
// when neither exists.
std::string LanguageFile(const std::string& Name);

// The city's code for a kind of source; '' when the city is blank, no table
// exists or the table has none.
std::string CityCodeLookup(const std::string& City, const std::string& CodeType);
// The city-code table of a kind of source, of the language folder or else
// the English one; '' when neither has it.
std::string CityCodeTable(const std::string& CodeType);
// The kind of code passed to CityCodeLookup for a plug-in's CodeType; ''
// for kinds without a table ("CustomCity" and unknown ones).
std::string CityLookupKind(const std::string& CodeType);
// Whether Code can be a city code of the kind CodeType: any text but a blank
// one, and for "OpenMeteo" only "latitude,longitude".
bool CityCodeFits(const std::string& Code, const std::string& CodeType);
// The code of City for the plug-in Plugin: Code when it fits the plug-in's
// kind, else the one its kind's table gives (in the table of another
// language folder when the language's own lacks the city: the first start
// and the address lookup name cities in Chinese); Code when none does.
std::string PluginCityCode(const std::string& City, const std::string& Code, const std::string& Plugin);

// The multi-line summary of day Day of Info (for hints), the moon phase
// taken for Date.
std::string WeatherSummaryText(int Day, const TWeatherInfo& Info, TDateTime Date);
