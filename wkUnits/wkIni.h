#pragma once
// One-call access to one key of an INI file (g_IniFile when IniFile is ''),
// and whole sections to and from Name=Value lists. A blank key is never read
// or written. Nothing here raises.
#include <string>

#include "platform/rtl/Classes.h"

std::string ReadIniString(const std::string& Section, const std::string& Key, const std::string& Default,
                          const std::string& IniFile = "");
int ReadIniInteger(const std::string& Section, const std::string& Key, int Default, const std::string& IniFile = "");
bool ReadIniBool(const std::string& Section, const std::string& Key, bool Default, const std::string& IniFile = "");
void WriteIniString(const std::string& Section, const std::string& Key, const std::string& Value,
                    const std::string& IniFile = "");
void WriteIniInteger(const std::string& Section, const std::string& Key, int Value, const std::string& IniFile = "");
void WriteIniBool(const std::string& Section, const std::string& Key, bool Value, const std::string& IniFile = "");
// Nothing for an empty Section or a nil List; else List holds Key=Value per key.
void ReadIniSectionValues(const std::string& Section, TStringList* List, const std::string& IniFile = "");
// Nothing for an empty Section or an empty or nil List; keys not in List stay.
void WriteIniSectionValues(const std::string& Section, const TStringList* List, const std::string& IniFile = "");
void WriteIniValue(const std::string& Section, const std::string& Key, const std::string& Value,
                   const std::string& FileName);
