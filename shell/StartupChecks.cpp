#include "shell/StartupChecks.h"

#include <unistd.h>

#include "panels/uPanelGlobals.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkMsgLangRes.h"

std::vector<std::string> ProgramDataFiles() {
  return {g_IniFile, g_DataPath + "data.dat", g_SkinIniFile, g_DataPath + "Holidays.dat"};
}

void RemoveSaveLeftovers() {
  for (const std::string& file : ProgramDataFiles()) RemoveAtomicWriteLeftovers(file);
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
