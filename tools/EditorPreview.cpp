// editorpreview RESFOLDER LANGFILE OUTFOLDER: the reminder editor's two pages
// and the shutdown dialog filled with a sample reminder, in the language of
// LANGFILE, saved as remind-page1.png, remind-page2.png and shutdown.png.
#include <QApplication>
#include <QTabWidget>
#include <QTimeEdit>
#include <cstdio>

#include "events/FormNewRemind.h"
#include "events/uFormClosePC.h"
#include "events/uRecurrencePanel.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/win/Profile.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkMsgLangRes.h"

namespace {

// A failed save is only reported through the result; main collects it into the exit code.
bool Save(QWidget& widget, const std::string& folder, const char* name) {
  return widget.grab().save(ToQ(folder + name));
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: editorpreview RESFOLDER LANGFILE OUTFOLDER\n");
    return 2;
  }
  g_ResPath = IncludeTrailingPathDelimiter(Utf8ToGbk(argv[1]));
  const std::string out = IncludeTrailingPathDelimiter(Utf8ToGbk(argv[3]));
  // The main window's messages of the language file, as the program has them.
  QWidget owner;
  TwkMsgLangRes messages(&owner);
  messages.SetAutoCreateMode(false);
  messages.SetLangFileName(Utf8ToGbk(argv[2]));
  // The owner is a plain widget and not the main window, so the messages are read from the section
  // TFrmMain by name.
  win::TIniFile(messages.LangFileName()).ReadSectionValues("TFrmMain", messages.MsgList);
  InstallMessageTable(&messages);

  TRemindRec weekly;
  weekly.Caption = "周会 Weekly meeting";
  weekly.Desc = "二楼会议室\nRoom 2";
  // Date() is today at midnight and the time is a fraction of a day: 09:30 adds 9.5/24, about
  // 0.396.
  weekly.StartTime = Date() + EncodeTime(9, 30, 0, 0);
  weekly.RecurringType = srkWeekly;
  weekly.RecurringNum = 1;
  weekly.WeekN = "1,3";
  weekly.AheadMinutes = 10;
  weekly.isHaveFinishTime = true;
  weekly.EndTime = Date() + 90;
  // The byte 1 separates the parameters. The literal is split before "Action" because a
  // hexadecimal escape takes in every hex digit that follows, and "A" is one: joined, "\x01A"
  // would be a single character.
  weekly.Params =
      "SkinFile=default\x01PlaySound=Chime.wav\x01"
      "Action=Action_Sys_VoiceTime";
  TFrmNewRemind editor;
  editor.LoadRemind(weekly);
  bool ok = Save(editor, out, "remind-page1.png");
  editor.PageControl1->setCurrentIndex(1);
  // Save stands before "&& ok" so that an earlier failure does not skip this picture; the later
  // saves do the same.
  ok = Save(editor, out, "remind-page2.png") && ok;

  TRemindRec shutdown;
  SetShutdownFixedFields(shutdown);
  shutdown.StartTime = Date() + EncodeTime(23, 0, 0, 0);
  shutdown.RecurringType = srkWeekly;
  shutdown.RecurringNum = 1;
  shutdown.WeekN = "0,6";
  shutdown.RemindTime = shutdown.StartTime + 5;
  TFormClosePC dialog;
  dialog.LoadRemind(shutdown);
  ok = Save(dialog, out, "shutdown.png") && ok;
  // The same record and dialog serve again with only the recurrence changed, so the second picture
  // shows the one-time form.
  shutdown.RecurringType = srkNone;
  dialog.LoadRemind(shutdown);
  ok = Save(dialog, out, "shutdown-once.png") && ok;
  // The table is a local of main and is uninstalled before it goes out of scope.
  InstallMessageTable(nullptr);
  return ok ? 0 : 1;
}
