// Reminders the program missed while it was not running, fired by its start:
// each shows its note, late; a log-off more than a minute late does not run.
#include "events/uXml.h"
#include "tests/shell/ProgramDesktop.h"

namespace missed_alarms_desktop {

using namespace program_desktop;

class MissedAlarmsDesktopTest : public ProgramDesktopTest {
 protected:
  void SetUp() override {
    ProgramDesktopTest::SetUp();
    std::ofstream(folder_ / "Tandrel.ini", std::ios::binary | std::ios::app) << "languageFile=English\r\n";
    fs::create_directories(folder_ / "Data");
  }
  // A one-off reminder at the local moment At that asks to be reminded when
  // overdue.
  void AddOverdue(const std::string& Caption, std::time_t At, const std::string& Params) {
    const std::tm t = Local(At);
    TEventDB store((folder_ / "Data/data.dat").string());
    TRemindRec remind;
    ClearRemind(remind);
    remind.Caption = Caption;
    remind.StartTime = remind.RemindTime = RoundToSecond(EncodeDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday) +
                                                         EncodeTime(t.tm_hour, t.tm_min, t.tm_sec, 0));
    remind.RecurringNum = 1;
    remind.isOverdueRemind = true;
    remind.Params = Params;
    ASSERT_GT(store.AddRemind(remind), 0);
  }
};

TEST_F(MissedAlarmsDesktopTest, TheStartShowsMissedNotesLateAndNoLogOffMoreThanAMinuteLate) {
  // Both due today, more than a minute before now.
  std::time_t due = 0;
  ASSERT_TRUE(vcl::WaitUntil(
      [&] {
        due = Seconds() - 90;
        return Local(due).tm_yday == Local(Seconds()).tm_yday;
      },
      100s));
  AddOverdue("Call back", due, "");
  AddOverdue("Log off", due, "Action=Action_Sys_Logoff");

  Start();
  EXPECT_NE(WaitForWindow(QStringLiteral("Call back$"), 60s), 0u) << "no late note";
  EXPECT_NE(WaitForWindow(QStringLiteral("Log off$"), 20s), 0u) << "the log-off's note did not show";
  EXPECT_FALSE(vcl::WaitUntil([] { return FindWindow(QStringLiteral("^Warning$")) != 0; }, 3s))
      << "a log-off countdown ran 90 seconds late";
  Shot("missed-alarms-late-notes");
  Stop();
}

}  // namespace missed_alarms_desktop
