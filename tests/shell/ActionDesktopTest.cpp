// A reminder whose action names a program runs that program when it fires.
#include "events/uXml.h"
#include "tests/shell/ProgramDesktop.h"

namespace {

using namespace program_desktop;

class ActionDesktopTest : public ProgramDesktopTest {};

TEST_F(ActionDesktopTest, AReminderWhoseActionNamesAScriptRunsItWhenItFires) {
  // An overdue reminder that asks for it fires at the start; its moment is
  // today's, a little before now (after midnight, not before it).
  std::time_t due = 0;
  ASSERT_TRUE(vcl::WaitUntil(
      [&] {
        due = Seconds() - 20;
        return Local(due).tm_yday == Local(Seconds()).tm_yday;
      },
      30s));
  const std::tm at = Local(due);
  const fs::path script = folder_ / "backup tool", ran = folder_ / "ran.txt";
  {
    std::ofstream out(script);
    out << "#!/bin/sh\necho \"$#\" > '" << ran.string() << "'\n";
  }
  fs::permissions(script, fs::perms::owner_all);

  fs::create_directories(folder_ / "Data");
  TEventDB store((folder_ / "Data/data.dat").string());
  TRemindRec remind;
  ClearRemind(remind);
  remind.Caption = "Backup";
  remind.StartTime = remind.RemindTime = RoundToSecond(EncodeDate(at.tm_year + 1900, at.tm_mon + 1, at.tm_mday) +
                                                       EncodeTime(at.tm_hour, at.tm_min, at.tm_sec, 0));
  remind.RecurringNum = 1;
  remind.isOverdueRemind = true;
  remind.Params = "Action=" + script.string();
  ASSERT_GT(store.AddRemind(remind), 0);

  Start();
  EXPECT_TRUE(vcl::WaitUntil([&] { return ReadText(ran) == "0\n"; }, 60s))
      << "the script did not run, without arguments: '" << ReadText(ran) << "'";
  EXPECT_NE(WaitForWindow(QStringLiteral("Backup$"), 20s), 0u) << "no note window";
  Stop();
}

}  // namespace
