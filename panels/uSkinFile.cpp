#include "panels/uSkinFile.h"

#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Shell.h"

std::string ResolveSkinFile(const std::string& SkinFolder, const std::string& Name) {
  if (Name.empty()) return "";
  const bool absolute = Name[0] == '/' || Name[0] == '\\';
  if (absolute && FileExists(Name)) return Name;
  if (absolute) return "";
  return ConfinedFileName(SkinFolder, Name);
}

bool OpenSkinFile(const std::string& SkinFolder, const std::string& Name) {
  const std::string name = Trim(Name);
  const std::string file = name.empty() ? "" : ConfinedFileName(SkinFolder, name);
  return !file.empty() && win::ShellOpen(file);
}
