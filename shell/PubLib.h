#pragma once
// The program-wide variables of the shell, one home for all of them: paths,
// dates, stores and lists, window skin, panel state and one
// variable per key of the main settings file (named after its key, holding
// the key's default until the settings are loaded). The common library's own
// paths and the language live in wkUnits/wkGlobals.h, the holiday and
// calendar lists and ShowHolidayDays in wkUnits/wkHolidays.h, what the panels read in
// panels/uPanelGlobals.h (the account's among them), the weather's in
// online/uWeatherGlobals.h, online/wkNetWeatherBase.h and
// online/uWeatherPluginUpdate.h, the local database's in online/DM.h.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/Database.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateTime.h"
#include "online/DM.h"
#include "online/uWeatherGlobals.h"
#include "online/uWeatherPluginUpdate.h"
#include "online/wkNetWeatherBase.h"
#include "panels/uPanelGlobals.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkHolidays.h"

class QWidget;
class TFrmSkin;
class TwkFlatHintWindow;
namespace vcl {
class TListView;
class TRowListView;
}

// Data and resource paths (set by the main window's creation; g_ResPath and
// g_WinRemindPath are in wkGlobals, the skins', data and panels' files in
// uPanelGlobals, the weather's in uWeatherGlobals).
extern std::string g_ClassTableFile, g_ManagePath, g_NavImagePath;

// Today (g_CurDate, the panel date, is in uPanelGlobals).
extern TDateTime g_TodayDate;

// Lists the main window creates.
extern TStringList* g_OpenContactCards;
extern TStringList* g_MainButtonFlags;
extern TStringList* g_MainButtonCaptions;
extern TStringList* g_MainButtonImages;
// The window the panels' item hints show in.
extern TwkFlatHintWindow* g_FlatHintWindow;

// Window skin.
extern std::string g_FormSkinFile, g_FormSkinName;

// The tray hint template (TrayHint.txt, else the built-in one).
extern std::string g_TrayHintTemplate;
extern const char* const BuiltInTrayHint;

// The maker's addresses: home page, support mailbox, the interface designer's site.
extern std::string g_HomePageURL, g_SupportMail, g_DesignSiteURL;
// The web search engine's address (scheme and host): [system] SearchEngineURL.
extern std::string g_SearchEngineURL;
// The maker's skin site (scheme and host).
extern std::string g_SkinSiteURL;

// Panels and pages.
extern std::string g_DefaultNoteSkin;
extern int g_OpeningPage;
// The page chosen last (1 to 14); the icon column's scroll offset in steps
// (0 down to 2 - g_NavVisibleCount) and its number of visible icons.
extern int g_CurrentPageNo, g_NavScrollOffset, g_NavVisibleCount;

// Keys of [system] read by the settings loader, in its reading order.
extern bool ShowTrayHint;
extern std::string languageFile;
extern bool AutoShowTrayIconHint;
extern int TrayIconIndex;
extern bool ShowTrayIcon;
extern bool AutoCleanUpMem, ifAutoOpenMainForm;
extern int FrmManage_Left, FrmManage_Top, FrmManage_Width, FrmManage_Height, FrmTVProgram_Left, FrmTVProgram_Top;
extern bool SysAutoUpdateWeather, PlayVoiceTime, PlaySelectClock, PlayVoiceTimeHalf, PlayVoiceTimeF9, isOpenMainform;
extern uint16_t PlayVoiceTimeHotKey, OpenMainformHotKey;
extern double ReportsTimeRangeLow, ReportsTimeRangeHigh;
extern std::string SendClientMACAddressTime;
extern bool ShowRemindListAtcaf, ShowTaskListAtcaf;
extern std::string PlayVoiceTimePath, DefWeatherIcon;
extern bool DetectOnlineStatus;
extern std::string NetWeatherCityName, NetWeatherCityCode, NetWeatherCodeType, NetWeatherPlugins;
extern bool NetWeatherEnable;
extern int AutoRefreshNetWeatherTimes;  // seconds (the key holds hours)
extern bool AutoRefreshNetWeatherOnStartup;
extern int RefreshAfterStart;  // seconds
extern bool AutoOpenHttpBill, AutoHideManage;
extern bool HintHidePause, HintPause;
extern int HintHidePauseValue, HintPauseValue;
extern bool AutoClearPhyEMS;
extern int AutoClearPhyEMSValues;  // seconds (the key holds hours)
extern bool AutoRefreshAllSkins;
extern int AutoRefreshAllSkinsValues;  // seconds (the key holds hours)
extern bool AutoCheckNewVer, ifClosePause, ifAdjustDateTime;
// Keys of [system] that the outside-player dispatch reads at each command:
// the player chosen ("foobar", "winamp", "ttplayer", "windowsmediaplayer"),
// the players' programs and their bus names ('' keeps the controller's own).
extern std::string MediaPlayer, FoobarPath, WinampPath, TTPlayerPath, windowsmediaplayerPath;
extern std::string FoobarBusName, WinampBusName, TTPlayerBusName;

// How older settings files hold a password that is not yet protected.
enum class TOlderPasswordForm { Scrambled, Plain };
// A stored password: protected for the current user, else in its older form;
// '' when it cannot be read (a protected text this user's key does not open).
std::string ReadStoredPassword(const std::string& stored, TOlderPasswordForm older);

// Every variable back to its value at process start.
void ResetPubLibVariables();

// True when Moment's time of day lies inside the time-signal window
// (ReportsTimeRangeLow..ReportsTimeRangeHigh, to the second).
bool InsideSignalWindow(TDateTime Moment);

// Gives the heap's free memory back to the system.
void TrimMemory();

// --- List export ---

// The MIME type of .xlsx workbooks.
inline constexpr const char* XlsxMimeType = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

// What the save dialog is asked: Filter in the toolkit's form
// ("Text files (*.txt)"), '' for all files; FileName the name it proposes.
struct TSaveDialogRequest {
  QWidget* Parent = nullptr;
  std::string Title, Filter, FileName;
};

// The desktop's side of the export, replaced by tests:
// the .desktop file of the application that opens a MIME type ('' for none),
extern std::function<std::string(const std::string& MimeType)> g_DefaultApplicationFor;
// and the save dialog's answer: the chosen path, '' for Cancel.
extern std::function<std::string(const TSaveDialogRequest& Request)> g_AskSaveFileName;

// True when the desktop has an application for .xlsx workbooks.
bool ExcelInstalled();
// Exports a report list: with a spreadsheet application, as a new workbook
// in the temporary folder, opened at once; otherwise as a text file (GBK,
// "___" between fields, CR LF between lines) where the save dialog says.
// Raises when the file cannot be written.
void ExportListView(vcl::TListView* View);
void ExportListView(vcl::TRowListView* View);
// The same; the text file's dialog offers "*.TXT" and today's date as name.
void ExportExtListView(vcl::TListView* View);

// --- Services of the panels ---

// An item's double-click command: for a command holding "<!Run=" (letter
// case ignored) the target after it, without the command's last character
// (its ">"): a program starts (without arguments), anything else opens
// with the desktop's opener. Other commands are ignored.
void RunCommand(const std::string& Cmd);
// Opens (ejects) or closes the CD tray: 0, else the drive's error number.
int CDDoor(bool Open);
// The SMS panel's send of Message: signs in first (the login dialog at
// screen X, Y when the stored account fails); the recipients of the user's
// "contact.txt" and the 11-character number typed in [Item0] "SMS1EditText";
// warnings for too little credit and for no recipient; the user's OK to the
// numbers, then the send. The panel's lists take the numbers sent, failed
// and not reached (the request broke off), and it is refreshed.
void SendSMSFromPanel(TFrmSkin& Panel, const std::string& Message, int X, int Y);
// Closes the open SMS contact chooser (false), else opens it for the panel
// of SkinFile at (X, Y) tinted with Color ("#RRGGBB"); true when it is open.
bool ToggleSMSContactChooser(const std::string& SkinFile, int X, int Y, const std::string& Color);
// The first outside player found without starting any (TTPlayer by its
// running player, Winamp by its player or program, foobar by its program):
// "ttplayer", "winamp", "foobar" or ''; written to [system] "MediaPlayer".
void DetectMediaPlayer(std::string& Player);
// Cmd ("play", "playpause", "stop", "pause", "prev", "next"; any case) to
// the player of the skin file SkinIni's [system] "MediaPlayer", else of the
// main settings, else the one detected; the warning box when there is none.
void MediaPlayerCommand(const std::string& Cmd, const std::string& SkinIni);
// The coordinates of City ('' the weather city) from the language folder's
// "CityAstronomy.dat" (else the English one): latitude north, longitude
// west, decimal degrees; 39.54 and -116.23 where none is found.
void GetCityCoordinates(double& Latitude, double& Longitude, const std::string& City);
