// The main window's start-up, shut-down and Exit command, in a program folder
// of their own.
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QProcess>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <stdexcept>

#include "online/uWebService.h"
#include "panels/FormSkin.h"
#include "panels/uItem.h"
#include "panels/uPanelHooks.h"
#include "panels/uSkinsList.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/System.h"
#include "platform/vcl/Application.h"
#include "platform/win/Registry.h"
#include "shell/PubLib.h"
#include "tests/ScopedProcessState.h"
#include "tests/TestSupport.h"
#include "tests/shell/ShellTestSupport.h"
#include "wkUnits/ZnHideForm.h"
#include "wkUnits/wkFlatHint.h"
#include "wkUnits/wkGlobals.h"

namespace {

// Gives each test a fresh program folder and reset globals, because FormCreate works on state of
// the whole process: the paths, the ini file, the language, the command line and the hint hooks. A
// test builds its own window as a local, after writing whatever files the start should find.
class FormCreateTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetPubLibVariables();
    g_AppPath = dir.Path();
    g_IniFile = dir / "Tandrel.ini";
    // The box texts compared below are English, so the locale must not depend on the machine
    // running the tests.
    setenv("LANG", "en_US.UTF-8", 1);
    // Drops the arguments an earlier test may have set, or its package would be handed to the next
    // window too.
    SetCommandLine(0, nullptr);
  }
  void TearDown() override {
    // The windows are locals of the test bodies and are gone by now, so the global must not go on
    // pointing at one.
    FrmMain = nullptr;
    ResetPubLibVariables();
    // Turned on by the logging tests, whose log file lies in a folder that goes away with the
    // fixture.
    g_AutoLog = false;
  }
  TempDir dir;
  // Declared after dir because it is built from a path inside it; members are made in the order
  // they are declared.
  TOfflineMachine machine{dir / "proc/"};
};

// An event store that cannot be opened.
class FrmMainWithBrokenStore : public RecordingFrmMain {
 protected:
  void CreateEventStores() override { throw std::runtime_error("cannot open data.dat"); }
};

TEST_F(FormCreateTest, StepsRunInTheirOrderAndTheDeferredStepFollows) {
  RecordingFrmMain form;
  FrmMain = &form;
  form.FormCreate();
  // These are the steps done by the time FormCreate returns. "deferred start-up" is among them,
  // yet the steps whose names begin with "deferred:" are added later, from the event loop.
  const std::vector<std::string> expected = {
      "date format",       "caption",           "mutex",        "dates",        "paths",
      "lists",             "web service",       "deferred start-up", "event stores", "pending list",
      "settings",          "panels shown",      "pages",
      "side bar",          "window size",       "pending reminders", "shutdown schedule", "flat hint window",
      "missed reminders",
      "command line",      "language components", "titles",     "position",          "page buttons"};
  EXPECT_EQ(form.StartupSteps, expected);
  // The wait ends at the first look that finds more steps than expected, and the newest by then
  // must be the holidays one.
  ASSERT_TRUE(ProcessEventsUntil([&] { return form.StartupSteps.size() > expected.size(); }));
  EXPECT_EQ(form.StartupSteps.back(), "deferred: holidays");
  EXPECT_NE(g_HolidayLines, nullptr);
  EXPECT_NE(g_MainButtonFlags, nullptr);
}

// Notes, for each panel window the screen first shows, the start-up step
// the start was in and whether the main window's pages were built by then.
class PanelExposures : public QObject {
 public:
  // Filters the events of the whole application, because the panel windows are made inside
  // FormCreate and do not exist yet when this object is built. It therefore has to be created
  // before FormCreate is called.
  explicit PanelExposures(const TFrmMain& Form) : form_(Form) { qApp->installEventFilter(this); }
  ~PanelExposures() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* Object, QEvent* Event) override {
    const auto* window = qobject_cast<QWindow*>(Object);
    // Events also arrive while there is no skins list. False is returned on every path, so each
    // event still reaches its window.
    if (Event->type() != QEvent::Expose || !window || !g_SkinsList) return false;
    // insert reports whether the window is new to the set, so a window exposed again adds nothing.
    // The note is the latest start-up step, for example "settings", or "settings, with pages" once
    // RzPManager exists. back() needs at least one recorded step, so no panel may be exposed
    // before the first one.
    for (int i = 0; i < g_SkinsList->Count(); ++i)
      if (g_SkinsList->GetItem(i)->windowHandle() == window && seen_.insert(window).second)
        Steps.push_back(form_.StartupSteps.back() + (form_.RzPManager ? ", with pages" : ""));
    return false;
  }
  std::vector<std::string> Steps;

 private:
  // Only a reference is kept, so the form must be declared before this object and outlive it.
  const TFrmMain& form_;
  // The pointers serve as keys and are not followed, so a window that has since been destroyed
  // does no harm here.
  std::set<const QWindow*> seen_;
};

TEST_F(FormCreateTest, ThePanelsAreOnTheScreenBeforeThePagesAndWhatFollowsStillHappens) {
  const std::string ini = "[system]\r\nWidth=120\r\nHeight=60\r\nBackgroundBitmapName=background.png\r\n";
  for (const char* skin : {"One", "Two"}) {
    ForceDirectories(dir / "skins/" + skin);
    WriteBytes(dir / "skins/" + skin + "/" + skin + ".ini", ini);
    ASSERT_TRUE(
        CopyFile(ResourceFile("skins/Default/background.png"), dir / "skins/" + skin + "/background.png", false));
  }
  ForceDirectories(dir / "Data");
  WriteBytes(dir / "Data/SkinList.ini", "[One\\One.ini]\r\nEnable=1\r\n[Two\\Two.ini]\r\nEnable=1\r\n");
  RecordingFrmMain form;
  FrmMain = &form;
  PanelExposures exposures(form);
  form.FormCreate();
  // Both shown while the settings open them or right after, the pages not yet built.
  ASSERT_EQ(exposures.Steps.size(), 2u);
  // A note taken after the pages were built would end in ", with pages" and match neither text, so
  // the comparison also proves that RzPManager was still null.
  for (const std::string& step : exposures.Steps) EXPECT_TRUE(step == "settings" || step == "panels shown") << step;
  ASSERT_NE(form.RzPManager, nullptr);
  EXPECT_TRUE(form.tmrCheckNewVer->Enabled());  // the update check comes in its time
  ASSERT_TRUE(ProcessEventsUntil([&] { return form.StartupSteps.back() == "deferred: holidays"; }));
  // The wait above ended on the holidays step, so the file types step must have run before it, and
  // just once.
  EXPECT_EQ(std::ranges::count(form.StartupSteps, "deferred: file types"), 1);
  // The window opens on its opening page.
  form.show();
  EXPECT_EQ(form.RzPManager->currentIndex(), g_OpeningPage);
  form.hide();
}

TEST_F(FormCreateTest, TheCreationReadsTheServicesAddressAndTheDestructionClearsTheAccount) {
  // The address is a global that this test changes through the registry, so it is saved here and
  // put back at the end, along with deleting the registry value.
  const std::string savedWebURL = g_WebURL;
  win::TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(WebURLRegistryKey, true));
  ASSERT_TRUE(registry.WriteString(WebURLRegistryValue, "127.0.0.1:8642"));
  {
    // The block ends the window's life before the account globals are looked at, since it is the
    // destructor that must clear them.
    RecordingFrmMain form;
    FrmMain = &form;
    form.FormCreate();
    EXPECT_EQ(g_WebURL, "127.0.0.1:8642");
    g_NickName = "li";
    g_Password = "pw";
    g_UserID = "7";
    g_LeftCoinCount = "3";
  }
  FrmMain = nullptr;
  // The joined text is empty only if all four parts are.
  EXPECT_EQ(g_NickName + g_Password + g_UserID + g_LeftCoinCount, "");
  EXPECT_TRUE(registry.DeleteValue(WebURLRegistryValue));
  g_WebURL = savedWebURL;
}

TEST_F(FormCreateTest, ThePanelsHintShowsInTheFlatHintWindowUntilTheThirdTick) {
  {
    RecordingFrmMain form;
    form.FormCreate();
    ASSERT_NE(g_FlatHintWindow, nullptr);
    ASSERT_TRUE(g_PanelHooks.ShowFlatHint && g_PanelHooks.HideFlatHint);
    // The window takes the main window's flat hint: its strip is $E7AE42.
    g_PanelHooks.ShowFlatHint("冬至\r\n二十四节气之一");
    ASSERT_TRUE(g_FlatHintWindow->isVisible());
    EXPECT_EQ(g_FlatHintWindow->Hint(), "冬至\r\n二十四节气之一");
    const QImage picture = g_FlatHintWindow->grab().toImage();
    // The strip's side depends on the window's quarter: for an odd one the pixel is taken 8 from
    // the left edge, for an even one 8 from the right.
    const int stripX = g_FlatHintWindow->Quarter() % 2 ? 8 : picture.width() - 8;
    // The colour number keeps blue in its high byte, so $E7AE42 is red 0x42, green 0xAE and blue
    // 0xE7.
    EXPECT_EQ(picture.pixelColor(stripX, picture.height() / 2), QColor(0x42, 0xAE, 0xE7));

    // Each step: a hint shown ('' for none) or a main-loop tick, then
    // whether the hint is up.
    const struct {
      // A null pointer stands for a tick. The hint shown above is still up when the table starts,
      // so the first three rows are its ticks: up, up, gone. "again" has had two ticks when "once
      // more" replaces it; had the count gone on, the next tick would take the new hint down, but
      // it stays for two and goes at the third.
      const char* show;
      bool up;
    } steps[] = {{nullptr, true}, {nullptr, true}, {nullptr, false},  // the third tick takes it down
                 {"again", true}, {nullptr, true}, {nullptr, true},  {"once more", true},  // a new hint counts afresh
                 {nullptr, true}, {nullptr, true}, {nullptr, false}, {nullptr, false},
                 {"up", true},    {"  ", false}};  // blank text takes it down
    int i = 0;
    for (const auto& step : steps) {
      SCOPED_TRACE(i++);
      if (step.show)
        g_PanelHooks.ShowFlatHint(step.show);
      else
        form.tmrTimeTimer();
      EXPECT_EQ(g_FlatHintWindow->isVisible(), step.up);
    }
    g_PanelHooks.ShowFlatHint("up");
    g_PanelHooks.HideFlatHint();
    EXPECT_FALSE(g_FlatHintWindow->isVisible());
    // The program losing the activation takes a panel's hint down.
    g_HintKey = "Item3";
    g_PanelHooks.ShowFlatHint("up");
    // Emitting the application's own signal plays the loss of activation without needing another
    // program to take the focus.
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_FALSE(g_FlatHintWindow->isVisible());
    // The key of the panel item that owned the hint is cleared together with the window.
    EXPECT_EQ(g_HintKey, "");
    // The same number as the strip's colour checked in the picture above.
    EXPECT_EQ(form.FlatHint->ColorArrowBackground, 0xE7AE42);
  }
  // The main window's destruction must take away the hint window and both hooks; a hook left set
  // would still be called by panels when there is nothing to show the hint in.
  EXPECT_EQ(g_FlatHintWindow, nullptr);
  EXPECT_FALSE(g_PanelHooks.ShowFlatHint);
  EXPECT_FALSE(g_PanelHooks.HideFlatHint);
}

TEST_F(FormCreateTest, TheAutoHideFollowsItsSetting) {
  // A missing setting counts as on: the empty file must give the same result as an explicit 1.
  const struct {
    const char* settings;
    bool autoDock;
  } cases[] = {{"", true}, {"[system]\r\nAutoHideManage=0\r\n", false}, {"[system]\r\nAutoHideManage=1\r\n", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    // The window of the previous turn writes its place into this file when it is destroyed, so the
    // whole file is replaced before each start.
    WriteBytes(g_IniFile, c.settings);
    RecordingFrmMain form;
    // Off before the start in all three cases, so a true afterwards was set by FormCreate.
    EXPECT_FALSE(form.ZnHideForm1->AutoDock());
    form.FormCreate();
    EXPECT_EQ(form.ZnHideForm1->AutoDock(), c.autoDock);
  }
}

TEST_F(FormCreateTest, TheStartSetsTheClockFromTheTimeServerWhenItsSettingIsOn) {
  const struct {
    const char* settings;
    size_t sets;
  } cases[] = {{"", 1}, {"[system]\r\nifAdjustDateTime=0\r\n", 0}, {"[system]\r\nifAdjustDateTime=1\r\n", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    WriteBytes(g_IniFile, c.settings);
    // One machine serves all three turns, so the clock settings of the earlier ones are dropped
    // before counting.
    machine.Clock.Moments.clear();
    RecordingFrmMain form;
    form.FormCreate();
    // Stops the test on a wrong count, because the first entry is read below.
    ASSERT_EQ(machine.Clock.Moments.size(), c.sets);
    if (c.sets) {
      // A minute of leeway lets a slow run pass, while a time wrong by an hour or a day would
      // still fail.
      EXPECT_LT(std::chrono::abs(machine.Clock.Moments[0] - std::chrono::system_clock::now()), std::chrono::minutes(1));
    }
  }
}

TEST_F(FormCreateTest, SetsThePathsAndTheDateFormat) {
  RecordingFrmMain form;
  // Far above the few ticks allowed below, so the check fails if the start leaves the counter
  // alone.
  g_TickCount = 1000;
  const auto started = std::chrono::steady_clock::now();
  form.FormCreate();
  // The start resets the tick counter; its 1-second timer may have ticked
  // once for every second the start took.
  const auto took = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started);
  // The cast to seconds cuts off the fraction, hence the added one: a start that took 2.7 seconds
  // gives 2 and may have seen up to 3 ticks.
  EXPECT_LE(g_TickCount, took.count() + 1);
  EXPECT_EQ(g_DataPath, dir / "Data/");
  EXPECT_EQ(g_SkinsPath, dir / "skins/");
  EXPECT_EQ(g_ResPath, dir / "Res/");
  EXPECT_EQ(g_SkinIniFile, dir / "Data/SkinList.ini");
  EXPECT_EQ(g_ManyWeatherPath, dir / "Data/ManyWeather/");
  EXPECT_TRUE(DirectoryExists(g_ManyWeatherPath));
  EXPECT_EQ(g_FormatSettings.ShortDateFormat, "yyyy-mm-dd");
  EXPECT_EQ(g_FormatSettings.DateSeparator, '-');
  // "ddddd" formats with ShortDateFormat, so this shows the two settings above in use; the month
  // and day get their leading zeros from "mm" and "dd".
  EXPECT_EQ(FormatDateTime("ddddd", EncodeDate(2026, 3, 7)), "2026-03-07");
  EXPECT_EQ(form.windowTitle().toStdString(), "Tandrel 4.1");
  EXPECT_EQ(g_TodayDate, Date());
}

TEST_F(FormCreateTest, PanelsOpenedAfterTheStartMakeWeatherItems) {
  RecordingFrmMain form;
  FrmMain = &form;
  form.FormCreate();
  const TItemClass* weather = FindItemClass("netweather");
  ASSERT_NE(weather, nullptr);
  EXPECT_EQ(weather->Kind, ikNetWeather);
  // Being listed is not enough: without a Create function the class could be found but no item
  // made from it.
  EXPECT_TRUE(weather->Create);
}

TEST_F(FormCreateTest, TheClassTableIsCopiedOnlyWhenMissing) {
  ForceDirectories(dir / "Res");
  WriteBytes(dir / "Res/ClassTable.xml", "<table/>");
  {
    // The first window finds no table in Data and copies the one from Res. It is destroyed at the
    // end of the block, before the second one starts.
    RecordingFrmMain form;
    form.FormCreate();
  }
  EXPECT_EQ(ReadBytes(dir / "Data/ClassTable.xml"), "<table/>");
  // Contents that differ from those in Res tell a file left alone from one copied a second time.
  WriteBytes(dir / "Data/ClassTable.xml", "<mine/>");
  g_LangName.clear();  // a new main window selects its language again
  RecordingFrmMain form;
  form.FormCreate();
  EXPECT_EQ(ReadBytes(dir / "Data/ClassTable.xml"), "<mine/>");
}

TEST_F(FormCreateTest, AFailingEventStoreShowsOneWarningAndTheStartGoesOn) {
  // Has to be in place before FormCreate, because the box comes up during the start and would
  // otherwise wait for a user.
  BoxAnswerer answer(QMessageBox::AcceptRole);
  FrmMainWithBrokenStore form;
  form.FormCreate();
  EXPECT_EQ(answer.count, 1);
  EXPECT_EQ(answer.texts, std::vector<std::string>{"Open the event database failed!"});
  // The last step of the normal order is still reached, so the failure cost the start nothing
  // after it.
  EXPECT_EQ(form.StartupSteps.back(), "page buttons");
}

TEST_F(FormCreateTest, APackageOnTheCommandLineIsInstalled) {
  // The first entry is the program's own name, so a count of two means one argument. The space in
  // the path shows that the argument is taken whole.
  const char* argv[] = {"Tandrel", "/tmp/Some Skin.tnk"};
  SetCommandLine(2, const_cast<char**>(argv));
  RecordingFrmMain form;
  form.FormCreate();
  EXPECT_EQ(form.skinPackages, std::vector<std::string>{"/tmp/Some Skin.tnk"});
}

TEST_F(FormCreateTest, HolidayDefinitionsAreLoadedWithTheirCheckMarks) {
  ForceDirectories(dir / "Data");
  WriteBytes(dir / "Data/Holidays.dat",
             "1=Caption=New Year,Enabled=1\r\n2=Caption=Labour Day,Enabled=0\r\n3=Caption=Own day\r\n");
  RecordingFrmMain form;
  FrmMain = &form;
  form.FormCreate();
  // The definitions are loaded by a deferred step, so the lists can be checked only after the
  // event loop has run it.
  ASSERT_TRUE(ProcessEventsUntil([&] { return form.StartupSteps.back() == "deferred: holidays"; }));
  ASSERT_EQ(g_HolidayLines->Count(), 3);
  // The third definition has no Enabled part and counts as checked, hence "Own day=1".
  EXPECT_EQ(g_HolidayEnabled->Text(), "New Year=1\r\nLabour Day=0\r\nOwn day=1\r\n");
}

TEST_F(FormCreateTest, TheWindowTakesItsSavedPlaceOrTheCentre) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  {
    WriteBytes(g_IniFile, "[system]\r\nFrmManage_Width=400\r\nFrmManage_Height=300\r\n");
    RecordingFrmMain form;
    form.FormCreate();
    EXPECT_EQ(form.size(), QSize(400, 300));
    // With a size but no saved place the window is centred: half the screen less half of 400 by
    // 300, which is 200 and 150.
    EXPECT_EQ(form.pos(), QPoint(screen.width() / 2 - 200, screen.height() / 2 - 150));
  }
  {
    // Top=0 shows that a saved zero is a real position and is not taken for a missing value, which
    // would centre the window.
    WriteBytes(g_IniFile, "[system]\r\nFrmManage_Left=20\r\nFrmManage_Top=0\r\n");
    g_LangName.clear();  // a new main window selects its language again
    RecordingFrmMain form;
    form.FormCreate();
    EXPECT_EQ(form.pos(), QPoint(20, 0));
  }
}

TEST_F(FormCreateTest, ShowingKeepsTheWindowOnTheScreen) {
  RecordingFrmMain form;
  form.FormCreate();
  form.move(-500, -40);
  form.show();
  // Both coordinates lay off the screen, at -500 and -40; showing the window brings its frame back
  // to 3 pixels from the left and top edges.
  EXPECT_EQ(form.frameGeometry().left(), 3);
  EXPECT_EQ(form.frameGeometry().top(), 3);
}

// The settings, the holiday file and the registry store as junk (NUL bytes, a
// binary blob, text with no key) or as files of their kind with odd lines.
struct TJunkFiles {
  std::string ini, holidays, registry;
};

// Runs one whole start on the given files and returns the texts of the boxes it brought up. The
// result is copied before the locals are destroyed, so a box shown while the window closes would
// not be in it. app must end in a slash, because file names are appended to it directly.
std::vector<std::string> WriteFilesAndStart(const std::string& app, const TJunkFiles& files) {
  WriteBytes(app + "Tandrel.ini", files.ini);
  ForceDirectories(app + "Data");
  WriteBytes(app + "Data/Holidays.dat", files.holidays);
  // The store's folder is its file name cut at the last slash. It has to be made here, since the
  // callers point the configuration at an empty folder.
  ForceDirectories(win::RegistryStoreFile().substr(0, win::RegistryStoreFile().rfind('/')));
  WriteBytes(win::RegistryStoreFile(), files.registry);
  BoxAnswerer answer(QMessageBox::AcceptRole);
  RecordingFrmMain form;
  FrmMain = &form;
  form.FormCreate();
  // Cleared while the form still exists, so the global does not point at a destroyed window after
  // the return.
  FrmMain = nullptr;
  return answer.texts;
}

TEST_F(FormCreateTest, JunkSettingsHolidaysAndRegistryAreKeptAsideWithOneWarning) {
  TempDir config;
  // Set before anything asks for the registry store's file name, so that the junk goes into the
  // test's own folder and not into the user's store.
  ScopedEnv home("XDG_CONFIG_HOME", config.Path().c_str());
  // The holiday blob holds a NUL byte, so its length is passed: taken as a plain C string it would
  // end after five characters. It also contains '=' signs, so the presence of a key sign alone
  // does not make a file a holiday list.
  const TJunkFiles junk{std::string(512, '\0'), std::string("PK\x03\x04\x14\x00\x08=\xff\xfe\r\nx=y\r\n", 16),
                        "not a registry\r\n\"Version\"=\"4.1\"\r\n"};
  const std::vector<std::string> texts = WriteFilesAndStart(dir.Path(), junk);
  const std::pair<std::string, std::string> kept[] = {{g_IniFile, junk.ini},
                                                      {dir / "Data/Holidays.dat", junk.holidays},
                                                      {win::RegistryStoreFile(), junk.registry}};
  // Three unreadable files, but a single box that names them all.
  ASSERT_EQ(texts.size(), 1u);
  // rfind with position 0 can match only at the very start, so this tests for a prefix; the names
  // of the kept files follow it.
  EXPECT_EQ(texts[0].rfind(GetLangString("rsFilesKeptAside"), 0), 0u) << texts[0];
  for (const auto& [file, bytes] : kept) {
    const std::string folder = ExtractFilePath(file), name = ExtractFileName(file);
    std::vector<std::string> aside;
    // The dot added to the name leaves out the original file itself and finds only names that
    // extend it, which must end in ".unreadable".
    for (const auto& e : std::filesystem::directory_iterator(folder))
      if (e.path().filename().string().starts_with(name + ".")) aside.push_back(e.path().string());
    ASSERT_EQ(aside.size(), 1u) << file;
    EXPECT_TRUE(aside[0].ends_with(".unreadable")) << aside[0];
    EXPECT_EQ(ReadBytes(aside[0]), bytes) << aside[0];
    EXPECT_NE(texts[0].find(aside[0]), std::string::npos) << texts[0];
    // The start may have written a new file under the old name or none at all; either is accepted
    // as long as the junk is not there.
    if (FileExists(file)) {
      EXPECT_NE(ReadBytes(file), bytes) << file;
    }
  }
}

TEST_F(FormCreateTest, FilesOfTheirKindWithOddLinesStayWithoutAWarning) {
  TempDir config;
  ScopedEnv home("XDG_CONFIG_HOME", config.Path().c_str());
  // In each file one odd line comes before contents of the right kind, so the file can still be
  // recognised for what it is.
  const TJunkFiles odd{"odd line\r\n[System]\r\nAutoLog=0\r\n", "odd line\r\n1.1=Caption=New Year,Enabled=1\r\n",
                       "odd line\r\n[HKEY_CURRENT_USER\\Software\\Vellora\\Tandrel]\r\n"};
  EXPECT_EQ(WriteFilesAndStart(dir.Path(), odd), std::vector<std::string>{});
  for (const std::string& file : {g_IniFile, dir / "Data/Holidays.dat", win::RegistryStoreFile()}) {
    // Looked at after the window is gone, so the odd line must also survive the window's saving of
    // its place into the ini file.
    EXPECT_NE(ReadBytes(file).find("odd line"), std::string::npos) << file;
    for (const auto& e : std::filesystem::directory_iterator(ExtractFilePath(file)))
      EXPECT_FALSE(e.path().string().ends_with(".unreadable")) << e.path();
  }
}

TEST_F(FormCreateTest, StartWritesItsLogLineWhenLoggingIsOn) {
  g_AutoLog = true;
  g_LogFile = dir / "Tandrel.log";
  RecordingFrmMain form;
  form.FormCreate();
  // Only the tail of the line is compared; whatever stands before the separator is left open.
  EXPECT_NE(ReadBytes(g_LogFile).find(" : begin log info\r\n"), std::string::npos);
}

// A log that cannot be opened (its name is a folder's) skips no step.
TEST_F(FormCreateTest, ALogThatCannotBeWrittenSkipsNoStartStep) {
  g_AutoLog = true;
  g_LogFile = dir / "Tandrel.log";
  ForceDirectories(g_LogFile);
  RecordingFrmMain form;
  form.FormCreate();
  EXPECT_FALSE(form.pnlnow->text().isEmpty()) << "the greeting";
}

TEST_F(FormCreateTest, ExitAskedAndCancelledKeepsEverythingRunning) {
  BoxAnswerer answer(QMessageBox::RejectRole);
  RecordingFrmMain form;
  form.FormCreate();
  form.show();
  // With no ini file the question before closing is on. Were it off, Exit would not ask and there
  // would be no box to refuse.
  ASSERT_TRUE(ifClosePause);
  form.actFile_ExitExecute();
  EXPECT_EQ(answer.count, 1);
  EXPECT_EQ(answer.texts, std::vector<std::string>{"Do you really  Withdraw the procedure?"});
  // A running timer and a visible window are the opposite of what a completed Exit leaves behind,
  // as the next test checks.
  EXPECT_TRUE(form.tmrTime->Enabled());
  EXPECT_TRUE(form.isVisible());
}

TEST_F(FormCreateTest, ExitEndsTheEventLoopWithOrWithoutTheQuestion) {
  for (bool ask : {true, false}) {
    SCOPED_TRACE(ask);
    WriteBytes(g_IniFile, std::string("[system]\r\nifClosePause=") + (ask ? "1" : "0") + "\r\n");
    BoxAnswerer answer(QMessageBox::AcceptRole);
    g_LangName.clear();  // a new main window selects its language again
    RecordingFrmMain form;
    form.FormCreate();
    form.show();
    // Exit is called from inside the event loop, because a request to leave a Qt loop has no
    // effect before exec has started it.
    QTimer::singleShot(0, &form, [&form] { form.actFile_ExitExecute(); });
    QTimer guard;
    guard.setSingleShot(true);
    // If Exit fails to end the loop, this ends it after five seconds with code 1, so the test
    // fails on the exit code instead of hanging.
    QObject::connect(&guard, &QTimer::timeout, [] { QApplication::exit(1); });
    guard.start(5000);
    EXPECT_EQ(QApplication::exec(), 0);
    // The answerer is made anew in each turn, so the count belongs to this turn alone.
    EXPECT_EQ(answer.count, ask ? 1 : 0);
    EXPECT_FALSE(form.tmrTime->Enabled());
    EXPECT_FALSE(form.isVisible());
  }
  // Nothing of the ended loops is left over: a later window's box still waits for its answer.
  BoxAnswerer answer(QMessageBox::AcceptRole);
  RecordingFrmMain later;
  later.FormCreate();
  ASSERT_TRUE(ProcessEventsUntil([&] { return later.StartupSteps.back() == "deferred: holidays"; }));
  later.SkinMessageBox("after", "", false);
  EXPECT_EQ(answer.count, 1);
}

TEST_F(FormCreateTest, DestructionSavesTheWindowsPlace) {
  {
    RecordingFrmMain form;
    form.FormCreate();
    form.setGeometry(30, 40, 410, 320);
  }
  // Read only after the block, because the place is written by the window's destructor.
  const win::TIniFile ini(g_IniFile);
  // The default of -1 differs from the expected numbers, so a missing key fails the check.
  EXPECT_EQ(ini.ReadInteger("system", "FrmManage_Left", -1), 30);
  EXPECT_EQ(ini.ReadInteger("system", "FrmManage_Width", -1), 410);
  EXPECT_EQ(g_MainButtonFlags, nullptr);
}

// What the desktop's own tool answers, in the test's desktop folders and
// outside any known desktop.
std::string XdgMime(const QStringList& Args) {
  // The child gets a copy of the current environment, including the folders the test has set, less
  // the two variables by which xdg-mime recognises a desktop. Its answer then rests on the files
  // in those folders.
  QProcess tool;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
  environment.remove(QStringLiteral("DE"));
  tool.setProcessEnvironment(environment);
  tool.start(QStringLiteral("xdg-mime"), Args);
  // Also reached when the tool cannot be started. The text equals none of the expected answers, so
  // a caller that is polling asks again until its own time is up.
  if (!tool.waitForFinished(20000)) return "(no answer)";
  return tool.readAllStandardOutput().trimmed().toStdString();
}

TEST_F(FormCreateTest, TheStartRegistersBothPackageTypesAsOpenedByThisProgramWithTheirIcons) {
  TempDir desktop;
  // Both folders must be set before the window starts, since the registration writes below them
  // and the xdg-mime process inherits them.
  ScopedEnv data("XDG_DATA_HOME", (desktop / "data").c_str()), config("XDG_CONFIG_HOME", (desktop / "config").c_str());
  ForceDirectories(dir / "Res");
  for (const std::string icon : {"skin_pkg.png", "res_pkg.png"})
    ASSERT_TRUE(CopyFile(ResourceFile("Res/" + icon), dir / ("Res/" + icon), false));
  {
    RecordingFrmMain form;
    FrmMain = &form;
    form.FormCreate();
    // The types are registered once the panels are shown.
    EXPECT_EQ(std::ranges::count(form.StartupSteps, "deferred: file types"), 0);
    ASSERT_TRUE(ProcessEventsUntil([&] { return form.StartupSteps.back() == "deferred: holidays"; }));
  }
  FrmMain = nullptr;
  const struct {
    std::string Ext, Type, Handler, Icon;
  } types[] = {{".tnk", "application/x-wkskinpackagefile", "wkSkinPackageFile.desktop", "skin_pkg.png"},
               {".tnr", "application/x-wkresourcepackagefile", "wkResourcePackageFile.desktop", "res_pkg.png"}};
  for (const auto& type : types) {
    const std::string package = dir / ("package" + type.Ext);
    // Both packages get the same four bytes, so only the file name's extension can tell the two
    // types apart.
    WriteBytes(package, "PK\x03\x04");
    // The desktop's caches are rebuilt while the program goes on.
    const auto answers = [](const QStringList& Args, const std::string& Answer) {
      // Starts the tool again for each look and handles events in between, so the program's own
      // work can go on while the answer is awaited.
      return ProcessEventsUntil([&] { return XdgMime(Args) == Answer; }, 20000);
    };
    EXPECT_TRUE(
        answers({QStringLiteral("query"), QStringLiteral("filetype"), QString::fromStdString(package)}, type.Type));
    EXPECT_TRUE(answers({QStringLiteral("query"), QStringLiteral("default"), QString::fromStdString(type.Type)},
                        type.Handler));
    const std::string handler = ReadBytes(desktop / ("data/applications/" + type.Handler));
    // The line feeds at both ends make this match the whole line; %f is where the desktop puts the
    // one file to open.
    EXPECT_NE(handler.find("\nExec=" + ExecutableFileName() + " %f\n"), std::string::npos) << handler;
    // The desktop finds a type's icon by the type's name, '/' made '-'.
    const std::string typeIcon = "application-" + type.Type.substr(type.Type.find('/') + 1) + ".png";
    // For example, application/x-wkskinpackagefile has its icon in
    // application-x-wkskinpackagefile.png. The images are compared inside EXPECT_TRUE so that a
    // failure prints the icon's name and not the raw bytes.
    EXPECT_TRUE(ReadBytes(desktop / ("data/icons/hicolor/48x48/mimetypes/" + typeIcon)) ==
                ReadBytes(dir / ("Res/" + type.Icon)))
        << typeIcon;
  }
}

}  // namespace
