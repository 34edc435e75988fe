// The main loop goes on through failing actions: a fired reminder is stored
// before its action runs, a power request that raises ends its handler only
// (the countdown closes, the note shows, later reminders fire), and the main
// window logs each stopped error with its origin and tells of each kind once.
#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "events/FormAct_Sys_Shutdown.h"
#include "events/FormAct_Win_Note.h"
#include "events/uRemindList.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/win/Shell.h"
#include "shell/MainSettings.h"
#include "shell/PubLib.h"
#include "tests/RecordingLoginManager.h"
#include "tests/RecordingSoundDevice.h"
#include "tests/TestSupport.h"
#include "tests/events/EventsTestSupport.h"
#include "tests/shell/ShellFixtures.h"
#include "tests/shell/ShellTestSupport.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkMsgLangRes.h"

namespace {

// A login manager whose session call fails with an exception, as a broken
// system bus binding might.
class RaisingLoginManager : public TRecordingLoginManager {
 public:
  bool TerminateSession() override {
    TRecordingLoginManager::TerminateSession();
    throw std::runtime_error("the bus went away");
  }
};

class BalloonRecordingFrmMain : public PagedFrmMain {
 public:
  void ShowBalloon(const std::string& Title, const std::string& Text, int Seconds) override {
    balloons.push_back(Text);
    PagedFrmMain::ShowBalloon(Title, Text, Seconds);
  }
  std::vector<std::string> balloons;
};

class StoppedErrorsTest : public MainLoopStoresTest {
 protected:
  StoppedErrorsTest() : MainLoopStoresTest(DT(2024, 5, 20, 9, 59, 58)) {}
  void SetUp() override {
    MainLoopStoresTest::SetUp();
    g_AutoLog = true;
    g_LogFile = dir / "Tandrel.log";
    win::InstallLoginManager(&manager);
  }
  void TearDown() override {
    win::InstallLoginManager(nullptr);
    g_AutoLog = false;
    MainLoopStoresTest::TearDown();
  }

  TRemindRec AddLogOff(TDateTime At, const std::string& Caption) {
    TRemindRec r = MakeRemind(srkNone, 1, At, Caption);
    r.Params = "Action=Action_Sys_Logoff";
    g_EventDB->AddRemind(r);
    g_RemindList->Rebuild(0);
    return r;
  }
  TRemindRec Stored(const std::string& id) {
    TRemindRec r;
    g_EventDB->GetRemind(id, r);
    return r;
  }
  // A tick at the moment; Act is done to the countdown once it is open.
  void TickAt(TDateTime Moment, const std::function<void(TFrmAct_Sys_Shutdown&)>& Act = {}) {
    clock.Set(Moment);
    QTimer::singleShot(0, [Act] {
      auto* dialog = qobject_cast<TFrmAct_Sys_Shutdown*>(QApplication::activeModalWidget());
      if (dialog && Act) Act(*dialog);
    });
    form.tmrTimeTimer();
  }

  TRecordingSoundDevice sound;
  RaisingLoginManager manager;
  BalloonRecordingFrmMain form;
};

TEST_F(StoppedErrorsTest, AFiredReminderIsStoredBeforeItsActionRuns) {
  const TRemindRec r = AddLogOff(DT(2024, 5, 20, 10, 0, 0), "log off");
  bool storedDuringTheCountdown = false;
  TickAt(DT(2024, 5, 20, 10, 0, 0), [&](TFrmAct_Sys_Shutdown& dialog) {
    storedDuringTheCountdown = Stored(r.ID).isFinished;
    dialog.btnCancel->click();
  });
  EXPECT_TRUE(storedDuringTheCountdown) << "a log-off that ends the program must not fire again at the next start";
  EXPECT_NE(FindNoteWindow(r.ID), nullptr);
}

TEST_F(StoppedErrorsTest, AnActionThatRaisesEndsItselfOnlyAndIsToldOfOnce) {
  const TRemindRec first = AddLogOff(DT(2024, 5, 20, 10, 0, 0), "first");
  TRemindRec plain = MakeRemind(srkNone, 1, DT(2024, 5, 20, 10, 0, 5), "plain");
  g_EventDB->AddRemind(plain);
  const TRemindRec second = AddLogOff(DT(2024, 5, 20, 10, 0, 9), "second");
  // The countdown runs out.
  const auto ok = [](TFrmAct_Sys_Shutdown& dialog) {
    for (int tick = 0; tick < 15; ++tick) dialog.tmrTimer();
  };
  TickAt(DT(2024, 5, 20, 10, 0, 0), ok);
  EXPECT_NE(FindNoteWindow(first.ID), nullptr) << "the note shows after its failed action";
  TickAt(DT(2024, 5, 20, 10, 0, 5));
  EXPECT_TRUE(Stored(plain.ID).isFinished) << "the loop goes on firing";
  TickAt(DT(2024, 5, 20, 10, 0, 9), ok);
  EXPECT_NE(FindNoteWindow(second.ID), nullptr);
  EXPECT_EQ(manager.Calls, (std::vector<std::string>{"TerminateSession", "TerminateSession"}));

  // The request failed inside the countdown's handler, twice.
  ASSERT_EQ(form.balloons.size(), 1u) << "one balloon for one kind";
  EXPECT_EQ(form.balloons[0].rfind(GetLangString("rsErrorStopped") + "\r\n", 0), 0u) << form.balloons[0];
  EXPECT_NE(form.balloons[0].find(": the bus went away"), std::string::npos) << form.balloons[0];
  const std::string log = ReadBytes(g_LogFile);
  const std::string line = ": std::runtime_error: the bus went away";
  const size_t at = log.find("Error stopped in ");
  ASSERT_NE(at, std::string::npos) << log;
  ASSERT_NE(log.find(line, at), std::string::npos) << log;
  EXPECT_NE(log.find(line, log.find(line, at) + 1), std::string::npos) << "each time logged: " << log;
}

// An action that raises at once (the desktop's opener here) ends itself
// only: the note still shows.
TEST_F(StoppedErrorsTest, AnActionThatRaisesAtOnceStillShowsItsNote) {
  win::InstallShellOpener([](const std::string&) -> bool { throw std::runtime_error("no opener"); });
  WriteBytes(dir / "notes.txt", "x");
  TRemindRec r = MakeRemind(srkNone, 1, DT(2024, 5, 20, 10, 0, 0), "open");
  r.Params = "Action=" + dir / "notes.txt";
  g_EventDB->AddRemind(r);
  g_RemindList->Rebuild(0);
  TickAt(DT(2024, 5, 20, 10, 0, 0));
  EXPECT_NE(FindNoteWindow(r.ID), nullptr);
  EXPECT_EQ(form.balloons,
            std::vector<std::string>{GetLangString("rsErrorStopped") + "\r\naction " + dir / "notes.txt: no opener"});
  win::InstallShellOpener(nullptr);
}

}  // namespace
