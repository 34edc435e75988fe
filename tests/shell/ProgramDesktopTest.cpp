// The built program, run from a program folder of its own on the test's X
// server with a window manager, driven through the server's input as a user
// drives it (xdotool): a reminder added through the editor's controls is kept
// in the store and fires at its minute with its note and its sound. The
// folder's sound module records what it is asked to play. With
// TANDREL_DESKTOP_SHOTS set to a folder, the test also leaves pictures of the
// desktop there (desktop-shot must be on PATH).
#include <gtest/gtest.h>

#include <QProcess>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "events/uEventTime.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Threads.h"
#include "platform/win/Profile.h"
#include "tests/TestDesktop.h"
#include "tests/TestSupport.h"
#include "tests/panels/PackageCorpus.h"
#include "tests/shell/ProgramFolder.h"
#include "wkUnits/wkEncrypt.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

QString N(int Value) { return QString::number(Value); }

// The first shown window whose title matches Pattern; 0 when none is.
unsigned long FindWindow(const QString& Pattern) {
  std::string out;
  if (!RunTool(QStringLiteral("xdotool"),
               {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), Pattern}, &out))
    return 0;
  return std::strtoul(out.c_str(), nullptr, 10);
}

unsigned long WaitForWindow(const QString& Pattern, std::chrono::milliseconds Limit) {
  unsigned long id = 0;
  vcl::WaitUntil([&] { return (id = FindWindow(Pattern)) != 0; }, Limit);
  return id;
}

// A click at a point of a window's client area.
bool ClickAt(unsigned long Window, int X, int Y) {
  return Xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("--window"), N(int(Window)), N(X),
              N(Y), QStringLiteral("click"), QStringLiteral("1")});
}

std::string ReadText(const fs::path& File) {
  std::ifstream in(File, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The id of the stored reminder with Caption: the name of the nearest record
// ("<32767>") before it.
std::string StoredId(const std::string& Store, const std::string& Caption) {
  for (size_t at = Store.find(">" + Caption + "<"); at != std::string::npos && at > 0;) {
    const size_t open = Store.rfind('<', at - 1);
    if (open == std::string::npos) break;
    const std::string name = Store.substr(open + 1, Store.find('>', open) - open - 1);
    if (!name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return name;
    at = open;
  }
  return "";
}

void Shot(const char* Name) {
  if (const char* folder = std::getenv("TANDREL_DESKTOP_SHOTS"))
    RunTool(QStringLiteral("desktop-shot"), {QString::fromLocal8Bit(folder) + "/" + Name + ".png"});
}

class ProgramDesktopTest : public testing::Test {
 protected:
  // The program folder: the resources, the executable (linked, or copied
  // across file systems), the recording sound module where the executable
  // looks for its module, and settings that keep the run off the network.
  void SetUp() override {
    windowManager_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    ASSERT_TRUE(WaitForWindowManager()) << "the window manager did not start";
    folder_ = fs::path(dir_.Path());
    fs::copy(TANDREL_RESOURCES, folder_, fs::copy_options::recursive);
    MakeProgramFolder(folder_, TANDREL_EXE);
    fs::create_directories(folder_ / "lib");
    fs::copy_file(TANDREL_RECORDING_SOUND, folder_ / "lib/libtandrel-sound.so");
  }
  void TearDown() override {
    if (program_.state() != QProcess::NotRunning) {
      program_.kill();
      program_.waitForFinished();
    }
    windowManager_.terminate();
    windowManager_.waitForFinished();
  }

  std::string Store() {
    std::string text;
    try {
      DecryptFileToText((folder_ / "Data/data.dat").string(), g_DataPassPhrase, text);
    } catch (const std::exception&) {
      text.clear();
    }
    return text;
  }

  TempDir dir_;
  fs::path folder_;
  QProcess windowManager_, program_;
};

// Seconds since the epoch, and the local time of a moment.
std::time_t Seconds() { return std::time(nullptr); }
std::tm Local(std::time_t At) {
  std::tm t{};
  localtime_r(&At, &t);
  return t;
}

TEST_F(ProgramDesktopTest, AReminderAddedInTheEditorFiresAtItsMinuteWithItsNoteAndSound) {
  program_.setProgram(QString::fromStdString((folder_ / "Tandrel").string()));
  program_.setProcessChannelMode(QProcess::ForwardedChannels);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));  // the English texts
  program_.setProcessEnvironment(environment);
  program_.start();
  ASSERT_TRUE(program_.waitForStarted(5000));
  // Without a tray on the desktop the program opens its window by itself.
  const unsigned long mainWindow = WaitForWindow(QStringLiteral("^Tandrel [0-9]"), 60s);
  ASSERT_NE(mainWindow, 0u) << "the main window did not open";
  ASSERT_TRUE(Xdo({QStringLiteral("windowactivate"), QStringLiteral("--sync"), N(int(mainWindow))}));

  // The reminder's minute: the first that starts at least 15 s from now, on
  // today's date (near midnight, after it).
  std::time_t due = 0;
  ASSERT_TRUE(vcl::WaitUntil(
      [&] {
        const std::time_t now = Seconds();
        due = (now + 15 + 59) / 60 * 60;
        return Local(due).tm_yday == Local(now).tm_yday;
      },
      100s));
  const std::tm at = Local(due);
  char hour[3], minute[3];
  std::snprintf(hour, sizeof hour, "%02d", at.tm_hour);
  std::snprintf(minute, sizeof minute, "%02d", at.tm_min);
  const std::string caption = std::string("Dentist at ") + hour + ":" + minute;

  ASSERT_TRUE(Xdo({QStringLiteral("key"), QStringLiteral("F7")}));
  const unsigned long editor = WaitForWindow(QStringLiteral("^Remind$"), 20s);
  ASSERT_NE(editor, 0u) << "F7 opened no editor";
  // The controls at their places on the editor's first page.
  ASSERT_TRUE(ClickAt(editor, 150, 58));  // the caption
  ASSERT_TRUE(
      Xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QString::fromStdString(caption)}));
  ASSERT_TRUE(ClickAt(editor, 302, 166));  // the start time's minutes
  // The hour's section, typed over; a full hour moves on to the minutes.
  ASSERT_TRUE(Xdo({QStringLiteral("key"), QStringLiteral("shift+Tab")}));
  ASSERT_TRUE(Xdo({QStringLiteral("type"), QString::fromLatin1(hour) + QString::fromLatin1(minute)}));
  ASSERT_TRUE(ClickAt(editor, 26, 351));  // play the sound
  Shot("editor");
  ASSERT_TRUE(ClickAt(editor, 329, 434));  // OK
  ASSERT_TRUE(vcl::WaitUntil([&] { return FindWindow(QStringLiteral("^Remind$")) == 0; }, 10s))
      << "the editor did not close";
  ASSERT_LT(Seconds(), due) << "the reminder was saved after its minute";

  // The start as the store writes it: at the minute, to the second.
  const std::string start = FloatToStr(RoundToSecond(EncodeDate(at.tm_year + 1900, at.tm_mon + 1, at.tm_mday) +
                                                     EncodeTime(at.tm_hour, at.tm_min, 0, 0)));
  ASSERT_TRUE(vcl::WaitUntil([&] { return Store().find(caption) != std::string::npos; }, 10s))
      << "the reminder is not in the store";
  EXPECT_NE(Store().find(start), std::string::npos) << Store();

  // A note's title is its reminder's id.
  const std::string id = StoredId(Store(), caption);
  ASSERT_FALSE(id.empty());
  const unsigned long note =
      WaitForWindow(QString::fromStdString("^" + id + "$"), std::chrono::seconds(due - Seconds() + 30));
  ASSERT_NE(note, 0u) << "no note window";
  EXPECT_GE(Seconds(), due) << "the note came before its minute";
  EXPECT_LE(Seconds(), due + 20);
  Shot("note");
  const fs::path played = folder_ / "lib/played.txt";
  const std::string sound = (folder_ / "Res/Sounds/").string();
  EXPECT_TRUE(vcl::WaitUntil([&] { return ReadText(played).find("play " + sound) != std::string::npos; }, 10s))
      << ReadText(played);

  ::kill(static_cast<pid_t>(program_.processId()), SIGTERM);
  ASSERT_TRUE(vcl::WaitUntil([&] { return program_.state() == QProcess::NotRunning; }, 20s));
  EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program_.exitCode(), 0);
}

TEST_F(ProgramDesktopTest, PackagesOnTheCommandLineAndFromASecondStartOpenTheirPanelsBesideTheSideBarsDockedOne) {
  const auto skin = [](const char* Name) {
    const std::string ini = "[system]\r\nWidth=120\r\nHeight=60\r\nBackgroundBitmapName=bg.png\r\n";
    const std::string folder = std::string("skins\\") + Name + "\\";
    return std::vector<TRawEntry>{{folder + Name + ".ini", ini},
                                  {folder + "bg.png", ReadText(TANDREL_RESOURCES "skins/Default/background.png")}};
  };
  WriteZip((folder_ / "First.tnk").string(), skin("First"), "skins\\First\\First.ini");
  WriteZip((folder_ / "Second.tnk").string(), skin("Second"), "skins\\Second\\Second.ini");
  // The side bar is shown at start and holds the clock saved docked.
  std::ofstream(folder_ / "Tandrel.ini", std::ios::app) << "ifShowFrmSidebar=1\r\n";
  fs::create_directories(folder_ / "Data");
  std::ofstream(folder_ / "Data/SkinList.ini", std::ios::binary)
      << "[指针时钟\\clock.ini]\r\nEnable=1\r\nDocked=1\r\nLeft=10\r\nTop=300\r\n";
  program_.setProgram(QString::fromStdString((folder_ / "Tandrel").string()));
  program_.setArguments({QStringLiteral("First.tnk")});
  program_.setWorkingDirectory(QString::fromStdString(folder_.string()));
  program_.setProcessChannelMode(QProcess::ForwardedChannels);
  program_.start();
  ASSERT_TRUE(program_.waitForStarted(5000));
  const auto state = [&] { return ReadText(folder_ / "Data/SkinList.ini"); };
  ASSERT_TRUE(vcl::WaitUntil([&] { return state().find("[first\\first.ini]\r\nEnable=1") != std::string::npos; }, 60s))
      << state();
  // Laid out in the side bar: below its head, 40 pixels from the top.
  const std::string stateFile = (folder_ / "Data/SkinList.ini").string();
  EXPECT_TRUE(vcl::WaitUntil(
      [&] { return win::GetPrivateProfileString("指针时钟\\clock.ini", "Top", "", stateFile) == "40"; }, 10s))
      << state();

  QProcess second;
  second.setProgram(program_.program());
  second.setArguments({QString::fromStdString((folder_ / "Second.tnk").string())});
  second.start();
  ASSERT_TRUE(second.waitForFinished(20000));
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_TRUE(vcl::WaitUntil(
      [&] { return state().find("[second\\second.ini]\r\nEnable=1") != std::string::npos; }, 20s))
      << state();
  EXPECT_TRUE(fs::exists(folder_ / "skins/Second/bg.png"));
  Shot("packages-and-side-bar");

  ::kill(static_cast<pid_t>(program_.processId()), SIGTERM);
  ASSERT_TRUE(vcl::WaitUntil([&] { return program_.state() == QProcess::NotRunning; }, 20s));
  EXPECT_EQ(program_.exitCode(), 0);
}

}  // namespace
