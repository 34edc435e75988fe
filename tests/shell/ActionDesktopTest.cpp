// A reminder whose action names a program runs that program when it fires.
#include "tests/shell/ProgramDesktop.h"

namespace {

using namespace program_desktop;

class ActionDesktopTest : public ProgramDesktopTest {};

TEST_F(ActionDesktopTest, AReminderWhoseActionNamesAScriptRunsItWhenItFires) {
  // An overdue reminder that asks for it fires at the start; its moment is
  // today's, a little before now (after midnight, not before it).
  const std::time_t due = TodayAgo(20);
  ASSERT_NE(due, 0);
  const fs::path script = folder_ / "backup tool", ran = folder_ / "ran.txt";
  {
    std::ofstream out(script);
    out << "#!/bin/sh\necho \"$#\" > '" << ran.string() << "'\n";
  }
  fs::permissions(script, fs::perms::owner_all);

  StoreRemind("Backup", due, "Action=" + script.string(), true);

  Start();
  EXPECT_TRUE(vcl::WaitUntil([&] { return ReadText(ran) == "0\n"; }, 60s))
      << "the script did not run, without arguments: '" << ReadText(ran) << "'";
  EXPECT_NE(WaitForWindow(QStringLiteral("Backup$"), 20s), 0u) << "no note window";
  Stop();
}

}  // namespace
