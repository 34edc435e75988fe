#include "shell/StartupChecks.h"

#include <unistd.h>

#include <algorithm>

#include "panels/uPanelGlobals.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/System.h"
#include "platform/win/Registry.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkMsgLangRes.h"
#include "wkUnits/wkRegistry.h"

namespace {

bool IsDigits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The lines that make each file what it is; other lines are read past.
bool IsSectionLine(const std::string& line) {
  const std::string t = Trim(line);
  return !t.empty() && t[0] == '[';
}
bool IsRegistryKeyLine(const std::string& line) { return line.size() >= 2 && line[0] == '[' && line.back() == ']'; }
// "month=..." or "month.day=...".
bool IsHolidayLine(const std::string& line) {
  const std::string key = line.substr(0, line.find('='));
  const size_t dot = key.find('.');
  return key.size() < line.size() && IsDigits(key.substr(0, dot)) &&
         (dot == std::string::npos || IsDigits(key.substr(dot + 1)));
}

// A file holding more than blanks and line breaks (a file of zero bytes is
// such junk) without one line of its kind. One that cannot be read is not:
// it may be readable later.
bool IsJunk(const std::string& fileName, bool (*isLineOfItsKind)(const std::string&)) {
  std::string data;
  try {
    if (!FileExists(fileName)) return false;
    data = ReadFileBytes(fileName);
  } catch (const Exception&) {
    return false;
  }
  if (data.find_first_not_of(" \t\r\n") == std::string::npos) return false;
  TStringList lines;
  lines.SetText(data);
  for (int i = 0; i < lines.Count(); ++i)
    if (isLineOfItsKind(lines[i])) return false;
  return true;
}

}  // namespace

std::vector<std::string> ProgramDataFiles() {
  return {g_IniFile, g_DataPath + "data.dat", g_SkinIniFile, g_DataPath + "Holidays.dat"};
}

void RemoveSaveLeftovers() {
  for (const std::string& file : ProgramDataFiles()) RemoveAtomicWriteLeftovers(file);
  // The other files the program saves: the data folder's tree and the registry.
  RemoveAtomicWriteLeftoversIn(g_DataPath);
  RemoveAtomicWriteLeftovers(win::RegistryStoreFile());
}

std::string UnwritableFilesMessage(const std::vector<std::string>& Files) {
  std::string names;
  for (const std::string& file : Files) {
    // Saves write a new file beside the old one and rename it: the folder
    // must take new entries.
    const std::string folder = ExtractFilePath(file);
    if (::access(NativePath(folder.empty() ? "./" : folder).c_str(), W_OK | X_OK) != 0) names += "\r\n" + file;
  }
  return names.empty() ? "" : GetLangString("rsDataFilesNotWritable") + names;
}

std::string CheckProgramFolder() {
  RemoveSaveLeftovers();
  return UnwritableFilesMessage(ProgramDataFiles());
}

std::string KeepJunkFilesAside() {
  const std::pair<std::string, bool (*)(const std::string&)> files[] = {
      {g_IniFile, IsSectionLine}, {g_DataPath + "Holidays.dat", IsHolidayLine}, {win::RegistryStoreFile(), IsRegistryKeyLine}};
  std::string names;
  for (const auto& [file, isLineOfItsKind] : files) {
    // One that cannot be moved lies in a folder the warning of unwritable
    // files names.
    if (!IsJunk(file, isLineOfItsKind)) continue;
    if (const std::string aside = KeepFileAside(file); !aside.empty()) names += "\r\n" + aside;
  }
  return names.empty() ? "" : GetLangString("rsFilesKeptAside") + names;
}

void RegisterPackageFileTypes() {
  struct TPackageType {
    const char *Ext, *ProgId, *Description, *Icon;
  };
  static constexpr TPackageType types[] = {
      {".tnk", "wkSkinPackageFile", "Ext_SkinPackageDesc", "skin_pkg.png"},
      {".tnr", "wkResourcePackageFile", "Ext_ResourcePackageDesc", "res_pkg.png"}};
  const std::string exe = ExecutableFileName();
  for (const TPackageType& type : types) {
    const std::string description = GetLangString(type.Description), icon = g_ResPath + type.Icon;
    if (!IsFileAssociated(type.Ext, type.ProgId, description, exe, icon))
      AssociateFile(type.Ext, type.ProgId, description, exe, icon);
  }
}
