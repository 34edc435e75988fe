// Reminders the program missed while it was not running, fired by its start:
// each shows its note, late; a log-off more than a minute late does not run.
#include "tests/shell/ProgramDesktop.h"

namespace missed_alarms_desktop {

using namespace program_desktop;

class MissedAlarmsDesktopTest : public ProgramDesktopTest {
 protected:
  void SetUp() override {
    ProgramDesktopTest::SetUp();
    std::ofstream(folder_ / "Tandrel.ini", std::ios::binary | std::ios::app) << "languageFile=English\r\n";
  }
};

TEST_F(MissedAlarmsDesktopTest, TheStartShowsMissedNotesLateAndNoLogOffMoreThanAMinuteLate) {
  // Both due today, more than a minute before now.
  const std::time_t due = TodayAgo(90);
  ASSERT_NE(due, 0);
  StoreRemind("Call back", due, "", true);
  StoreRemind("Log off", due, "Action=Action_Sys_Logoff", true);

  Start();
  EXPECT_NE(WaitForWindow(QStringLiteral("Call back$"), 60s), 0u) << "no late note";
  EXPECT_NE(WaitForWindow(QStringLiteral("Log off$"), 20s), 0u) << "the log-off's note did not show";
  EXPECT_FALSE(vcl::WaitUntil([] { return FindWindow(QStringLiteral("^Warning$")) != 0; }, 3s))
      << "a log-off countdown ran 90 seconds late";
  Shot("missed-alarms-late-notes");
  Stop();
}

}  // namespace missed_alarms_desktop
