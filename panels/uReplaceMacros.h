#pragma once
// The text macros of skins: "<#Name>" placeholders for the date and time,
// the lunar calendar, countdowns, the moon and the sun, the star sign,
// random numbers, paths, and the system's disk, memory, processor, network
// and volume figures. Each macro is replaced at its first occurrence.
#include <string>

#include "platform/rtl/DateTime.h"

// Expands Text for ADate (Now when 0). GUI thread.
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
