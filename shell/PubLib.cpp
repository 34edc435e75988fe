/*
 * Holds the shell's shared variables and a set of services that panels and menus call: exporting
 * lists, reading stored passwords, sending SMS, steering media players, running embedded commands
 * and looking up city coordinates. The settings variables get their values through the catalogue
 * in MainSettings.cpp, once while globals are initialised and again on a reset. An export first
 * copies the view's texts, then writes either a workbook or a text file, depending on what the
 * desktop can open. The player and SMS services reread their files when called, and functions that
 * wait on the user must expect the calling panel to vanish meanwhile.
 */
#include "shell/PubLib.h"

#include <malloc.h>

#include <algorithm>
#include <set>

#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QProcess>
#include <QTemporaryFile>

#include "events/uEventTime.h"
#include "online/DM.h"
#include "online/Login.h"
#include "online/uSMS.h"
#include "online/uSMSSelectContact.h"
#include "panels/FormSkin.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Components.h"
#include "platform/vcl/RowListView.h"
#include "platform/win/CdDoor.h"
#include "platform/win/DataProtection.h"
#include "platform/win/Shell.h"
#include "platform/xlsx/Workbook.h"
#include "shell/MainSettings.h"
#include "wkUnits/wkAppServices.h"
#include "wkUnits/wkEncrypt.h"
#include "wkUnits/wkGraphics.h"
#include "wkUnits/wkMedia_Foobar.h"
#include "wkUnits/wkMedia_TTPlayer.h"
#include "wkUnits/wkMedia_Winamp.h"
#include "wkUnits/wkMsgLangRes.h"
#include "wkUnits/wkNetInfo.h"
#include "wkUnits/wkPubLib.h"

std::string g_ClassTableFile, g_ManagePath, g_NavImagePath;
TDateTime g_TodayDate = 0;
TwkFlatHintWindow* g_FlatHintWindow = nullptr;
TStringList* g_OpenContactCards = nullptr;
TStringList* g_MainButtonFlags = nullptr;
TStringList* g_MainButtonCaptions = nullptr;
TStringList* g_MainButtonImages = nullptr;
std::string g_FormSkinFile, g_FormSkinName;

// The <#...> marks are placeholders and must survive unchanged; nothing here fills them in. The
// text is separate from g_TrayHintTemplate so that a reset can restore it after the template has
// been replaced.
const char* const BuiltInTrayHint =
    "公历：<#Year>年<#Month>月<#Day>日 <#Week>\r\n"
    "农历：<#LunarYear>年<#LunarMonth><#LunarDay>\r\n"
    "干支：<#LunarChineseEra>(<#LunarAnimal>)年<#LunarChineseEraMonth>月<#LunarChineseEraDay>日\r\n"
    "系统运行：<#OSElapsedTime>\r\n"
    "时间：<#Hour>:<#Minute>:<#Second>\r\n"
    "-----------------------------\r\n"
    "城市：<#City>\r\n"
    "天气：<#0DayDesc>\r\n"
    "风力：<#0Desc_Wind>\r\n"
    "温度：<#0TmpLow>～<#0TmpHigh>°C";
std::string g_TrayHintTemplate = BuiltInTrayHint;

std::string g_HomePageURL = "https://www.tandrel.example/";
std::string g_SupportMail = "support@tandrel.example";
std::string g_DesignSiteURL = "https://design.tandrel.example/";
constinit std::string g_SearchEngineURL;  // a setting: its default is the catalogue's
std::string g_SkinSiteURL = "http://skin.tandrel.example";

std::string g_DefaultNoteSkin = "default";
// The start values here and on the neighbouring lines are repeated in ResetPubLibVariables; a
// change has to be made in both places.
int g_OpeningPage = 10;
int g_CurrentPageNo = 2, g_NavScrollOffset = 0, g_NavVisibleCount = 6;

// The variables from here to g_settingsReady carry no initialiser, because their defaults live in
// the catalogue. They must stay above g_settingsReady: initialisation within a source file runs
// from top to bottom, and a string constructed after the reset could lose its default.
bool ShowTrayHint;
std::string languageFile;
bool AutoShowTrayIconHint;
int TrayIconIndex;
bool ShowTrayIcon;
bool AutoCleanUpMem, ifAutoOpenMainForm;
int FrmManage_Left, FrmManage_Top, FrmManage_Width, FrmManage_Height, FrmTVProgram_Left, FrmTVProgram_Top;
bool SysAutoUpdateWeather, PlayVoiceTime, PlaySelectClock, PlayVoiceTimeHalf, PlayVoiceTimeF9, isOpenMainform;
uint16_t PlayVoiceTimeHotKey, OpenMainformHotKey;
// Both ends are fractions of a day, of which InsideSignalWindow uses the time of day. The default
// high end, 0.99998842592322, is 86399/86400, that is 23:59:59.
double ReportsTimeRangeLow, ReportsTimeRangeHigh;
std::string SendClientMACAddressTime;
bool ShowRemindListAtcaf, ShowTaskListAtcaf;
std::string PlayVoiceTimePath, DefWeatherIcon;
bool DetectOnlineStatus;
std::string NetWeatherCityName, NetWeatherCityCode, NetWeatherCodeType, NetWeatherPlugins;
bool NetWeatherEnable;
// Held in seconds although the file gives hours, as are AutoClearPhyEMSValues and
// AutoRefreshAllSkinsValues; a file value of 2 arrives here as 7200.
int AutoRefreshNetWeatherTimes;
bool AutoRefreshNetWeatherOnStartup;
int RefreshAfterStart;
bool AutoOpenHttpBill, AutoHideManage;
bool HintHidePause, HintPause;
int HintHidePauseValue, HintPauseValue;
bool AutoClearPhyEMS;
int AutoClearPhyEMSValues;
bool AutoRefreshAllSkins;
int AutoRefreshAllSkinsValues;
bool AutoCheckNewVer, ifClosePause, ifAdjustDateTime;
std::string MediaPlayer, FoobarPath, WinampPath, TTPlayerPath, windowsmediaplayerPath;
std::string FoobarBusName, WinampBusName, TTPlayerBusName;

namespace {
// The settings variables hold their defaults from the start.
const bool g_settingsReady = (ResetSettingVariables(), true);
}  // namespace

// Returns paths, sign-in data, sound and page state to their start values. It leaves the hint
// window and list pointers alone, frees nothing, and does not touch the addresses, so their owners
// and RunProgram's ReadSiteAddresses keep their say.
void ResetPubLibVariables() {
  for (std::string* path : {&g_DataPath, &g_SkinsPath, &g_ResPath, &g_WeatherIconPath, &g_WinRemindPath,
                            &g_SkinIniFile, &g_RadioIniFile, &g_NetTVIniFile, &g_ShortNoteFile, &g_ManyWeatherPath,
                            &g_ClassTableFile, &g_NoteSkinsPath, &g_ManagePath, &g_NavImagePath, &g_LangName,
                            &g_LangPath})
    path->clear();
  g_CurDate = g_TodayDate = 0;
  g_TickCount = 0;
  g_FormatSettings = TFormatSettings{};
  g_DefWeatherIcon = "Default";
  g_WeatherRunState = -2;
  g_WeatherInfo = TWeatherInfo{};
  g_NickName.clear();
  g_Password.clear();
  g_UserID.clear();
  g_LeftCoinCount.clear();
  g_IsLogin = g_AutoLogin = g_IsVIP = false;
  g_ServiceReachable = true;
  g_FormSkinFile.clear();
  g_FormSkinName.clear();
  g_TrayHintTemplate = BuiltInTrayHint;
  g_ReloadSkins = false;
  g_HintKey.clear();
  g_NoteCount = g_NoteIndex = 1;
  g_LastSkinFile = "Default\\default.ini";
  g_Volume = 0;
  g_Mute = false;
  g_SoundSkinFile.clear();
  g_DefaultNoteSkin = "default";
  g_SnapDistance = 20;
  g_OpeningPage = 10;
  g_CurrentPageNo = 2;
  g_NavScrollOffset = 0;
  g_NavVisibleCount = 6;
  // Also discards what was loaded from the settings file, so a caller that wants the user's
  // settings has to read them again afterwards.
  ResetSettingVariables();
}

// The date is dropped and whole seconds of the day are compared, with both ends included: a range
// of 08:00:00 to 22:00:00 admits exactly 22:00:00 but not 22:00:01. The low end has to be the
// earlier one.
bool InsideSignalWindow(TDateTime Moment) {
  const int64_t second = TimeOfDaySeconds(DateTimeToSeconds(Moment));
  return second >= TimeOfDaySeconds(DateTimeToSeconds(ReportsTimeRangeLow)) &&
         second <= TimeOfDaySeconds(DateTimeToSeconds(ReportsTimeRangeHigh));
}

// Hands unused heap pages back to the system; memory still in use stays where it is.
void TrimMemory() { malloc_trim(0); }

namespace {
// Judges the shape alone: hexadecimal digits in a length divisible by three. "abc123" passes
// although it could be a plain password, which is why the caller of ReadStoredPassword has to say
// which older form to expect.
bool IsScrambled(const std::string& s) {
  return s.size() % 3 == 0 && s.find_first_not_of("0123456789ABCDEFabcdef") == std::string::npos;
}
}  // namespace

// The "DP1:" prefix is tested first and decides alone; the older form matters only for texts
// without it. Text that cannot be turned back into a password yields an empty string, never the
// stored text itself, except in the Plain form, where the stored text is the password.
std::string ReadStoredPassword(const std::string& stored, TOlderPasswordForm older) {
  std::string plain;
  if (stored.rfind("DP1:", 0) == 0) return win::UnprotectData(stored, plain) ? plain : "";
  if (older == TOlderPasswordForm::Plain) return stored;
  return IsScrambled(stored) ? UnscrambleString(stored) : "";
}

// --- List export ---

namespace {

// Asks the desktop's MIME database, started with its arguments (no shell).
std::string QueryDefaultApplication(const std::string& MimeType) {
  QProcess process;
  // The child gets no input to wait for, and its error messages are dropped; only its standard
  // output counts.
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  process.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), ToQ(MimeType)});
  // The calls block the calling thread, so each wait has a limit: five seconds to start and five
  // to finish. A program that is not installed fails here and counts as no answer.
  if (!process.waitForStarted(5000)) return "";
  if (!process.waitForFinished(5000)) {
    // After the kill, a short wait lets the process be collected before the QProcess object goes
    // out of scope.
    process.kill();
    process.waitForFinished(1000);
    return "";
  }
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return "";
  const QString answer = QString::fromUtf8(process.readAllStandardOutput());
  // Only the first line is the answer; trimming also removes its line ending.
  return FromQ(answer.section(QLatin1Char('\n'), 0, 0).trimmed());
}

// The dialog gives an empty name when the user cancels, and ExportToTextFile takes that as the
// signal to write nothing.
std::string AskWithFileDialog(const TSaveDialogRequest& Request) {
  return FromQ(QFileDialog::getSaveFileName(Request.Parent, ToQ(Request.Title), ToQ(Request.FileName),
                                            ToQ(Request.Filter)));
}

}  // namespace

// This and g_AskSaveFileName are the export's only ways to the desktop's query and the save
// dialog, and both can be replaced. They must always hold a function, since calling an empty
// std::function throws.
std::function<std::string(const std::string&)> g_DefaultApplicationFor = QueryDefaultApplication;
std::function<std::string(const TSaveDialogRequest&)> g_AskSaveFileName = AskWithFileDialog;

// Any application registered for XLSX files counts, whatever its maker. The answer must be longer
// than the suffix: "calc.desktop" is accepted, while an empty answer or a bare ".desktop" is not.
// The desktop is asked again on each call.
bool ExcelInstalled() {
  const std::string application = Trim(g_DefaultApplicationFor(XlsxMimeType));
  const std::string suffix = ".desktop";
  return application.size() > suffix.size() &&
         SameText(application.substr(application.size() - suffix.size()), suffix);
}

namespace {

// A list's texts as the export writes them.
struct TListTexts {
  // Parent for the save dialog; not owned here.
  QWidget* Window;
  std::vector<std::string> Captions;
  std::vector<std::vector<std::string>> Rows;  // at least one text each
};

// An item's texts: its caption, then its sub-items. An item keeps every text
// it was given, also beyond the view's columns.
TListTexts TextsOf(const vcl::TListView& View) {
  TListTexts list{View.window(), {}, {}};
  for (int c = 0; c < View.columnCount(); ++c) list.Captions.push_back(FromQ(View.headerItem()->text(c)));
  for (int i = 0; i < View.topLevelItemCount(); ++i) {
    const QTreeWidgetItem& item = *View.topLevelItem(i);
    std::vector<std::string>& texts = list.Rows.emplace_back();
    // At least one text is taken even from an item without columns, because ExportToTextFile reads
    // texts[0] unchecked.
    for (int c = 0; c < std::max(1, item.columnCount()); ++c) texts.push_back(FromQ(item.text(c)));
  }
  return list;
}

// Rows here are exactly as wide as the view, since cells are asked for by column; the overload for
// TListView follows each item's own width.
TListTexts TextsOf(const vcl::TRowListView& View) {
  TListTexts list{View.window(), {}, {}};
  for (int c = 0; c < View.ColumnCount(); ++c) list.Captions.push_back(FromQ(View.ColumnCaption(c)));
  for (int i = 0; i < View.RowCount(); ++i) {
    std::vector<std::string>& texts = list.Rows.emplace_back();
    for (int c = 0; c < std::max(1, View.ColumnCount()); ++c) texts.push_back(FromQ(View.CellText(i, c)));
  }
  return list;
}

// Row 1 the captions; then per item its caption and as many sub-items as
// there are columns after the first, all trimmed.
void ExportToWorkbook(const TListTexts& List) {
  std::vector<std::vector<std::string>> rows{List.Captions};
  // At least one cell, so that a view without columns still exports the caption of each item.
  const size_t cells = std::max<size_t>(1, List.Captions.size());
  // Taken by value on purpose: the texts are cut, trimmed and moved from, and the list passed in
  // must stay unchanged.
  for (std::vector<std::string> texts : List.Rows) {
    // Longer rows are cut and shorter ones are not padded: under three captions, a row of five
    // texts keeps three and a row of two stays at two.
    if (texts.size() > cells) texts.resize(cells);
    for (std::string& text : texts) text = Trim(text);
    rows.push_back(std::move(texts));
  }

  // The toolkit names no folder when $TMPDIR is not one.
  const QString folder = QDir::tempPath();
  if (folder.isEmpty()) throw Exception("No temporary folder");
  QTemporaryFile file(folder + QStringLiteral("/Tandrel-XXXXXX.xlsx"));
  file.setAutoRemove(false);  // the spreadsheet application opens it later
  if (!file.open()) throw Exception("Cannot create a temporary file in " + FromQ(folder));
  const std::string fileName = FromQ(file.fileName());
  // The temporary file serves only to reserve a unique name; it is closed so that the workbook
  // writer can open it by that name.
  file.close();
  try {
    xlsx::WriteTextWorkbook(fileName, rows);
  } catch (...) {
    // Automatic removal is off, so a failed write has to delete its own remains before the error
    // goes on to the caller.
    DeleteFile(fileName);
    throw;
  }
  if (!win::ShellOpen(fileName)) throw Exception("Cannot open " + fileName);
}

// "___" between the fields of a line, CR LF between lines; every sub-item
// as it is.
void ExportToTextFile(const TListTexts& List, const std::string& Filter, const std::string& DefaultName) {
  const std::string fileName = g_AskSaveFileName({List.Window, "保存为", Filter, DefaultName});
  if (fileName.empty()) return;
  std::string text;
  // The separator goes before each caption but the first, so two captions A and B give "A___B"
  // with nothing trailing.
  for (size_t c = 0; c < List.Captions.size(); ++c) text += (c ? "___" : "") + List.Captions[c];
  for (const std::vector<std::string>& texts : List.Rows) {
    text += "\r\n" + texts[0];
    for (size_t s = 1; s < texts.size(); ++s) text += "___" + texts[s];
  }
  // The whole text is assembled first, so an error while building it leaves an existing file of
  // that name untouched.
  WriteFileAtomic(fileName, text);
}

// One body serves both kinds of view, with the overloads of TextsOf hiding the difference. A null
// view does nothing. The filter and the suggested name matter only on the text path; the workbook
// path asks the user nothing.
template <typename View>
void Export(View* List, const std::string& Filter, const std::string& DefaultName) {
  if (!List) return;
  if (ExcelInstalled()) ExportToWorkbook(TextsOf(*List));
  else ExportToTextFile(TextsOf(*List), Filter, DefaultName);
}

}  // namespace

void ExportListView(vcl::TListView* View) { Export(View, "", ""); }

void ExportListView(vcl::TRowListView* View) { Export(View, "", ""); }

void ExportExtListView(vcl::TListView* View) {
  Export(View, "文本文件 (*.TXT)", FormatDateTime("YYYYMMDD", Now()) + ".TXT");
}

// The keyword is sought in an upper-case copy, so its case is free, while the command is cut from
// the original text and keeps its own. The last character is dropped as the closing bracket
// without being checked: in "<!RUN=calc>" the command starts at 6 and 11 - 1 - 6 = 4 characters
// remain, "calc". "<!RUN=>" holds no command and is ignored.
void RunCommand(const std::string& Cmd) {
  const std::string keyword = "<!RUN=";
  const size_t at = UpperCase(Cmd).find(keyword);
  if (at == std::string::npos) return;
  const size_t from = at + keyword.size();
  if (Cmd.size() <= from + 1) return;
  win::RunOrOpen(Cmd.substr(from, Cmd.size() - 1 - from));
}

int CDDoor(bool Open) { return win::SetCdDoor(Open); }

namespace {

void SMSWarning(const char* Key) { AppServices().MessageBox(GetLangString(Key), GetLangString("rsWarning"), false); }

std::vector<std::string> Entries(const TStringList& List) {
  std::vector<std::string> entries;
  for (int i = 0; i < List.Count(); ++i) entries.push_back(List[i]);
  return entries;
}

}  // namespace

void SendSMSFromPanel(TFrmSkin& Panel, const std::string& Message, int X, int Y) {
  // Signing in and asking the user can let other events run, and one of them may destroy the
  // panel. The guarded pointer turns null then, so it is tested after each such step before Panel
  // is used again.
  const QPointer<TFrmSkin> alive(&Panel);
  if (!SignInToService(X, Y) || !alive) return;
  Panel.RefreshSkin(true);  // the status line shows the credit the sign-in brought
  TStringList recipients;
  const std::string recipientsFile = UserDataPath() + "contact.txt";
  if (FileExists(recipientsFile)) {
    try {
      recipients.LoadFromFile(recipientsFile);
    } catch (const Exception&) {
      recipients.Clear();  // an unreadable file names no one
    }
  }
  if (StrToIntDef(g_LeftCoinCount, 1) < StrToIntDef(g_SMSCountText, 1) * recipients.Count()) {
    SMSWarning("rsSendSMSInfo1");
    return;
  }
  std::string typed;
  Panel.ReadSkinString("Item0", "SMS1EditText", typed, "", "");
  // A typed number joins the list only at exactly 11 characters; any other length is passed over,
  // and if no recipients are left the warning below appears.
  if (DbcsCharCount(typed) == 11) recipients.Add(typed);
  if (recipients.Count() == 0) {
    SMSWarning("rsSMSMissContact");
    return;
  }
  std::string question = GetLangString("rsSendSMSHint") + "\r\n";
  for (int i = 0; i < recipients.Count(); ++i) question += "\r\n" + recipients[i];
  if (AppServices().MessageBox(question, GetLangString("rsWarning"), true) != 1 || !alive) return;
  TStringList sent, failed;
  SendSMS(recipients, Message, g_UserID, g_NickName, sent, failed);
  // Sending may also outlast the panel; without it there is nowhere to put the results.
  if (!alive) return;
  Panel.SMSSent = Entries(sent);
  Panel.SMSFailed = Entries(failed);
  // Those whose number the reply names neither way were not reached.
  std::set<std::string> answered;
  // Recipients are matched by the number that RecipientNumber extracts, not by the whole entry, as
  // an entry and the reply may word the same contact differently. With three recipients, one in
  // sent and one in failed, the third ends up in SMSInterrupted.
  for (const TStringList* list : {&sent, &failed})
    for (int i = 0; i < list->Count(); ++i) answered.insert(RecipientNumber((*list)[i]));
  Panel.SMSInterrupted.clear();
  for (int i = 0; i < recipients.Count(); ++i)
    if (!answered.count(RecipientNumber(recipients[i]))) Panel.SMSInterrupted.push_back(recipients[i]);
  // Painted only now, when all three result lists are filled, so the panel never shows half a
  // result.
  Panel.RefreshSkin(true);
}

// The result tells whether the chooser is open afterwards: an open one is closed whatever skin or
// position was passed, and otherwise it is asked for anew, since showing it may fail.
bool ToggleSMSContactChooser(const std::string& SkinFile, int X, int Y, const std::string& Color) {
  if (SMSContactPicker()) {
    CloseSMSContactPicker();
    return false;
  }
  ShowSMSContactPicker(StrToColor(Color), X, Y, SkinFile);
  return SMSContactPicker() != nullptr;
}

namespace {

// The players' programs and bus names from the main settings file: a path
// that names an existing file, a bus name that is set.
void ApplyPlayerSettings() {
  // Read afresh for each player command, so edits to the settings file take effect without a
  // restart.
  ReadSettingKeys(win::TIniFile(g_IniFile), {"MediaPlayer", "FoobarPath", "WinampPath", "TTPlayerPath",
                                             "windowsmediaplayerPath", "FoobarBusName", "WinampBusName",
                                             "TTPlayerBusName"});
  const struct {
    win::TPlayerPlace& Place;
    const std::string& Path;
    const std::string& BusName;
  } players[] = {{g_FoobarPlayer, FoobarPath, FoobarBusName},
                 {g_WinampPlayer, WinampPath, WinampBusName},
                 {g_TTPlayerPlayer, TTPlayerPath, TTPlayerBusName}};
  // A setting that is empty, or a path to a file that does not exist, leaves the place as it was.
  // That keeps a player's built-in place, but also a value applied by an earlier call.
  for (const auto& p : players) {
    if (!p.Path.empty() && FileExists(p.Path)) p.Place.Program = p.Path;
    if (!p.BusName.empty()) p.Place.BusName = p.BusName;
  }
}

// The function pointers are filled by position, so their order here and in kPlayers must agree;
// they all share one type, and the compiler would not notice a swap.
struct TPlayerCommands {
  const char* Player;
  void (*Play)(), (*PlayPause)(), (*Stop)(), (*Pause)(), (*Prev)(), (*Next)();
};
// Names must be lower case, because MediaPlayerCommand lowers the wanted name before comparing it
// exactly.
const TPlayerCommands kPlayers[] = {
    {"foobar", FoobarPlay, FoobarPlayPause, FoobarStop, FoobarPause, FoobarPrev, FoobarNext},
    {"winamp", WinampPlay, WinampPlayPause, WinampStop, WinampPause, WinampPrev, WinampNext},
    {"ttplayer", TTPlayerPlay, TTPlayerPlayPause, TTPlayerStop, TTPlayerPause, TTPlayerPrev, TTPlayerNext},
};

}  // namespace

// The first player to answer wins, so the order of the tests is the order of preference. The
// outcome is written to the settings file and to MediaPlayer even when none is found; the empty
// name then makes the next command search again.
void DetectMediaPlayer(std::string& Player) {
  Player.clear();
  if (TTPlayerStart(false))
    Player = "ttplayer";
  else if (WinampStart(false))
    Player = "winamp";
  else if (FoobarStart(false))
    Player = "foobar";
  win::TIniFile(g_IniFile).WriteString("system", "MediaPlayer", Player);
  MediaPlayer = Player;
}

void MediaPlayerCommand(const std::string& Cmd, const std::string& SkinIni) {
  // Must come before the choice of player, as it reloads MediaPlayer along with the programs and
  // bus names.
  ApplyPlayerSettings();
  std::string player;
  // A player named by the skin outranks the user's setting, and detection runs only when both are
  // empty.
  if (!SkinIni.empty() && FileExists(SkinIni)) player = win::TIniFile(SkinIni).ReadString("system", "MediaPlayer", "");
  if (player.empty()) player = MediaPlayer;
  if (player.empty()) DetectMediaPlayer(player);
  if (player.empty()) {
    AppServices().MessageBox(GetLangString("rsIvalidMediaPlayerPath"), GetLangString("rsWarning"), false);
    return;
  }
  player = LowerCase(player);
  const std::string command = LowerCase(Cmd);
  // A player or command that is not in the tables ends here without effect or message; only a
  // missing player name is reported.
  for (const TPlayerCommands& p : kPlayers) {
    if (player != p.Player) continue;
    const std::pair<const char*, void (*)()> commands[] = {{"play", p.Play}, {"playpause", p.PlayPause},
                                                           {"stop", p.Stop}, {"pause", p.Pause},
                                                           {"prev", p.Prev}, {"next", p.Next}};
    for (const auto& [name, run] : commands)
      if (command == name) run();
  }
}

namespace {
constexpr double kDefaultLatitude = 39.54, kDefaultLongitude = -116.23;
}  // namespace

// Both results are set before anything can fail, so each early return leaves the caller with
// usable numbers. The first line naming the city decides, even if its value turns out to be
// unreadable.
void GetCityCoordinates(double& Latitude, double& Longitude, const std::string& City) {
  Latitude = kDefaultLatitude;
  Longitude = kDefaultLongitude;
  // The current language's list is preferred, because city names are compared as written in it;
  // the English list stands in when there is none.
  std::string file = g_LangPath + "CityAstronomy.dat";
  if (!FileExists(file)) file = g_AppPath + "lang\\English\\CityAstronomy.dat";
  if (!FileExists(file)) return;
  TStringList lines;
  try {
    lines.LoadFromFile(file);
    // A first line starting with "{" marks a list in plain text. Anything else, an empty list
    // included, is treated as encrypted and read again through DecryptFileToText.
    if (lines.Count() == 0 || lines[0].rfind("{", 0) != 0) {
      std::string text;
      DecryptFileToText(file, g_DataPassPhrase, text);
      lines.SetText(text);
    }
  } catch (const Exception&) {
    return;  // a file that cannot be read keeps the defaults
  }
  const std::string city = City.empty() ? g_WeatherInfo.City.Name : City;
  for (int i = 0; i < lines.Count(); ++i) {
    const std::string& line = lines[i];
    const size_t equals = line.find('=');
    // The whole name before the first "=" must match, ignoring case but not spaces; a line without
    // "=" is skipped.
    if (equals == std::string::npos || !SameText(line.substr(0, equals), city)) continue;
    const std::string value = line.substr(equals + 1);
    const size_t comma = value.find(',');
    double latitude = 0, longitude = 0;
    // For "Oslo=59.9,10.7" the value splits at the comma into 59.9 and 10.7. If the latitude
    // cannot be read, both defaults stand; if only the longitude is absent or unreadable, the
    // latitude is taken and the default longitude stays. The local variables keep a failed
    // conversion away from the results.
    if (!TryStrToFloat(Trim(value.substr(0, comma)), latitude)) return;
    Latitude = latitude;
    if (comma != std::string::npos && TryStrToFloat(Trim(value.substr(comma + 1)), longitude)) Longitude = longitude;
    return;
  }
}
