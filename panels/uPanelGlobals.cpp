/*
 * Defines the variables the panels share, with their start values, and turns the nick name into a
 * folder name for the signed-in user's data path.
 */
#include "panels/uPanelGlobals.h"

std::string g_SkinsPath, g_DataPath, g_SkinIniFile;
std::string g_RadioIniFile, g_NetTVIniFile, g_ShortNoteFile, g_NoteSkinsPath;
std::string g_WebURL = "www.tandrel.example";
std::string g_NickName, g_Password, g_UserID, g_LeftCoinCount;
bool g_IsLogin = false, g_IsVIP = false, g_AutoLogin = false, g_ServiceReachable = true;
std::string g_HintKey;
int g_NoteCount = 1, g_NoteIndex = 1;
std::string g_NoteText, g_NoteFont, g_NoteEditColor, g_SMSCountText, g_FindSkinFile;
int g_SnapDistance = 20;
TDateTime g_CurDate = 0;
int64_t g_TickCount = 0;
TFormatSettings g_FormatSettings;
bool g_ReloadSkins = false;
std::string g_LastSkinFile = "Default\\default.ini";
uint16_t g_Volume = 0;
bool g_Mute = false;
std::string g_SoundSkinFile;
std::string g_MediaSkinFile, g_FlashSkinFile, g_FlashMovie;
std::string g_RadioSkinFile;

bool AutoShowHint = true, SnapToScreenEdges = true;
bool MoveFormEnable = true, MousePenetrate = false;
int FormShowStyle = 0;
uint16_t AlphaBlendValue = 100, SelAlphaBlendValue = 100, ZoomSize = 100;
bool ZoomEnable = false, AllowMultiWin = true;
bool ifShowFrmSidebar = false;
uint16_t SkinFormAniEffect = 1;
uint16_t StartWeekdays = 0;
bool ShowTodoList = true, ShowHolidayList = true, ShowRemindList = true, HideFinishedTodoOrRemind = true;
int ShowRemindDays = 3;

std::string SafeFolderName(const std::string& Name) {
  std::string safe = Name;
  for (size_t i = 0; i < safe.size(); ++i) {
    const unsigned char ch = static_cast<unsigned char>(safe[i]);
    // A lead byte with nothing after it falls through to the single-byte test, which leaves it as
    // it is.
    if (ch >= 0x81 && ch <= 0xFE && i + 1 < safe.size()) {
      ++i;  // a double-byte character: its second byte may look like '\'
      continue;
    }
    // Of the dots only a leading one is replaced: "..\a" becomes "_._a", which names no parent
    // folder, while "a.b" is unchanged.
    if (ch < 0x20 || ch == 0x7F || ch == '/' || ch == '\\' || ch == ':' || (i == 0 && ch == '.')) safe[i] = '_';
  }
  return safe.empty() ? "_" : safe;
}

// Built anew at each call, so it follows a change of g_DataPath or g_NickName.
std::string UserDataPath() { return g_DataPath + SafeFolderName(g_NickName) + "/"; }
