// The main window in the tray: its menu, the clicks, the hot keys' handlers,
// the shell commands and the desktop's signals. The desktop's opener,
// program starts, sound and login manager are recording fakes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QContextMenuEvent>
#include <QScreen>
#include <QTextBrowser>
#include <QTimer>
#include <string>
#include <vector>

#include "events/uRemindList.h"
#include "online/FormWeatherConfig.h"
#include "online/uWeatherCityPicker.h"
#include "online/wkNetWeatherBase.h"
#include "online/uScriptWeatherThread.h"
#include "online/uWeatherGlobals.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Threads.h"
#include "platform/vcl/Timer.h"
#include "platform/vcl/WebView.h"
#include "platform/win/Profile.h"
#include "platform/win/Registry.h"
#include "platform/win/Shell.h"
#include "platform/win/SystemRoots.h"
#include "shell/FormAbout.h"
#include "shell/MainSettings.h"
#include "shell/PubLib.h"
#include "tests/HttpPeer.h"
#include "tests/LoginDialogStep.h"
#include "tests/RecordingLoginManager.h"
#include "tests/RecordingSoundDevice.h"
#include "tests/TestSupport.h"
#include "tests/events/EventsTestSupport.h"
#include "tests/shell/ShellTestSupport.h"
#include "tools/fakeservice/FakeService.h"
#include "wkUnits/wkGlobals.h"

namespace {

// Lists the menu's direct entries; a submenu appears under the name of its own action and needs a
// call of its own. Separators become "-", so an expected list also fixes where they stand, and
// hidden entries are listed like the others.
std::vector<std::string> Names(const QMenu* menu) {
  std::vector<std::string> names;
  for (QAction* a : menu->actions()) names.push_back(a->isSeparator() ? "-" : a->objectName().toStdString());
  return names;
}

// Looks first among the menu's child objects at any depth, then walks its entries and goes down
// into submenus. The second pass is needed because a menu can show an action that another object
// owns. An unknown name gives nullptr, and the tests use the result directly, so the names they
// pass must exist.
QAction* Find(const QMenu* menu, const char* name) {
  for (QAction* a : menu->findChildren<QAction*>(QString::fromLatin1(name))) return a;
  for (QAction* a : menu->actions()) {
    if (a->objectName() == QLatin1String(name)) return a;
    if (a->menu())
      if (QAction* found = Find(a->menu(), name)) return found;
  }
  return nullptr;
}

class TrayTest : public testing::Test {
 protected:
  // The members, the window among them, are constructed before SetUp runs. Whatever the window's
  // constructor reads from the globals is therefore read before these resets, and a setting it
  // must see cannot be made here.
  void SetUp() override {
    ResetPubLibVariables();
    ResetSettingVariables();
    g_AppPath = dir.Path();
    // Both recorders capture the fixture and answer true, so the calling code carries on as after
    // a successful start while nothing really opens.
    win::InstallShellOpener([this](const std::string& target) {
      opened.push_back(target);
      return true;
    });
    win::InstallProgramStarter([this](const std::string& program, const std::vector<std::string>&) {
      started.push_back(program);
      return true;
    });
    InstallClock(&clock);
  }
  // What SetUp installed points into the fixture, so it is taken out here while the members still
  // exist. The window is destroyed only after this, with the globals already reset.
  void TearDown() override {
    InstallClock(nullptr);
    win::InstallShellOpener(nullptr);
    win::InstallProgramStarter(nullptr);
    ResetPubLibVariables();
    ResetSettingVariables();
  }

  // A folder of the spoken clock's sounds for 08:05 and 23:00.
  void VoiceFiles() {
    PlayVoiceTimePath = dir / "voice/";
    ForceDirectories(PlayVoiceTimePath);
    // Four bytes are enough for each file, because the tests compare the names handed to the
    // recording device and not the sound. The names stand in the order in which 08:05 is spoken.
    for (const char* name : {"timenow", "am1", "t08", "point", "t00", "t05", "min"})
      WriteBytes(PlayVoiceTimePath + name + ".wav", "RIFF");
    // The signal window runs from 8:00 to 22:00, so 08:05 lies inside it and 23:00 outside.
    ReportsTimeRangeLow = EncodeTime(8, 0, 0, 0);
    ReportsTimeRangeHigh = EncodeTime(22, 0, 0, 0);
  }

  // Members are destroyed in reverse order: the window goes first, while the folder, the clock and
  // the recorded lists are still there.
  TempDir dir;
  TFakeClock clock{DT(2024, 5, 20, 8, 5, 0)};
  std::vector<std::string> opened, started;
  PagedFrmMain form;
};

TEST_F(TrayTest, TheMenuHoldsEveryEntryInItsOrder) {
  EXPECT_EQ(Names(form.pmTray),
            (std::vector<std::string>{"actOpenMainForm", "actToosShowDesktop2", "-", "actEdit_NewTask",
                                      "actEdit_NewRemind", "miGoto", "-", "miUseSkins", "miSkins",
                                      "actQuickShowVellora", "actView_TaskList", "actView_RemindList",
                                      "actView_HolidayList", "-", "actTools_RefreshWeather", "actTools_Refresh",
                                      "actTempCloseSkinForm", "actCloseAllSkinform", "-", "actLotekoni",
                                      "actTools_Preference", "actTools_WeatherConfig", "actHelp_CheckNewVersion",
                                      "-", "miTools", "miHelp", "actFile_Exit"}));
  EXPECT_EQ(form.pmTray->defaultAction(), form.actOpenMainForm);
  EXPECT_EQ(Names(Find(form.pmTray, "miGoto")->menu()),
            (std::vector<std::string>{"actGoto_Today", "actGoto_Date", "-", "actGoto_PrevYear", "actGoto_PrevMonth",
                                      "actGoto_PrevWeek", "actGoto_NextWeek", "actGoto_NextMonth",
                                      "actGoto_NextYear"}));
  EXPECT_EQ(Names(Find(form.pmTray, "miTools")->menu()),
            (std::vector<std::string>{"actAction_VoiceTime", "actAction_NetTimeAdjust"}));
  EXPECT_EQ(Names(Find(form.pmTray, "miHelp")->menu()),
            (std::vector<std::string>{"actHelp_Help", "actHelp_Mail", "actHelp_Homepage", "actHelp_About"}));
  // Hidden entries keep their place in the list above; only their visibility is off, and their
  // actions can still be triggered from code.
  for (const char* hidden : {"actView_TaskList", "actView_RemindList", "actView_HolidayList", "actLotekoni"})
    EXPECT_FALSE(Find(form.pmTray, hidden)->isVisible()) << hidden;
  for (const char* panels : {"miUseSkins", "miSkins", "actQuickShowVellora", "actTempCloseSkinForm",
                             "actCloseAllSkinform", "actTools_Preference"})
    EXPECT_TRUE(Find(form.pmTray, panels)->isEnabled()) << panels;
}

TEST_F(TrayTest, ActionsCarryTheirShortcuts) {
  const std::vector<std::pair<const char*, QKeySequence>> shortcuts = {
      {"actTools_Preference", QKeySequence(Qt::Key_F8)},
      {"actEdit_NewTask", QKeySequence(Qt::Key_F6)},
      {"actEdit_NewRemind", QKeySequence(Qt::Key_F7)},
      {"actView_TaskList", QKeySequence(Qt::Key_F2)},
      {"actView_RemindList", QKeySequence(Qt::Key_F3)},
      {"actView_HolidayList", QKeySequence(Qt::Key_F4)},
      {"actGoto_PrevYear", QKeySequence(Qt::CTRL | Qt::Key_Home)},
      {"actGoto_NextYear", QKeySequence(Qt::CTRL | Qt::Key_End)},
      {"actAction_VoiceTime", QKeySequence(Qt::CTRL | Qt::Key_F1)},
      {"actAction_NetTimeAdjust", QKeySequence(Qt::CTRL | Qt::Key_F2)},
  };
  for (const auto& [name, keys] : shortcuts) EXPECT_EQ(Find(form.pmTray, name)->shortcut(), keys) << name;
}

TEST_F(TrayTest, TheHiddenLoginEntryOpensTheLoginDialogCentred) {
  QPoint centre;
  // The step has to exist before the trigger, since it closes the dialog from inside the call that
  // opens it. The position is taken there too, while the dialog is still open.
  const TLoginDialogStep cancel([&](TLoginForm* dialog) {
    centre = dialog->geometry().center();
    dialog->reject();
  });
  Find(form.pmTray, "actLotekoni")->trigger();
  EXPECT_EQ(cancel.Runs, 1);
  // QRect::center() rounds to whole pixels on each axis, so a centred dialog may be a pixel off
  // both ways, which adds up to a Manhattan length of 2.
  EXPECT_LE((centre - QGuiApplication::primaryScreen()->availableGeometry().center()).manhattanLength(), 2);
  EXPECT_FALSE(g_IsLogin);
}

TEST_F(TrayTest, TheWeatherConfigEntryEditsTheMainSettingsFileAndArmsTheWeatherRun) {
  g_IniFile = dir / "Tandrel.ini";
  const TCityInfo city = g_WeatherInfo.City;
  // The timer is switched off first, so finding it enabled at the end can only come from the new
  // city.
  form.tmrWeather->SetEnabled(false);
  std::string file;
  QPoint centre;
  QTimer step;
  // Polls until the dialog is visible, then fills it in and presses OK. The timer stops itself
  // before the click, so that the answer is given once. File name and position are copied out here
  // because the dialog need not outlive the trigger.
  QObject::connect(&step, &QTimer::timeout, [&] {
    if (!FrmWeatherConfig || !FrmWeatherConfig->isVisible()) return;
    step.stop();
    file = FrmWeatherConfig->Picker->SettingsFile();
    centre = FrmWeatherConfig->geometry().center();
    FrmWeatherConfig->Picker->edtNetWeatherCity->setText(QStringLiteral("Xian"));
    FrmWeatherConfig->Picker->edtCityCode->setText(QStringLiteral("57036"));
    FrmWeatherConfig->btnOK->click();
  });
  // Started before the trigger, because the trigger does not return until the dialog has been
  // answered, and the timer fires in the dialog's own event loop.
  step.start(5);
  QAction* entry = Find(form.pmTray, "actTools_WeatherConfig");
  ASSERT_TRUE(entry->isEnabled());
  entry->trigger();
  EXPECT_EQ(file, g_IniFile);
  EXPECT_LE((centre - QGuiApplication::primaryScreen()->availableGeometry().center()).manhattanLength(), 2);
  EXPECT_EQ(win::TIniFile(g_IniFile).ReadString("system", "NetWeatherCityName", ""), "Xian");
  // The name is checked in the settings file and the code in memory, so both places the dialog
  // must update are covered.
  EXPECT_EQ(g_WeatherInfo.City.Code, "57036");
  EXPECT_TRUE(form.tmrWeather->Enabled()) << "a new city name starts a weather run";
  // The city is a global that SetUp does not put back by name here, so the test restores the copy
  // it took at its start.
  g_WeatherInfo.City = city;
}

TEST_F(TrayTest, TheLoginDialogsWarningIsItsOwnBoxAboveIt) {
  fake::TFakeService service(dir.Path());
  service.Start();
  const std::string savedWebURL = g_WebURL;
  g_WebURL = service.Address();
  QWidget* owner = nullptr;
  std::string text;
  QTimer answer;
  // The login dialog may itself be the active modal widget. The cast then gives null and the timer
  // keeps polling until the message box lies on top of it.
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    answer.stop();
    owner = box->parentWidget();
    text = FromQ(box->text());
    box->buttons().front()->click();
  });
  // Kept for comparing addresses after the dialog has closed; it must not be dereferenced there.
  // The step's parameter named form hides the fixture's main window inside the lambda.
  TLoginForm* dialog = nullptr;
  const TLoginDialogStep login([&](TLoginForm* form) {
    dialog = form;
    form->edtUserName->setText(QStringLiteral("nobody"));
    // The timer must already run when OK is clicked, since the click stays inside the warning box
    // until the timer presses its button.
    answer.start(5);
    form->btnOK->click();  // no such account
    form->reject();
  });
  form.actLotekoniExecute();
  EXPECT_EQ(login.Runs, 1);
  EXPECT_EQ(owner, dialog);
  EXPECT_EQ(text, GetLangString("rsSendSMSInfo2"));
  g_WebURL = savedWebURL;
}

TEST_F(TrayTest, ALeftClickTogglesTheWindowAndFirstBringsItBackOnTheScreen) {
  // A hidden window is shown by the first click and a visible one hidden by the second. The case
  // below adds the exception: a window partly off the screen is moved back and stays visible, and
  // only the next left click hides it.
  form.CoolTrayIconMouseDown(Qt::LeftButton);
  EXPECT_TRUE(form.isVisible());
  form.CoolTrayIconMouseDown(Qt::LeftButton);
  EXPECT_FALSE(form.isVisible());

  form.show();
  form.move(-200, 40);
  form.CoolTrayIconMouseDown(Qt::LeftButton);
  EXPECT_TRUE(form.isVisible()) << "partly off the left edge: only moved";
  EXPECT_EQ(form.frameGeometry().left(), 3);
  form.CoolTrayIconMouseDown(Qt::RightButton);
  EXPECT_TRUE(form.isVisible()) << "the right button opens the menu only";
  form.CoolTrayIconMouseDown(Qt::LeftButton);
  EXPECT_FALSE(form.isVisible());
}

TEST_F(TrayTest, MinimisingOnlyHides) {
  form.show();
  form.showMinimized();
  // Hiding follows the minimise request through the event loop, hence the wait of up to a second.
  // The minimised state must be gone as well, or the next show would bring up a minimised window.
  EXPECT_TRUE(ProcessEventsUntil([&] { return !form.isVisible(); }, 1000));
  EXPECT_FALSE(form.isMinimized());
}

TEST_F(TrayTest, TheTimeIsSpokenOnlyInsideTheSignalWindow) {
  VoiceFiles();
  TRecordingSoundDevice sound;
  clock.Set(DT(2024, 5, 20, 23, 0, 0));
  form.actAction_VoiceTimeExecute();
  // The condition is never true, so events run for the whole 50 ms; a sound started by mistake has
  // that long to be recorded.
  ProcessEventsUntil([] { return false; }, 50);
  EXPECT_TRUE(sound.SyncPlayed().empty());
  clock.Set(DT(2024, 5, 20, 8, 5, 0));
  form.actAction_VoiceTimeExecute();
  // Seven plays make up 08:05: the opening words, the morning, the hour t08, "point", then t00 and
  // t05 for the minutes and "min". The assertion stops the test before a shorter list is compared.
  ASSERT_TRUE(sound.WaitForSyncPlays(7));
  EXPECT_EQ(sound.SyncPlayedNames(),
            (std::vector<std::string>{"timenow", "am1", "t08", "point", "t00", "t05", "min"}));
}

TEST_F(TrayTest, HotKeysShowTheWindowAndSpeakOnlyWhenSwitchedOn) {
  VoiceFiles();
  TRecordingSoundDevice sound;
  // The clock stays at 08:05, inside the signal window, so the switch alone decides whether this
  // hot key speaks.
  PlayVoiceTimeF9 = false;
  form.JvApplicationHotKey1HotKey();
  ProcessEventsUntil([] { return false; }, 50);
  EXPECT_TRUE(sound.SyncPlayed().empty());
  PlayVoiceTimeF9 = true;
  form.JvApplicationHotKey1HotKey();
  EXPECT_TRUE(sound.WaitForSyncPlays(7));

  isOpenMainform = false;
  form.OpenMainFormHotKey();
  EXPECT_FALSE(form.isVisible());
  isOpenMainform = true;
  form.OpenMainFormHotKey();
  EXPECT_TRUE(form.isVisible());
}

TEST_F(TrayTest, HelpMailAndHomePageOpenTheirAddresses) {
  // The three calls are made in the order of the expected list. The mail subject is compared with
  // its spaces as they are, not percent-encoded.
  form.actHelp_HelpExecute();
  form.actHelp_MailExecute();
  form.actHelp_HomepageExecute();
  EXPECT_EQ(opened, (std::vector<std::string>{
                        "http://" + g_WebURL + "/BBS/help/#",
                        "mailto:" + g_SupportMail + "?Subject=Idea or Advice Tandrel 4.1&Body=", g_HomePageURL}));
}

TEST_F(TrayTest, WithoutAWindowManagersShowDesktopTheEntryIsHiddenAtStartAndOnlyWarns) {
  // The entry is still visible after construction; it is the deferred startup step that looks for
  // a window manager and hides it.
  EXPECT_TRUE(form.actToosShowDesktop2->isVisible());
  form.DeferredStartup();  // no X server here, so no window manager
  EXPECT_FALSE(form.actToosShowDesktop2->isVisible());
  // Installed before the command, because the warning is a box that waits for an answer. The count
  // then proves a single warning, and the empty list that no program was started in its place.
  BoxAnswerer answer(QMessageBox::AcceptRole);
  form.actToos_ShowDesktopExecute();
  EXPECT_EQ(answer.count, 1);
  EXPECT_TRUE(started.empty());
}

TEST_F(TrayTest, TheTraysShowAndHideGoThroughTwoActionsThatEachShowTheOther) {
  // These two actions are no entries of the tray menu's list, so they are looked up among the
  // window's children.
  QAction* show = form.findChild<QAction*>(QStringLiteral("actTray_ShowMainForm"));
  QAction* hide = form.findChild<QAction*>(QStringLiteral("actTray_HideMainForm"));
  ASSERT_TRUE(show && hide);
  // The rule checked after each step: the hide action is visible exactly when the window is, and
  // the show action exactly when it is not, whichever way the window was opened or closed.
  const auto shown = [&](bool Window) {
    EXPECT_EQ(form.isVisible(), Window);
    EXPECT_EQ(show->isVisible(), !Window);
    EXPECT_EQ(hide->isVisible(), Window);
  };
  shown(false);
  form.CoolTrayIconMouseDown(Qt::LeftButton);
  shown(true);
  form.close();  // the close box only hides
  shown(false);
  // This hot key shows the window only while isOpenMainform is true. The test does not set it, so
  // it relies on the value left by SetUp's reset.
  form.OpenMainFormHotKey();
  shown(true);
  form.showMinimized();
  ASSERT_TRUE(ProcessEventsUntil([&] { return !form.isVisible(); }, 1000));
  shown(false);
  show->trigger();
  shown(true);
  EXPECT_FALSE(form.isMinimized());
  hide->trigger();
  shown(false);
}

TEST_F(TrayTest, TheMainWindowsWebPagesOpenNoMenuOnARightClick) {
  for (const char* name : {"WebAdvertisement", "WBSMS", "WebBNetwork"}) {
    auto* view = form.findChild<vcl::TWebView*>(QString::fromLatin1(name));
    ASSERT_NE(view, nullptr) << name;
    // The page text is passed in with the address, so there is content to click on without a
    // server. The text widget is looked up after this call.
    view->Navigate("http://127.0.0.1:9/", "<p>page</p>");
    auto* text = view->findChild<QTextBrowser*>();
    ASSERT_NE(text, nullptr) << name;
    // Sent straight to the viewport, where a real right click on the page would arrive. Events are
    // then processed once, so that a menu opened with a delay is seen too.
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), text->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(text->viewport(), &click);
    QApplication::processEvents();
    QWidget* menu = QApplication::activePopupWidget();
    EXPECT_EQ(menu, nullptr) << name;
    // A popup left open would also be found for the next view and blame the wrong one.
    if (menu) menu->close();
  }
}

TEST_F(TrayTest, TheManualVersionCheckHandsOverToTheUpdater) {
  // A routing table in the form of Linux's /proc/net/route. Its zero destination and mask make a
  // default route, which lets the program take the machine as connected.
  const char* routes =
      "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
      "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n";
  ForceDirectories(dir / "proc/net");
  WriteBytes(dir / "proc/net/route", routes);
  win::SetProcRoot(dir / "proc/");
  // The file only has to exist; the recording starter takes its name and never runs the content.
  g_CheckUpdateExe = dir / "CheckUpdate.exe";
  WriteBytes(g_CheckUpdateExe, "updater");
  win::TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("\\Software\\Vellora\\Tandrel", true));
  // The installed version equals the one on the site, 4.1, so the check finds nothing newer. The
  // updater is started all the same.
  ASSERT_TRUE(reg.WriteString("Version", "4.1"));
  THttpPeer site;
  site.Page("/download/vellora/Tandrel/UpdateInfo.ini", "[Software]\r\nVer=4.1\r\n");
  site.Start();
  g_MakerSiteURL = site.Url("");

  form.actHelp_CheckNewVersionExecute();  // no newer version: "3"
  EXPECT_EQ(started, std::vector<std::string>{g_CheckUpdateExe});
  DeleteFile(g_CheckUpdateExe);
  form.actHelp_CheckNewVersionExecute();  // no updater: "2", a balloon only
  EXPECT_EQ(started.size(), 1u);
  win::SetProcRoot("");
}

// A main window that records its balloons.
class BalloonFrmMain : public PagedFrmMain {
 public:
  // Keeps the text before passing the call on, so a balloon counts even if the base class does
  // nothing with it. Being an override, it also catches balloons raised inside the main window's
  // own code.
  void ShowBalloon(const std::string& Title, const std::string& Text, int Seconds) override {
    balloons.push_back(Text);
    PagedFrmMain::ShowBalloon(Title, Text, Seconds);
  }
  std::vector<std::string> balloons;
};

TEST_F(TrayTest, OnlyTheManualCheckSaysThatTheUpdaterIsMissing) {
  ForceDirectories(dir / "proc/net");
  WriteBytes(dir / "proc/net/route",
             "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
             "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n");
  win::SetProcRoot(dir / "proc/");
  // The name is set but no such file is written, which is what makes the updater missing.
  g_CheckUpdateExe = dir / "CheckUpdate.exe";
  // Switched on so that the timer's silence below is not simply owed to the automatic check being
  // off.
  AutoCheckNewVer = true;
  BalloonFrmMain main;
  main.tmrCheckNewVerTimer();
  EXPECT_TRUE(main.balloons.empty());
  main.actHelp_CheckNewVersionExecute();
  EXPECT_EQ(main.balloons, std::vector<std::string>{GetLangString("rsNotFindCheckFile")});
  EXPECT_TRUE(started.empty());
  win::SetProcRoot("");
}

TEST_F(TrayTest, ATrayThatComesBackOrAResumeRebuildsTheDay) {
  g_EventDB = new TEventDB(dir / "data.dat");
  g_RemindList = new TRemindList;
  // At 9:00 on the clock's own day, with the clock at 08:05, the reminder is still to come and
  // belongs in the rebuilt list.
  TRemindRec r = MakeRemind(srkNone, 1, DT(2024, 5, 20, 9, 0), "later today");
  g_EventDB->AddRemind(r);
  int reopened = 0;
  g_ShellHooks.ReopenEmbeddedPanels = [&] { ++reopened; };
  form.RebuildAfterShellRestart();
  EXPECT_EQ(g_RemindList->Count(), 1);
  EXPECT_EQ(reopened, 1);

  TRecordingLoginManager manager;
  win::InstallLoginManager(&manager);
  PagedFrmMain resumed;  // watches the manager installed now
  // Emptied so that a count of 1 after waking can only come from a new rebuild.
  g_RemindList->List.Clear();
  manager.PrepareForSleep(true);
  EXPECT_EQ(reopened, 1) << "going to sleep rebuilds nothing";
  manager.PrepareForSleep(false);
  EXPECT_EQ(reopened, 2);
  EXPECT_EQ(g_RemindList->Count(), 1);
  // The hook refers to the local counter and the manager is a local object, so both are taken out
  // before the test returns.
  g_ShellHooks = {};
  win::InstallLoginManager(nullptr);
}

TEST_F(TrayTest, AboutOpensFromTheHelpMenu) {
  // Hides the fixture's list of the same name. The zero timer is queued before the trigger and
  // fires in the event loop of the dialog, which it closes so that the trigger can return.
  bool opened = false;
  QTimer::singleShot(0, [&] {
    opened = FrmAbout != nullptr;
    if (FrmAbout) FrmAbout->btnOK->click();
  });
  form.actHelp_About->trigger();
  EXPECT_TRUE(opened);
  EXPECT_EQ(FrmAbout, nullptr);
}

TEST_F(TrayTest, TheWeatherEntryRunsThePluginWhoseFetchSignsInToTheSettingsProxy) {
  THttpPeer proxy;
  proxy.ActAsProxy("me", "secret");
  proxy.Start();
  // Saved for the end of the test, since both paths are about to point into the temporary folder.
  const std::string dataPath = g_DataPath, iniFile = g_IniFile;
  g_DataPath = dir / "Data/";
  g_IniFile = dir / "Tandrel.ini";
  ForceDirectories(g_DataPath);
  // The user name and password match those the peer demands, so a fetch that did not sign in would
  // not get the proxied answer.
  WriteBytes(g_IniFile, "[system]\nUseProxySet=2\nProxyServer=127.0.0.1\nProxyPort=" + std::to_string(proxy.Port()) +
                            "\nProxyUserName=me\nProxyPwd=secret\n");
  ForceDirectories(dir / "Plugins/Weather");
  // The data path is written into the script's text here, so it must be set before. The script
  // fetches a host under .invalid, a name reserved never to resolve; an answer can therefore only
  // come through the proxy. It writes to a ".new" file, while the test reads the final name, so
  // the run must also have taken the result over.
  WriteBytes(dir / "Plugins/Weather/WeatherTekoni.tnp",
             "{ fetches through the parameters' proxy }\n"
             "function Get(aParams: string): Boolean;\n"
             "var Ini: TIniFile;\n"
             "begin\n"
             "  Ini := TIniFile.Create('" +
                 g_DataPath +
                 "WeatherInfo.ini.new');\n"
                 "  Ini.WriteString('system', 'Got', GetIDHTTPStr('http://weather.invalid/now', aParams));\n"
                 "  Ini.Free;\n"
                 "  Result := True;\n"
                 "end;\n"
                 "begin\n"
                 "end.\n");
  g_WeatherInfo = TWeatherInfo();
  QAction* refresh = Find(form.pmTray, "actTools_RefreshWeather");
  ASSERT_TRUE(refresh->isEnabled());
  refresh->trigger();
  // The trigger returns while the run is still going on in the background, so the result may be
  // read only after the wait.
  EXPECT_FALSE(WeatherRunsIdle());
  EXPECT_TRUE(vcl::WaitUntil(WeatherRunsIdle, std::chrono::seconds(10)));
  EXPECT_EQ(g_WeatherRunState, 100);
  EXPECT_EQ(win::TIniFile(g_DataPath + "WeatherInfo.ini").ReadString("system", "Got", ""),
            "proxied http://weather.invalid/now");
  g_WeatherInfo = TWeatherInfo();
  g_WeatherRunState = -2;
  g_DataPath = dataPath;
  g_IniFile = iniFile;
}

}  // namespace
