/*
 * Drives the main window with hand-built copy-data messages and close requests and checks what it
 * does with them. Every test makes its own PagedFrmMain, and the message tests call WMCopyData
 * directly, so no second process takes part. A dwData of 1 carries a package path, which ends up
 * in skinPackages or resourcePackages; 0 carries a command text that shows or hides the window.
 * The close tests tell an ordinary close, which hides the window and leaves tmrTime running, from
 * the end of a session, which also ends the event loop.
 */
#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <QMenu>
#include <QPushButton>

#include "platform/rtl/Text.h"
#include "shell/FormAbout.h"
#include "wkUnits/wkMsgLangRes.h"
#include "tests/TestSupport.h"
#include "tests/shell/ShellTestSupport.h"

namespace {

// The message borrows the text's buffer, so the string must outlive the call that reads it; a
// temporary made in the same expression does. cbData counts the closing zero: "Active Tandrel" has
// 14 characters and goes out as 15 bytes.
win::TCopyDataStruct Message(int dwData, const std::string& text) {
  win::TCopyDataStruct m;
  m.dwData = dwData;
  m.cbData = static_cast<uint32_t>(text.size() + 1);
  m.lpData = text.c_str();
  return m;
}

TEST(FrmMainCopyData, PackagePathsArriveAsGivenAndAreRoutedByTheirExtensionInAnyCase) {
  struct Case {
    int dwData;
    std::string text;
    std::vector<std::string> skins, resources;
  };
  const std::vector<Case> cases = {
      {1, "/Home/Ann/Downloads/Blue Sky.TNK", {"/Home/Ann/Downloads/Blue Sky.TNK"}, {}},
      {1, "/home/ann/skin.tnk", {"/home/ann/skin.tnk"}, {}},
      {1, "/HOME/ANN/ICONS.TNR", {}, {"/HOME/ANN/ICONS.TNR"}},
      {1, "/home/ann/皮肤包.TNK", {"/home/ann/皮肤包.TNK"}, {}},
      {1, "/home/ann/archive.zip", {}, {}},
      {1, "/home/ann/tnk", {}, {}},
      {1, "/home/ann/skin.tnk.bak", {}, {}},
      {0, "/home/ann/skin.tnk", {}, {}},
      {2, "/home/ann/skin.tnk", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " / " + std::to_string(c.dwData));
    PagedFrmMain form;
    form.WMCopyData(Message(c.dwData, c.text));
    EXPECT_EQ(form.skinPackages, c.skins);
    EXPECT_EQ(form.resourcePackages, c.resources);
  }
}

TEST(FrmMainCopyData, ActiveShowsTheTrayIconAndWithoutATrayTheWindow) {
  ASSERT_FALSE(vcl::TTrayIcon::TrayAvailable()) << "the offscreen desktop has no tray";
  PagedFrmMain form;
  // Both are switched off first, so the checks below can pass only if the command switched them
  // on.
  form.CoolTrayIcon->SetVisible(false);
  form.CoolTrayIcon->SetEnabled(false);
  form.WMCopyData(Message(0, "Active Tandrel"));
  EXPECT_TRUE(form.CoolTrayIcon->Visible());
  EXPECT_TRUE(form.CoolTrayIcon->Enabled());
  EXPECT_TRUE(form.isVisible());
}

TEST(FrmMainCopyData, CommandTextsAreComparedExactly) {
  // Wrong case, a trailing space and an empty text must each leave the window, the hidden tray
  // icon and the timer as they were.
  for (const std::string text : {"active tandrel", "Active Tandrel ", "Close tandrel", ""}) {
    SCOPED_TRACE(text);
    PagedFrmMain form;
    form.show();
    form.CoolTrayIcon->SetVisible(false);
    form.WMCopyData(Message(0, text));
    EXPECT_FALSE(form.CoolTrayIcon->Visible());
    EXPECT_TRUE(form.tmrTime->Enabled());
    EXPECT_TRUE(form.isVisible());
  }
}

TEST(FrmMainCopyData, CloseStopsTheMainTimerAndOnlyHides) {
  PagedFrmMain form;
  form.show();
  ASSERT_TRUE(form.tmrTime->Enabled());
  form.WMCopyData(Message(0, "Close Tandrel"));
  EXPECT_FALSE(form.tmrTime->Enabled());
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(form.CoolTrayIcon->Visible());

  // Coming back to the front does not restart the main loop.
  form.WMCopyData(Message(0, "Active Tandrel"));
  EXPECT_FALSE(form.tmrTime->Enabled());
}

TEST(FrmMainCopyData, TextEndsAtItsZeroByteOrAtCbData) {
  PagedFrmMain form;
  const char withTail[] = "/a/b.TNK\0garbage";
  win::TCopyDataStruct m;
  m.dwData = 1;
  m.cbData = sizeof withTail;
  m.lpData = withTail;
  form.WMCopyData(m);
  // There is no zero byte here to stop at: the six bytes counted below take in "/x.TNR" and end
  // before the exclamation marks.
  const char unterminated[] = {'/', 'x', '.', 'T', 'N', 'R', '!', '!'};
  m.cbData = 6;  // the sender's length leaves the tail out
  m.lpData = unterminated;
  form.WMCopyData(m);
  EXPECT_EQ(form.skinPackages, std::vector<std::string>{"/a/b.TNK"});
  EXPECT_EQ(form.resourcePackages, std::vector<std::string>{"/x.TNR"});
}

TEST(FrmMainClose, ClosingOnlyHidesTheWindow) {
  PagedFrmMain form;
  form.show();
  EXPECT_FALSE(form.close());
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(form.tmrTime->Enabled());
}

TEST(FrmMainClose, SessionEndClosesAndEndsTheEventLoop) {
  PagedFrmMain form;
  form.show();
  QTimer::singleShot(0, &form, [&form] { form.WMQueryEndSession(); });
  QTimer::singleShot(5000, &form, [] { QApplication::exit(1); });  // guard: never hang; goes with the form
  // Zero tells the session end's own exit from the guard's, which would return 1.
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_FALSE(form.isVisible());
}


}  // namespace
