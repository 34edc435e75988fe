/*
 * Reads and writes single keys or whole sections of an INI file, building a new TIniFile for each
 * call. Most functions get it from Ini, which picks g_IniFile when no file is named, while
 * WriteIniValue uses the given name as it stands. Blank guards the keys throughout.
 */
#include "wkUnits/wkIni.h"

#include "platform/rtl/SysUtils.h"
#include "platform/win/Profile.h"
#include "wkUnits/wkGlobals.h"

namespace {

win::TIniFile Ini(const std::string& iniFile) { return win::TIniFile(iniFile.empty() ? g_IniFile : iniFile); }

// Trims for the test alone; a key with spaces around it is passed on unchanged.
bool Blank(const std::string& key) { return Trim(key).empty(); }

}  // namespace

std::string ReadIniString(const std::string& Section, const std::string& Key, const std::string& Default,
                          const std::string& IniFile) {
  return Blank(Key) ? Default : Ini(IniFile).ReadString(Section, Key, Default);
}

int ReadIniInteger(const std::string& Section, const std::string& Key, int Default, const std::string& IniFile) {
  return Blank(Key) ? Default : Ini(IniFile).ReadInteger(Section, Key, Default);
}

bool ReadIniBool(const std::string& Section, const std::string& Key, bool Default, const std::string& IniFile) {
  return Blank(Key) ? Default : Ini(IniFile).ReadBool(Section, Key, Default);
}

void WriteIniString(const std::string& Section, const std::string& Key, const std::string& Value,
                    const std::string& IniFile) {
  if (!Blank(Key)) Ini(IniFile).WriteString(Section, Key, Value);
}

void WriteIniInteger(const std::string& Section, const std::string& Key, int Value, const std::string& IniFile) {
  if (!Blank(Key)) Ini(IniFile).WriteInteger(Section, Key, Value);
}

void WriteIniBool(const std::string& Section, const std::string& Key, bool Value, const std::string& IniFile) {
  if (!Blank(Key)) Ini(IniFile).WriteBool(Section, Key, Value);
}

void ReadIniSectionValues(const std::string& Section, TStringList* List, const std::string& IniFile) {
  if (Section.empty() || !List) return;
  // Cleared before the read, so that if the read throws, the caller does not take lines of an
  // earlier section for this one's.
  List->Clear();
  try {
    Ini(IniFile).ReadSectionValues(Section, *List);
  } catch (const std::exception&) {
  }
}

void WriteIniSectionValues(const std::string& Section, const TStringList* List, const std::string& IniFile) {
  if (Section.empty() || !List || List->Count() == 0) return;
  try {
    const win::TIniFile ini = Ini(IniFile);
    for (int i = 0; i < List->Count(); ++i) {
      const std::string& line = (*List)[i];
      const size_t eq = line.find('=');
      // The first '=' splits: "a=b=c" gives key a and value b=c. Without '=' the position is npos,
      // so the whole line becomes the key and is written with an empty value.
      const std::string key = line.substr(0, eq);
      if (Blank(key)) continue;
      // The first failed write ends the loop; keys written before it are not taken back.
      if (!ini.WriteString(Section, key, eq == std::string::npos ? "" : line.substr(eq + 1))) return;
    }
  } catch (const std::exception&) {
  }
}

void WriteIniValue(const std::string& Section, const std::string& Key, const std::string& Value,
                   const std::string& FileName) {
  if (!Blank(Key)) win::TIniFile(FileName).WriteString(Section, Key, Value);
}
