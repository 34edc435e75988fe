#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "events/FormAct_Sys_Shutdown.h"
#include "events/uExecuteAction.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Threads.h"
#include "platform/vcl/Timer.h"
#include "platform/win/Clock.h"
#include "platform/win/Shell.h"
#include "tests/FakeTimeServer.h"
#include "tests/RecordingSoundDevice.h"
#include "tests/RecordingLoginManager.h"
#include "tests/RecordingSystemClock.h"
#include "tests/TestSupport.h"
#include "wkUnits/wkAppServices.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkMsgLangRes.h"
#include "wkUnits/wkNetInfo.h"

namespace {

// Keeps each balloon for later comparison and ignores the sound calls.
class RecordingServices : public TAppServices {
 public:
  struct Balloon {
    std::string title, text;
    int seconds;
    // Lets whole vectors of balloons be compared with EXPECT_EQ.
    bool operator==(const Balloon&) const = default;
  };
  void ShowBalloon(const std::string& Title, const std::string& Text, int Seconds) override {
    Balloons.push_back({Title, Text, Seconds});
  }
  void PlaySoundFile(const std::string&) override {}
  void StopSound() override {}
  std::vector<Balloon> Balloons;
};

// The outside world of the actions replaced: the login manager, the opener,
// the main window's services, and a message table with the texts used.
class ExecuteActionTest : public testing::Test {
 protected:
  void SetUp() override {
    win::InstallLoginManager(&manager);
    win::InstallShellOpener([this](const std::string& target) {
      opened.push_back(target);
      // Tells the caller that the target was opened.
      return true;
    });
    InstallAppServices(&services);
    for (const char* line :
         {"rsAppName=Orvessa", "rsWarning=Warning", "rsOK=OK", "rsCancel=Cancel", "rsForce=Force ",
          "rsWarningShutDown=Later %d second,windows will auto %s, Please save data immediately!",
          "rsActionCaption_Sys_LogOff=Logout computer", "rsActionCaption_Sys_ShutDown=Shut down computer",
          "rsActionCaption_Sys_Reboot=Restart computer", "rsActionCaption_Sys_PowerStat=Power State",
          "rsNetTimeAdjustSucced=Time adjusted!", "rsNetTimeAdjustFailed=Internet time adjust failed!"})
      messages.MsgList.Add(line);
    // The folder is empty at first, so the lines added above supply the texts until a test writes
    // a language file there.
    messages.SetLangFileName(langDir / "language.ini");
    InstallMessageTable(&messages);
  }
  // Runs before the members are destroyed, so none of the installed pointers outlives its object.
  void TearDown() override {
    InstallMessageTable(nullptr);
    InstallAppServices(nullptr);
    win::InstallShellOpener(nullptr);
    win::InstallLoginManager(nullptr);
  }

  // Runs `run` while `act` is done to the countdown dialog as soon as it is
  // open; a dialog that `act` leaves open is cancelled. Returns whether a
  // countdown was open.
  bool WithCountdown(const std::function<void()>& run, const std::function<void(TFrmAct_Sys_Shutdown&)>& act) {
    bool seen = false;
    // Queued before run() is called, because run() blocks while the modal dialog is open; the
    // dialog's own event loop then fires the timer.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<TFrmAct_Sys_Shutdown*>(QApplication::activeModalWidget());
      // No countdown came up, so seen stays false and act is not called.
      if (!dialog) return;
      seen = true;
      act(*dialog);
      // A dialog left open would keep run() from ever returning.
      if (dialog->isVisible()) dialog->btnCancel->click();
    });
    run();
    // If run() opened no dialog, the timer is still pending. It refers to this function's locals,
    // so it has to fire before they go.
    QApplication::processEvents();
    return seen;
  }

  TempDir langDir;
  TRecordingLoginManager manager;
  std::vector<std::string> opened;
  RecordingServices services;
  // Declared before messages, which is given its address, and therefore destroyed after it.
  QWidget owner;
  TwkMsgLangRes messages{&owner};
};

// One row for each power action: the text passed to ExecuteAction, the call expected at the login
// manager and the caption shown in the countdown.
struct PowerCase {
  const char* action;
  const char* call;
  const char* caption;
};
const PowerCase kPowerCases[] = {
    {"Action_Sys_Shutdown", "PowerOff", "Shut down computer"},
    {"Action_Sys_Reboot", "Reboot", "Restart computer"},
    {"Action_Sys_Logoff", "TerminateSession", "Logout computer"},
    {"Action_Sys_PowerState", "Suspend", "Power State"},
};

TEST_F(ExecuteActionTest, EachPowerActionAsksTheLoginManagerOnceOnOk) {
  for (const PowerCase& c : kPowerCases) {
    SCOPED_TRACE(c.action);
    // One manager serves all rows, so the calls of the previous row are dropped first.
    manager.Calls.clear();
    EXPECT_TRUE(WithCountdown([&] { ExecuteAction(c.action); },
                              [&](TFrmAct_Sys_Shutdown& dialog) {
                                EXPECT_TRUE(manager.Calls.empty()) << "nothing before OK";
                                EXPECT_EQ(dialog.ActionCaption, c.caption);
                                dialog.btnOK->click();
                                EXPECT_FALSE(dialog.isVisible());
                              }));
    // Comparing the whole list shows that there was one call and no second one, for instance from
    // the timer after OK.
    EXPECT_EQ(manager.Calls, std::vector<std::string>{c.call});
  }
}

TEST_F(ExecuteActionTest, EachPowerActionIsCarriedOutOnTheFifteenthTick) {
  for (const PowerCase& c : kPowerCases) {
    SCOPED_TRACE(c.action);
    manager.Calls.clear();
    EXPECT_TRUE(WithCountdown([&] { ExecuteAction(c.action); },
                              [&](TFrmAct_Sys_Shutdown& dialog) {
                                // Ticks are made by calling the handler directly, so the test need
                                // not sit through real seconds.
                                for (int tick = 1; tick < 15; ++tick) dialog.tmrTimer();
                                EXPECT_TRUE(manager.Calls.empty()) << "still counting down";
                                EXPECT_EQ(dialog.pb->value(), 14);
                                // Tick n shows 16 - n seconds: 15 on the first tick and 2 on the
                                // fourteenth. The fifteenth acts instead of showing 1.
                                EXPECT_EQ(FromQ(dialog.lblWarning->text()),
                                          std::string("Later 2 second,windows will auto ") + c.caption +
                                              ", Please save data immediately!");
                                dialog.tmrTimer();
                                EXPECT_FALSE(dialog.isVisible());
                                // A timer still running after the dialog has closed could carry
                                // the action out a second time.
                                EXPECT_FALSE(dialog.tmr->Enabled());
                              }));
    EXPECT_EQ(manager.Calls, std::vector<std::string>{c.call});
  }
}

// A language file's countdown text whose conversions do not fit (a
// resource package that installs cleanly can bring one): the built-in text
// counts down instead, and the action is carried out.
TEST_F(ExecuteActionTest, ACountdownTextThatDoesNotFitGivesWayToTheBuiltInOne) {
  // Four conversions, while the countdown supplies only a number and a caption, and none of them
  // is the %d that the number needs.
  WriteBytes(langDir / "language.ini", "[QWidget]\r\nrsWarningShutDown=%s%s%s%n\r\n");
  messages.SetActive(true);
  // Makes sure the unfit text is really in force; otherwise the built-in one would pass the checks
  // below by itself.
  ASSERT_EQ(GetLangString("rsWarningShutDown"), "%s%s%s%n");
  EXPECT_TRUE(WithCountdown([&] { ExecuteAction("Action_Sys_Logoff"); },
                            [&](TFrmAct_Sys_Shutdown& dialog) {
                              for (int tick = 1; tick < 15; ++tick) dialog.tmrTimer();
                              EXPECT_EQ(FromQ(dialog.lblWarning->text()),
                                        "Later 2 second,windows will auto Logout computer, Please save data "
                                        "immediately!");
                              dialog.tmrTimer();
                              EXPECT_FALSE(dialog.isVisible());
                            }));
  EXPECT_EQ(manager.Calls, std::vector<std::string>{"TerminateSession"});
}

TEST_F(ExecuteActionTest, CancelAtAnyTimeDoesNothing) {
  // Before the first tick, after it, and on the last tick before the action would be carried out.
  for (int ticks : {0, 1, 14}) {
    SCOPED_TRACE(ticks);
    // Empty until the call returns, which tells a countdown that never came back from one that
    // returned false.
    std::optional<bool> result;
    EXPECT_TRUE(WithCountdown([&] { result = ShowShutdownCountdown(1, false); },
                              [&](TFrmAct_Sys_Shutdown& dialog) {
                                for (int tick = 0; tick < ticks; ++tick) dialog.tmrTimer();
                                dialog.btnCancel->click();
                                EXPECT_FALSE(dialog.tmr->Enabled());
                              }));
    EXPECT_EQ(result, false);
    EXPECT_TRUE(manager.Calls.empty());
  }
}

TEST_F(ExecuteActionTest, TheCountdownDialogsTextsAndParts) {
  std::optional<bool> result;
  // The arguments are the restart action and force.
  EXPECT_TRUE(WithCountdown([&] { result = ShowShutdownCountdown(2, true); },
                            [&](TFrmAct_Sys_Shutdown& dialog) {
                              EXPECT_EQ(FromQ(dialog.windowTitle()), "Warning");
                              EXPECT_EQ(FromQ(dialog.btnOK->text()), "OK");
                              EXPECT_EQ(FromQ(dialog.btnCancel->text()), "Cancel");
                              EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
                              EXPECT_FALSE(dialog.imgWarning->pixmap().isNull());
                              EXPECT_EQ(dialog.pb->maximum(), 15);
                              EXPECT_EQ(dialog.tmr->Interval(), 1000);
                              EXPECT_TRUE(dialog.tmr->Enabled());
                              EXPECT_TRUE(dialog.Force);
                              // The blank after Force comes from the end of the rsForce text; the
                              // two parts are simply joined.
                              EXPECT_EQ(dialog.ActionCaption, "Force Restart computer");
                              EXPECT_EQ(FromQ(dialog.lblWarning->text()), "") << "the first text after a second";
                              dialog.tmrTimer();
                              EXPECT_EQ(FromQ(dialog.lblWarning->text()),
                                        "Later 15 second,windows will auto Force Restart computer, Please save data "
                                        "immediately!");
                              EXPECT_EQ(dialog.pb->value(), 1);
                              dialog.btnOK->click();
                            }));
  EXPECT_EQ(result, true);
  EXPECT_EQ(manager.Calls, std::vector<std::string>{"Reboot"}) << "forced or not, one request";
}

TEST_F(ExecuteActionTest, OtherTextsGoToTheOpenerWithoutACountdown) {
  TempDir dir;
  const std::string document = dir / "plan.txt";
  WriteBytes(document, "x");
  // Near misses of the action names, differing in letter case or by a blank at the end, followed
  // by a file and an address. Names must match exactly, so each of these goes to the opener
  // unchanged.
  const std::vector<std::string> texts = {"action_sys_shutdown", "ACTION_SYS_REBOOT",  "Action_Sys_logoff",
                                          "Action_Sys_PowerState ", "Action_Net_AdjustDatetime", document,
                                          "https://example.org/"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    // Were a countdown to open here, the helper would cancel it, so nothing is carried out and the
    // check fails cleanly.
    EXPECT_FALSE(WithCountdown([&] { ExecuteAction(text); }, [](TFrmAct_Sys_Shutdown&) {}));
  }
  EXPECT_EQ(opened, texts);
  EXPECT_TRUE(manager.Calls.empty());
  EXPECT_TRUE(services.Balloons.empty());
}

TEST_F(ExecuteActionTest, AnExecutableFileIsRunAndTheSameTextNotExecutableIsOpened) {
  TempDir dir;
  const std::string ran = dir / "ran.txt";
  // Writes the number of its arguments to the file, which shows both that it ran and that it was
  // given none.
  const std::string script = "#!/bin/sh\necho \"$#\" > '" + ran + "'\n";
  // The blank in the name checks that the path is taken whole and not split into a program and an
  // argument.
  const std::string program = dir / "backup tool", document = dir / "backup.sh";
  WriteBytes(program, script);
  WriteBytes(document, script);
  // The two files have the same content, so this permission alone decides between running and
  // opening.
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  ExecuteAction(program);
  // The program runs as a process of its own, so its output has to be waited for.
  ASSERT_TRUE(vcl::WaitUntil([&] { return ReadBytes(ran) == "0\n"; }, std::chrono::seconds(10)))
      << "the program did not run, without arguments";
  EXPECT_TRUE(opened.empty()) << "a program is not handed to the opener";
  ExecuteAction(document);
  EXPECT_EQ(opened, std::vector<std::string>{document});
  EXPECT_TRUE(manager.Calls.empty());
}

TEST_F(ExecuteActionTest, TheVoiceTimeActionSpeaksTheTimeFromTheResourceFolder) {
  TempDir res;
  g_ResPath = res.Path();
  ForceDirectories(res / "Sounds/VoiceTime");
  for (const char* name : {"timenow", "pm", "t2", "point", "t10", "min"})
    WriteBytes(res / ("Sounds/VoiceTime/" + std::string(name) + ".wav"), "RIFF");
  // 14:10 is spoken as pm, 2, point, 10 and min after the opening words, which makes six sounds.
  TFakeClock clock(EncodeDate(2024, 5, 20) + EncodeTime(14, 10, 0, 0));
  InstallClock(&clock);
  TRecordingSoundDevice sound;
  ExecuteAction("Action_Sys_VoiceTime");
  ASSERT_TRUE(sound.WaitForSyncPlays(6));
  EXPECT_EQ(sound.SyncPlayedNames(), (std::vector<std::string>{"timenow", "pm", "t2", "point", "t10", "min"}));
  EXPECT_TRUE(opened.empty());
  // The fake clock is a local object, so it must be taken out before the test returns.
  InstallClock(nullptr);
  g_ResPath.clear();
}

TEST_F(ExecuteActionTest, AMissingFileFailsSilently) {
  win::InstallShellOpener(nullptr);  // the desktop's opener, which is never reached for a missing file
  TempDir dir;
  EXPECT_NO_THROW(ExecuteAction(dir / "missing.doc"));
  EXPECT_TRUE(manager.Calls.empty());
}

// The clock set from a local time server; the system clock is a recording fake.
class NetTimeActionTest : public ExecuteActionTest {
 protected:
  void SetUp() override {
    // The base fixture comes first here and last in TearDown, so the clock is taken out while
    // everything else is still in place.
    ExecuteActionTest::SetUp();
    // These settings are globals, so the old values are kept and put back for the tests that
    // follow.
    saved = {g_NetTimeServer, g_NetTimePort, g_NetTimeReceiveTimeout};
    g_NetTimeServer = "127.0.0.1";
    g_NetTimePort = server.Port();
    g_NetTimeReceiveTimeout = 300;
    win::InstallSystemClock(&clock);
  }
  void TearDown() override {
    win::InstallSystemClock(nullptr);
    std::tie(g_NetTimeServer, g_NetTimePort, g_NetTimeReceiveTimeout) = saved;
    ExecuteActionTest::TearDown();
  }

  TFakeTimeServer server;
  TRecordingSystemClock clock;
  std::tuple<std::string, unsigned short, int> saved;
};

TEST_F(NetTimeActionTest, SuccessSetsTheClockAndSaysSoInABalloon) {
  server.Serve([](const std::string& request) { return std::vector{SntpReply(request, 1709294400)}; });
  ExecuteAction("Action_Net_AdjustDateTime");
  EXPECT_EQ(server.Requests().size(), 1u) << "the built-in server";
  EXPECT_EQ(clock.Moments.size(), 1u);
  EXPECT_EQ(services.Balloons, (std::vector<RecordingServices::Balloon>{{"Orvessa", "Time adjusted!", 15}}));
  EXPECT_TRUE(opened.empty());
}

TEST_F(NetTimeActionTest, AFailureShowsTheErrorsMessage) {
  server.Serve([](const std::string& request) { return std::vector{SntpReply(request, 1709294400)}; });
  // The answer is valid but the system clock turns the new time down; the fake still records the
  // attempt.
  clock.Accept = false;
  ExecuteAction("Action_Net_AdjustDateTime");
  server.Serve([](const std::string& request) { return std::vector{SntpReply(request, 1709294400, 0, 0x24, 0)}; });
  ExecuteAction("Action_Net_AdjustDateTime");  // the server refuses
  const RecordingServices::Balloon failed{"Orvessa", "Internet time adjust failed!", 15};
  // A clock that refuses and a server that refuses lead to the same balloon.
  EXPECT_EQ(services.Balloons, (std::vector<RecordingServices::Balloon>{failed, failed}));
  // The second answer is rejected before the clock is asked, so the count stays at the one attempt
  // from the first run.
  EXPECT_EQ(clock.Moments.size(), 1u) << "only the first answer was valid";
}

}  // namespace
