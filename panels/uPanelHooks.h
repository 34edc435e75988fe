#pragma once
// What the panels ask of the units above them: the main window, its editors
// and dialogs, the online account. The shell fills them; an empty hook does
// nothing, and a menu entry whose hook is empty is disabled.
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/DateTime.h"

class TFrmSkin;
struct TRemindRec;

struct TPanelHooks {
  // --- Panels opening and closing ---
  // The skins menu checks the skin's entry; the current-skins menu gets the
  // panel's submenu at its first opening in this run.
  std::function<void(TFrmSkin* Panel)> SkinOpened;
  std::function<void(const std::string& SkinName)> SkinClosed;

  // --- Items ---
  // Runs an item's double-click command (only "<!Run=" commands act).
  std::function<void(const std::string& Command)> RunCommand;
  // The reminder editor for a new reminder on Date.
  std::function<void(TDateTime Date)> NewRemindAt;
  // The task editor on the task ID, the reminder editor on a copy of a
  // reminder; true when the user saved a change.
  std::function<bool(const std::string& ID)> EditTaskFromPanel;
  std::function<bool(const TRemindRec& Remind)> EditRemindFromPanel;
  // Full refresh of every panel that holds an event item.
  std::function<void()> RefreshEventPanels;

  // --- Dialogs ---
  // The options dialog on page Page; the skin settings dialog of Panel.
  std::function<void(int Page)> ShowPreferences;
  std::function<void(TFrmSkin* Panel)> ShowSkinSettings;
  // The weather settings dialog over ConfigFile ('' for the main settings
  // file); true when it was closed with OK.
  std::function<bool(const std::string& ConfigFile)> ShowWeatherConfig;

  // --- Mouse and hints ---
  // The main window's flat hint window, for panels embedded in the desktop.
  std::function<void(const std::string& Text)> ShowFlatHint;
  std::function<void()> HideFlatHint;
  // The side windows over a panel (find box, stream picker, media pop-up,
  // Flash window): brought to the top at a press on it; following it when
  // it moves (the contact chooser too).
  std::function<void(TFrmSkin* Panel)> RaiseSideWindows;
  std::function<void(TFrmSkin* Panel)> PanelMoved;

  // --- Panel commands ---
  // The find box of Panel at (X, Y) screen pixels, Width x Height, showing
  // the page Address.
  std::function<void(TFrmSkin* Panel, int X, int Y, int Width, int Height, const std::string& Address)> ShowFindBox;
  // One command to the outside media player chosen for the skin file.
  std::function<void(const std::string& Cmd, const std::string& SkinFile)> MediaPlayerCommand;
  // Opens (true) or closes the CD tray.
  std::function<void(bool Open)> CDDoor;
  // The SMS editor's text when it is open: written to Key of Section of the
  // edited panel's skin file, the editor closed, true. False when closed.
  std::function<bool(const std::string& Section, const std::string& Key, std::string& Text)> TakeSMSEditorText;
  // Sends Message from Panel's account to the numbers of the recipients
  // file and the one typed in [Item0] "SMS1EditText", once the user agrees
  // (logging in first, the login dialog at screen X, Y when that fails),
  // filling the panel's lists of numbers sent, failed and interrupted. May
  // run dialogs.
  std::function<void(TFrmSkin* Panel, const std::string& Message, int X, int Y)> SendSMS;
  // Opens the contact chooser for the panel of SkinFile at (X, Y) in Color
  // ("#RRGGBB"), or closes it when it is open; true when it is open now.
  std::function<bool(const std::string& SkinFile, int X, int Y, const std::string& Color)> ToggleContactChooser;
  // The contact chooser put at (X, Y) when the panel of SkinFile opened it;
  // closed, when SkinFile is set only when that panel opened it.
  std::function<void(const std::string& SkinFile, int X, int Y)> MoveContactChooser;
  std::function<void(const std::string& SkinFile)> CloseContactChooser;
  // The radio: plays the stream Url for the panel of SkinFile, stops it.
  std::function<void(const std::string& SkinFile, const std::string& Url)> PlayRadio;
  std::function<void()> StopRadio;
  // The stream picker: whether it is open, closing it, and running it
  // modally at (X, Y) for the panel of SkinFile with Station chosen; true
  // when the choice changed, Url the stream chosen.
  std::function<bool()> StreamPickerOpen;
  std::function<void()> CloseStreamPicker;
  std::function<bool(int X, int Y, const std::string& SkinFile, const std::string& Station, std::string& Url)>
      PickStream;
  // Gives the process's unused memory back (minimising and restoring the
  // application's window).
  std::function<void()> TrimMemory;
  // The media pop-up of SkinFile playing Url at (X, Y), Width x Height; its
  // player stopped; resized and its player shown again.
  std::function<void(const std::string& SkinFile, const std::string& Url, int X, int Y, int Width, int Height)>
      ShowMediaPopup;
  std::function<void()> StopMediaPopup;
  std::function<void(int Width, int Height)> StretchMediaPopup;
  // The Flash window of SkinFile playing Movie at (X, Y), Width x Height;
  // its movie stopped.
  std::function<void(const std::string& SkinFile, const std::string& Movie, int X, int Y, int Width, int Height)>
      PlayFlash;
  std::function<void()> StopFlash;

  // --- Panel menu ---
  // The main window's new-reminder and new-task commands.
  std::function<void()> NewRemind, NewTask;
  // The calendar's go to today and go to a date (it asks for the date), and
  // its steps of Delta weeks, months or years.
  enum class TDateUnit { Week, Month, Year };
  std::function<void()> GotoToday, GotoDate;
  std::function<void(TDateUnit Unit, int Delta)> StepDate;
  // The main window's skins menu, read again from the skins folder.
  std::function<void()> RebuildSkinsMenu;

  // --- Side bar ---
  // The main window shown on its skins page; its side-bar menu entry
  // unchecked after the side bar's own button hid it.
  std::function<void()> ShowSkinsPage;
  std::function<void()> SidebarHidden;
};
extern TPanelHooks g_PanelHooks;

// The hooks of the side windows that the panels' own units hold: the media
// pop-up, the stream picker, the Flash window and the find browser, their
// raising at a press on a panel and their following it when it moves.
void InstallSideWindowHooks();
// Those of them that belong to Panel, closed as the panel closes: the media
// pop-up of a media panel (stopped first and the memory trimmed when it
// plays for this panel), the radio of a radio panel when it plays for this
// panel (stopped, the memory trimmed) and the stream picker, this panel's
// find box (its section disabled in the skin file), the contact chooser of
// an SMS panel, and the Flash window of this Flash panel (its movie stopped
// first).
void CloseSideWindows(const TFrmSkin& Panel);
// The side windows put beside Panel where it stands now: the contact
// chooser that Panel opened at its top right (closed when Panel is no SMS
// panel), and Panel's own find box, stream picker, media pop-up and Flash
// window at their places in its skin file.
void MoveSideWindows(const TFrmSkin& Panel);
// The side windows with a panel that stays on top: the note editor, the
// stream picker and the Flash window made to stay on top, and the find box
// and the media pop-up too when they belong to Panel; all of them raised.
void RaiseSideWindowsOnTop(const TFrmSkin& Panel);
