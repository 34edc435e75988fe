#pragma once
// The XML weather feed: the current conditions and ten days of a city,
// written into a weather cache file.
#include <string>

#include "online/uWeatherPages.h"

namespace xml {
class TXmlElem;
}

// The feed server's address, without a trailing "/": [system] WeatherComServer,
// read before runs start.
extern std::string g_WeatherComServer;

// Fetches the feed of the parameters' CityCode (through their proxy) and
// writes it into their WeatherInfoFile; true when a feed with weather came
// and was written.
bool GetWeatherComPlugins(const std::string& aParams);
// Out := the cache keys of a feed: [system] LastUpdate and DayNums 10 first,
// then [Today] from "cc" and [DayN] from the days of "dayf", replacing what
// the file held in [Today] and [Day0]..[Day9]. False, Out empty, for a text
// that is no XML or holds neither.
bool ParseWeatherComXml(const std::string& Xml, TWeatherCacheWriter& Out);
// The same written into IniFile, which changes only on success.
bool ParseWeatherComXml(const std::string& Xml, const std::string& IniFile);
// Section "Day" + n from a feed's "day" element.
void ParseWeatherComDay(xml::TXmlElem& Day, int n, TWeatherCacheWriter& Out);
// The condition name of a feed icon code 0..47; "NA" for anything else.
std::string WeatherComIconToCondition(const std::string& Code);
