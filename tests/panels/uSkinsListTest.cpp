/*
 * Exercises the global panel list with real panels: refreshing by index or name, lookup, closing,
 * and the panel state kept in an ini file. The fixture opens "f\f.ini" and then "e\e.ini", so they
 * sit at indexes 0 and 1, and the tests rely on that order. Refreshes are observed through the
 * shared log g_FillCalls, which has to be cleared before the step being measured. Saved state is
 * read back from the section named by the panel's key.
 */
#include "panels/uSkinsList.h"

#include <gtest/gtest.h>

#include <QAction>
#include <algorithm>
#include <thread>

#include "panels/FormSkin.h"
#include "platform/win/Profile.h"
#include "tests/FileWrites.h"
#include "tests/panels/PanelTestSupport.h"

namespace {

// Panels "f\f.ini" with a fill item (kind ikLabel) and "e\e.ini" without.
class SkinsListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    f.WriteSkin("f/f.ini", "[system]\r\nWidth=10\r\nHeight=10\r\n[Item1]\r\nType=fill\r\n");
    f.WriteSkin("e/e.ini", "[system]\r\nWidth=10\r\nHeight=10\r\n");
    ASSERT_TRUE(OpenSkin("f/f.ini", false));
    ASSERT_TRUE(OpenSkin("e/e.ini", false));
    g_FillCalls.clear();
  }
  TPanelFixture f;
};

TEST_F(SkinsListTest, RefreshKindReachesThePanelsHoldingTheKind) {
  // Index -1 addresses the whole list, and index 2 lies past the two panels and must do nothing.
  // Kinds that no item has, such as 40, must leave the fill item alone.
  struct Case {
    int index;
    unsigned kind;
    int fillRefreshes;
  } cases[] = {{-1, ikAny, 1}, {-1, ikLabel, 1}, {-1, ikNetWeather, 0}, {-1, 40, 0},
               {0, ikAny, 1},  {1, ikAny, 0},    {2, ikAny, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index * 100 + int(c.kind));
    g_FillCalls.clear();
    g_SkinsList->RefreshKind(c.index, c.kind);
    EXPECT_EQ(std::count(g_FillCalls.begin(), g_FillCalls.end(), "Load Item1"), c.fillRefreshes);
  }
  // Names match in any case, so "F\\F.INI" repaints the item. "e\\e.ini" holds no label and "none"
  // is not open, which leaves one paint in total.
  g_FillCalls.clear();
  g_SkinsList->RefreshKindByName("F\\F.INI", ikLabel);
  g_SkinsList->RefreshKindByName("e\\e.ini", ikLabel);
  g_SkinsList->RefreshKindByName("none", ikAny);
  EXPECT_EQ(std::count(g_FillCalls.begin(), g_FillCalls.end(), "Paint Item1 dirty"), 1);
}

TEST_F(SkinsListTest, TheListFindsItsPanelsByLowerCaseKey) {
  EXPECT_EQ(g_SkinsList->Count(), 2);
  EXPECT_EQ(g_SkinsList->IndexOf("E\\E.ini"), 1);
  EXPECT_EQ(g_SkinsList->IndexOf("x"), -1);
  EXPECT_EQ(g_SkinsList->GetKey(0), "f\\f.ini");
  // Indexes outside the list give an empty key or a null item, and deleting at one changes
  // nothing.
  EXPECT_EQ(g_SkinsList->GetKey(2), "");
  EXPECT_EQ(g_SkinsList->GetItem(2), nullptr);
  EXPECT_EQ(g_SkinsList->GetItem(-1), nullptr);
  g_SkinsList->Delete(5);
  EXPECT_EQ(g_SkinsList->Count(), 2);
}

TEST_F(SkinsListTest, AClosingPanelWritesItsStateInOneWrite) {
  // Moved before the write counter exists, so the count covers the deletion and the position
  // differs from where the panel opened.
  g_SkinsList->GetItem(0)->move(31, 32);
  FileWrites writes(f.StateFile());
  g_SkinsList->Delete(0);
  EXPECT_EQ(writes.Count(), 1);
  const win::TIniFile state(f.StateFile());
  EXPECT_EQ(state.ReadString("f\\f.ini", "Enable", ""), "0");
  EXPECT_EQ(state.ReadInteger("f\\f.ini", "Left", -1), 31);
  EXPECT_EQ(state.ReadInteger("f\\f.ini", "Top", -1), 32);
  EXPECT_EQ(state.ReadString("f\\f.ini", "Docked", ""), "0");
}

TEST_F(SkinsListTest, RefreshesAskedForWhileAPanelGoesAreDropped) {
  bool busy = false;
  // Runs while the closing panel's item is being destroyed. It asks for a refresh of the whole
  // list, the request that Busy has to turn away.
  g_FillOnDestroy = [&busy](TItem*) {
    busy = g_SkinsList->Busy;
    g_SkinsList->RefreshKind(-1, ikAny);
  };
  f.WriteSkin("g/g.ini", "[system]\r\nWidth=10\r\nHeight=10\r\n[Item1]\r\nType=fill\r\n");
  ASSERT_TRUE(OpenSkin("g/g.ini", false));
  g_FillCalls.clear();
  CloseSkin("g\\g.ini");
  EXPECT_TRUE(busy);
  EXPECT_FALSE(g_SkinsList->Busy);
  EXPECT_TRUE(g_FillCalls.empty());  // the panel "f\f.ini" was not refreshed
  EXPECT_EQ(win::GetPrivateProfileString("g\\g.ini", "Enable", "", f.StateFile()), "0");
  // The hook holds a reference to the local busy, so it must be gone before the fixture destroys
  // the remaining panels.
  g_FillOnDestroy = nullptr;

  // Clear keeps the panels enabled for the next start.
  g_SkinsList->Clear();
  EXPECT_EQ(g_SkinsList->Count(), 0);
  EXPECT_EQ(win::GetPrivateProfileString("f\\f.ini", "Enable", "", f.StateFile()), "1");
}

TEST_F(SkinsListTest, ARefreshFromAnotherThreadRunsOnTheGuiThread) {
  std::thread worker([] {
    QueueRefreshKind(-1, ikLabel);
    QueueRefreshKindByName("f\\f.ini", ikAny);
  });
  // Both requests are queued once the worker has ended, yet nothing may run until this thread
  // processes its events. Then each request paints the item once.
  worker.join();
  EXPECT_TRUE(g_FillCalls.empty());
  EXPECT_TRUE(ProcessEventsUntil([] { return std::count(g_FillCalls.begin(), g_FillCalls.end(), "Paint Item1 dirty") == 2; }));
}

TEST_F(SkinsListTest, ThePanelPositionIsClampedToTheDesktop) {
  const TRect desktop = DesktopRect();
  TFrmSkin* panel = f.Panel("f\\f.ini");
  const auto stored = [this](const char* key) {
    return win::GetPrivateProfileString("f\\f.ini", key, "", f.StateFile());
  };
  // A Left outside the desktop on either side is stored as "0", and so is a Top above it. A Top
  // below the desktop is kept: Bottom + 50 is stored unchanged.
  struct Case {
    QPoint at;
    std::string left, top;
  } saves[] = {
      {QPoint(desktop.Left + 5, desktop.Top + 6), std::to_string(desktop.Left + 5), std::to_string(desktop.Top + 6)},
      {QPoint(desktop.Left - 3, desktop.Bottom + 50), "0", std::to_string(desktop.Bottom + 50)},
      {QPoint(desktop.Right + 1, desktop.Top - 1), "0", "0"},
  };
  for (const Case& c : saves) {
    SCOPED_TRACE(c.at.x());
    panel->move(c.at);
    panel->SavePanelPosition();
    EXPECT_EQ(stored("Left"), c.left);
    EXPECT_EQ(stored("Top"), c.top);
    EXPECT_EQ(stored("Docked"), "0");
  }

  // Loading takes a Left within the desktop and a Top not above it.
  struct Load {
    int left, top;
    QPoint want;
  } loads[] = {
      {desktop.Right, desktop.Bottom + 50, QPoint(desktop.Right, desktop.Bottom + 50)},
      {desktop.Left - 1, desktop.Top - 1, QPoint(7, 8)},
  };
  for (const Load& l : loads) {
    SCOPED_TRACE(l.left);
    // A known start position shows a refused value: after loading Left - 1 and Top - 1 the panel
    // still stands at (7, 8).
    panel->move(7, 8);
    win::TIniFile(f.StateFile()).WriteInteger("f\\f.ini", "Left", l.left);
    win::TIniFile(f.StateFile()).WriteInteger("f\\f.ini", "Top", l.top);
    panel->LoadPanelState();
    EXPECT_EQ(panel->pos(), l.want);
  }
}

TEST_F(SkinsListTest, ThePanelStateIsReadWithTheMainSettingsAsDefaults) {
  TFrmSkin* panel = f.Panel("f\\f.ini");
  // Replaces the whole state file, so ZoomEnable is missing and the stored ZoomSize of 150 stays
  // without effect until the key is written below.
  WriteBytes(f.StateFile(), "[f\\f.ini]\r\nMousePenetrate=1\r\nSelAlphaBlendValue=70\r\nZoomSize=150\r\nDocked=1\r\n");
  panel->LoadPanelState();
  EXPECT_TRUE(panel->MousePenetrate);
  EXPECT_TRUE(panel->actMousePenetrate->isChecked());
  EXPECT_EQ(panel->SelAlphaBlendValue, 70);
  EXPECT_EQ(panel->ZoomSize, 100);  // ZoomEnable is off by default
  EXPECT_TRUE(panel->Docked);
  EXPECT_EQ(panel->PanelAlpha(), 255);  // no closing effect: no fade-in
  win::WritePrivateProfileString("f\\f.ini", "ZoomEnable", "1", f.StateFile());
  panel->LoadPanelState();
  EXPECT_EQ(panel->ZoomSize, 150);
}

}  // namespace
