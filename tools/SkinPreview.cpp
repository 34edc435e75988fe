// skinpreview SKINFILE OUT.png [yyyy-mm-ddThh:mm:ss]: opens SKINFILE as a
// panel (offscreen, with a private panel state file) and saves the panel's
// picture, with its per-pixel alpha, to look at a skin without a desktop.
// The panel date and the clock stand at the given moment, or at now.
#include <QApplication>
#include <QDateTime>
#include <QTemporaryDir>
#include <cstdio>

#include "panels/FormSkin.h"
#include "panels/uPanelGlobals.h"
#include "panels/uSkinsList.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Text.h"
#include "wkUnits/wkGlobals.h"

namespace {

// The moment of "yyyy-mm-ddThh:mm:ss"; false when it is none.
bool ParseMoment(const char* text, TDateTime& moment) {
  const QDateTime value = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
  if (!value.isValid()) return false;
  const QDate d = value.date();
  const QTime t = value.time();
  TDateTime date, time;
  if (!TryEncodeDate(d.year(), d.month(), d.day(), date) || !TryEncodeTime(t.hour(), t.minute(), t.second(), 0, time))
    return false;
  moment = date + time;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // No display needed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  TDateTime moment = Now();
  if ((argc != 3 && argc != 4) || (argc == 4 && !ParseMoment(argv[3], moment))) {
    std::fprintf(stderr, "usage: skinpreview SKINFILE OUT.png [yyyy-mm-ddThh:mm:ss]\n");
    return 2;
  }
  TFakeClock clock(moment);
  InstallClock(&clock);
  g_CurDate = moment;
  // Missing faces and the language-bound macros as under the Chinese language.
  if (g_LangName.empty()) g_LangName = "chinese";
  // The panel's saved state goes to a folder of its own, and it opens at once.
  QTemporaryDir state;
  g_SkinIniFile = Utf8ToGbk(state.filePath(QStringLiteral("SkinList.ini")).toStdString());
  SkinFormAniEffect = 0;

  TSkinsList panels;
  g_SkinsList = &panels;
  const std::string skinFile = ExpandFileName(Utf8ToGbk(argv[1]));
  int result = 1;
  if (!OpenSkin(skinFile, false) || panels.Count() != 1)
    std::fprintf(stderr, "skinpreview: cannot open %s\n", argv[1]);
  else if (panels.GetItem(0)->Layer().isNull())
    std::fprintf(stderr, "skinpreview: %s paints nothing\n", argv[1]);
  else if (!panels.GetItem(0)->Layer().save(QString::fromLocal8Bit(argv[2]), "PNG"))
    std::fprintf(stderr, "skinpreview: cannot write %s\n", argv[2]);
  else
    result = 0;
  panels.Clear();
  g_SkinsList = nullptr;
  InstallClock(nullptr);
  return result;
}
