// The program block, run as the real executable against an instance held by
// this test process (or by another real one).
#include <QProcess>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>

#include "online/UManyWeather.h"
#include "online/uPlugins_WeatherCom.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/win/Instance.h"
#include "shell/MainSettings.h"
#include "shell/Program.h"
#include "shell/PubLib.h"
#include "shell/uRatePages.h"
#include "tests/HttpPeer.h"
#include "tests/TestSupport.h"
#include "tests/shell/ProgramFolder.h"
#include "tests/shell/ShellTestSupport.h"
#include "wkUnits/wkGlobals.h"

namespace {

// Starts the executable with the arguments (UTF-8 on the command line).
std::unique_ptr<QProcess> Start(const QStringList& args = {}, const std::string& exe = TANDREL_EXE) {
  auto process = std::make_unique<QProcess>();
  process->setProgram(QString::fromUtf8(exe));
  process->setArguments(args);
  // The child's output goes to the test's own output, so what the program prints shows beside a
  // failing test.
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  process->start();
  // A fatal assertion cannot be used in a function that returns a value, so a failed start is
  // recorded here and the process object is still handed back.
  EXPECT_TRUE(process->waitForStarted(5000));
  return process;
}

// The running instance's mutex, as the program block holds it.
struct HeldMutex {
  HeldMutex() {
    // Starts as true so that the second check passes only if CreateMutex itself reports a new
    // mutex.
    bool alreadyExists = true;
    handle = win::CreateMutex(AppMutexName, alreadyExists);
    EXPECT_TRUE(handle);
    EXPECT_FALSE(alreadyExists);
  }
  // Held as long as the struct lives. The loop over package paths makes one struct each round and
  // expects the mutex to be new each time, so it has to be gone with the struct before.
  win::MutexHandle handle;
};

// Waits by running this process's events, not by blocking: the window that the second start hands
// over to lives in this process and has to answer meanwhile. False when the process still runs
// after timeoutMs.
bool Finished(QProcess& process, int timeoutMs = 10000) {
  return ProcessEventsUntil([&] { return process.state() == QProcess::NotRunning; }, timeoutMs);
}

TEST(ProgramHandOver, SecondStartActivatesTheRunningInstanceAndEnds) {
  HeldMutex held;
  PagedFrmMain running;  // listens as the main window class
  // Hidden first, so that a visible icon afterwards can only come from the second start's
  // activation.
  running.CoolTrayIcon->SetVisible(false);
  auto second = Start();
  ASSERT_TRUE(Finished(*second));
  EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second->exitCode(), 0);
  EXPECT_TRUE(running.CoolTrayIcon->Visible());
  EXPECT_TRUE(running.skinPackages.empty());
  EXPECT_TRUE(running.resourcePackages.empty());
  EXPECT_TRUE(running.isVisible()) << "without a tray on the desktop the window shows";
}

TEST(ProgramHandOver, PackagePathInCapitalsArrivesAsGivenAfterActivation) {
  struct Case {
    QString argument;
    std::vector<std::string> skins, resources;
  };
  // The ending picks the list whatever its case: .TNK goes to the skins, .TNR to the resources,
  // and .TXT to neither, though that start still activates the instance. The paths themselves must
  // keep their capitals and their Chinese characters.
  const std::vector<Case> cases = {
      {QStringLiteral("/TMP/DOWNLOADS/NIGHT SKY.TNK"), {"/TMP/DOWNLOADS/NIGHT SKY.TNK"}, {}},
      {QStringLiteral("/TMP/DOWNLOADS/ICONS.TNR"), {}, {"/TMP/DOWNLOADS/ICONS.TNR"}},
      {QStringLiteral("/TMP/下载/皮肤.TNK"), {"/TMP/下载/皮肤.TNK"}, {}},
      {QStringLiteral("/TMP/DOWNLOADS/NOTES.TXT"), {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument.toStdString());
    HeldMutex held;
    PagedFrmMain running;
    running.CoolTrayIcon->SetVisible(false);
    auto second = Start({c.argument});
    ASSERT_TRUE(Finished(*second));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(running.CoolTrayIcon->Visible());
    EXPECT_EQ(running.skinPackages, c.skins);
    EXPECT_EQ(running.resourcePackages, c.resources);
    if (!c.skins.empty()) {
      // The icon was already visible when the package came in, so activation goes ahead of the
      // hand-over.
      EXPECT_TRUE(running.trayVisibleAtInstall);
    }
  }
}

TEST(ProgramHandOver, RelativePathArrivesAsAFullPath) {
  TempDir cwd;
  HeldMutex held;
  PagedFrmMain running;
  QProcess second;
  // Set up by hand because the helper above takes no working directory, and this one must differ
  // from the test's own: the relative path has to be resolved in the second start's folder, since
  // the receiving process runs in another.
  second.setProgram(QString::fromUtf8(TANDREL_EXE));
  second.setArguments({QStringLiteral("Skins/NEW.TNK")});
  second.setWorkingDirectory(QString::fromStdString(cwd.Path()));
  second.start();
  ASSERT_TRUE(second.waitForStarted(5000));
  ASSERT_TRUE(Finished(second));
  EXPECT_EQ(running.skinPackages, std::vector<std::string>{cwd / "Skins/NEW.TNK"});
}

TEST(ProgramHandOver, NothingIsSentWhileTheFirstInstanceHasNoWindowYet) {
  bool alreadyExists = true;
  // Only the mutex exists, with no main window, as in the moment between an instance's start and
  // its window. The second start must still end with code 0.
  win::MutexHandle starting = win::CreateMutex(AppMutexName, alreadyExists);
  ASSERT_TRUE(starting);
  ASSERT_FALSE(alreadyExists);
  auto second = Start({QStringLiteral("/tmp/a.tnk")});
  ASSERT_TRUE(Finished(*second));
  EXPECT_EQ(second->exitCode(), 0);
  EXPECT_FALSE(win::FindWindow(MainWindowClass));
}

TEST(ProgramRun, FirstStartRunsUntilTheSessionEndsAndASecondStartEndsAtOnce) {
  // The first starts run the whole start-up, from a folder of their own.
  TempDir folder;
  MakeProgramFolder(folder.Path(), TANDREL_EXE);
  const std::string exe = folder / "Tandrel";
  auto first = Start({}, exe);
  // The window belongs to another process, so it is looked up by class. Its appearance shows that
  // this start became the running instance.
  ASSERT_TRUE(ProcessEventsUntil([] { return win::FindWindow(MainWindowClass); }, 10000));
  EXPECT_EQ(first->state(), QProcess::Running);

  auto second = Start({QStringLiteral("/tmp/b.TNR")});
  ASSERT_TRUE(Finished(*second));
  EXPECT_EQ(second->exitCode(), 0);
  EXPECT_EQ(first->state(), QProcess::Running);

  ::kill(static_cast<pid_t>(first->processId()), SIGTERM);
  ASSERT_TRUE(Finished(*first));
  // A process killed outright by SIGTERM would count as a crash exit, so a normal exit with code 0
  // means the program handled the signal and shut down itself.
  EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(first->exitCode(), 0);

  // Once the first instance has ended, the next start is a first start again.
  auto again = Start({}, exe);
  ASSERT_TRUE(ProcessEventsUntil([] { return win::FindWindow(MainWindowClass); }, 10000));
  ::kill(static_cast<pid_t>(again->processId()), SIGTERM);
  ASSERT_TRUE(Finished(*again));
  EXPECT_EQ(again->exitCode(), 0);
}

TEST(ProgramSettings, ReadAutoOpenMainFormFollowsTheSettingsFile) {
  TempDir dir;
  const std::string saved = g_IniFile;
  g_IniFile = dir / "Tandrel.ini";
  struct Case {
    std::string content;
    bool expected;
  };
  // An empty file gives false, section and key match in any case, and the same key under another
  // section is ignored.
  for (const Case& c : std::vector<Case>{{"", false},
                                         {"[System]\r\nifAutoOpenMainForm=1\r\n", true},
                                         {"[system]\r\nIFAUTOOPENMAINFORM=0\r\n", false},
                                         {"[Other]\r\nifAutoOpenMainForm=1\r\n", false}}) {
    SCOPED_TRACE(c.content);
    WriteBytes(g_IniFile, c.content);
    // Set to the opposite first, so the check passes only if the read really writes the variable:
    // for the empty file it goes from true to false.
    ifAutoOpenMainForm = !c.expected;
    ReadAutoOpenMainForm();
    EXPECT_EQ(ifAutoOpenMainForm, c.expected);
  }
  g_IniFile = saved;
}

// The start asks the maker's site for the machine's city: the site the
// settings file names.
TEST(ProgramSettings, TheStartAsksTheMakersSiteThatTheSettingsFileNames) {
  THttpPeer site;
  site.Page("/Weather.pr.prWeather.do", "");
  site.Start();
  TempDir folder;
  MakeProgramFolder(folder.Path(), TANDREL_EXE);
  // Appended, not rewritten: the folder's settings file ends inside its [system] section, so the
  // new line lands there.
  std::ofstream(folder / "Tandrel.ini", std::ios::app | std::ios::binary) << "MakerSiteURL=" << site.Url("") << "\r\n";
  auto program = Start({}, folder / "Tandrel");
  // Not fatal, so that the program is still ended below when no request came; the list is then
  // empty and must not be indexed.
  EXPECT_TRUE(site.WaitForRequests(1, 20000)) << "the maker's site was not asked";
  const auto requests = site.Requests();
  if (!requests.empty()) EXPECT_EQ(requests[0].Target, "/Weather.pr.prWeather.do");
  ::kill(static_cast<pid_t>(program->processId()), SIGTERM);
  ASSERT_TRUE(Finished(*program));
  EXPECT_EQ(program->exitCode(), 0);
}

TEST(ProgramSettings, TheSiteAddressesComeFromTheSettingsFileOrTheirDefaults) {
  TempDir dir;
  const std::string saved = g_IniFile;
  g_IniFile = dir / "Tandrel.ini";
  struct Case {
    const char* key;
    std::string* variable;
    std::string byDefault;
  } cases[] = {{"MakerSiteURL", &g_MakerSiteURL, "https://www.vellora.example"},
               {"MakerDownloadURL", &g_MakerDownloadURL, "https://download.vellora.example"},
               {"SearchEngineURL", &g_SearchEngineURL, "https://www.baidu.com"},
               {"FinancePortalURL", &g_FinancePortalURL, "http://finance.tandrel.example"},
               {"IndustryPortalURL", &g_IndustryPortalURL, "http://money.tandrel.example"},
               {"FinanceQuoteHost", &g_FinanceQuoteHost, "quote.finance.tandrel.example"},
               {"ManyWeatherPortalURL", &g_ManyWeatherPortalURL, "http://weather.tandrel.example"},
               {"WeatherComServer", &g_WeatherComServer, "http://feed.weather.example"}};
  std::vector<std::string> before;
  std::string settings = "[System]\r\n";
  for (const Case& c : cases) {
    before.push_back(*c.variable);
    settings += std::string(c.key) + "=http://127.0.0.1:81/" + c.key + "\r\n";
  }
  // The first round, with an empty file, expects the defaults; the second expects the file's
  // values. The list holds copies of both texts, so the settings object declared inside the loop
  // can share the string's name.
  for (const std::string& content : {std::string(), settings}) {
    WriteBytes(g_IniFile, content);
    const win::TIniFile settings(g_IniFile);
    ReadSiteAddresses(&settings);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.key);
      EXPECT_EQ(FindSettingKey(c.key).Section, std::string("system"));
      EXPECT_EQ(FindSettingKey(c.key).Default, c.byDefault);
      EXPECT_EQ(*c.variable, content.empty() ? c.byDefault : "http://127.0.0.1:81/" + std::string(c.key));
    }
  }
  // The variables are global to the test process, so they get their earlier values back, matched
  // to the cases by index.
  for (size_t i = 0; i < before.size(); ++i) *cases[i].variable = before[i];
  g_IniFile = saved;
}

}  // namespace
