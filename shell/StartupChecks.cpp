#include "shell/StartupChecks.h"

#include <unistd.h>

#include "panels/uPanelGlobals.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/System.h"
#include "platform/win/Registry.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkMsgLangRes.h"
#include "wkUnits/wkRegistry.h"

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
