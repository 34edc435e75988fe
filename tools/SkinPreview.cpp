// skinpreview [--res DIR] [--holidays FILE] [--store FILE] [--weather FILE]
// [--city NAME] SKINFILE OUT.png [yyyy-mm-ddThh:mm:ss]: opens SKINFILE as a panel (offscreen, with a
// private panel state file) and saves the panel's picture, with its
// per-pixel alpha, to look at a skin without a desktop.
//
// DIR is laid out like res/ and the program folder: its skins/, Res/, Data/
// and Lang/Chinese/ serve as the skins, resource and data folders and the
// language; by default it is the folder above the skins folder that holds
// SKINFILE. The holidays come from FILE, by default DIR's Data/Holidays.dat
// or else Lang/Chinese/Holidays.dat; the tasks and reminders from a copy of
// the event store FILE (none by default); the program's weather from the
// weather cache file FILE (none by default) for the city NAME. The panel
// date and the clock stand at the given moment, or at now.
#include <QApplication>
#include <QDateTime>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "events/uXml.h"
#include "online/uItemNetWeather.h"
#include "online/uWeatherGlobals.h"
#include "online/wkNetWeatherBase.h"
#include "panels/FormSkin.h"
#include "panels/uPanelGlobals.h"
#include "panels/uSkinsList.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/win/Profile.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkHolidays.h"
#include "wkUnits/wkMsgLangRes.h"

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

struct TOptions {
  std::string res, holidays, store, weather, city, skin, out;
  TDateTime moment = 0;
};

bool ParseOptions(int argc, char** argv, TOptions& o) {
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    std::string* value = std::strcmp(argv[i], "--res") == 0        ? &o.res
                         : std::strcmp(argv[i], "--holidays") == 0 ? &o.holidays
                         : std::strcmp(argv[i], "--store") == 0    ? &o.store
                         : std::strcmp(argv[i], "--weather") == 0  ? &o.weather
                         : std::strcmp(argv[i], "--city") == 0     ? &o.city
                                                                   : nullptr;
    if (!value) {
      positional.push_back(Utf8ToGbk(argv[i]));
    } else if (++i < argc) {
      *value = value == &o.city ? Utf8ToGbk(argv[i]) : ExpandFileName(Utf8ToGbk(argv[i]));
    } else {
      return false;
    }
  }
  if (positional.size() < 2 || positional.size() > 3) return false;
  o.skin = ExpandFileName(positional[0]);
  o.out = positional[1];
  o.moment = Now();
  return positional.size() == 2 || ParseMoment(positional[2].c_str(), o.moment);
}

// The folder above the skins folder that holds File, '' when none does.
std::string ProgramFolderOf(const std::string& File) {
  for (std::string dir = ExcludeTrailingPathDelimiter(ExtractFilePath(File)); !dir.empty() && dir != "/";
       dir = ExcludeTrailingPathDelimiter(ExtractFilePath(dir)))
    if (SameText(ExtractFileName(dir), "skins")) return ExtractFilePath(dir);
  return "";
}

// The message table of the Chinese language file, for the texts the items
// take from it (titles, the colon, the lunar words).
std::unique_ptr<TwkMsgLangRes> ChineseMessages(QWidget& owner, const std::string& LanguageFile) {
  TStringList lines;
  for (const auto& [name, text] : win::GetPrivateProfileSection("TFrmMain", LanguageFile)) lines.Add(name + "=" + text);
  return std::make_unique<TwkMsgLangRes>(&owner, false, lines);
}

}  // namespace

int main(int argc, char** argv) {
  // No display needed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  TOptions options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: skinpreview [--res DIR] [--holidays FILE] [--store FILE] [--weather FILE] [--city NAME] "
                 "SKINFILE OUT.png [yyyy-mm-ddThh:mm:ss]\n");
    return 2;
  }
  TFakeClock clock(options.moment);
  InstallClock(&clock);
  g_CurDate = options.moment;

  const std::string program = IncludeTrailingPathDelimiter(
      options.res.empty() ? ProgramFolderOf(options.skin) : options.res);
  g_SkinsPath = program + "skins/";
  g_ResPath = program + "Res/";
  g_DataPath = program + "Data/";
  g_WeatherIconPath = g_ResPath + "WeatherIcon/";
  g_LangPath = program + "Lang/Chinese/";
  // Missing faces and the language-bound texts and macros as under the
  // Chinese language.
  g_LangName = "chinese";
  QWidget owner;
  const std::unique_ptr<TwkMsgLangRes> messages = ChineseMessages(owner, program + "Lang/Chinese/language.ini");
  InstallMessageTable(messages.get());
  LoadLunarChars();
  LoadSolarTermsOfYear(g_CurDate);
  if (options.holidays.empty())
    options.holidays = FileExists(g_DataPath + "Holidays.dat") ? g_DataPath + "Holidays.dat"
                                                               : program + "Lang/Chinese/Holidays.dat";
  LoadHolidays(options.holidays);

  // The panel's saved state and the store's copy go to a folder of their
  // own; the panel opens at once.
  QTemporaryDir state;
  const std::string stateDir = IncludeTrailingPathDelimiter(Utf8ToGbk(state.path().toStdString()));
  g_SkinIniFile = stateDir + "SkinList.ini";
  g_IniFile = stateDir + "Tandrel.ini";
  SkinFormAniEffect = 0;
  std::unique_ptr<TEventDB> store;
  if (!options.store.empty()) {
    if (!CopyFile(options.store, stateDir + "data.dat", false)) {
      std::fprintf(stderr, "skinpreview: cannot read %s\n", GbkToUtf8(options.store).c_str());
      return 1;
    }
    store = std::make_unique<TEventDB>(stateDir + "data.dat");
    if (!store->LoadError().empty()) std::fprintf(stderr, "skinpreview: %s\n", GbkToUtf8(store->LoadError()).c_str());
    g_EventDB = store.get();
    g_EventDB->BuildMonthMarks(RemindDayList, g_CurDate);
  }

  RegisterWeatherItem();
  g_WeatherInfo.City.Name = options.city;
  if (!options.weather.empty()) LoadWeatherCache(options.weather, g_WeatherInfo);

  TSkinsList panels;
  g_SkinsList = &panels;
  int result = 1;
  const std::string skinName = GbkToUtf8(options.skin);
  const char* skin = skinName.c_str();
  if (!OpenSkin(options.skin, false) || panels.Count() != 1)
    std::fprintf(stderr, "skinpreview: cannot open %s\n", skin);
  else if (panels.GetItem(0)->Layer().isNull())
    std::fprintf(stderr, "skinpreview: %s paints nothing\n", skin);
  else if (!panels.GetItem(0)->Layer().save(QString::fromStdString(GbkToUtf8(options.out)), "PNG"))
    std::fprintf(stderr, "skinpreview: cannot write %s\n", GbkToUtf8(options.out).c_str());
  else
    result = 0;
  panels.Clear();
  g_SkinsList = nullptr;
  g_EventDB = nullptr;
  InstallMessageTable(nullptr);
  InstallClock(nullptr);
  return result;
}
