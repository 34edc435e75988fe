#pragma once
// The text macros of skins: "<#Name>" placeholders for the date and time,
// the lunar calendar, countdowns, the moon and the sun, the star sign,
// random numbers, paths, and the system's disk, memory, processor, network
// and volume figures. Each macro is replaced at its first occurrence.
#include <functional>
#include <string>

#include "platform/rtl/DateTime.h"

// Expands Text for ADate (when 0, the moment of this tick: vcl::TickNow()).
// GUI thread.
std::string ReplaceMacros(const std::string& Text, TDateTime ADate);

// Text with the first occurrence of Macro (without case, double-byte aware)
// replaced by Value.
std::string ReplaceFirst(const std::string& Macro, const std::string& Text, const std::string& Value);
std::string ReplaceFirstInt(const std::string& Macro, const std::string& Text, int64_t Value);
std::string ReplaceFirstFloat(const std::string& Macro, const std::string& Text, double Value);
// "0" + S when S is one character long.
std::string PadTwoDigits(const std::string& S);

// Set when a countdown's moment is the current second; the text item reads
// and clears it.
extern bool g_CountdownReached;

// The open-file dialog that asks for a missing player: the chosen file, ''
// for Cancel. Filter is a file-name pattern. A file dialog by default.
struct TOpenDialogRequest {
  std::string Title, Filter, DefaultExt;
};
extern std::function<std::string(const TOpenDialogRequest& Request)> g_AskOpenFileName;

// The coordinates of a city for the sun macros ('' the weather city):
// Latitude north positive, Longitude west positive, in degrees. Until the
// city table is wired in, it leaves the values it is given.
extern std::function<void(double& Latitude, double& Longitude, const std::string& City)> g_CityCoordinates;

// The weather placeholders of the program's city in a panel text, filled
// after ReplaceMacros. The text as it is until the weather is wired in.
extern std::function<std::string(const std::string& Text)> g_ExpandWeatherMacros;
