#include "shell/FormMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "events/ItemMgr.h"
#include "events/uRemindList.h"
#include "online/UManyWeather.h"
#include "online/fs_iPubLibRtti.h"
#include "online/uItemNetWeather.h"
#include "online/uScriptWeatherThread.h"
#include "online/uWeatherPluginUpdate.h"
#include "online/uWebService.h"
#include "panels/FormSidebar.h"
#include "panels/FormSkin.h"
#include "panels/uPanelGlobals.h"
#include "panels/uPanelHooks.h"
#include "panels/uSkinsLib.h"
#include "panels/uSkinsList.h"
#include "platform/gdiplus/GdiPlus.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/FramePosition.h"
#include "platform/vcl/HotKeys.h"
#include "platform/vcl/RowListView.h"
#include "platform/vcl/Skin.h"
#include "platform/vcl/Threads.h"
#include "platform/win/Power.h"
#include "platform/win/Profile.h"
#include "shell/FormAbout.h"
#include "shell/FormMainMessages.h"
#include "shell/Program.h"
#include "shell/PubLib.h"
#include "shell/StartupChecks.h"
#include "shell/uPageButtons.h"
#include "wkUnits/ZnHideForm.h"
#include "wkUnits/uInet.h"
#include "wkUnits/wkFlatHint.h"
#include "wkUnits/wkFormLangRes.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkHolidays.h"
#include "wkUnits/wkMenuLangRes.h"
#include "wkUnits/wkMsgLangRes.h"
#include "wkUnits/wkStrings.h"

TFrmMain* FrmMain = nullptr;

namespace {

constexpr int kPackageBalloonSeconds = 15;

// The proxy account of the settings for the fetches: the user and password
// of the HTTP proxy chosen in the options.
THTTPProxyAccount SettingsProxyAccount() {
  const win::TIniFile ini(g_IniFile);
  if (ini.ReadString("system", "UseProxySet", "1") != "2") return {};
  return {ini.ReadString("system", "ProxyServer", ""), ini.ReadInteger("system", "ProxyPort", 8080),
          ini.ReadString("system", "ProxyUserName", ""),
          ReadStoredPassword(ini.ReadString("system", "ProxyPwd", ""), TOlderPasswordForm::Plain)};
}

}  // namespace

TFrmMain::TFrmMain()
    : bsSkinData(vcl::Skin()),
      LangRes(new TwkMsgLangRes(this, true, BuiltInMessages())),
      LangFrm(new TwkFormLangRes(this, true)),
      langMenu(new TwkMenuLangRes(this, true)),
      pmTray(new QMenu(this)),
      actHelp_About(new QAction(this)),
      actFile_Exit(new QAction(this)),
      tmrTime(new vcl::TTimer(this, 1000, true)),
      tmrWeather(new vcl::TTimer(this, 300, false)),
      tmrWeatherStartDelay(new vcl::TTimer(this, 60000, false)),
      tmrCheckNewVer(new vcl::TTimer(this, 120000, false)),
      tmr_SendMAC(new vcl::TTimer(this, 300000, false)),
      CoolTrayIcon(new vcl::TTrayIcon(this)),
      FlatHint(new TwkFlatHint(this)),
      ZnHideForm1(new TZnHideForm(this)),
      JvApplicationHotKey1(new vcl::THotKey(this)),
      mp(new win::TMediaPlayer(this)),
      copyData_(new win::TCopyDataReceiver(
          MainWindowClass, [this] { return FromQ(windowTitle()); },
          [this](const win::TCopyDataStruct& msg) { WMCopyData(msg); }, this)),
      openMainFormHotKey_(new vcl::THotKey(this)) {
  setObjectName(QStringLiteral("FrmMain"));
  setWindowTitle(ToQ(std::string("Tandrel ") + VersionText));
  LangFrm->IncludeListViewHead = true;  // the pages' column headers
  pmTray->setObjectName(QStringLiteral("pmTray"));
  actHelp_About->setObjectName(QStringLiteral("actHelp_About"));
  actHelp_About->setText(QStringLiteral("&About..."));
  connect(actHelp_About, &QAction::triggered, this, [] { ShowAbout(); });
  actFile_Exit->setObjectName(QStringLiteral("actFile_Exit"));
  actFile_Exit->setText(QStringLiteral("E&xit"));
  connect(actFile_Exit, &QAction::triggered, this, [this] { actFile_ExitExecute(); });
  // The message table is live from the start: lower units look texts up in
  // it, and so do the actions' captions.
  InstallMessageTable(LangRes);
  CreateSkinsActions();
  // The weather runs, before the tray menu that offers them; the fetches
  // sign in to the settings' proxy themselves.
  g_ShellHooks.RunMainWeatherPlugin = RunMainWeatherPlugin;
  g_ShellHooks.UpdateWeatherPlugins = UpdateWeatherPlugins;
  SetHTTPProxyAccount(SettingsProxyAccount);
  CreateTrayMenu();
  langMainMenu_ = new TwkMenuLangRes(this, true);
  CreateFormSkinActions();

  for (auto [timer, name] : {std::pair{tmrTime, "tmrTime"}, std::pair{tmrWeather, "tmrWeather"},
                             std::pair{tmrWeatherStartDelay, "tmrWeatherStartDelay"},
                             std::pair{tmrCheckNewVer, "tmrCheckNewVer"}, std::pair{tmr_SendMAC, "tmr_SendMAC"}})
    timer->setObjectName(QLatin1StringView(name));
  tmrTime->SetAlignedToSecond(true);
  tmrTime->OnTimer = [this] { tmrTimeTimer(); };
  tmrWeather->OnTimer = [this] { tmrWeatherTimer(); };
  tmrWeatherStartDelay->OnTimer = [this] { tmrWeatherStartDelayTimer(); };
  tmrCheckNewVer->OnTimer = [this] { tmrCheckNewVerTimer(); };
  tmr_SendMAC->OnTimer = [this] { tmr_SendMACTimer(); };
  JvApplicationHotKey1->OnHotKey = [this] { JvApplicationHotKey1HotKey(); };
  openMainFormHotKey_->OnHotKey = [this] { OpenMainFormHotKey(); };
  mp->OnNotify = [this](bool successful) { mpNotify(successful); };
  FlatHint->ColorArrowBackground = 0xE7AE42;
  FlatHint->Font = gdiplus::TGPFont("MS Sans Serif", 11, gdiplus::FontStyleRegular).Font();

  // The components are built active; they translate once a language is set.
  langMenu->SetMenu(pmTray);
  InstallAppServices(this);
  vcl::SetErrorReporter([this](const vcl::TContainedError& Error) { ReportStoppedError(Error); });
  CoolTrayIcon->SetVisible(true);
}

TFrmMain::~TFrmMain() {
  // Weather runs and downloads report to the panels, the tray and the
  // pages: they end first.
  StopWeatherRuns(std::chrono::seconds(5));
  StopManyWeatherDownloads(std::chrono::seconds(5));
  // The program-wide objects go with the window; its place is kept.
  FreeFlatHintWindow();
  FreeEditorHooks();
  // The lists read their rows from members that go before the lists do.
  for (vcl::TRowListView* list : {lvRemind, lvTask})
    if (list) list->SetRows(nullptr);
  try {
    mutex_.reset();
    FreeSkinsList();
    FreeEventStores();
    SaveHolidayFlags();
    for (TStringList** list : {&g_HolidayLines, &g_HolidayEnabled, &g_OpenContactCards, &g_MainButtonFlags,
                               &g_MainButtonCaptions, &g_MainButtonImages}) {
      delete *list;
      *list = nullptr;
    }
    DoneWebService();
    SaveWindowPos();
  } catch (const std::exception&) {
    SkinMessageBox("Destroy except!!!", GetLangString("rsWarning"), false);
  }
  if (MessageTable() == LangRes) InstallMessageTable(nullptr);
  if (&AppServices() == this) InstallAppServices(nullptr);
  vcl::SetErrorReporter(nullptr);
  win::SetResumeHandler(nullptr);
  if (FrmMain == this) FrmMain = nullptr;
}

void TFrmMain::SetPathVariables() {
  g_DataPath = g_AppPath + "Data/";
  g_SkinsPath = g_AppPath + "skins/";
  g_ResPath = g_AppPath + "Res/";
  g_WeatherIconPath = g_ResPath + "WeatherIcon/";
  g_WinRemindPath = g_ResPath + "WinRemind/";
  g_SkinIniFile = g_DataPath + "SkinList.ini";
  g_RadioIniFile = g_DataPath + "radio.ini";
  g_NetTVIniFile = g_DataPath + "netTV.ini";
  g_ShortNoteFile = g_DataPath + "ShortNote.ini";
  ForceDirectories(g_DataPath + "ManyWeather");
  g_ManyWeatherPath = g_DataPath + "ManyWeather/";
  g_ManagePath = g_ResPath + "manage/";
  g_NavImagePath = NavImageFolder(g_FormSkinName);
  g_ClassTableFile = g_DataPath + "ClassTable.xml";
  if (!FileExists(g_ClassTableFile)) CopyFile(g_ResPath + "ClassTable.xml", g_ClassTableFile, true);
}

void TFrmMain::CreateEventStores() {
  FreeEventStores();
  g_EventDB = new TEventDB(g_DataPath + "data.dat");
  g_RemindItemMgr = new ItemManager(1, g_DataPath);
  g_TodoItemMgr = new ItemManager(2, g_DataPath);
  if (g_EventDB->LoadError().empty()) return;
  // The store runs empty; the unreadable file was kept under another name.
  std::string message = GetLangString("rsOpenDBFailed");
  if (!g_EventDB->KeptAsideAs().empty()) message += "\r\n" + g_EventDB->KeptAsideAs();
  SkinMessageBox(message, GetLangString("rsWarning"), false);
}

void TFrmMain::FreeEventStores() {
  delete g_RemindList;
  delete g_EventDB;
  delete g_RemindItemMgr;
  delete g_TodoItemMgr;
  g_RemindList = nullptr;
  g_EventDB = nullptr;
  g_RemindItemMgr = nullptr;
  g_TodoItemMgr = nullptr;
}

void TFrmMain::FormCreate() {
  // A wait inside the creation (the city lookup's) handles the GUI thread's
  // queue: the deferred step it meets is put off until the creation is over.
  creating_ = true;
  deferredDue_ = false;
  const auto created = qScopeGuard([this] {
    creating_ = false;
    if (deferredDue_) QTimer::singleShot(0, this, &TFrmMain::DeferredStartup);
  });
  StartupSteps.clear();
  Step("date format");
  g_FormatSettings.ShortDateFormat = "yyyy-mm-dd";
  g_FormatSettings.DateSeparator = '-';
  FormatSettings.ShortDateFormat = g_FormatSettings.ShortDateFormat;
  FormatSettings.DateSeparator = g_FormatSettings.DateSeparator;
  endSession_ = false;
  Step("caption");
  setWindowTitle(ToQ(std::string("Tandrel ") + VersionText));
  Step("mutex");
  bool alreadyExists = false;
  mutex_ = win::CreateMutex(AppMutexName, alreadyExists);
  Step("dates");
  g_CurDate = Now();
  g_TodayDate = Date();
  g_TickCount = 0;
  Step("paths");
  SetPathVariables();
  for (const std::string& m : {CheckProgramFolder(), KeepJunkFilesAside()})
    if (!m.empty()) SkinMessageBox(m, GetLangString("rsWarning"), false);
  // Scripts compiled from now on see the weather API with these folders.
  RegisterWeatherScriptApi();
  // Panels opened from now on make weather items for "netweather".
  RegisterWeatherItem();
  InstallEditorHooks();
  Step("lists");
  for (TStringList** list : {&g_OpenContactCards, &g_MainButtonFlags, &g_MainButtonCaptions, &g_MainButtonImages}) {
    delete *list;
    *list = new TStringList;
  }
  Step("web service");
  try {
    InitWebService();
  } catch (const std::exception&) {
  }
  Step("deferred start-up");
  // Runs when the GUI thread next handles its queue; it goes with the window.
  QTimer::singleShot(0, this, [this] {
    if (creating_)
      deferredDue_ = true;
    else
      DeferredStartup();
  });
  Step("event stores");
  try {
    CreateEventStores();
  } catch (const std::exception&) {
    SkinMessageBox(GetLangString("rsOpenDBFailed"), GetLangString("rsWarning"), false);
  }
  Step("pending list");
  g_RemindList = new TRemindList;
  CreateSkinsList();
  Step("settings");
  LoadSettings();
  // What the user sees first: the panels are on the desktop before the
  // window's pages are built.
  Step("panels shown");
  ShowOpenedPanels();
  Step("pages");
  CreatePages();
  LoadEventPageImages();
  LoadMainGlyphs();
  Step("side bar");
  c1->setVisible(ifShowFrmSidebar);
  ShowSidebar();
  Step("window size");
  resize(FrmManage_Width, FrmManage_Height);
  Step("pending reminders");
  if (g_EventDB) {
    g_RemindList->Rebuild(0);
    g_EventDB->BuildMonthMarks(RemindDayList, g_CurDate);
  }
  Step("shutdown schedule");
  EnsureShutdownSchedule();
  Step("flat hint window");
  CreateFlatHintWindow();
  Step("missed reminders");
  FireMissedReminders();
  Step("command line");
  if (ParamCount() >= 1) {
    std::string skinFile;
    // A relative path is the starting folder's, as a second start hands it over.
    InstallSkinPackage(ExpandFileName(ParamStr(1)), skinFile);
  }
  Step("language components");
  LangFrm->SetLangFileName(LangRes->LangFileName());
  langMenu->SetLangFileName(LangRes->LangFileName());
  langMainMenu_->SetLangFileName(LangRes->LangFileName());
  Step("titles");
  try {
    RebuildSkinTree();
    vcl::Application().Title = GetLangString("rsAppName");
    TryWriteLog("begin log info");
    firstShow_ = true;
    g_NavScrollOffset = 0;
    LoadAdvertisement();
    SetStatusText(1, GetLangString("rsRecords") + GetLangString("rsColon"));
    ShowGreetings();
  } catch (const std::exception&) {
  }
  Step("position");
  PlaceWindow();
  Step("page buttons");
  LoadMainFormButtons();
  ApplyMainFormButtons();
}

void TFrmMain::CreateFlatHintWindow() {
  FreeFlatHintWindow();
  g_FlatHintWindow = new TwkFlatHintWindow(this);
  g_FlatHintWindow->setFont(font());
  g_PanelHooks.ShowFlatHint = [this](const std::string& Text) { ShowFlatHint(Text); };
  g_PanelHooks.HideFlatHint = [this] { HideFlatHint(); };
}

void TFrmMain::FreeFlatHintWindow() {
  if (!g_FlatHintWindow) return;
  delete g_FlatHintWindow;
  g_FlatHintWindow = nullptr;
  g_PanelHooks.ShowFlatHint = nullptr;
  g_PanelHooks.HideFlatHint = nullptr;
}

void TFrmMain::ShowFlatHint(const std::string& Text) {
  if (!g_FlatHintWindow) return;
  if (Trim(Text).empty()) {
    g_FlatHintWindow->ReleaseHandle();
    return;
  }
  g_FlatHintWindow->ActivateHint(Text);
  hintReleaseTicks_ = 0;
}

void TFrmMain::HideFlatHint() {
  if (g_FlatHintWindow) g_FlatHintWindow->ReleaseHandle();
}

void TFrmMain::PlaceWindow() {
  // The stored place is the window's own, as saved, not its frame's.
  if (FrmManage_Left != 0 || FrmManage_Top != 0) {
    setGeometry(FrmManage_Left, FrmManage_Top, width(), height());
    return;
  }
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->geometry();
  move(area.width() / 2 - width() / 2, area.height() / 2 - height() / 2);
}

void TFrmMain::ShowOpenedPanels() {
  if (!g_SkinsList) return;
  const auto shown = [] {
    for (int i = 0; i < g_SkinsList->Count(); ++i) {
      const QWindow* window = g_SkinsList->GetItem(i)->windowHandle();
      if (window && window->isVisible() && !window->isExposed()) return false;
    }
    return true;
  };
  // The user's input waits: nothing may reach the pages before they are built.
  vcl::WaitUntil(shown, std::chrono::seconds(1), true);
}

void TFrmMain::DeferredStartup() {
  StartupSteps.emplace_back("deferred: file types");
  RegisterPackageFileTypes();
  StartupSteps.emplace_back("deferred: window skin");
  ApplyStoredFormSkin();
  StartupSteps.emplace_back("deferred: temporary-close caption");
  UpdateTempCloseCaption();
  CheckBrisvaneTool();
  StartupSteps.emplace_back("deferred: holidays");
  delete g_HolidayLines;
  delete g_HolidayEnabled;
  g_HolidayLines = new TStringList;
  g_HolidayEnabled = new TStringList;
  try {
    if (FileExists(g_DataPath + "Holidays.dat")) g_HolidayLines->LoadFromFile(g_DataPath + "Holidays.dat");
  } catch (const Exception&) {
  }
  for (int i = 0; i < g_HolidayLines->Count(); ++i) {
    const std::string value = g_HolidayLines->ValueFromIndex(i);
    const std::string caption = GetDelimitedValue(value, "Caption", ",");
    const std::string enabled = GetDelimitedValue(value, "Enabled", ",") == "0" ? "0" : "1";
    g_HolidayEnabled->Add(caption + "=" + enabled);
  }
}

void TFrmMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  vcl::FollowFramePosition(this);
  if (firstShow_) {
    firstShow_ = false;
    SelectPage(g_OpeningPage + 1);
  }
  TrimMemory();
  const QScreen* screen = QGuiApplication::primaryScreen();
  QRect place = frameGeometry();
  if (place.left() < 0) place.moveLeft(3);
  if (screen && place.right() > screen->geometry().width()) place.moveLeft(screen->geometry().width() - place.width() - 3);
  if (place.top() < 0) place.moveTop(3);
  if (place.topLeft() != frameGeometry().topLeft()) move(place.topLeft());
}

void TFrmMain::actFile_ExitExecute() {
  if (ifClosePause &&
      SkinMessageBox(GetLangString("rsExitProgramText"), GetLangString("rsWarning"), true) != 1)
    return;
  try {
    tmrTime->SetEnabled(false);
  } catch (const std::exception&) {
  }
  SaveHolidayFlags();
  endSession_ = true;
  close();
  QApplication::quit();
}

int TFrmMain::SkinMessageBox(const std::string& Msg, const std::string& Title, bool OkCancel) {
  // Over a modal dialog the box is the dialog's: it shows above it, also
  // above one kept on top, and the dialog waits for it.
  QWidget* modal = QApplication::activeModalWidget();
  QMessageBox box(QMessageBox::Warning, ToQ(Title), ToQ(Msg), QMessageBox::NoButton, modal ? modal : this);
  box.setObjectName(QStringLiteral("bsSkinMessage"));
  box.setTextFormat(Qt::PlainText);  // names from packages and services among it
  // Only its owner waits: open notes can still be dragged and closed.
  box.setWindowModality(Qt::WindowModal);
  QPushButton* ok = box.addButton(ToQ(GetLangString("rsOK")), QMessageBox::AcceptRole);
  if (OkCancel) box.addButton(ToQ(GetLangString("rsCancel")), QMessageBox::RejectRole);
  box.setDefaultButton(ok);
  box.exec();
  return box.clickedButton() == ok ? 1 : 2;
}

void TFrmMain::WMCopyData(const win::TCopyDataStruct& Msg) {
  // The text ends at its zero byte (or at cbData, whichever comes first).
  std::string text;
  if (Msg.lpData) text.assign(Msg.lpData, strnlen(Msg.lpData, Msg.cbData));
  if (Msg.dwData == 0) {
    if (text == "Active Tandrel") {
      // Without a tray on the desktop the window is the only way in.
      if (!vcl::TTrayIcon::TrayAvailable()) {
        actTray_ShowMainFormExecute();
      } else if (isVisible()) {
        raise();
        activateWindow();
      }
      if (!CoolTrayIcon->Visible()) {
        CoolTrayIcon->SetEnabled(true);
        CoolTrayIcon->SetVisible(true);
      }
    } else if (text == "Close Tandrel") {
      tmrTime->SetEnabled(false);
      close();
    }
  } else if (Msg.dwData == 1) {
    // The path as given: only its extension is compared without case.
    const std::string ext = LowerCase(ExtractFileExt(text));
    if (ext == ".tnk") {
      std::string skinFile;
      InstallSkinPackage(text, skinFile);
    } else if (ext == ".tnr") {
      InstallResourcePackage(text);
    }
  }
}

void TFrmMain::WMQueryEndSession() {
  // The session may end the process soon: the store's last write first.
  if (g_EventDB) g_EventDB->WaitForWrites();
  SaveHolidayFlags();
  endSession_ = true;
  close();
}

void TFrmMain::InstallSkinPackage(const std::string& FileName, std::string& SkinFile) {
  std::string error;
  try {
    UnzipSkinPackage(FileName, SkinFile);
  } catch (const std::exception& e) {
    SkinFile.clear();
    error = e.what();
  }
  if (SkinFile == "cancel") return;
  if (SkinFile.empty()) {
    if (!error.empty()) LogMessage("Skin package " + FileName + " refused: " + error, 2);
    ShowBalloon(GetLangString("rsAppName"), GetLangString("rsInstallSkinFailed") + (error.empty() ? "" : "\n" + error),
                kPackageBalloonSeconds);
    return;
  }
  RebuildSkinsMenu();
  RebuildSkinTree();
  ShowBalloon(GetLangString("rsAppName"), GetLangString("rsInstallSkinSuccess"), kPackageBalloonSeconds);
  // The path without its leading "skins/" is the skin's within the skins folder.
  OpenSkin(SkinFile.substr(6), false);
}

void TFrmMain::InstallResourcePackage(const std::string& FileName) {
  std::string error;
  bool installed = false;
  try {
    installed = UnzipResourcePackage(FileName);
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (!error.empty()) LogMessage("Resource package " + FileName + " refused: " + error, 2);
  ShowBalloon(GetLangString("rsAppName"),
              installed ? GetLangString("rsInstallResourceSuccess")
                        : GetLangString("rsInstallResourceFailed") + (error.empty() ? "" : "\n" + error),
              kPackageBalloonSeconds);
}

void TFrmMain::PlaySoundFile(const std::string& FileName) {
  // The player no longer plays a panel's sound (a panel's sound command
  // names its panel after this).
  g_SoundSkinFile.clear();
  mp->SetFileName(FileName);
  if (mp->Open()) mp->Play();
}

void TFrmMain::StopSound() { mp->Stop(); }

void TFrmMain::mpNotify(bool Successful) { mp->PlayAgainAfterCompletion(Successful); }

void TFrmMain::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // After the state change has run its course (showMinimized shows again).
  if (event->type() == QEvent::WindowStateChange && isMinimized())
    QTimer::singleShot(0, this, [this] {
      setWindowState(windowState() & ~Qt::WindowMinimized);
      actTray_HideMainFormExecute();
    });
}

void TFrmMain::closeEvent(QCloseEvent* event) {
  actTray_HideMainFormExecute();
  if (endSession_) {
    event->accept();
    QApplication::quit();
  } else {
    event->ignore();
  }
}
