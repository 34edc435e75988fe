#pragma once
// The hidden main window: it owns the program's message table and language
// components, the main loop's timer and the tray icon, receives the commands
// of a second start, and only hides when closed.
#include <QMainWindow>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "events/uXml.h"
#include "online/wkNetWeatherBase.h"
#include "platform/win/Sound.h"
#include "platform/vcl/Containment.h"
#include "platform/vcl/ImageList.h"
#include "platform/vcl/Timer.h"
#include "platform/vcl/TrayIcon.h"
#include "platform/win/Instance.h"
#include "platform/win/Profile.h"
#include "shell/FormMainPages.h"
#include "shell/SkinFolders.h"
#include "shell/uEventPages.h"
#include "wkUnits/wkAppServices.h"

namespace vcl {
class THotKey;
class TSkinData;
class TListView;
class TWebView;
}
class TwkFlatHint;
class TwkFormLangRes;
class TwkMenuLangRes;
class TwkMsgLangRes;
class QAbstractButton;
class QBoxLayout;
class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TFlatImage;
class TFrmSkin;
class TStringList;
class TTVButton;
class TZnHideForm;
class TwkCalendar;

// The skins tree's image indexes, as data of column 0: a folder node shows
// image 0, a skin node image 1 and, selected, image 38.
inline constexpr int SkinImageRole = Qt::UserRole;
inline constexpr int SkinSelectedImageRole = Qt::UserRole + 1;

// The version shown in the caption.
inline constexpr const char* VersionText = "4.1";

class TFrmMain : public QMainWindow, public TAppServices {
  Q_OBJECT
 public:
  TFrmMain();
  ~TFrmMain() override;

  // The real start-up, right after construction: settings, language,
  // program-wide objects, in their fixed order.
  void FormCreate();
  // The step that runs on the GUI thread shortly after FormCreate.
  void DeferredStartup();
  // The window's pages, menu and status bar; the start builds them once the
  // panels are shown.
  void CreatePages();
  // Waits (at most a second) until the panels just opened are on the screen.
  void ShowOpenedPanels();
  // The Exit command: asks when so configured, then ends the program.
  void actFile_ExitExecute();
  // A modal warning box with OK (and Cancel); 1 for OK.
  int SkinMessageBox(const std::string& Msg, const std::string& Title, bool OkCancel);

  // The start-up steps in the order they ran.
  std::vector<std::string> StartupSteps;

  // The commands of a second start (dwData 0: "Active Tandrel",
  // "Close Tandrel"; dwData 1: a package path).
  void WMCopyData(const win::TCopyDataStruct& Msg);
  // The session ends: closing is allowed and ends the program.
  void WMQueryEndSession();
  // The program is ending (the session's end or Exit came).
  bool Ending() const { return endSession_; }

  // Install a ".tnk" skin package or a ".tnr" resource package.
  virtual void InstallSkinPackage(const std::string& FileName, std::string& SkinFile);
  virtual void InstallResourcePackage(const std::string& FileName);

  // The language folder Lang/<Name>, else the one of the system language.
  void SelectLanguage(const std::string& Name);
  // Reads the main settings file and sets the machinery in motion.
  void LoadSettings();
  // Copies the default note skins into the skins folder.
  void InstallDefaultNotes();
  // Writes the window's place, a place off the desktop as 0.
  void SaveWindowPos();
  // The panels' item hint near the pointer (blank text takes it down); the
  // main loop takes it down at its third tick afterwards.
  void ShowFlatHint(const std::string& Text);
  void HideFlatHint();

  // --- The main loop (FormMainLoop.cpp) ---

  // One tick of the 1-second timer: the day, due reminders, periodic jobs,
  // the time signal.
  void tmrTimeTimer();
  void tmrWeatherTimer();
  void tmrWeatherStartDelayTimer();
  void tmrCheckNewVerTimer();
  void tmr_SendMACTimer();
  // At start: the note of every pending reminder due at today's midnight or
  // overdue and asking to be reminded.
  void FireMissedReminders();
  // The panel date's month marks, today's pending list (alarms from DueSince,
  // 0: now, on keep their times), every panel.
  void RebuildDayEvents(TDateTime DueSince = 0);
  // After the tray came back or the machine resumed.
  void RebuildAfterShellRestart();
  void actTools_RefreshExecute();
  void actTools_RefreshWeatherExecute();
  // The tray icon shows today's day of the month.
  void UpdateTrayDayText();

  // --- The calendar page and the panel date (FormMainCalendar.cpp) ---

  // The panel date a year, month or week back or on, to today, or to a day
  // chosen in a dialog; each change rebuilds the day's events and panels.
  void actCmd_PrevYearExecute() { ShiftPanelDate(1, -1); }
  void actCmd_NextYearExecute() { ShiftPanelDate(1, 1); }
  void actCmd_PrevMonthExecute() { ShiftPanelDate(2, -1); }
  void actCmd_NextMonthExecute() { ShiftPanelDate(2, 1); }
  void actCmd_PrevWeekExecute() { ShiftPanelDate(3, -1); }
  void actCmd_NextWeekExecute() { ShiftPanelDate(3, 1); }
  void actCmd_GotoTodayExecute();
  // A day chosen in the date dialog, keeping the panel date's time of day.
  void actCmd_GotoDateExecute();

  // Page 11: the month grid with its navigation bar, the date calculator and
  // the solar/lunar converter, on three tabs.
  void CreateCalendarPage();
  // The on-show step: the grid on today with the enabled holidays.
  void ShowCalendarPage();
  // The grid on today with the enabled holidays; the selectors follow it
  // (also at a day change).
  void ShowCalendarToday();
  // The grid shows Date (0: now) with the month's reminders and tasks as the
  // settings allow.
  void ShowCalendarDate(TDateTime Date);
  // The year spin and month combo follow the grid.
  void SyncCalendarControls();
  void btnPrevYearClick();
  void btnPrevMonthClick();
  void btnGotoTodayClick();
  void btnNextMonthClick();
  void btnNextYearClick();
  void cbbMonthChange(int Index);
  // The year spin's buttons and its Enter key.
  void CalPrevYear();
  void CalNextYear();
  void CalYearKeyDown(int Key);
  void wkCalSelectCell(int ACol, int ARow, bool& CanSelect);
  // A reminder or task link opens its editor; other links are the grid's.
  void wkCalAnchorClick(int ACol, int ARow, const std::string& Anchor, bool& AutoHandle);
  void N16Click();  // a new reminder on the grid's day (also a double click)
  void N17Click();  // a new task on the grid's day
  void N32Click();  // the grid saved as a web page
  // The calculator, solar to lunar, lunar to solar.
  void bsSkinButton1Click();
  void bsSkinButton2Click();
  void bsSkinButton3Click();
  // The day spin's maximum follows the month of its date.
  static void FitDaySpin(QSpinBox* Year, QSpinBox* Month, QSpinBox* Day);
  // ImageList2 from the glyph strip, onto the navigation buttons.
  void LoadMainGlyphs();
  // Image Index of Images as the button's picture; nothing when either is
  // missing or there is no such image.
  static void SetButtonGlyph(QAbstractButton* Button, const vcl::TImageList* Images, int Index);
  // The file for the grid's web page; false when cancelled.
  virtual bool ExecuteSaveHtmlDialog(std::string& FileName);

  QTabWidget* bsSkinPageControl1 = nullptr;
  QLabel* pnlnow2 = nullptr;
  QSpinBox* seYear = nullptr;
  QComboBox* cbbMonth = nullptr;
  QToolButton *btnPrevYear = nullptr, *btnPrevMonth = nullptr, *btnGotoToday = nullptr, *btnNextMonth = nullptr,
              *btnNextYear = nullptr;
  TwkCalendar* wkCal = nullptr;
  QMenu* PMCal = nullptr;
  QAction *N16 = nullptr, *N17 = nullptr, *N32 = nullptr;
  vcl::TImageList* ImageList2 = nullptr;  // the main window's glyphs
  // Calculator: date 1 (1-3), date 2 (4-6), days (14); converter: solar
  // (7-9), lunar (10-12).
  QSpinBox *bsSkinSpinEdit1, *bsSkinSpinEdit2, *bsSkinSpinEdit3, *bsSkinSpinEdit4, *bsSkinSpinEdit5, *bsSkinSpinEdit6,
      *bsSkinSpinEdit7, *bsSkinSpinEdit8, *bsSkinSpinEdit9, *bsSkinSpinEdit10, *bsSkinSpinEdit11, *bsSkinSpinEdit12,
      *bsSkinSpinEdit14;
  QButtonGroup* bsSkinRadioGroup1 = nullptr;
  QPushButton *bsSkinButton1 = nullptr, *bsSkinButton2 = nullptr, *bsSkinButton3 = nullptr;
  QLabel* bsSkinStdLabel4 = nullptr;
  QLineEdit *bsSkinEdit1 = nullptr, *bsSkinEdit2 = nullptr, *bsSkinEdit3 = nullptr, *bsSkinEdit4 = nullptr;

  // --- The TV guide page (FormMainTVPage.cpp) ---

  // Page 5: the channel boxes, the weekday bar, the programme list, the
  // buttons of the channel dialog's two pages, and the three timers.
  void CreateTVPage();
  // The on-show step: the first time the channel buttons and the week;
  // every time no channel chosen, the weekday buttons, an empty list.
  void ShowTVPage();
  // Weekday button Index (0 btn1 Monday .. 6 btn13 Sunday) of the week.
  void TVWeekdayClick(int Index);
  // The chosen channel's programmes of Day, from the table or downloaded.
  void TVDayClick(const std::string& ButtonName, TDateTime Day);
  // pnlnow shows Day as the guide's day; g_TVShownWeekday its weekday.
  void TVDayCaption(TDateTime Day);
  // The click of every channel button: g_TVChannel's programmes of g_TVDay,
  // from the table or downloaded; every button of it drawn chosen.
  void TVChannelClick();
  // The programme query on qryTV: true when it has rows or failed.
  bool TVProgramCached();
  // lvTV from qryTV's rows.
  void FillTVList();
  void HighlightWeekdayButton();
  // g_TVDay today, g_TVWeekday its weekday, g_TVWeekStart its Monday.
  void ComputeTVWeek();
  // A button per channel, the built-in ones in Box from the top in list
  // order, the extra ones of Channel.txt with its last line on top.
  void CreateSatelliteChannelButtons(QScrollArea* Box);
  void CreateOtherChannelButtons(QScrollArea* Box);
  // The buttons of the extra channels go.
  void HideRemovedChannels();
  // The rebuild after the channel dialog, the wait's poll and its give-up.
  void tmrTVTimer();
  void tmrShowTVProTimer();
  void tmrCloseWaitTimer();
  void BtnTVSetupClick();
  void BtnTVQueryClick();
  // Every selected programme becomes a reminder.
  void actAddRemindExecute();
  void d1Click();

  QWidget* pnlnow1 = nullptr;
  QToolButton *BtnTVQuery = nullptr, *BtnTVSetup = nullptr;
  QTabWidget* RzPTV = nullptr;
  QWidget *TabTV1 = nullptr, *TabTV2 = nullptr;
  QScrollArea *ScrollBox1 = nullptr, *ScrollBox2 = nullptr;
  QWidget* ScrollBox3 = nullptr;                           // the weekday bar
  std::array<QToolButton*, 7> TVWeekdayButtons{};// btn1, btn3, .. btn13
  vcl::TListView* lvTV = nullptr;
  QMenu* pmTVaddRemind = nullptr;
  QAction *actAddRemind = nullptr, *d1 = nullptr;
  QWidget* pnlShowPlan = nullptr;
  QLabel *lblShowDown = nullptr, *txtNoProgram = nullptr;
  vcl::TTimer *tmrTV = nullptr, *tmrShowTVPro = nullptr;
  // Ends every wait for programmes (and for the station weather).
  vcl::TTimer* tmrCloseWait = nullptr;

 private:
  std::vector<std::string> tvExtraChannels_;  // Channel.txt as last loaded
  std::vector<TTVButton*> tvExtraButtons_;
  bool tvPageShown_ = false;  // page 5 was shown once in this run
  vcl::TImageList ilTVButtons_{16, 16};

 public:
  // --- The multi-city weather page (FormMainManyWeatherPage.cpp) ---

  // Page 10: the world and China lists with their refresh, the custom
  // cities with their settings panel and the plug-in choice.
  void CreateManyWeatherPage();
  // The on-show step: the world tab, filled from its cache or downloaded.
  void ShowManyCityWeather();
  // The world or China list filled; the custom tab's first showing reads
  // its settings and plug-ins, every showing the custom cache.
  void RzPManyWeatherChange(int Index);
  // The shown world or China list downloaded again.
  void actRManyCityweatherExecute();
  // The settings panel shown or hidden, the button's last character "-" or "+".
  void bitManyCityDIYClick();
  // Adds the typed city, unless five are listed, it is blank or listed, or
  // (with a warning) it cannot name a file.
  void spbAddManyCityDIYClick();
  void edtAddCityKeyDown(int Key);
  void spbDelManyCityDIYClick();
  // Signs in, then a plug-in run per custom city; saves the cities and the
  // plug-in choice.
  void BtnDIYWeatherClick();
  void NetWeatherServerChange();
  // litManyCityDIY's lines joined by ",".
  std::string JoinDIYCities();
  // The run of custom city Index (0 to 4), or (-1) of the first five.
  void RefreshDIYCities(int Index);
  // A custom city's run has ended: its row, from its cache file when it
  // delivered (also kept in the custom cache), else with its name alone.
  void AddDIYCityWeatherRow(const std::string& Params, bool Succeeded);

  QTabWidget* RzPManyWeather = nullptr;
  QWidget *RzTManyWeather1 = nullptr, *RzTManyWeather2 = nullptr, *RzTManyWeather3 = nullptr;
  vcl::TListView *lvManyWorld = nullptr, *lvManyChina = nullptr, *lvDIYCityWeather = nullptr;
  QMenu* pmManyWeather = nullptr;
  QAction* actRManyCityweather = nullptr;
  QToolButton *BtnDIYWeather = nullptr, *bitManyCityDIY = nullptr, *spbAddManyCityDIY = nullptr,
              *spbDelManyCityDIY = nullptr;
  QWidget* Panel2 = nullptr;  // the custom cities' settings
  QLineEdit* edtAddCity = nullptr;
  QListWidget* litManyCityDIY = nullptr;
  QComboBox* cbbNetWeatherServer = nullptr;
  // The custom cities of the last read; none before the custom tab's first showing.
  std::optional<std::vector<std::string>> DIYCities;
  TWeatherPlugin DIYCityPlugin;  // the chosen plug-in

 public:
  // --- The editors from the tray, the menus and the panels (FormMainEditors.cpp) ---

  // The tray's and the Work menu's new reminder and task: the panels that
  // show events are refreshed when something was saved.
  void actEdit_NewRemindExecute();
  void actEdit_NewTaskExecute();
  // The store holds the shutdown schedule; the Tools entry shows its next
  // time and opens its dialog.
  void EnsureShutdownSchedule();
  void a1Click();

  // --- The tray, hot keys and shell commands (FormMainTray.cpp) ---

  void ShowBalloon(const std::string& Title, const std::string& Text, int Seconds) override;
  // An error stopped at the event loop's edge: logged with its origin; a
  // balloon tells of each origin and kind once in a run.
  void ReportStoppedError(const vcl::TContainedError& Error);
  // The reminder sound on the player mp, looped until StopSound.
  void PlaySoundFile(const std::string& FileName) override;
  void StopSound() override;
  int MessageBox(const std::string& Msg, const std::string& Title, bool OkCancel) override;
  void EnableWeatherTimer() override;
  // The tray hint template, expanded, as a balloon.
  void ShowTrayHintBalloon();
  void CoolTrayIconMouseDown(Qt::MouseButton Button);
  // The hot keys take their settings and are grabbed.
  void ArmHotKeys();
  void OpenMainFormHotKey();
  void JvApplicationHotKey1HotKey();
  void actOpenMainFormExecute();
  // The tray's show and hide operations: each shows the other's action.
  void actTray_ShowMainFormExecute();
  void actTray_HideMainFormExecute();
  void actAction_VoiceTimeExecute();
  void actAction_NetTimeAdjustExecute();
  void actHelp_HelpExecute();
  void actHelp_HomepageExecute();
  void actHelp_MailExecute();
  void actHelp_CheckNewVersionExecute();
  // The login dialog, centred.
  void actLotekoniExecute();
  void actToos_ShowDesktopExecute();
  // Hides the show-desktop item when its tool is missing.
  void CheckBrisvaneTool();

  // --- The skins menu, the skins tree and the panels (FormMainSkins.cpp) ---

  // Reads the skins folder (skin files named with square brackets get curly
  // ones) and builds the skins menu again; a large folder is read on a
  // worker, and the menu and the tree are built when it is read.
  void RebuildSkinsMenu();
  // The skins menu from Folders, which are kept for the tree.
  void ShowSkinFolders(TSkinFolder& Folders);
  // Fills Parent with Folder, skins/SubDir: its sub-folders (each a
  // submenu), then its skins.
  void BuildSkinsMenu(QMenu* Parent, const TSkinFolder& Folder, const std::string& SubDir);
  // Frees every entry below Item.
  void ClearSkinsMenu(QMenu* Item);
  // The skins tree from the skins folder as last read.
  void RebuildSkinTree();
  // A skin entry of the skins menu was toggled: its panel opens or closes.
  void actSetSkinExecute(QAction* Item);
  void tvSkinsChange(QTreeWidgetItem* Node);
  // A right-button press selects the node under the mouse.
  void tvSkinsMouseDown(Qt::MouseButton Button, const QPoint& Pos);
  // Shows the selected skin in the one previewing panel.
  void PreviewSelectedSkin();
  void actSkin_applyExecute();
  void actSkin_AddExecute();
  void actSkin_CopyExecute();
  void actSkin_DelExecute();
  void actSkin_GeneratePackageExecute();
  void actSkin_FindExecute();
  void actSkin_ExpandExecute();
  void actSkin_CollapseExecute();
  // Opens every panel ListFile records as enabled.
  void OpenEnabledSkins(const std::string& ListFile);
  // Every open panel is opened again, which brings it up.
  void ReopenAllSkins();
  // The panels brought up over the translucent overlay.
  void actQuickShowVelloraExecute();
  void actCloseAllSkinformExecute();
  // Closes the panels for a while, or brings back those so closed.
  void actTempCloseSkinFormExecute();
  void TempCloseSkins(const std::string& ListFile, bool Close);
  // The temporary-close action offers what the panel state file calls for.
  void UpdateTempCloseCaption();
  // The clock-hand styles of Res/ClockHand, by name.
  void ListClockHandStyles(TStringList& Names);

  // --- The pages: navigation column, page control, menu bar (FormMainPages.cpp) ---

  // The one way to switch pages (PageNo 1 to 14).
  void SelectPage(int PageNo);
  // The on-show step of the page control's active page.
  void RzPManagerChange();
  // Scrolls the icons below sm1 one step (Down: up the column).
  void ScrollSidebar(bool Down);
  void bsSkinSpeedButton1Click();
  void bsSkinSpeedButton3Click();
  // The mouse over icon n (1 to 14), and leaving it.
  void NavIconMouseMove(int n);
  void NavIconMouseLeave(int n);
  // Every icon shows its picture again (after g_NavImagePath changed).
  void RepaintNavIcons();
  // Status bar panel Index (1 to 3).
  void SetStatusText(int Index, const std::string& Text);
  // The content of page PageNo, in place of what it showed (the text that
  // the page is not available yet).
  void SetPageContent(int PageNo, QWidget* Content);
  // The flights and trains pages (7, 8) and the rates page (13) are made
  // when one of them is first selected, translated into the language shown.
  void EnsurePage(int PageNo);

  QStackedWidget* RzPManager = nullptr;
  std::array<TFlatImage*, PageCount> NavIcons{};         // sm1 .. sm14
  QToolButton *bsSkinSpeedButton1 = nullptr, *bsSkinSpeedButton3 = nullptr;  // "▲", "▼"
  vcl::TWebView *WBSMS = nullptr, *WebBNetwork = nullptr;
  // The File menu's export and import entries, its legacy import, the Tools
  // menu's scheduled shutdown.
  QAction *N22 = nullptr, *N21 = nullptr, *N23 = nullptr, *N24 = nullptr, *N18 = nullptr, *a1 = nullptr;

  // --- The holiday page (FormMainHolidayPage.cpp) ---

  // The list, its tool bar and menus on page 4.
  void CreateHolidayPage();
  // The rows of the holiday lines that pass the filter, each keeping its line.
  void FillHolidayList();
  void actHoliday_NewExecute();
  void actHoliday_EditExecute();
  void actHoliday_DelExecute();
  // The filter becomes Item's tag: 0 all, 1 solar, 2 lunar.
  void actFilterExecute(QAction* Item);
  void lvHolidaysSelectItem();
  // The status bar shows the number of rows.
  void lvHolidaysChange();
  void actSelectAllExecute() { MarkHolidays(false); }
  void actInvertSelectExecute() { MarkHolidays(true); }
  // Writes the rows' check marks into the holiday file and reloads the
  // holiday lists from it.
  void SaveHolidayFlags();

  vcl::TListView* lvHolidays = nullptr;
  vcl::TImageList ilHoliday{16, 16};
  QMenu *pmPop = nullptr, *pmFilter = nullptr;
  QAction *actHoliday_New, *actHoliday_Edit, *actHoliday_Del, *actFilter, *actSelectAll, *actInvertSelect,
      *miAllHoliday, *miSolarHoliday, *miLunarHoliday;
  int HolidayFilter = 0;

  // --- The contacts page (FormMainContactsPage.cpp) ---

  // The address book of the local tables on page 6: the group combo, the
  // name search, the two downloads and the contact list.
  void CreateContactsPage();
  // The on-show step: the groups from ContactGroup, the first group's
  // contacts, the status bar.
  void ShowContactsPage();
  // The combos from ContactGroup (and the all-contacts entry), then the
  // first group's contacts; nothing changes while the table is empty.
  void LoadContactGroups();
  // The contacts of GroupID, or ("-100") of every group whose display name
  // holds Name (all for ''), into lvContact.
  void QueryContacts(const std::string& GroupID, const std::string& Name);
  // lvContact from the contact query: Mode "0" one group's rows; "1" and
  // "2" (with Name) every contact once, one filed in several groups with
  // all their names.
  void FillContactList(const std::string& Mode, const std::string& Name);
  // The names of the groups that hold the contact, joined by ";".
  std::string ContactGroupNames(const std::string& ContactID);
  void cbbSContactGroupChange();
  void btnQryContactClick();
  // After signing in: the groups downloaded, or the contacts of the chosen
  // group (of every group for the all-contacts entry).
  void btnRefContactClick();
  void btnRefConListClick();
  // The card of the selected contact, or the open one brought up.
  void actShowContactListExecute();
  // Every window whose "Tag" is Tag comes to the top.
  static void BringFormWithTag(int Tag);
  // Sorts by Column, ascending and descending in turn.
  void lvContactColumnClick(int Column);
  // Row A before row B in the sort: numbers before texts, numbers by value,
  // texts without regard to case; reversed when descending.
  bool lvContactCompare(const QTreeWidgetItem* A, const QTreeWidgetItem* B) const;
  void actOutputDataContactExecute();

  QLabel *lblSContactsList = nullptr, *lblSContactGroup = nullptr, *chkQContact = nullptr;
  QComboBox *cbbSContactGroup = nullptr, *cbbGroupID = nullptr;
  QLineEdit* edtQContact = nullptr;
  QPushButton* btnQryContact = nullptr;
  QToolButton *btnRefContact = nullptr, *btnRefConList = nullptr;
  vcl::TListView* lvContact = nullptr;
  QMenu* PMContactList = nullptr;
  QAction *actShowContactList = nullptr, *actOutputDataContact = nullptr;
  int ContactSortColumn = 0;
  bool ContactSortAscending = true;

  // The dialogs of the skins page; false when cancelled.
  virtual bool ExecuteOpenDialog(std::string& FileName);
  virtual bool ExecuteSaveDialog(std::string& FileName);
  virtual bool InputQuery(const std::string& Caption, const std::string& Prompt, std::string& Value);

  // --- The reminder and task pages (FormMainEventPages.cpp) ---

  // The list refilled from the store; the status bar shows its rows.
  void FillRemindList();
  void FillTaskList();
  void actNewExecute();
  void actEditExecute();
  void actDelExecute();
  // Edit and Delete follow the selection.
  void lvRemindChange();
  void lvRemindColumnClick(int Column);
  // Signs in, needs a VIP account, then synchronises the reminders with the
  // account's, the gauge showing the run.
  void actSyncRemindExecute();
  void actNewTaskExecute();
  void actEditTaskExecute();
  void actDelTaskExecute();
  void lvTaskChange();
  void lvTaskColumnClick(int Column);
  // Leaving the page: what changed is rebuilt, the rows are freed.
  void TabSheet2Exit();
  void TabSheet3Exit();
  // Export of the selected reminders or tasks, import of an export file.
  void N22Click();
  void N21Click();
  void N23Click();
  void N24Click();
  // Import of a legacy schedule file.
  void actInputRemindListsExecute();
  // The lists' pictures and the legend's, from the resource folder.
  void LoadEventPageImages();
  // The save (Save true) or open dialog of an event file; false when cancelled.
  virtual bool ExecuteEventFileDialog(bool Save, const std::string& Title, const std::string& Filter,
                                      std::string& FileName);

  vcl::TRowListView *lvRemind = nullptr, *lvTask = nullptr;
  vcl::TImageList ilStatus{16, 16}, il1{10, 10};
  QWidget* pnlLegend = nullptr;
  QMenu *PmOut_Remind = nullptr, *PmOut_Task = nullptr;
  QAction *actNew = nullptr, *actEdit = nullptr, *actDel = nullptr, *actNewTask = nullptr, *actEditTask = nullptr,
          *actDelTask = nullptr, *actSyncRemind = nullptr;

  // --- The flights and trains pages (FormMainTravelPages.cpp) ---

  // Pages 7 and 8: the query tabs with their name completion, the lists
  // with the weather icons beside their cities, the train window on a double
  // click and the wait for a city's weather.
  void CreateTravelPages();
  // The pages' arrows and lists, whose captions the language walk leaves alone.
  static const std::vector<const char*> TravelPagesUntranslated;
  // The on-show steps: the first tab, the column captions, the name list.
  void ShowFlightsPage();
  void ShowTrainsPage();
  void SetFlightColumnCaptions();
  void SetTrainColumnCaptions();
  // lvCaptions' columns over the groups of train columns.
  void ArrangeTrainColumnGroups();
  // The query buttons and Enter in the single edits: the day captions, the
  // sign-in and the VIP rights, then the query of the chosen tab.
  void actQryHBExecute();
  void actQryLCExecute();
  void edtQry3HBKeyPress(int Key);
  void edtQry3LCKeyPress(int Key);
  // Combo takes the entries of List ("key--name") that begin with Edit's
  // text, case ignored, and drops down when it holds any.
  static void AutoCompleteCity(QLineEdit* Edit, QComboBox* Combo, const std::vector<std::string>& List);
  // Edit takes the name of Combo's chosen entry.
  static void ComboPickToEdit(QComboBox* Combo, QLineEdit* Edit);
  // A flight city as the service names it.
  static std::string CityAlias(const std::string& Name);
  void chkQry1HBTurnClick();
  void chkQry1LCTurnClick();
  // The pointer over the lists: the hand over a weather icon; the train row
  // under it is kept. A press on an icon starts the weather of its city.
  void lvHangbanMouseMove(const QPoint& Pos);
  void lvHangbanMouseDown(Qt::MouseButton Button, const QPoint& Pos);
  void lvLiecheMouseMove(const QPoint& Pos);
  void lvLiecheMouseDown(Qt::MouseButton Button, const QPoint& Pos);
  // The stops of the train last under the pointer.
  void lvLiecheDblClick();
  void actShowTrainListExecute() { lvLiecheDblClick(); }
  // The city's weather window once its file is there; tmrCloseWait gives
  // up the wait.
  void Timer_TrainWeatherTimer();
  void actOutputDataPlaneExecute();
  void actOutputDataTrainExecute();

  QTabWidget *RzPgHangBan = nullptr, *RzPgLieche = nullptr;
  QPushButton *RzBitBtn1 = nullptr, *Button2 = nullptr;
  QCheckBox *chkQry1HBTurn = nullptr, *chkQry1LCTurn = nullptr;
  QLineEdit *edtQry1HB1 = nullptr, *edtQry1HB2 = nullptr, *edtQry2HB = nullptr, *edtQry3HB = nullptr,
            *edtQry1LC1 = nullptr, *edtQry1LC2 = nullptr, *edtQry2LC = nullptr, *edtQry3LC = nullptr;
  QComboBox *cmbQry1HB1 = nullptr, *cmbQry1HB2 = nullptr, *cmbQry3HB = nullptr, *cmbQry1LC1 = nullptr,
            *cmbQry1LC2 = nullptr, *cmbQry3LC = nullptr;
  QLabel *lblQry1HB, *lblQry1LC;          // "-->", "<--" for the return journey
  QRadioButton *rdbQry3HB1 = nullptr, *rdbQry3HB2 = nullptr;  // arrivals, departures
  vcl::TListView *lvHangban = nullptr, *lvLieche = nullptr, *lvCaptions = nullptr;
  QMenu *PMplane = nullptr, *pmTrainInfo = nullptr;
  QAction *actOutputDataPlane = nullptr, *actOutputDataTrain = nullptr, *actShowTrainList = nullptr;
  vcl::TImageList ImageList1{16, 16};  // the main window's pictures; 40 is the weather icon
  vcl::TTimer* Timer_TrainWeather = nullptr;
  // The flight cities and train stations, "key--name" each.
  std::vector<std::string> PlaneCityList, TrainCityList;
  // Today and the four days after it at the last query press, "MM月DD日".
  std::array<std::string, 5> DayCaptions;
  std::string WeatherCity;  // of the last weather press
  int TrainQueryKind = 0;   // of the last train query
  int TrainRow = 0;         // the train row last under the pointer

 private:
  // A press on the icon beside the city in CityColumn of Item: the city's
  // weather run and its wait; false, with the box titled Title, for a city
  // without a weather code.
  bool StartCityWeather(QTreeWidgetItem* Item, int CityColumn, const std::string& Title);
  bool trainCaptionsSet_ = false;

 public:
  // --- The rates page (FormMainRatesPage.cpp) ---

  // Page 13: the stock rankings, the industry ranking and the exchange
  // rates, read from the finance portals' pages into the tabs' lists.
  void CreateRatesPage();
  // The page's lists, whose columns the language walk leaves alone.
  static const std::vector<const char*> RatesPageUntranslated;
  // The on-show step: the first tab, loaded.
  void ShowRatesPage();
  // The tab shown is loaded (a tab change, the pop-up's refresh).
  void RzPRateChange();
  // Tab's pages fetched and cut into its lists. A page that does not load
  // leaves the first list empty and the second as it was; the industry tab
  // then shows the network balloon instead.
  void LoadRatePage(int Tab);
  void FillRatePage(int Tab, const std::string& FirstURL, const std::string& SecondURL);
  std::vector<vcl::TListView*> RateLists() const;

  QTabWidget* RzPRate = nullptr;
  vcl::TListView *LVStockIclu, *LVStockIcShen, *LVStockDeLu, *LVStockDeShen, *LvbusinessLu, *LvbusinessShen,
      *LVbest, *LVFeq;
  QMenu* PMRate = nullptr;
  QAction* s1 = nullptr;

 public:
  // --- The page buttons (FormMainPageButtons.cpp) ---

  // The icons below sm1 laid out from the page-button lists, 42 pixels apart
  // in list order; the first shown entry's page becomes the opening page, and
  // hiding the page shown switches to the skins page.
  void ApplyMainFormButtons();

  // --- The options dialog (FormPreference.cpp) ---

  // The tray's and the Tools menu's Options: the dialog on its first page.
  void actTools_PreferenceExecute();
  // The tray's and the Tools menu's Weather Config: the weather settings
  // dialog on the main settings file.
  void actTools_WeatherConfigExecute();

  // The Tools menu's side bar switch (hidden until the side bar comes): the
  // side bar shows while it is checked.
  void c1Click();
  QAction* c1 = nullptr;

  // --- The window skin (FormMainSkin.cpp) ---

  // Puts the window skin FileName on SkinData: a ".ini" file (an
  // uncompressed skin), a ".skn" file (a compressed one), "Office2007Skin";
  // anything else loads nothing. With Remember it becomes g_FormSkinFile.
  // The navigation pictures follow; a skin that cannot be loaded leaves
  // SkinData on the default skin and the plain navigation pictures.
  void ApplyFormSkin(vcl::TSkinData& SkinData, const std::string& FileName, bool Remember);
  // Writes (Save) or reads [FormSkin] FileName; the menu marks follow.
  void FormSkinFileIni(bool Save);
  // The stored window skin, at start.
  void ApplyStoredFormSkin();
  void actSelectFormSkinExecute();
  void actSelDefFormSkinExecute();
  void actSelDefFormSkin2Click();
  // The skin file chosen in the skin dialog, opening in Folder; false when
  // cancelled.
  virtual bool ExecuteFormSkinDialog(const std::string& Folder, std::string& FileName);

  vcl::TSkinData& bsSkinData;  // the program-wide skin data
  QMenu* miFormSkin = nullptr;
  QAction *actSelDefFormSkin = nullptr, *actSelDefFormSkin2 = nullptr, *actSelectFormSkin = nullptr;

 private:
  void CreateFormSkinActions();
  // The navigation column's background from the skin.
  void PaintNavColumnSkin();
  // The choice saved; the advertisement area shown again.
  void SaveFormSkinChoice();

 private:
  void CreateEventPages();
  void ExportEventFile(TEventKind Kind);
  void ImportEventFile(TEventKind Kind);
  bool remindsChanged_ = false, tasksChanged_ = false;
  int shownPage_ = 0;  // the page shown before the last switch
  TEventListRows remindRows_, taskRows_;
  std::vector<int> remindMarks_, taskMarks_;

 public:
  // --- The frame's look: greetings, search, gauge, advertisement (FormMainLook.cpp) ---

  // Mode 0: the greeting of the hour, today's date and weekday; mode 1: the
  // calendar grid's day with its lunar year and date.
  void GreetingText(uint8_t Mode, std::string& Text);
  // pnlnow and pnlnow2 take their texts (at start and at each day change).
  void ShowGreetings();
  // The gauge centred in the window, its range 0..Max, its value 0.
  void InitProgressGauge(int Max);
  // Page 9's browser shows the search engine's results for the search box's
  // text, or its start page when the box is blank. The page is fetched on a
  // worker thread and stays blank until it answers; a newer search's answer
  // replaces an older one's, which is given up.
  void WebSearch();
  // The arrow panel is as high as its two buttons together.
  void FitNavArrows();
  // Fetches the advertisement page on a worker thread (the picture shows
  // meanwhile); the answer and the connection's state decide what shows.
  void LoadAdvertisement();
  // The page or the picture again, from what the last load found (no fetch).
  void ReloadAdvertisement();
  bool AdvertisementAnswered() const { return advertAnswered_; }
  bool AdvertisementOnline() const { return advertOnline_; }

  // The Tools menu's search bar switch: the bar shows while it is checked.
  void search_baiduClick();
  // Entering the search box takes its grey placeholder away and refills the
  // reminder or task page shown; leaving it blank brings the placeholder back.
  void bsSkinURLEdit1Enter();
  void bsSkinURLEdit1Exit();
  // Page 9's browser shows a blank page.
  void BlankBrowser();
  // The launchers of the maker's pages, opened with the desktop's browser.
  void actSendeCardExecute();
  void actMenologyExecute();
  void actDownSkinListExecute();
  void actScreenSearchWapExecute();
  void actTekoniScreenLightExecute();
  void actFullTekoniMoneyExecute();
  void ImgAdvertisementClick();

  QAction *search_baidu, *actSendeCard, *actMenology, *actDownSkinList, *actScreenSearchWap, *actTekoniScreenLight,
      *actFullTekoniMoney;
  QLabel* pnlnow = nullptr;
  QWidget* bsSkinScrollBox1 = nullptr;  // the search bar
  QLineEdit* bsSkinURLEdit1 = nullptr;
  QToolButton* bsSkinSpeedButton2 = nullptr;
  QProgressBar* ProgressBar = nullptr;
  QStackedWidget* pnlAdvertisement = nullptr;
  QLabel* ImgAdvertisement = nullptr;
  vcl::TWebView* WebAdvertisement = nullptr;

 private:
  // The frame's top strip (greeting, search bar) over Frame, the
  // advertisement area under the pages of Pages, and the gauge.
  void CreateFrameLook(QBoxLayout* Frame, QBoxLayout* Pages);
  // The search box holds its placeholder, in silver.
  void ShowSearchPlaceholder();
  void AdvertisementArrived(const std::string& Page);
  bool advertAnswered_ = false, advertOnline_ = false;
  std::string advertPage_;
  std::jthread advertFetch_;  // stopped and joined with the window
  // The web search's fetches: the newest, and older ones told to stop that
  // have not yet ended. Each is stopped and joined with the window.
  struct TSearchFetch {
    std::atomic<bool> Done{false};
    std::jthread Thread;
  };
  std::list<TSearchFetch> searchFetches_;
  uint64_t searchTicket_ = 0;  // of the newest search
  void SearchArrived(uint64_t Ticket, const std::string& Address, const std::string& Page);

 public:
  QMenu* miUseSkins = nullptr;  // a submenu per panel opened in this run
  QMenu* miSkins = nullptr;     // the skins folder
  QTreeWidget* tvSkins = nullptr;
  QAction *actSkin_Add, *actSkin_Copy, *actSkin_Del, *actSkin_GeneratePackage, *actSkin_apply, *actSkin_Find,
      *actSkin_Expand, *actSkin_Collapse, *actTempCloseSkinForm, *actCloseAllSkinform, *actQuickShowVellora;
  // The skin last previewed from the tree, relative to the skins folder.
  std::string PreviewedSkin;

  TwkMsgLangRes* LangRes = nullptr;
  TwkFormLangRes* LangFrm = nullptr;
  TwkMenuLangRes* langMenu = nullptr;
  QMenu* pmTray = nullptr;
  QAction* actHelp_About = nullptr;
  QAction* actFile_Exit = nullptr;
  QAction *actOpenMainForm, *actToosShowDesktop2, *actTools_RefreshWeather, *actTools_Refresh, *actLotekoni,
      *actHelp_CheckNewVersion, *actAction_VoiceTime, *actAction_NetTimeAdjust, *actHelp_Help, *actHelp_Mail,
      *actHelp_Homepage, *actTray_ShowMainForm, *actTray_HideMainForm;
  vcl::TTimer* tmrTime = nullptr;
  vcl::TTimer* tmrWeather = nullptr;
  vcl::TTimer* tmrWeatherStartDelay = nullptr;
  vcl::TTimer* tmrCheckNewVer = nullptr;
  vcl::TTimer* tmr_SendMAC = nullptr;
  vcl::TTrayIcon* CoolTrayIcon = nullptr;
  TwkFlatHint* FlatHint = nullptr;               // the look of every tool tip
  TZnHideForm* ZnHideForm1;            // docking at a screen edge (AutoHideManage)
  vcl::THotKey* JvApplicationHotKey1 = nullptr;  // the time hot key
  win::TMediaPlayer* mp = nullptr;               // the reminder sound

 protected:
  // Closing only hides the window, unless the session ends.
  void closeEvent(QCloseEvent* event) override;
  // The first show selects the opening page; every show trims memory and
  // keeps the window on the screen.
  void showEvent(QShowEvent* event) override;
  // Minimising only hides the window.
  void changeEvent(QEvent* event) override;
  // Creates the event store and the deletion logs; a store file that could
  // not be read is reported (the store then starts empty).
  virtual void CreateEventStores();
  // Frees the stores and the lists built from them.
  void FreeEventStores();

 private:
  void CreateTrayMenu();
  void CreateSkinsActions();
  void CreateNavColumn(QWidget* Column);
  void CreateMainMenu();
  // The status bar's three panels.
  void CreateStatusBar();
  // Pages 9, 12 and 14 of the maker's service.
  void ShowSmsPage();
  void ShowRankingsPage();
  void ShowRadioPage();
  // Fetches the service's page at PathAndQuery (without the leading "/") and
  // shows it in View; false (and the balloon that the network does not pass)
  // when offline or unanswered.
  bool ShowServicePage(vcl::TWebView* View, const std::string& PathAndQuery);
  // The balloon that the network does not pass.
  void ShowNetBreakoffBalloon();
  // The icon of page n shows its picture of Kind (unchanged when missing).
  void ShowNavPicture(int n, TNavPicture Kind);
  // The panels' hooks into the skins menus, and the list of open panels;
  // freed with the window.
  void CreateSkinsList();
  void FreeSkinsList();
  // The panels' hint window and its hooks; freed with the window.
  void CreateFlatHintWindow();
  void FreeFlatHintWindow();
  void SkinOpened(TFrmSkin* Panel);
  void SkinClosed(const std::string& SkinName);
  void RefreshAllPanels();
  void ReopenEmbeddedPanels();
  bool eventFilter(QObject* watched, QEvent* event) override;
  void BringToFront();
  void GuardedRebuildAfterShellRestart();
  // The reminder sound starts again whenever it has played to its end.
  void mpNotify(bool Successful);
  void LoadTrayHintTemplate();
  void CopyFirstStartFiles();
  void SetPathVariables();
  void PlaceWindow();
  void Step(const char* name) { StartupSteps.emplace_back(name); }
  // Select All (Invert false) and Invert Select, saved at once.
  void MarkHolidays(bool Invert);
  // The panel date Count years (Unit 1), months (2) or weeks (3) on.
  void ShiftPanelDate(uint8_t Unit, int Count);
  // Fires, in list order, every pending entry whose alarm lies after the
  // second FiredUpTo and not after Now's.
  void FireDueReminders(int64_t FiredUpTo, TDateTime Now);
  // Shows a fired reminder's note and stores its next alarm (or marks it
  // finished); the stored record is returned.
  TRemindRec FireReminder(const TRemindRec& Remind, const std::string& Caption, TDateTime Now);
  void TimeSignal(TDateTime Now);

  win::MutexHandle mutex_;
  win::TCopyDataReceiver* copyData_ = nullptr;
  bool endSession_ = false;
  bool firstShow_ = false;
  // The creation is running; the deferred step came due meanwhile.
  bool creating_ = false, deferredDue_ = false;
  int64_t lastTickSecond_ = 0;  // the second up to which reminders have fired
  bool inTick_ = false;         // tmrTimeTimer is running
  int hintReleaseTicks_ = 0;    // main-loop ticks since the flat hint showed, up to 4
  std::set<std::string> errorsShown_;  // origin and kind of each stopped error told of
  vcl::THotKey* openMainFormHotKey_ = nullptr;
  bool ownsSkinsList_ = false;
  TSkinFolder skinFolders_;                    // the skins folder as last read
  std::unique_ptr<TSkinFolderScan> skinScan_;  // reading a large skins folder
  // The editors' hooks into the panels and the main window.
  void InstallEditorHooks();
  void FreeEditorHooks();
  TNavPictures navPictures_;
  std::array<QLabel*, 3> statusPanels_{};
  bool radioLoaded_ = false;  // page 14 was shown once in this run
  bool calendarShown_ = false;  // page 11 was shown once in this run
  // What the calendar's reminder and task links were made from: the store's
  // revision, the month and the two options.
  std::array<uint64_t, 4> calendarLinksKey_{};
  TwkMenuLangRes* langMainMenu_ = nullptr;
  bool holidayFilling_ = false;  // the rows are being made: no check mark is saved
};

// Steps of the main window whose units come later; each is empty until its
// unit installs it.
struct TShellHooks {
  // Today's current weather is cleared and the ten-day forecast moves Days
  // days (all cleared from 10 on); a negative count (the clock set back)
  // moves nothing.
  std::function<void(int Days)> WeatherDayChange;
  // The program's weather plug-in run; the plug-ins' update.
  std::function<void()> RunMainWeatherPlugin;
  std::function<void(bool Interactive)> UpdateWeatherPlugins;
  // The calendar page's part of a day change: the grid and its selectors
  // on the new day.
  std::function<void()> DayChangePages;
  // Every open panel refreshed whole; the panels embedded in the desktop
  // closed and opened again.
  std::function<void()> RefreshAllPanels;
  std::function<void()> ReopenEmbeddedPanels;
  // The tray hint's macros (the panels' macros, then the weather's).
  std::function<std::string(const std::string& Template)> ExpandTrayHint;
};
extern TShellHooks g_ShellHooks;

// The single main window, while it exists.
extern TFrmMain* FrmMain;
