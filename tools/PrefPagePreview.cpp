// prefpagepreview RESFOLDER LANGFILE OUTFOLDER: the options pages of the main
// window's page buttons (the TV guide dragged up, the trains unchecked) and of
// the class timetable (the shipped one), in the language of LANGFILE, saved as
// pref-pagebuttons.png and pref-classtable.png.
#include <QApplication>
#include <QTableWidget>
#include <cstdio>

#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Components.h"
#include "platform/win/Profile.h"
#include "shell/FormPrefClassTable.h"
#include "shell/FormPrefPageButtons.h"
#include "shell/PubLib.h"
#include "tools/PreviewMessages.h"
#include "wkUnits/wkGlobals.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: prefpagepreview RESFOLDER LANGFILE OUTFOLDER\n");
    return 2;
  }
  g_ResPath = IncludeTrailingPathDelimiter(Utf8ToGbk(argv[1]));
  g_NavImagePath = g_ResPath + "manage/";
  g_ClassTableFile = g_ResPath + "ClassTable.xml";
  const std::string out = IncludeTrailingPathDelimiter(Utf8ToGbk(argv[3]));
  // A copy of the language file and a settings file of the preview's own:
  // the language components complete the file they read.
  const std::string langFile = out + "preview-language.ini";
  g_IniFile = out + "preview-settings.ini";
  CopyFile(Utf8ToGbk(argv[2]), langFile, false);
  win::TIniFile(g_IniFile).WriteString("MainFormMenu", "isVisible", "1;1;1;1;1;1;1;1;1;1;1;0;1;");
  const TPreviewMessages messages(langFile);
  g_MainButtonFlags = new TStringList;
  g_MainButtonCaptions = new TStringList;
  g_MainButtonImages = new TStringList;

  TPrefPageButtons buttons;
  buttons.resize(420, 470);
  buttons.LoadPage();
  buttons.RzlstMainbtn->setCurrentItem(buttons.RzlstMainbtn->topLevelItem(8));
  buttons.RzlstMainbtnDragDrop(1);
  bool ok = buttons.grab().save(ToQ(out + "pref-pagebuttons.png"));

  TPrefClassTable table;
  table.resize(560, 470);
  table.LoadPage();
  table.show();
  table.bslv2->setCurrentCell(1, 2);
  // The layouts settle as they would on screen.
  QApplication::processEvents();
  ok = table.grab().save(ToQ(out + "pref-classtable.png")) && ok;

  DeleteFile(langFile);
  DeleteFile(g_IniFile);
  return ok ? 0 : 1;
}
