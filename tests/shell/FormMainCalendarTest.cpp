#include <gtest/gtest.h>

#include <QAction>
#include <string>

#include "panels/uPanelGlobals.h"
#include "platform/rtl/DateTime.h"
#include "shell/FormMain.h"
#include "shell/PubLib.h"
#include "tests/shell/ShellTestSupport.h"

namespace {

class PanelDateTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetPubLibVariables();
    InstallClock(&clock);
    g_ShellHooks.RefreshAllPanels = [this] { ++refreshes; };
  }
  void TearDown() override {
    g_ShellHooks.RefreshAllPanels = nullptr;
    InstallClock(nullptr);
    ResetPubLibVariables();
  }
  void Trigger(const char* name) {
    QAction* action = form.findChild<QAction*>(QString::fromLatin1(name));
    ASSERT_NE(action, nullptr) << name;
    ASSERT_TRUE(action->isEnabled()) << name;
    action->trigger();
  }

  TFakeClock clock{EncodeDate(2024, 5, 20) + EncodeTime(8, 5, 0, 0)};
  RecordingFrmMain form;
  int refreshes = 0;
};

// The tray's Go to entries move the panel date, keeping its time of day,
// and every move repaints the panels.
TEST_F(PanelDateTest, GoToEntriesMoveThePanelDate) {
  struct Case {
    const char* action;
    TDateTime from, to;
  };
  const TDateTime time = EncodeTime(10, 30, 0, 0);
  const Case cases[] = {
      {"actGoto_NextYear", EncodeDate(2024, 2, 29), EncodeDate(2025, 2, 28)},
      {"actGoto_PrevYear", EncodeDate(2024, 2, 29), EncodeDate(2023, 2, 28)},
      {"actGoto_NextMonth", EncodeDate(2024, 1, 31), EncodeDate(2024, 2, 29)},
      {"actGoto_PrevMonth", EncodeDate(2024, 3, 31), EncodeDate(2024, 2, 29)},
      {"actGoto_NextWeek", EncodeDate(2024, 12, 28), EncodeDate(2025, 1, 4)},
      {"actGoto_PrevWeek", EncodeDate(2024, 3, 3), EncodeDate(2024, 2, 25)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    g_CurDate = c.from + time;
    refreshes = 0;
    Trigger(c.action);
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", g_CurDate), FormatDateTime("yyyy-mm-dd hh:nn", c.to + time));
    EXPECT_EQ(refreshes, 1);
  }
}

TEST_F(PanelDateTest, GoingToTodayActsOnlyOnAnotherDay) {
  g_CurDate = EncodeDate(2024, 5, 20) + EncodeTime(23, 0, 0, 0);
  Trigger("actGoto_Today");
  EXPECT_EQ(refreshes, 0) << "the panels already show today";
  EXPECT_EQ(g_CurDate, EncodeDate(2024, 5, 20) + EncodeTime(23, 0, 0, 0));

  g_CurDate = EncodeDate(2023, 1, 1);
  Trigger("actGoto_Today");
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(g_CurDate, Now());
}

}  // namespace
