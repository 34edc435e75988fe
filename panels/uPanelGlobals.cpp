#include "panels/uPanelGlobals.h"

std::string g_SkinsPath, g_DataPath, g_SkinIniFile;
TDateTime g_CurDate = 0;
int64_t g_TickCount = 0;
TFormatSettings g_FormatSettings;
bool g_ReloadSkins = false;
std::string g_LastSkinFile = "Default\\default.ini";

bool MoveFormEnable = true, MousePenetrate = false;
int FormShowStyle = 0;
uint16_t AlphaBlendValue = 100, SelAlphaBlendValue = 100, ZoomSize = 100;
bool ZoomEnable = false, AllowMultiWin = true;
uint16_t SkinFormAniEffect = 1;
uint16_t StartWeekdays = 0;
bool ShowTodoList = true, ShowHolidayList = true, ShowRemindList = true, HideFinishedTodoOrRemind = true;
int ShowRemindDays = 3;
