#pragma once
// Fixtures of the main window's tests: the program's variables fresh and its
// folders in a private one, and on top the stores a start opens on a stepped
// clock.
#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include "events/uRemindList.h"
#include "events/uXml.h"
#include "platform/rtl/DateTime.h"
#include "shell/FormMain.h"
#include "shell/MainSettings.h"
#include "shell/PubLib.h"
#include "tests/TestSupport.h"
#include "wkUnits/wkGlobals.h"

// The program's and its settings' variables as at a start, the program and
// its data in dir and its resources in dir/Res.
class ProgramFoldersTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetPubLibVariables();
    ResetSettingVariables();
    g_AppPath = g_DataPath = dir.Path();
    g_ResPath = dir / "Res/";
  }
  void TearDown() override {
    ResetPubLibVariables();
    ResetSettingVariables();
  }

  TempDir dir;
};

// Also an empty event store and reminder list in dir, and today on a clock
// that starts at Start and moves only when the test sets it.
class MainLoopStoresTest : public ProgramFoldersTest {
 protected:
  explicit MainLoopStoresTest(TDateTime Start) : clock(Start) {}
  void SetUp() override {
    ProgramFoldersTest::SetUp();
    g_WinRemindPath = g_ResPath + "WinRemind/";
    InstallClock(&clock);
    g_EventDB = new TEventDB(dir / "data.dat");
    g_RemindList = new TRemindList;
    g_TodayDate = Date();
    g_CurDate = Now();
  }
  void TearDown() override {
    CloseNotes();
    g_ShellHooks = {};
    InstallClock(nullptr);
    ProgramFoldersTest::TearDown();
  }

  static void CloseNotes() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->inherits("TFrmAct_Win_Note")) delete w;
  }

  TFakeClock clock;
};
