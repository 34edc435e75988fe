// The program goes on firing through errors: a language file whose countdown
// text does not fit its arguments, and a sound module that raises inside the
// main loop's tick. The login manager is played on the test's private system
// bus, so nothing logs the machine off.
#include "events/uXml.h"
#include "tests/shell/FakeLogind.h"
#include "tests/shell/ProgramDesktop.h"

namespace {

using namespace program_desktop;

class ContainmentDesktopTest : public ProgramDesktopTest {
 protected:
  // English texts, and the log on.
  void SetUp() override {
    ProgramDesktopTest::SetUp();
    std::ofstream(folder_ / "Tandrel.ini", std::ios::binary | std::ios::app) << "AutoLog=1\r\nlanguageFile=English\r\n";
    fs::create_directories(folder_ / "Data");
  }

  bool Running() { return program_.state() == QProcess::Running; }
  std::string Log() { return ReadText(folder_ / "Tandrel.log"); }
};

// A moment from now on whose next Seconds seconds lie in the same day.
std::time_t TodayFromNow(int Seconds_) {
  std::time_t now = Seconds();
  vcl::WaitUntil(
      [&] {
        now = Seconds();
        return Local(now - 30).tm_yday == Local(now + Seconds_).tm_yday;
      },
      40s);
  return now;
}

// A resource package may install a language file whose countdown text reads
// "%s%s%s%n". An overdue log-off fires at the start: the countdown runs with
// the built-in text, the firing is stored while it runs, OK logs off through
// the login manager, and the next overdue reminder fires too.
TEST_F(ContainmentDesktopTest, ABadCountdownTextNeitherEndsTheProgramNorFiresTheLogOffAgain) {
  for (const char* language : {"English", "Chinese", "Chinese Traditional"}) {
    const fs::path file = folder_ / "Lang" / language / "language.ini";
    std::string text = ReadText(file);
    const size_t at = text.find("rsWarningShutDown=");
    ASSERT_NE(at, std::string::npos) << language;
    text.replace(at, text.find('\r', at) - at, "rsWarningShutDown=%s%s%s%n");
    std::ofstream(file, std::ios::binary) << text;
  }
  FakeLogind logind;
  ASSERT_TRUE(logind.Registered());
  const std::time_t now = TodayFromNow(0);
  const TRemindRec logOff = StoreRemind("Log off", now - 20, "Action=Action_Sys_Logoff", true);
  StoreRemind("After", now - 10, "", true);

  Start();
  const unsigned long countdown = WaitForWindow(QStringLiteral("^Warning$"), 60s);
  ASSERT_NE(countdown, 0u) << "no countdown";
  // Its first ticks format the text: the program goes on.
  EXPECT_FALSE(vcl::WaitUntil([&] { return !Running(); }, 2500ms))
      << "the program ended, exit code " << program_.exitCode();
  ASSERT_TRUE(Running());
  Shot("containment-countdown");
  EXPECT_TRUE(StoredRemind(logOff.ID).isFinished) << "the firing is stored before the log-off runs";
  EXPECT_FALSE(logind.Called(QStringLiteral("TerminateSession"))) << "nothing before OK";
  ClickAt(countdown, 147, 103);  // OK
  // Should the click miss, the countdown runs out within 15 seconds.
  EXPECT_TRUE(vcl::WaitUntil([&] { return logind.Called(QStringLiteral("TerminateSession")); }, 20s));
  EXPECT_NE(WaitForWindow(QStringLiteral("Log off$"), 10s), 0u) << "no note for the log-off";
  EXPECT_NE(WaitForWindow(QStringLiteral("After$"), 10s), 0u) << "the next reminder did not fire";
  Shot("containment-notes");
  EXPECT_NE(Log().find("rsWarningShutDown=%s%s%s%n does not fit its arguments"), std::string::npos) << Log();
  Stop();
}

// A sound module that raises while a reminder fires in the main loop's tick:
// that tick ends, the error is logged with its origin, and the next reminder
// fires.
TEST_F(ContainmentDesktopTest, ATickThatRaisesEndsItselfAndTheProgramGoesOnFiring) {
  std::ofstream(folder_ / "Res/Sounds/raises.wav", std::ios::binary) << "RIFF";
  constexpr int kLead = 12;  // seconds for the program to start
  const std::time_t now = TodayFromNow(kLead + 3);
  StoreRemind("Raises", now + kLead, "PlaySound=raises.wav", false);
  StoreRemind("After", now + kLead + 3, "", false);

  Start();
  ASSERT_NE(WaitForWindow(QStringLiteral("^Tandrel [0-9]"), 60s), 0u) << "the main window did not open";
  ASSERT_LT(Seconds(), now + kLead) << "the program started after the first reminder was due";
  EXPECT_NE(WaitForWindow(QStringLiteral("After$"), 30s), 0u) << "the program did not go on firing";
  ASSERT_TRUE(Running()) << "exit code " << program_.exitCode();
  EXPECT_NE(ReadText(folder_ / "lib/played.txt").find("raises.wav"), std::string::npos) << "the raising sound was asked for";
  EXPECT_NE(Log().find("Error stopped in timer of TFrmMain tmrTime: std::runtime_error: the sound device failed"),
            std::string::npos)
      << Log();
  Shot("containment-after-a-failed-tick");
  Stop();
}

}  // namespace
