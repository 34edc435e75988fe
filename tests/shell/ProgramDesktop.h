#pragma once
// The built program, run from a program folder of its own on the test's X
// server with a window manager (openbox), driven through the server's input as
// a user drives it (xdotool). The folder's sound module records what it is
// asked to play. With TANDREL_DESKTOP_SHOTS set to a folder, a test also
// leaves pictures of the desktop there (desktop-shot must be on PATH).
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "events/uEventTime.h"
#include "events/uXml.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Threads.h"
#include "platform/win/Profile.h"
#include "tests/TestDesktop.h"
#include "tests/TestSupport.h"
#include "tests/panels/PackageCorpus.h"
#include "tests/shell/ProgramFolder.h"
#include "wkUnits/wkEncrypt.h"

namespace program_desktop {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

inline QString N(int Value) { return QString::number(Value); }

// The first shown window whose title matches Pattern; 0 when none is.
inline unsigned long FindWindow(const QString& Pattern) {
  std::string out;
  if (!RunTool(QStringLiteral("xdotool"),
               {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), Pattern}, &out))
    return 0;
  return std::strtoul(out.c_str(), nullptr, 10);
}

inline unsigned long WaitForWindow(const QString& Pattern, std::chrono::milliseconds Limit) {
  unsigned long id = 0;
  vcl::WaitUntil([&] { return (id = FindWindow(Pattern)) != 0; }, Limit);
  return id;
}

// A click at a point of a window's client area.
inline bool ClickAt(unsigned long Window, int X, int Y) {
  return Xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("--window"), N(int(Window)), N(X),
              N(Y), QStringLiteral("click"), QStringLiteral("1")});
}

inline std::string ReadText(const fs::path& File) {
  std::ifstream in(File, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void Shot(const char* Name) {
  if (const char* folder = std::getenv("TANDREL_DESKTOP_SHOTS"))
    RunTool(QStringLiteral("desktop-shot"), {QString::fromLocal8Bit(folder) + "/" + Name + ".png"});
}

// Seconds since the epoch, and the local time of a moment.
inline std::time_t Seconds() { return std::time(nullptr); }
inline std::tm Local(std::time_t At) {
  std::tm t{};
  localtime_r(&At, &t);
  return t;
}

// The local time of a moment, as the program's dates hold it.
inline TDateTime LocalDateTime(std::time_t At) {
  const std::tm t = Local(At);
  return RoundToSecond(EncodeDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday) +
                       EncodeTime(t.tm_hour, t.tm_min, t.tm_sec, 0));
}

// A moment Ago seconds before now on today's date: just after midnight, it
// waits for the day to be old enough. 0 when it was not within Ago + 10 s.
inline std::time_t TodayAgo(int Ago) {
  std::time_t at = 0;
  const bool today = vcl::WaitUntil(
      [&] {
        at = Seconds() - Ago;
        return Local(at).tm_yday == Local(Seconds()).tm_yday;
      },
      std::chrono::seconds(Ago + 10));
  return today ? at : 0;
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

  // Starts the program from its folder with Args, its output on the test's.
  void Start(const QStringList& Args = {}, const QProcessEnvironment& Environment =
                                               QProcessEnvironment::systemEnvironment()) {
    program_.setProgram(QString::fromStdString((folder_ / "Tandrel").string()));
    program_.setArguments(Args);
    program_.setWorkingDirectory(QString::fromStdString(folder_.string()));
    program_.setProcessEnvironment(Environment);
    program_.setProcessChannelMode(QProcess::ForwardedChannels);
    program_.start();
    ASSERT_TRUE(program_.waitForStarted(5000));
  }
  // A skin of its own in the skins folder, the only panel opened at start,
  // at Left, Top and on top of the other windows.
  void OnlyPanel(const std::string& Folder, const std::string& Ini, int Left, int Top) {
    fs::create_directories(folder_ / "skins" / Folder);
    std::ofstream(folder_ / "skins" / Folder / (Folder + ".ini"), std::ios::binary) << Ini;
    fs::create_directories(folder_ / "Data");
    std::ofstream(folder_ / "Data/SkinList.ini", std::ios::binary)
        << "[" << Folder << "\\" << Folder << ".ini]\r\nEnable=1\r\nFormShowStyle=2\r\nLeft=" << Left
        << "\r\nTop=" << Top << "\r\n";
  }

  // The program's shown window of that size, and where it lies on the screen.
  unsigned long ShownWindow(QSize Size, QPoint* At = nullptr) {
    for (const unsigned long id : ShownWindows()) {
      std::string shell;
      if (!RunTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), N(int(id))},
                   &shell))
        continue;
      const auto value = [&shell](const std::string& Key) {
        const size_t at = shell.find(Key + "=");
        return at == std::string::npos ? -1 : std::atoi(shell.c_str() + at + Key.size() + 1);
      };
      if (QSize(value("WIDTH"), value("HEIGHT")) != Size) continue;
      if (At) *At = QPoint(value("X"), value("Y"));
      return id;
    }
    return 0;
  }

  // What the screen shows of the window of that size.
  QImage Seen(QSize Size) {
    QPoint at;
    if (ShownWindow(Size, &at) == 0) return {};
    return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), Size.width(), Size.height()).toImage();
  }

  // The program's shown windows.
  std::set<unsigned long> ShownWindows() {
    std::string ids;
    RunTool(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
             N(int(program_.processId()))},
            &ids);
    std::istringstream list(ids);
    std::set<unsigned long> shown;
    for (unsigned long id = 0; list >> id;) shown.insert(id);
    return shown;
  }

  // Ends the program as the session does, and expects a clean exit.
  void Stop() {
    ::kill(static_cast<pid_t>(program_.processId()), SIGTERM);
    ASSERT_TRUE(vcl::WaitUntil([&] { return program_.state() == QProcess::NotRunning; }, 20s));
    EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program_.exitCode(), 0);
  }

  // A second start of the program with Args while this one runs: it hands
  // them over and ends at once.
  void StartASecondTime(const QStringList& Args = {}, const QProcessEnvironment& Environment =
                                                          QProcessEnvironment::systemEnvironment()) {
    QProcess second;
    second.setProgram(program_.program());
    second.setArguments(Args);
    second.setProcessEnvironment(Environment);
    second.start();
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 0);
  }

  // Starts the program with the English texts and returns its main window
  // (without a tray on the desktop it opens by itself); 0 when none opened.
  unsigned long StartInEnglish() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    Start({}, environment);
    return WaitForWindow(QStringLiteral("^Tandrel [0-9]"), 60s);
  }

  // Stores a reminder at the local moment At (a one-off unless Recurrence
  // says otherwise) in the program's event store, for its next start.
  TRemindRec StoreRemind(const std::string& Caption, std::time_t At, const std::string& Params, bool Overdue,
                         TRecurringType Recurrence = srkNone) {
    fs::create_directories(folder_ / "Data");
    TEventDB store((folder_ / "Data/data.dat").string());
    TRemindRec remind;
    ClearRemind(remind);
    remind.Caption = Caption;
    remind.StartTime = remind.RemindTime = LocalDateTime(At);
    remind.RecurringType = Recurrence;
    remind.RecurringNum = 1;
    remind.isOverdueRemind = Overdue;
    remind.Params = Params;
    EXPECT_GT(store.AddRemind(remind), 0) << "the reminder was not stored";
    return remind;
  }

  // A stored reminder, read from a copy of the running program's store.
  TRemindRec StoredRemind(const std::string& ID) {
    const fs::path copy = folder_ / "store-copy.dat";
    fs::copy_file(folder_ / "Data/data.dat", copy, fs::copy_options::overwrite_existing);
    TRemindRec remind;
    TEventDB(copy.string()).GetRemind(ID, remind);
    return remind;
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

}  // namespace program_desktop
