#pragma once
// A desktop panel: one frameless layered window per open skin. The skin
// file's item sections become items (in file order, which is the drawing
// order); the items paint into an ARGB back buffer whose dirty part is
// pushed to the window.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "panels/uItem.h"
#include "panels/uScriptControls.h"
#include "platform/vcl/LayeredWindow.h"

class QAction;
class QDialog;
class QMouseEvent;
class QMoveEvent;
class QContextMenuEvent;
class QMenu;
class TItemTimer;
class TwkFormLangRes;
class TwkMenuLangRes;
namespace vcl {
class TTimer;
}
namespace script {
class Engine;
struct Call;
}  // namespace script

// The steps (loop rounds and routine calls) a panel script's main block and
// each call into it may take before the script is stopped.
constexpr uint64_t PanelScriptSteps = 5'000'000;

// The procedures a panel script sees; the panel answers them by name.
inline constexpr const char* PanelScriptProcedures[] = {
    "procedure RefreshSkin(bNeedRePaint:Boolean=False)",
    "procedure InitSkin",
    "procedure ShowFormSetting",
    "procedure RefreshNetWeather",
    "procedure RefreshRSS",
    "procedure MoveSkinFormHV(hvType: string; counts: Integer)",
    "procedure SetProperty(aIndex:integer; aName:string; aValue:string)",
    "procedure SetPropertyInt(aIndex:integer; aName:string; aValue:integer)",
    "function GetProperty(aIndex:integer; aName:string):string",
    "function GetPropertyInt(aIndex:integer; aName:string):integer",
    "procedure SwitchSkinForm(OldSkinFile, NewSkinFile:string)",
};

class TFrmSkin : public vcl::TLayeredWindow, public TScriptFormMembers {
  Q_OBJECT
 public:
  TFrmSkin();
  ~TFrmSkin() override;

  // Reads the skin file and rebuilds the items.
  void InitSkin();
  // Recompose and show the panel: Full reloads every item's keys and
  // repaints all; otherwise only what is dirty.
  void RefreshSkin(bool bNeedRePaint);
  // Pushes the back buffer (or the current poof frame) to the window.
  bool UpdateLayered();
  void SetPanelAlpha(int Percent);
  void SetAlphaBlendValue(int Percent);
  void SetZoom(int Percent);
  // Applies MousePenetrate and FormShowStyle to the window.
  void ApplyShowStyle();
  void SetDocked(bool Value);
  // A panel wider than the side bar's 136 pixels is zoomed to about that.
  void ZoomForSidebar();

  // The panel state file (SkinList.ini, section SkinName).
  void LoadPanelState();
  void SavePanelPosition();
  void SetShowStyle(int Style);
  void SetMousePenetrate(bool Value);
  void SetMoveFormEnable(bool Value);

  // One value of the skin file, or of IniFile when that is not empty; a
  // blank key reads as Default and writes nothing.
  void ReadSkinString(const std::string& Section, const std::string& Key, std::string& Value,
                      const std::string& IniFile, const std::string& Default);
  void WriteSkinString(const std::string& Section, const std::string& Key, const std::string& Value,
                       const std::string& IniFile);

  // Handlers.
  void tmrTimer();
  void tmrFadeInTimer();
  void tmrFadeOutTimer();
  void actCloseSkinExecute();
  void actTools_RefreshExecute();

  // --- Mouse (FormSkinMouse.cpp) ---
  // The form's mouse handlers; X, Y in window pixels.
  void FormMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
  void FormMouseMove(Qt::KeyboardModifiers Shift, int X, int Y);
  void FormMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
  void FormDblClick(int X, int Y);
  // Items shown only while the panel is the active window appear or go.
  void FormActivate();
  void FormDeactivate();
  void FormMouseLeave();
  // The panel moved: the side windows that belong to it follow.
  void FormMove();
  // Makes the panel the active window (from a click), then FormActivate.
  void ActivatePanel();
  // Puts a proposed window position onto the work area's edges when it lies
  // within the snap distance of them (with SnapToScreenEdges on).
  void SnapToWorkArea(int& Left, int& Top) const;
  // The buttons' hover states and the cursor for a point in skin pixels.
  void HoverButtons(const TPoint& Pt);
  // The hint of the topmost item at Pt (skin pixels) that has one; Key is
  // prefixed with the item's section.
  void ItemHintAt(const TPoint& Pt, std::string& Key, std::string& Hint) const;
  // A window point in skin pixels, at the panel's zoom.
  TPoint ToSkinPoint(int X, int Y) const;

  // The in-place editing of note and SMS panels on a press (Pt in skin
  // pixels; true when the press handling ends there), a move and a
  // double-click (which runs an editor modally).
  bool EditOnPress(const TPoint& Pt);
  void EditOnMove();
  void EditOnDblClick();

  bool Dragging = false, DoubleClicked = false, DockPending = false;
  bool SkipDragMove = false;  // the next move does not drag
  QPoint DragOrigin;          // the press point of the drag, window pixels

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // The section of the button the left button went down on, '' for none: a
  // release acts only on that button, and only without a drag.
  std::string pressedButton_;

 public:
  // --- Commands (FormSkinCommands.cpp) ---
  // Runs the command of the topmost button at Pt (skin pixels); State 1 a
  // press, 2 a release. True when a button lies there.
  bool ButtonCommand(const TPoint& Pt, int State);
  // The panel's stopwatch: its first timer item, nullptr when it has none.
  TItemTimer* StopwatchItem() const;
  // The stopwatch's run, for the commands and the menu: start (a count-up
  // from 0:00:00, a count-down from its start; MenuState 11), pause (12),
  // continue (11). Nothing on a panel without a stopwatch.
  void StartStopwatch();
  void PauseStopwatch();
  void ContinueStopwatch();
  // One second of the running stopwatch; at its end (MenuState 10) its file
  // is played or opened.
  void StepStopwatch();
  void TmrRunTimer();
  // "<!Script=Name>" or "<!Script=Name(Text)>": the argument's routine name
  // and its arguments (none, or the one text).
  static void ParseScriptCall(const std::string& Argument, std::string& Name, std::vector<std::string>& Args);

  // Gives the process's unused memory back, once, 30 s after a stream
  // started.
  void tmrReleaseWMPTimer();
  // A disabled timer of the panel that runs Handler (at construction); the
  // stopwatch's steps with the clock's second.
  vcl::TTimer* NewCommandTimer(int Interval, bool AlignedToSecond, void (TFrmSkin::*Handler)());
  vcl::TTimer* TmrRun = NewCommandTimer(1000, true, &TFrmSkin::TmrRunTimer);
  vcl::TTimer* tmrReleaseWMP = NewCommandTimer(30000, false, &TFrmSkin::tmrReleaseWMPTimer);
  // The numbers the last SMS was sent to, those that failed, those
  // interrupted.
  std::vector<std::string> SMSSent, SMSFailed, SMSInterrupted;

  // --- Script host (FormSkinScript.cpp) ---
  // Compiles and runs the skin's "OnLoad" script, when none is set up yet
  // and none is running its main block.
  void SetupPanelScript();
  // The engine's calls of the panel procedures (upper-case Call.Name).
  void ScriptMethodCall(script::Call& Call);
  // The TForm members of "self" that the panel answers itself: Close,
  // Width, Height, Hint.
  bool ScriptFormMember(script::Call& Call) override;
  // Calls the panel script's routine Name with Args (texts); nothing when the
  // script has no such routine. The result is dropped.
  void CallScriptFunction(const std::string& Name, const std::vector<std::string>& Args);
  // The script's GetScriptParams(Text); '' without it or when it fails.
  std::string GetScriptParams(const std::string& Text);
  // Moves the panel counts pixels across ("gotoh") or down ("gotov"),
  // wrapping round the screen with about a third of the panel in sight.
  void MoveSkinFormHV(const std::string& hvType, int counts);
  // Where MoveSkinFormHV puts the panel's Window on a screen of Screen's size.
  static TPoint MovedSkinFormPos(const std::string& hvType, int counts, const TRect& Window, const TRect& Screen);

  std::unique_ptr<script::Engine> fs;  // the panel script's engine; nullptr without a script
  std::string SkinQQPathEXE, SkinMSNPathEXE;
  std::string ScriptHint;  // the script's self.Hint
  bool ScriptMainRunning = false;

  // --- Menu (FormSkinMenu.cpp) ---
  // Each weather or feed item of the panel fetches its data again.
  void actTools_RefreshWeatherExecute();
  void actTools_RefreshRSSExecute();
  // The right-button menu, its actions and the language components (the
  // constructor builds them).
  void CreateMenu();
  // Shows, hides, enables and captions the entries for the panel as it is
  // now; runs whenever the menu is about to show.
  void PrepareMenu();
  void actTools_FormSettingExecute();
  // Saves the back buffer (the panel at its own size, with its alpha) as PNG.
  void actTools_SkinCaptureExecute();
  void N1Click();
  void miTodayYCClick();
  // The stopwatch entry: starts, pauses or continues the panel's stopwatch
  // by its MenuState.
  void MiTimerHMSClick();
  // Makes a new note panel from the note template.
  void MiCopySkinFileClick();
  // Asks for the file the panel's picture goes to; false when cancelled.
  // Tests install their own answer; nullptr goes back to the save dialog.
  using TCaptureDialog = std::function<bool(QWidget* Parent, std::string& FileName)>;
  static void InstallCaptureDialog(TCaptureDialog Dialog);

  QMenu* pm;
  QAction *actTools_Refresh, *actTools_SkinCapture, *actTools_RefreshWeather, *actTools_RefreshRSS;
  QAction *N1, *MiTimerHMS, *MiCopySkinFile, *miTodayYC, *miNewRemind, *miNewTask, *miRefresh;
  QAction *miGoto_Today, *miGoto_Date, *miGoto_PrevWeek, *miGoto_NextWeek, *miGoto_PrevMonth, *miGoto_NextMonth,
      *miGoto_PrevYear, *miGoto_NextYear, *miToolsPreference;
  QMenu *miStyle, *miDate;
  TwkFormLangRes* LangFrm;
  TwkMenuLangRes* LangMenu;

 protected:
  void contextMenuEvent(QContextMenuEvent* Event) override;

 public:
  std::string SkinName;      // the key: lower-cased path, skins folder taken out
  std::string SkinFileName;  // full path of the skin file
  std::string SkinPath;      // its folder, ending in '/'
  int SkinWidth = 0, SkinHeight = 0;
  std::vector<std::pair<std::string, std::unique_ptr<TItem>>> Items;  // in file order; owned
  std::vector<std::pair<std::string, TItem*>> Buttons;                // the button items, in file order
  TItem* EventItem = nullptr;
  TItemKinds ItemKinds;
  uint16_t AlphaBlendValue = 100, SelAlphaBlendValue = 100, FadeAlpha = 0, ZoomSize = 100;
  bool MoveFormEnable = true;
  bool MousePenetrate = false;
  int FormShowStyle = 0;  // 0 normal, 1 embedded in the desktop, 2 stay on top
  bool Docked = false;
  int CloseFrame = -1;  // frame of the poof, -1 when none
  bool Refreshing = false;
  bool ScriptReady = false;
  QDialog* SettingsDialog = nullptr;  // the panel's open skin settings dialog
  // The open settings dialog closes as with Cancel, once the running
  // handler is done.
  void CloseSettingsDialog() const;

  vcl::TTimer* tmr;         // the item timer
  vcl::TTimer* tmrFadeIn;   // 10 ms
  vcl::TTimer* tmrFadeOut;  // 10 ms

  // The panel's actions that the main window's current-skins menu links to.
  QAction *actMoveFormEnable, *actMousePenetrate, *actNormal, *actEmbedDesktop, *actStayOnTop, *actFormSetting,
      *actCloseSkin;

  // The painting state, for the tests and the panel capture.
  const gdiplus::TGPBitmap* BackBuffer() const { return backBuffer_.get(); }
  const TRect& DirtyRect() const { return dirty_; }
  int TimerInterval() const { return timerInterval_; }
  int TimedItemCount() const { return timedItemCount_; }
  TItem* FirstTimedItem() const { return firstTimedItem_; }
  uint8_t PanelAlpha() const { return constantAlpha_; }
  // The window's size at the current zoom.
  int ZoomedWidth() const;
  int ZoomedHeight() const;

 private:
  void ClearItems();
  // [system] Width, Height and the background picture; false (the size
  // kept) when the skin's panel is refused for its size.
  bool ReadSkinSize();
  // The background picture alone on a transparent panel-sized layer.
  std::unique_ptr<gdiplus::TGPBitmap> DrawBackground() const;
  void ApplyOpenParams(const std::string& Params);
  void ApplyStyleActions();
  friend bool OpenSkin(const std::string&, bool, const std::string&);

  std::string backgroundFile_;  // '' without a background picture
  std::string backgroundName_;  // the folder and name it was resolved from
  std::unique_ptr<gdiplus::TGPBitmap> background_;  // as of the last full refresh
  std::unique_ptr<gdiplus::TGPBitmap> backBuffer_;
  TRect dirty_;
  int timerInterval_ = 0, timedItemCount_ = 0;
  TItem* firstTimedItem_ = nullptr;
  uint8_t constantAlpha_ = 255;
};

// The desktop rectangle: the available part of the primary screen (Right
// and Bottom one past the last pixel).
TRect DesktopRect();
// The zoom a panel is drawn at: outside 1..MaxZoom it counts as 100.
constexpr int MaxZoom = 300;
int EffectiveZoom(int Percent);
// The largest side of a panel and of its background picture, in pixels: a
// skin declaring more, or a negative size, is refused with a logged error.
constexpr int MaxPanelSide = 8192;

// The section of the skins' find box: the first non-empty "FindRect" of the
// skins loaded in this run.
extern std::string g_FindRectSection;

// The Flash window's rectangle, from the panel's top-left corner: that of the
// last "flashswf" section loaded or Flash command given.
extern TRectRec g_FlashRect;
// The movie of a Flash section's URL: a file as written or in SkinPath when
// there is one, else the URL itself.
std::string FlashMovieOf(const std::string& SkinPath, const std::string& Url);

// The skin file of the panel pressed or double-clicked last, whose text an
// open editor holds; the SMS box under the last press ("one", "two" or '')
// and the one being edited.
extern std::string g_EditPanelSkinFile, g_SMSFieldUnderMouse, g_SMSFieldBeingEdited;
// Closes the note and SMS editors, unsaved, when SkinFile's panel opened them.
void CloseEditorsOf(const std::string& SkinFile);

// The docked panels of the side bar, top to bottom, and the side bar's
// place on the screen.
struct TDockBar {
  std::vector<TFrmSkin*> Panels;
  TRect Bounds;
};
// Where an undocked-then-docked panel P goes in Bar; its side windows and
// its settings dialog close.
void DockPanel(TDockBar& Bar, TFrmSkin* P);
void UndockPanel(TDockBar& Bar, TFrmSkin* P);
// Reorders Bar for the dragged panel P (nullptr: none) and lays it out;
// Desktop is the desktop rectangle.
void ArrangeDockedPanels(TDockBar& Bar, TFrmSkin* P, const TRect& Desktop);

// Opens the skin as a panel, or reloads the panel that shows it already;
// true when it was loaded and shown. A skin refused for its size opens
// nothing and leaves an open panel of it as it was. Params: Name=Value
// pairs joined by character 1 (X, Y, MousePenetrate, FormShowStyle,
// AlphaBlendValue).
bool OpenSkin(const std::string& SkinFile, bool Activate, const std::string& Params = "");
// Replaces panel OldSkinName by skin NewSkinFile, handing over its state.
void SwitchSkinForm(const std::string& OldSkinName, const std::string& NewSkinFile);
// Closes the panel with that key, if open.
void CloseSkin(const std::string& SkinName);
// The script file Name (a skin file's key) in the skin's folder; '' for none.
// A name that leaves the folder, or a link there leading out, is refused
// and logged as What's.
std::string SkinScriptFile(const std::string& SkinPath, const std::string& Name, const std::string& What);
// Whether a script of a skin in SkinPath may touch Path (resolved): it
// writes only in the skin's folder, and reads the program's resource and
// language folders and the data files named to it besides.
bool SkinScriptMayAccess(const std::string& SkinPath, const std::string& Path, bool Write);
// Whether a script may switch a panel to NewSkinFile: only to an existing
// skin of the skins folder (a refusal is logged).
bool ScriptMaySwitchTo(const std::string& NewSkinFile);
// A script's SwitchSkinForm: the panel OldSkinName replaced by NewSkinFile,
// which is then opened and activated; the new panel's key.
std::string SwitchSkinFormAndOpen(const std::string& OldSkinName, const std::string& NewSkinFile);
// Runs Action on Panel once the handler that asks for it has returned (from
// the GUI thread's loop), and only when Panel is still open then: a command
// or a script that closes or switches its own panel goes through it.
void QueuePanelAction(TFrmSkin* Panel, std::function<void(TFrmSkin* Panel)> Action);
