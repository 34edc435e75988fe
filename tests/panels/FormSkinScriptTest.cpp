/*
 * Drives panel scripts end to end: a skin and its Pascal-style script are written to disk, the
 * skin is opened, and the results are read back from script variables, the panel, files and
 * recorded balloons. WriteSkin has to come before Open, because opening the panel loads the script
 * and runs its main block. Requests that would close, switch or rebuild a panel from its own
 * script wait in the GUI queue, so such tests check once when the script returns and again after
 * RunQueued. The fixture points the program's global paths at temporary folders. The wrap
 * arithmetic alone is tested without a panel, through a static function.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>

#include "panels/FormSkin.h"
#include "panels/uPanelGlobals.h"
#include "panels/uPanelHooks.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/script/Script.h"
#include "platform/vcl/Threads.h"
#include "platform/win/Profile.h"
#include "platform/win/Registry.h"
#include "tests/RecordingBalloons.h"
#include "tests/panels/PanelTestSupport.h"
#include "wkUnits/wkAppServices.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkMsgLangRes.h"

namespace {

using namespace std::chrono_literals;

// Runs the GUI thread's queue up to here: what was queued before has run.
void RunQueued() {
  bool ran = false;
  vcl::Queue([&] { ran = true; });
  // A timeout is recorded as a failure but returns only from this helper, so the calling test
  // still goes on with its remaining checks.
  ASSERT_TRUE(vcl::WaitUntil([&] { return ran; }, 5s));
}

// A skin "s\s.ini" of 300 x 90 with three items (a text item first) and the
// script s.tnp; the program and data folders beside the skins folder.
class FormSkinScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ForceDirectories(app / "Data");
    // These globals are joined with file names by plain concatenation, so both need their closing
    // slash.
    g_AppPath = app.Path();
    g_DataPath = app / "Data/";
    WriteBytes(app / "readme.txt", "in the program folder\r\n");
  }
  void TearDown() override {
    // Logging is switched on by a single test; resetting it here covers the case where an ASSERT
    // leaves that test early.
    g_AutoLog = false;
    g_AppPath.clear();
    g_DataPath.clear();
  }
  // Item sections count from 1 but scripts index from 0, so Item2 is index 1. Its Rect 50/0/50/20
  // gives it a left of 50, and Item3 starts at 100; later checks rely on these numbers. An empty
  // OnLoad drops the key altogether, and More is appended behind the three items.
  void WriteSkin(const std::string& Script, const std::string& OnLoad = "s.tnp", const std::string& More = "") {
    f.WriteSkin("s/s.ini", "[system]\r\nWidth=300\r\nHeight=90\r\n" +
                               (OnLoad.empty() ? std::string() : "OnLoad=" + OnLoad + "\r\n") +
                               "[Item1]\r\nType=text\r\nRect=0/0/50/20\r\n"
                               "[Item2]\r\nType=fill\r\nRect=50/0/50/20\r\n"
                               "[Item3]\r\nType=fill\r\nRect=100/0/50/20\r\n" +
                               More);
    // An empty Script leaves an s.tnp from an earlier call in place, so it is the OnLoad key that
    // decides whether that file is still used.
    if (!Script.empty()) WriteBytes(f.Skins() + "s/s.tnp", Script);
  }
  // Opens the skin; the open panel.
  TFrmSkin* Open() {
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value.
    // Callers that must have a panel check the pointer themselves.
    EXPECT_TRUE(OpenSkin("s\\s.ini", false));
    return f.Panel("s\\s.ini");
  }
  // Needs a script that compiled: fs is null after a syntax error or without a usable OnLoad.
  std::string Var(TFrmSkin* Panel, const std::string& Name) { return Panel->fs->GetVariable(Name).AsString(); }

  TPanelFixture f;
  TempDir app;
  TRecordingBalloons balloons;
};

// A missing script is passed over silently, while one outside the skin's folder is also logged;
// neither shows a balloon. The outside script sets the caption to 'ran', so the window title would
// give away that it had been run.
TEST_F(FormSkinScriptTest, ASkinWithoutAUsableOnLoadHasNoScriptAndNoMessage) {
  WriteBytes(f.Skins() + "outside.tnp", "begin self.Caption := 'ran'; end.");
  ASSERT_EQ(::symlink((f.Skins() + "outside.tnp").c_str(), (f.Skins() + "link.tnp").c_str()), 0);
  ForceDirectories(f.Skins() + "s");
  // By its name this link lies inside the skin's folder, but its target does not. It is refused
  // only if the folder check follows symbolic links instead of comparing path text.
  ASSERT_EQ(::symlink((f.Skins() + "outside.tnp").c_str(), (f.Skins() + "s/inner.tnp").c_str()), 0);
  g_AutoLog = true;
  g_LogFile = app / "Tandrel.log";
  // Relative names start at the skin's folder: "sub/../../outside.tnp" enters s/sub, climbs two
  // levels to the skins folder and so ends outside s. Forward slashes, backslashes and an absolute
  // path must all lead to the same refusal.
  struct Case {
    std::string onLoad;
    bool refused;  // logged as leaving the skin's folder
  } cases[] = {{"", false},
               {"missing.tnp", false},
               {"none/missing.tnp", false},
               {"../outside.tnp", true},
               {"..\\outside.tnp", true},
               {"sub/../../outside.tnp", true},
               {f.Skins() + "outside.tnp", true},
               {"../link.tnp", true},
               {"inner.tnp", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.onLoad);
    WriteSkin("", c.onLoad);
    TFrmSkin* panel = Open();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->fs, nullptr);
    EXPECT_FALSE(panel->ScriptReady);
    EXPECT_NE(FromQ(panel->windowTitle()), "ran");
    CloseSkin("s\\s.ini");
    const std::string line = "Panel script refused, it lies outside the skin's folder: " + c.onLoad + "\r\n";
    if (c.refused) {
      // The log line may reach the file after OpenSkin has returned, so the check polls for it
      // instead of reading once.
      EXPECT_TRUE(vcl::WaitUntil(
          [&] { return FileExists(g_LogFile) && ReadBytes(g_LogFile).find(line) != std::string::npos; }, 5s));
    }
  }
  RunQueued();
  for (const Case& c : cases)
    if (!c.refused) {
      // The text searched for starts at "folder: " and runs to the line break, so "missing.tnp"
      // cannot match the end of a longer path, and the empty OnLoad matches only a line with
      // nothing after the colon.
      EXPECT_EQ(ReadBytes(g_LogFile).find("folder: " + c.onLoad + "\r\n"), std::string::npos) << c.onLoad;
    }
  EXPECT_TRUE(balloons.Shown.empty());
}

TEST_F(FormSkinScriptTest, ASyntaxErrorShowsOneBalloonAtEveryInitSkinUntilItIsCorrected) {
  WriteSkin("begin\n  self.Caption := 'x'\n  self.Caption := 'y';\nend.");
  TFrmSkin* panel = Open();
  ASSERT_EQ(balloons.Shown.size(), 1u);
  EXPECT_EQ(balloons.Shown[0].Title, GetLangString("rsAppName"));
  EXPECT_EQ(balloons.Shown[0].Text, "';' expected but identifier 'self' found Pos:3:3");
  EXPECT_EQ(balloons.Shown[0].Seconds, 15);
  EXPECT_FALSE(panel->ScriptReady);
  EXPECT_EQ(panel->fs, nullptr);
  // ScriptReady stayed false, so this InitSkin tries the file again and reports the same error a
  // second time.
  panel->InitSkin();
  EXPECT_EQ(balloons.Shown.size(), 2u);

  // Corrected: it runs once, and later InitSkin calls keep it.
  WriteBytes(f.Skins() + "s/s.tnp", "begin\n  self.Caption := self.Caption + 'x';\nend.");
  // The corrected script appends to the caption instead of setting it, which makes the title a run
  // counter: "x" after one run, "xx" if a later InitSkin or OpenSkin ran it again.
  panel->InitSkin();
  EXPECT_TRUE(panel->ScriptReady);
  EXPECT_EQ(FromQ(panel->windowTitle()), "x");
  panel->InitSkin();
  ASSERT_TRUE(OpenSkin("s\\s.ini", false));
  EXPECT_EQ(FromQ(panel->windowTitle()), "x");
  EXPECT_EQ(balloons.Shown.size(), 2u);
}

TEST_F(FormSkinScriptTest, TheScriptSeesThePanelsPathsAndNames) {
  // The files are created out of order and with one picture among them. The expected "a\r\nb\r\n"
  // thus shows that the list is sorted, holds the .ini files only and leaves out their extension.
  ForceDirectories(g_ResPath + "ClockHand");
  WriteBytes(g_ResPath + "ClockHand/b.ini", "");
  WriteBytes(g_ResPath + "ClockHand/a.ini", "");
  WriteBytes(g_ResPath + "ClockHand/c.png", "");
  WriteSkin("begin end.");
  TFrmSkin* panel = Open();
  ASSERT_NE(panel->fs, nullptr);
  const std::string skinFile = panel->SkinFileName;
  EXPECT_EQ(skinFile, f.Skins() + "s/s.ini");
  // SkinFilePath and SkinPath name the same folder, but only SkinPath ends in a slash; scripts
  // that append a file name depend on that difference.
  const std::pair<const char*, std::string> cases[] = {
      {"SkinFileName", skinFile},
      {"DataPath", g_DataPath},
      {"ResClockHandIniFileName", "a\r\nb\r\n"},
      {"SkinFilePath", f.Skins() + "s"},
      {"SkinName", "s\\s.ini"},
      {"SkinPath", f.Skins() + "s/"},
      {"SkinWMPiniFile", g_DataPath + "radio.ini"},
      {"ResPath", g_ResPath},
      // Keys of programs this platform does not have.
      {"SkinQQPathEXE", ""},
      {"SkinMSNPathEXE", ""},
      {"MaxFontHeightWidth", ""},
  };
  for (const auto& [name, value] : cases) EXPECT_EQ(Var(panel, name), value) << name;
}

TEST_F(FormSkinScriptTest, TheTwoProgramPathsComeFromTheRegistry) {
  win::TRegistry reg;
  reg.RootKey = win::HKEY_LOCAL_MACHINE;
  ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\TENCENT\\PLATFORM_TYPE_LIST\\2", true));
  ASSERT_TRUE(reg.WriteString("TypePath", "/opt/q/q"));
  // The leading backslash makes the path start at RootKey and not at the key opened just before.
  ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\MSNMSGR.EXE", true));
  ASSERT_TRUE(reg.WriteString("", "/opt/m/m"));
  WriteSkin("begin end.");
  TFrmSkin* panel = Open();
  EXPECT_EQ(Var(panel, "SkinQQPathEXE"), "/opt/q/q");
  EXPECT_EQ(Var(panel, "SkinMSNPathEXE"), "/opt/m/m");
  EXPECT_EQ(panel->SkinQQPathEXE, "/opt/q/q");
  // The test of the panel's paths expects both program paths to be empty, so these keys must not
  // outlive this test.
  reg.DeleteKey("\\SOFTWARE\\TENCENT");
  reg.DeleteKey("\\SOFTWARE\\Microsoft");
}

TEST_F(FormSkinScriptTest, ItemPropertiesByIndexAndNothingOutsideTheItems) {
  // With three items the valid indexes are 0 to 2. Reading at -1, 3 or 99 gives an empty text or
  // 0, and writing there changes nothing and raises no error that would end Probe early. 'left'
  // and 'Left' reach the same property.
  WriteSkin(
      "var far, below, none, name: string; left, outside: Integer;\n"
      "procedure Probe;\nbegin\n"
      "  SetProperty(0, 'Greeting', 'hello');\n"
      "  name := GetProperty(0, 'Greeting');\n"
      "  SetPropertyInt(1, 'left', 7);\n"
      "  left := GetPropertyInt(1, 'Left');\n"
      "  SetPropertyInt(99, 'left', 5);\n"
      "  SetProperty(-1, 'Greeting', 'no');\n"
      "  outside := GetPropertyInt(99, 'left');\n"
      "  far := GetProperty(3, 'Greeting');\n"
      "  below := GetProperty(-1, 'Greeting');\n"
      "end;\nbegin end.");
  // After the panel's full refresh, which reads the items' keys again.
  TFrmSkin* panel = Open();
  panel->CallScriptFunction("Probe", {});
  ASSERT_EQ(panel->Items.size(), 3u);
  EXPECT_EQ(Var(panel, "name"), "hello");
  EXPECT_EQ(panel->Items[0].second->GetStrProp("Greeting"), "hello");
  EXPECT_EQ(panel->fs->GetVariable("left").AsInteger(), 7);
  EXPECT_EQ(panel->Items[1].second->Left, 7);
  // Item3 still has the 100 from its Rect, so the write to index 1 did not touch its neighbour.
  EXPECT_EQ(panel->Items[2].second->Left, 100);
  EXPECT_EQ(panel->fs->GetVariable("outside").AsInteger(), 0);
  EXPECT_EQ(Var(panel, "far"), "");
  EXPECT_EQ(Var(panel, "below"), "");
}

// A panel wraps when no more than a third of it would stay in sight. For 300 x 90 that is 100
// across and 30 down: from 1810 a step of 10 gives 1820, and 1820 + 100 reaches 1920, so it
// re-enters at -200 with a third showing. Going left from -190 gives -200, which wraps to 1920 -
// 100 = 1820. Vertically the limits work out as -60 and 1050.
TEST(FormSkinScriptMoveTest, MoveSkinFormHVWrapsRoundTheScreen) {
  const TRect screen{0, 0, 1920, 1080};
  struct Case {
    const char* hv;
    int counts, left, top, wantLeft, wantTop;
  } cases[] = {
      {"gotoh", 10, 1750, 5, 1760, 5}, {"gotoh", 10, 1800, 5, 1810, 5},  // 1810 + 100 reaches 1920
      {"gotoh", 10, 1810, 5, -200, 5}, {"gotoh", -10, -180, 5, -190, 5}, {"gotoh", -10, -190, 5, 1820, 5},
      {"gotov", 10, 5, 1030, 5, 1040}, {"gotov", 10, 5, 1040, 5, -60},   {"gotov", -10, 5, -40, 5, -50},
      {"gotov", -10, 5, -50, 5, 1050}, {"gotoh", 0, 1910, 5, 1910, 5},   {"GOTOH", 10, 1750, 5, 1750, 5},
      {"gotox", 10, 1750, 5, 1750, 5},
  };
  // A count of 0 never wraps, not even at 1910, which is past the limit for a moving panel. The
  // direction is matched by exact case, so "GOTOH" leaves the position as it was, just like an
  // unknown word.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.hv) + " " + std::to_string(c.counts) + " at " + std::to_string(c.left) + "," +
                 std::to_string(c.top));
    const TPoint p = TFrmSkin::MovedSkinFormPos(c.hv, c.counts, TRect{c.left, c.top, c.left + 300, c.top + 90}, screen);
    EXPECT_EQ(p.X, c.wantLeft);
    EXPECT_EQ(p.Y, c.wantTop);
  }
}

TEST_F(FormSkinScriptTest, AScriptMovesItsPanelAcrossTheScreen) {
  WriteSkin(
      "procedure Step(n: string); begin MoveSkinFormHV('gotoh', StrToInt(n)); end;\n"
      "begin self.Left := 20; self.Top := 30; end.");
  TFrmSkin* panel = Open();
  EXPECT_EQ(panel->x(), 20);
  EXPECT_EQ(panel->y(), 30);
  // Arguments travel as strings, which is why Step converts its parameter with StrToInt.
  panel->CallScriptFunction("Step", {"10"});
  EXPECT_EQ(panel->x(), 30);
  const int width = DesktopRect().Width();
  panel->move(width - 100, 30);  // a third of 300 left in sight
  // One step further is width - 99, and adding the third of 100 passes the right edge, so the
  // panel re-enters at -200.
  panel->CallScriptFunction("Step", {"1"});
  EXPECT_EQ(panel->x(), -200);
}

// Variables of the script keep their values after the main block has ended, which lets the test
// read what the script saw through self.
TEST_F(FormSkinScriptTest, SelfIsThePanelAsAForm) {
  WriteSkin(
      "var w, h: Integer; hint: string;\n"
      "procedure Hide; begin self.Visible := False; end;\n"
      "begin\n  w := self.Width;\n  h := self.Height;\n  self.Hint := 'a hint';\n  hint := self.Hint;\n"
      "  self.Caption := 'Marquee';\nend.");
  TFrmSkin* panel = Open();
  EXPECT_EQ(panel->fs->GetVariable("w").AsInteger(), 300);
  EXPECT_EQ(panel->fs->GetVariable("h").AsInteger(), 90);
  EXPECT_EQ(Var(panel, "hint"), "a hint");
  EXPECT_EQ(FromQ(panel->windowTitle()), "Marquee");
  EXPECT_TRUE(panel->isVisible());
  panel->CallScriptFunction("Hide", {});
  EXPECT_FALSE(panel->isVisible());
}

TEST_F(FormSkinScriptTest, TheSettingsDialogAndTheRefreshesReachThePanel) {
  std::vector<TFrmSkin*> dialogs;
  // The hook is global and captures a local vector by reference, so it has to be cleared before
  // this test returns.
  g_PanelHooks.ShowSkinSettings = [&](TFrmSkin* Panel) { dialogs.push_back(Panel); };
  WriteSkin(
      "procedure Settings; begin ShowFormSetting; end;\n"
      "procedure Refresh; begin RefreshSkin(True); end;\n"
      "procedure Others; begin RefreshNetWeather; RefreshRSS; RefreshSkin; end;\nbegin end.");
  TFrmSkin* panel = Open();
  // The dialog opens once the script has returned.
  panel->CallScriptFunction("Settings", {});
  EXPECT_TRUE(dialogs.empty());
  RunQueued();
  EXPECT_EQ(dialogs, std::vector<TFrmSkin*>{panel});
  g_PanelHooks.ShowSkinSettings = nullptr;
  // A full refresh reads the items' keys again.
  g_FillCalls.clear();
  panel->CallScriptFunction("Refresh", {});
  // The fill items record their loads in g_FillCalls, so one "Load Item2" means the keys were read
  // exactly once. RefreshSkin without an argument, called from Others below, must not read them at
  // all.
  EXPECT_EQ(std::count(g_FillCalls.begin(), g_FillCalls.end(), "Load Item2"), 1);
  g_FillCalls.clear();
  panel->CallScriptFunction("Others", {});
  EXPECT_EQ(std::count(g_FillCalls.begin(), g_FillCalls.end(), "Load Item2"), 0);
}

TEST_F(FormSkinScriptTest, SkinOnCloseRunsOnceWhileTheItemsAreThere) {
  // Each call adds a line with the first item's text and the second's left.
  WriteSkin(
      "procedure SkinOnClose;\nvar L: TStringList; f: string;\nbegin\n"
      "  f := SkinPath + 'closed.txt';\n  L := TStringList.Create;\n"
      "  if FileExists(f) then L.LoadFromFile(f);\n"
      "  L.Add(GetProperty(0, 'Greeting') + IntToStr(GetPropertyInt(1, 'left')));\n"
      "  L.SaveToFile(f);\n  L.Free;\nend;\n"
      "procedure Greet; begin SetProperty(0, 'Greeting', 'bye'); end;\nbegin end.");
  // "bye50" is the greeting set by Greet followed by the left of Item2. Had the items been
  // destroyed first, the out-of-range defaults would leave just "0". As each run appends a line, a
  // single line also proves a single run.
  const std::string closed = f.Skins() + "s/closed.txt";
  struct Case {
    const char* how;
    std::function<void()> close;
  } cases[] = {{"CloseSkin", [] { CloseSkin("s\\s.ini"); }},
               {"the list cleared", [] { g_SkinsList->Clear(); }},
               {"switched", [this] {
                  f.WriteSkin("t/t.ini", "[system]\r\nWidth=10\r\nHeight=10\r\n");
                  SwitchSkinForm("s\\s.ini", f.Skins() + "t/t.ini");
                }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // SkinOnClose adds to an existing file, so a line left from the previous case would look like
    // a second run.
    DeleteFile(closed);
    Open()->CallScriptFunction("Greet", {});
    c.close();
    EXPECT_EQ(f.Panel("s\\s.ini"), nullptr);
    EXPECT_EQ(ReadBytes(closed), "bye50\r\n");
    // Clearing the list closes whatever is still open, such as the skin switched to, and must not
    // run SkinOnClose again for the panel that is already closed.
    g_SkinsList->Clear();
    EXPECT_EQ(ReadBytes(closed), "bye50\r\n");
  }
}

TEST_F(FormSkinScriptTest, APanelClosesSwitchesOrRebuildsItselfFromItsScriptAfterTheCallReturns) {
  f.WriteSkin("t/t.ini", "[system]\r\nWidth=10\r\nHeight=10\r\n");
  // Each script goes on using the panel after asking for the change, so destroying it at once
  // would pull the object away from the running script. Both ways in are covered: the main block,
  // which runs during Open, and a routine called later. An empty open means that neither skin may
  // be left.
  struct Case {
    const char* script;
    bool fromCall;     // from a routine called by the panel, else the main block
    const char* open;  // the panel open in the end
  } cases[] = {
      {"begin self.Close; self.Caption := 'after'; end.", false, ""},
      {"procedure Go; begin self.Close; self.Caption := 'after'; end;\nbegin end.", true, ""},
      {"begin SwitchSkinForm(SkinName, 't\\t.ini'); self.Caption := 'after'; end.", false, "t\\t.ini"},
      {"procedure Go; begin SwitchSkinForm(SkinName, 't/t.ini'); SetProperty(0, 'a', 'b'); end;\nbegin end.", true,
       "t\\t.ini"},
      // Outside the skins folder: nothing happens.
      {"begin SwitchSkinForm(SkinName, '/etc/hosts'); end.", false, "s\\s.ini"},
      // A skin that is not there: the panel stays.
      {"begin SwitchSkinForm(SkinName, 'missing\\m.ini'); end.", false, "s\\s.ini"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    WriteSkin(c.script);
    TFrmSkin* panel = Open();
    ASSERT_NE(panel, nullptr);
    if (c.fromCall) panel->CallScriptFunction("Go", {});
    // The panel and its script are still there when the script returns.
    EXPECT_EQ(f.Panel("s\\s.ini"), panel);
    RunQueued();
    // Wrapping c.open in std::string compares the text; two plain char pointers would compare
    // addresses.
    EXPECT_EQ(f.Panel("s\\s.ini") != nullptr, std::string(c.open) == "s\\s.ini");
    EXPECT_EQ(f.Panel("t\\t.ini") != nullptr, std::string(c.open) == "t\\t.ini");
    g_SkinsList->Clear();
  }
}

TEST_F(FormSkinScriptTest, InitSkinFromTheScriptRebuildsTheItemsOnceTheScriptReturns) {
  WriteSkin("procedure Rebuild; begin InitSkin; SetProperty(0, 'Greeting', 'old items'); end;\nbegin end.");
  TFrmSkin* panel = Open();
  // This pointer is good only until RunQueued, which replaces the items. After that the test looks
  // at the new item's empty Greeting instead of comparing addresses, since a new item could be
  // given the old one's memory.
  TItem* before = panel->Items[0].second.get();
  panel->CallScriptFunction("Rebuild", {});
  EXPECT_EQ(panel->Items[0].second.get(), before);
  EXPECT_EQ(before->GetStrProp("Greeting"), "old items");
  RunQueued();
  ASSERT_EQ(panel->Items.size(), 3u);
  EXPECT_EQ(panel->Items[0].second->GetStrProp("Greeting"), "");
  EXPECT_TRUE(panel->ScriptReady);
  EXPECT_TRUE(panel->fs->FunctionExists("Rebuild"));  // the same script
}

TEST_F(FormSkinScriptTest, APanelIsNotSetUpAgainWhileItsMainBlockRuns) {
  // A host routine of the global unit that reloads the panel at once.
  static std::function<void()> reload;
  // A static initializer runs once per process, so repeating the test does not add the routine to
  // the global unit again. The routine does nothing while reload is empty.
  static const bool registered = [] {
    auto lib = std::make_shared<script::Library>();
    lib->AddFunction("procedure TestReloadPanel", [](script::Call&) {
      if (reload) reload();
    });
    script::AddToGlobalUnit(lib);
    return true;
  }();
  ASSERT_TRUE(registered);
  // The panel is looked up by name while its main block runs, so it must already be in the list by
  // then. If this nested InitSkin started the script afresh, the main block would call
  // TestReloadPanel again and never come to an end.
  reload = [this] { f.Panel("s\\s.ini")->InitSkin(); };
  WriteSkin("var after: string;\nbegin\n  TestReloadPanel;\n  after := 'went on';\nend.");
  TFrmSkin* panel = Open();
  // The function holds this fixture's pointer but lives in a static, so it is emptied before the
  // fixture is gone.
  reload = nullptr;
  ASSERT_NE(panel->fs, nullptr);
  EXPECT_EQ(Var(panel, "after"), "went on");
  EXPECT_TRUE(panel->ScriptReady);
  EXPECT_EQ(panel->Items.size(), 3u);
}

TEST_F(FormSkinScriptTest, AScriptWritesOnlyInItsSkinsFolderAndReadsTheShippedFilesBesides) {
  const std::string outside = f.Skins() + "../outside.txt";
  // Their contents are compared byte for byte at the end, so a write that went through fails the
  // test even if the script was told it had been refused.
  const std::map<std::string, std::string> userFiles = {
      {g_DataPath + "data.dat", "the event store"},
      {g_DataPath + "ShortNote.ini", "[notes]\r\n"},
      {g_DataPath + "radio.ini", "[radio]\r\n"},
      {g_AppPath + "Tandrel.ini", "[system]\r\nPassword=x\r\n"},
      {g_AppPath + "Lang/English/language.ini", "[TFrmMain]\r\n"},
      {g_ResPath + "shipped.txt", "shipped\r\n"},
      {f.Skins() + "other/other.ini", "[system]\r\n"},
  };
  for (const auto& [name, bytes] : userFiles) {
    ForceDirectories(ExtractFilePath(name));
    WriteBytes(name, bytes);
  }
  const std::string state = ReadBytes(g_SkinIniFile);
  // Reading is wider than writing: the shipped resources and language files, the skin state file
  // and radio.ini can be read but not changed. Being in the data folder is not enough, as data.dat
  // and ShortNote.ini there are closed to reading too.
  struct Case {
    std::string statement;
    bool allowed;
  } cases[] = {
      {"L.SaveToFile(SkinPath + 'mine.txt')", true},
      {"L.SaveToFile(DataPath + 'data.dat')", false},
      {"L.SaveToFile(DataPath + 'new.txt')", false},
      {"L.SaveToFile(SkinPath + '../other/other.ini')", false},
      {"L.SaveToFile(SkinPath + '../../outside.txt')", false},
      {"L.SaveToFile('" + outside + "')", false},
      {"L.SaveToFile('/tmp/tandrel-script-test.txt')", false},
      {"I := TIniFile.Create('" + g_SkinIniFile + "'); I.WriteString('x', 'y', 'z')", false},
      {"I := TIniFile.Create(DataPath + 'ShortNote.ini'); I.WriteString('x', 'y', 'z')", false},
      {"I := TIniFile.Create('" + outside + "'); I.WriteString('x', 'y', 'z')", false},
      {"I := TIniFile.Create('" + g_SkinIniFile + "'); I.ReadString('x', 'y', '')", true},
      {"L.LoadFromFile(SkinWMPiniFile)", true},
      {"L.LoadFromFile(ResPath + 'shipped.txt')", true},
      {"L.LoadFromFile('" + g_AppPath + "Lang/English/language.ini')", true},
      {"L.LoadFromFile(DataPath + 'data.dat')", false},
      {"L.LoadFromFile(DataPath + 'ShortNote.ini')", false},
      {"L.LoadFromFile('" + g_AppPath + "Tandrel.ini')", false},
      {"L.LoadFromFile('/etc/passwd')", false},
      {"I := TIniFile.Create('/etc/os-release'); I.ReadString('a', 'b', '')", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    // Only EStreamError counts as a refusal. Any other exception leaves result empty, which
    // matches neither expected word and fails the case.
    WriteSkin(
        "var L: TStringList; I: TIniFile; result: string;\nbegin\n  L := TStringList.Create;\n"
        "  L.Text := 'written';\n  try\n    " +
        c.statement +
        ";\n    result := 'done';\n"
        "  except\n    on E: EStreamError do result := 'refused';\n  end;\nend.");
    TFrmSkin* panel = Open();
    EXPECT_EQ(Var(panel, "result"), c.allowed ? "done" : "refused");
    CloseSkin("s\\s.ini");
  }
  EXPECT_EQ(ReadBytes(f.Skins() + "s/mine.txt"), "written\r\n");
  for (const auto& [name, bytes] : userFiles) EXPECT_EQ(ReadBytes(name), bytes) << name;
  // The default "-" comes back only if the key is absent, so the refused WriteString left nothing
  // in the state file.
  EXPECT_EQ(win::GetPrivateProfileString("x", "y", "-", g_SkinIniFile), "-");
  EXPECT_FALSE(FileExists(g_DataPath + "new.txt"));
  EXPECT_FALSE(FileExists(outside));
  EXPECT_FALSE(FileExists("/tmp/tandrel-script-test.txt"));
}

// Here SkinPath is the skins folder itself, so allowing whatever lies below it would open up the
// other skins as well. Only files directly beside the skin may be written.
TEST_F(FormSkinScriptTest, AScriptOfASkinInTheSkinsFolderItselfWritesOnlyBesideItsSkin) {
  ForceDirectories(f.Skins() + "other");
  WriteBytes(f.Skins() + "other/other.ini", "[system]\r\n");
  f.WriteSkin("r.ini", "[system]\r\nWidth=40\r\nHeight=20\r\nOnLoad=r.tnp\r\n");
  WriteBytes(f.Skins() + "r.tnp",
             "var L: TStringList; Results: string;\n"
             "procedure Put(FileName: string);\n"
             "begin\n  try L.SaveToFile(FileName); Results := Results + '+'; except Results := Results + '-'; end;\nend;\n"
             "begin\n  L := TStringList.Create;\n  L.Text := 'root';\n"
             "  Put(SkinPath + 'mine.txt');\n  Put(SkinPath + 'other/other.ini');\n  Put(SkinPath + 'other/new.txt');\nend.");
  ASSERT_TRUE(OpenSkin("r.ini", false));
  TFrmSkin* panel = f.Panel("r.ini");
  ASSERT_NE(panel, nullptr);
  // One sign for each Put, in order: its own file is written, overwriting another skin's ini is
  // refused, and so is creating a new file in that skin's folder.
  EXPECT_EQ(Var(panel, "Results"), "+--");
  EXPECT_EQ(ReadBytes(f.Skins() + "other/other.ini"), "[system]\r\n");
  EXPECT_FALSE(FileExists(f.Skins() + "other/new.txt"));
}

// These names are not declared for panel scripts, so compiling fails and nothing of the script
// runs. That makes it a compile error with a balloon, not an error at run time.
TEST_F(FormSkinScriptTest, APanelScriptCannotStartAProgram) {
  const char* calls[] = {"WinExec('xterm', 1)",    "ShellExecute(0, 'open', 'xterm', '', '', 1)",
                         "CreateProcess('xterm')", "Exec('xterm')",
                         "RunProgram('xterm')",    "OpenURL('file:///')"};
  for (const char* call : calls) {
    SCOPED_TRACE(call);
    balloons.Shown.clear();
    WriteSkin(std::string("begin ") + call + "; end.");
    TFrmSkin* panel = Open();
    EXPECT_EQ(panel->fs, nullptr);
    ASSERT_EQ(balloons.Shown.size(), 1u);
    EXPECT_TRUE(balloons.Shown[0].Text.starts_with("Undeclared identifier")) << balloons.Shown[0].Text;
    CloseSkin("s\\s.ini");
  }
}

TEST_F(FormSkinScriptTest, ARunawayScriptIsStoppedWithOneBalloonAndThePanelGoesOnWithoutIt) {
  // run is null where the main block itself runs away, because Open has then already triggered the
  // stop. The memory case keeps adding a text of a million characters to a list, so it meets the
  // memory limit before its steps are used up.
  struct Case {
    const char* name;
    const char* script;
    std::function<void(TFrmSkin*)> run;
    const char* message;
  } cases[] = {
      {"main block", "begin while True do ; end.", nullptr, "Step budget exhausted"},
      {"called routine", "procedure Spin; begin repeat until False; end;\nbegin end.",
       [](TFrmSkin* p) {
         p->CallScriptFunction("Spin", {});
         // The repeated call must not bring a second balloon; the count is checked further down.
         p->CallScriptFunction("Spin", {});
       },
       "Step budget exhausted"},
      {"timer",
       "var T: TTimer;\nprocedure Spin(Sender: TObject); begin while True do ; end;\n"
       "begin T := TTimer.Create(self); T.Interval := 10; T.OnTimer := Spin; T.Enabled := True; end.",
       [](TFrmSkin*) { vcl::WaitUntil([] { return false; }, 0ms); }, "Step budget exhausted"},
      {"memory",
       "procedure Grow; var L: TStringList; s: string;\n"
       "begin SetLength(s, 1000000); L := TStringList.Create; while True do L.Add(s); end;\nbegin Grow; end.",
       nullptr, "Out of memory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    balloons.Shown.clear();
    WriteSkin(c.script);
    const auto start = std::chrono::steady_clock::now();
    TFrmSkin* panel = Open();
    ASSERT_NE(panel, nullptr);
    if (c.run) c.run(panel);
    ASSERT_TRUE(vcl::WaitUntil([&] { return !balloons.Shown.empty(); }, 20s));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
    EXPECT_EQ(balloons.Shown[0].Title, GetLangString("rsAppName"));
    // Just the message and the start of the position are compared, as the place where a loop is
    // stopped is not fixed.
    EXPECT_TRUE(balloons.Shown[0].Text.starts_with(std::string(c.message) + " Pos:")) << balloons.Shown[0].Text;
    // The script is gone once the stop has unwound; the panel stays.
    ASSERT_TRUE(vcl::WaitUntil(
        [&] { return panel->fs && !panel->fs->FunctionExists("Spin") && !panel->fs->FunctionExists("Grow"); }, 5s));
    RunQueued();
    // Spin is no longer declared at this point, so the call is ignored like that of any unknown
    // routine and the balloon count stays at one.
    panel->CallScriptFunction("Spin", {});
    EXPECT_EQ(balloons.Shown.size(), 1u);
    EXPECT_EQ(f.Panel("s\\s.ini"), panel);
    EXPECT_TRUE(panel->isVisible());
    CloseSkin("s\\s.ini");
  }
}

TEST_F(FormSkinScriptTest, ScriptFunctionsAreCalledOnlyWhenTheScriptDeclaresThem) {
  WriteSkin(
      "var heard: string;\n"
      "function GetScriptParams(Text: string): string; begin Result := Text + '!'; end;\n"
      "procedure Hello(Who, What: string); begin heard := Who + ' ' + What; end;\n"
      "procedure Boom(s: string); begin raise Exception.Create(s); end;\nbegin end.");
  TFrmSkin* panel = Open();
  EXPECT_EQ(panel->GetScriptParams("abc"), "abc!");
  panel->CallScriptFunction("Hello", {"a", "b"});
  EXPECT_EQ(Var(panel, "heard"), "a b");
  // Hello takes two texts. The call with one fails before heard is assigned, so "a b" from the
  // call before remains. This failure and the exception raised in Boom stay silent, unlike a
  // runaway script, which shows a balloon.
  panel->CallScriptFunction("Hello", {"only one"});  // a failed call changes nothing
  panel->CallScriptFunction("Boom", {"x"});
  panel->CallScriptFunction("Missing", {});
  EXPECT_EQ(Var(panel, "heard"), "a b");
  EXPECT_TRUE(balloons.Shown.empty());

  WriteBytes(
      f.Skins() + "s/s.tnp",
      "function GetScriptParams(Text: string): string; begin Result := Copy(Text, 1, 1 div 0); end;\nbegin end.");
  // InitSkin keeps a script that is ready, so the flag has to be reset before the changed file is
  // read. The new function compiles and fails only when called, by dividing by zero, and the
  // caller then gets an empty text.
  panel->ScriptReady = false;
  panel->InitSkin();
  EXPECT_EQ(panel->GetScriptParams("abc"), "");
  // The script file is still on disk; it is the missing OnLoad key that leaves the panel without a
  // script, and GetScriptParams has to cope with the null fs.
  WriteSkin("", "");
  panel->ScriptReady = false;
  panel->InitSkin();
  EXPECT_EQ(panel->fs, nullptr);
  EXPECT_EQ(panel->GetScriptParams("abc"), "");
}

TEST_F(FormSkinScriptTest, ButtonsCallTheScriptsRoutinesByNameWithOrWithoutAText) {
  f.WritePicture("s/btn.png", 90, 10, Qt::blue);
  // The picture is 90 wide and NumOfComponents is 3, so one part is 30 wide, the width of each
  // button's Rect.
  const auto button = [](const std::string& Section, const std::string& Rect, const std::string& Command) {
    return "[" + Section + "]\r\nType=button\r\nRect=" + Rect + "\r\nCommand=" + Command +
           "\r\nBitmapName=btn.png\r\nNumOfComponents=3\r\n";
  };
  const std::string buttons = button("Item4", "0/20/30/10", "<!Script=Hello>") +
                              button("Item5", "30/20/30/10", "<!Script=Say(some text, with (parens))>") +
                              button("Item6", "60/20/30/10", "<!Script=Missing(x)>") +
                              button("Item7", "0/40/30/10", "<!Script=Bye>") +
                              button("Item8", "30/40/30/10", "<!Script=Spin>");
  WriteSkin(
      "var heard: string;\n"
      "procedure Hello; begin heard := heard + '[hello]'; end;\n"
      "procedure Say(s: string); begin heard := heard + '[' + s + ']'; end;\n"
      "procedure Bye; begin self.Close; heard := 'bye'; end;\n"
      "procedure Spin; begin while True do ; end;\nbegin end.",
      "s.tnp", buttons);
  // Each point falls inside one button: 35,25 is within 30/20/30/10, which is Item5. Its text
  // contains a comma and parentheses and must arrive whole as a single parameter. Missing is
  // ignored without a balloon, and Bye still finishes its assignment after self.Close.
  struct Case {
    TPoint at;
    const char* heard;  // right after the press
    bool open;          // once the handler has returned
    size_t balloons;
  } cases[] = {
      {{5, 25}, "[hello]", true, 0}, {{35, 25}, "[some text, with (parens)]", true, 0},
      {{65, 25}, "", true, 0},       {{5, 45}, "bye", false, 0},
      {{35, 45}, "", true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.at.X) + "," + std::to_string(c.at.Y));
    balloons.Shown.clear();
    TFrmSkin* panel = Open();
    ASSERT_TRUE(panel->ButtonCommand(c.at, 1));
    // The two calls together must run the routine once; a second run would leave "[hello][hello]"
    // in heard.
    panel->ButtonCommand(c.at, 2);
    EXPECT_EQ(f.Panel("s\\s.ini"), panel);
    EXPECT_EQ(Var(panel, "heard"), c.heard);
    // Closing the panel for Bye and showing the balloon for Spin may both wait in the queue, so
    // they are checked only after it has run.
    RunQueued();
    EXPECT_EQ(f.Panel("s\\s.ini") != nullptr, c.open);
    EXPECT_EQ(balloons.Shown.size(), c.balloons);
    CloseSkin("s\\s.ini");
  }
}

}  // namespace
