#pragma once
// Language files for the language component tests.
#include <QString>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/win/Profile.h"
#include "tests/TestSupport.h"

// Qt texts in failure messages, as UTF-8.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

// "[section]" and its lines, as a language file holds them.
inline std::string LangSection(const std::string& section, std::initializer_list<std::string> lines) {
  std::string text = "[" + section + "]\r\n";
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// A key's value as the file holds it (brackets kept); nullopt when missing.
inline std::optional<std::string> LangValue(const std::string& file, const std::string& section,
                                            const std::string& key) {
  const win::TIniFile ini(file);
  if (!ini.ValueExists(section, key)) return std::nullopt;
  return ini.ReadString(section, key, "");
}

inline std::vector<std::string> LangKeys(const std::string& file, const std::string& section) {
  return win::GetPrivateProfileKeys(section, file);
}
