#pragma once
// The program-wide variables that the panels read: the skins folder and the
// panel state file, the panel date and the main loop's seconds counter, and
// the main settings' panel defaults (named after their keys, holding the
// keys' defaults until the settings are loaded). The shell sets them.
#include <cstdint>
#include <string>

#include "platform/rtl/DateTime.h"

// The skins folder and the data folder, ending in '/', and the panel state
// file "SkinList.ini".
extern std::string g_SkinsPath, g_DataPath, g_SkinIniFile;
// The radio station and TV channel lists, the short-note store and the note
// skins folder.
extern std::string g_RadioIniFile, g_NetTVIniFile, g_ShortNoteFile, g_NoteSkinsPath;
// The web service's host, without scheme.
extern std::string g_WebURL;
// The account of the online service: its name, password, the service's
// user id ('' when signed out) and credit; whether a login succeeded in this
// run, the account is VIP, the login is automatic after the address report,
// and the update check found the service reachable.
extern std::string g_NickName, g_Password, g_UserID, g_LeftCoinCount;
extern bool g_IsLogin, g_IsVIP, g_AutoLogin, g_ServiceReachable;
// Name as one folder name: the characters that could leave or change a
// folder ("/", "\", ":", control characters, a leading ".") become "_";
// "_" for an empty name.
std::string SafeFolderName(const std::string& Name);
// The signed-in user's folder: g_DataPath + the nick name as one folder + "/".
std::string UserDataPath();
// The key of the item hint on show, '' when none.
extern std::string g_HintKey;
// The short notes of the panel being edited, and the one shown (from 1).
extern int g_NoteCount, g_NoteIndex;
// The note text shown or edited last (line breaks as "#$D#$A"), its font
// spec and its editor's colour text; the messages the SMS text makes; the
// skin file of the panel whose find box opened last.
extern std::string g_NoteText, g_NoteFont, g_NoteEditColor, g_SMSCountText, g_FindSkinFile;
// How near a dragged panel comes to a work-area edge before it snaps to it.
extern int g_SnapDistance;
// The panel date, and the main loop's seconds counter.
extern TDateTime g_CurDate;
extern int64_t g_TickCount;
// The program's own date format: "yyyy-mm-dd" with "-".
extern TFormatSettings g_FormatSettings;
// While true every item reloads its keys at its next paint.
extern bool g_ReloadSkins;
// The last skin opened, relative to the skins folder.
extern std::string g_LastSkinFile;
// The speakers' volume in percent as the volume commands last set or read
// it, and the mute switch as they last set it.
extern uint16_t g_Volume;
extern bool g_Mute;
// The skin file of the panel whose sound plays on the main window's player.
extern std::string g_SoundSkinFile;
// The skin files of the panels that own the media pop-up and the Flash
// window, and the Flash window's movie.
extern std::string g_MediaSkinFile, g_FlashSkinFile, g_FlashMovie;
// The skin file of the panel that started the radio, '' when none did.
extern std::string g_RadioSkinFile;

// Keys of [system] of the main settings file.
extern bool AutoShowHint, SnapToScreenEdges;
extern bool MoveFormEnable, MousePenetrate;
extern int FormShowStyle;
extern uint16_t AlphaBlendValue, SelAlphaBlendValue, ZoomSize;
extern bool ZoomEnable, AllowMultiWin;
// The side bar is shown at start.
extern bool ifShowFrmSidebar;
extern uint16_t SkinFormAniEffect;  // closing effect: 1 fade, 2 poof, else none
// The first day of the week: 0 Sunday, 1 Monday.
extern uint16_t StartWeekdays;
// What the event and reminder boards list, and how many days ahead.
extern bool ShowTodoList, ShowHolidayList, ShowRemindList, HideFinishedTodoOrRemind;
extern int ShowRemindDays;
