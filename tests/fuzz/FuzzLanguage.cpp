// A language file over damaged or hostile bytes, read as the program reads
// the chosen language: the main window's message table takes its lines from
// the file's main window section and translates them, and a panel (a form
// with a menu) translates itself; the message texts are looked up. The
// components complete the file: translating all again writes nothing.
#include <QWidget>
#include <cstdlib>
#include <string>

#include "panels/FormSkin.h"
#include "platform/rtl/Files.h"
#include "platform/win/Profile.h"
#include "tests/fuzz/FuzzSupport.h"
#include "wkUnits/wkMsgLangRes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = fuzz::WriteScratchFile("language.ini", data, size);
  QWidget owner;
  TwkMsgLangRes table(&owner);
  win::TIniFile(file).ReadSectionValues("TFrmMain", table.MsgList);
  InstallMessageTable(&table);
  table.SetLangFileName(file);
  table.SetActive(true);
  for (int i = 0; i < table.MsgList.Count() && i < 256; ++i) GetLangString(table.MsgList.Names(i));
  { TFrmSkin panel; }
  const std::string completed = ReadFileBytes(file);
  table.Translate();
  { TFrmSkin panel; }
  if (ReadFileBytes(file) != completed) std::abort();
  InstallMessageTable(nullptr);
  return 0;
}
