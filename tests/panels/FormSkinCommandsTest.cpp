/*
 * Opens small skin panels from ini text, sends presses and releases to their buttons and checks
 * what the button commands did. Each test writes a skin through Open or OpenButton, calls
 * ButtonCommand with 1 for the press and 2 for the release, then reads the button's State, the ini
 * files, the globals or the recorded calls. Programs, the shell, sounds, message boxes, the mixer
 * and the clock are replaced by recorders and fakes, and dialogs by g_PanelHooks. Commands that
 * close or replace their own panel are queued, so those tests run the event loop before they look.
 * The stopwatch tests move the clock and its ticker by hand.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QPointer>

#include "events/uXml.h"
#include "panels/FormSkin.h"
#include "panels/uItemButton.h"
#include "panels/uItemTimer.h"
#include "panels/uPanelGlobals.h"
#include "panels/uPanelHooks.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Timer.h"
#include "platform/win/Profile.h"
#include "platform/win/Shell.h"
#include "tests/FakeMixer.h"
#include "tests/panels/PanelTestSupport.h"
#include "wkUnits/funVolume.h"
#include "wkUnits/wkAppServices.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkHolidays.h"

namespace {

// An item with typed text, as the edit and SMS items have: its key "Typed".
class TTypedItem : public TItem {
 public:
  using TItem::TItem;
  // The base class reads its own keys first, then the typed text is added; without a Typed key it
  // is empty. EditText hands it to the commands that take text from an item.
  void LoadFromSkin() override {
    TItem::LoadFromSkin();
    typed_ = win::TIniFile(IniFile).ReadString(Section, "Typed", "");
  }
  std::string EditText() const override { return typed_; }

 private:
  std::string typed_;
};

// Keeps the sounds and messages a command asks for instead of playing or showing them. MessageBox
// answers 1 at once, so a command that asks does not wait for a user.
class TRecordingServices : public TAppServices {
 public:
  void ShowBalloon(const std::string&, const std::string&, int) override {}
  void PlaySoundFile(const std::string& FileName) override { Played.push_back(FileName); }
  void StopSound() override {}
  int MessageBox(const std::string& Msg, const std::string&, bool) override {
    Boxes.push_back(Msg);
    return 1;
  }
  std::vector<std::string> Played, Boxes;
};

struct TStarted {
  std::string Program;
  std::vector<std::string> Args;
  // EXPECT_EQ on two vectors of TStarted needs this; it compares the program and then the
  // arguments in order.
  bool operator==(const TStarted&) const = default;
};

// Rect is left/top/width/height, so 20/0/30/10 reaches from x 20 to x 50. NumOfComponents=3 gives
// the button a hover look, which the release checks depend on.
std::string Button(const std::string& Section, const std::string& Rect, const std::string& Command) {
  return "[" + Section + "]\r\nType=button\r\nRect=" + Rect + "\r\nCommand=" + Command +
         "\r\nBitmapName=btn.png\r\nNumOfComponents=3\r\n";
}

// Gives each test a skins folder of its own, recorders in place of the outside world and known
// starting values for the globals. The ini file and the data folder lie beside the skins folder,
// not in it.
class CommandsTest : public testing::Test {
 protected:
  void SetUp() override {
    g_IniFile = f.Skins() + "../Tandrel.ini";
    g_DataPath = f.Skins() + "../data/";
    ForceDirectories(g_DataPath);
    // The two test item types differ in their kind, ikEdit and ikSMSEdit, so that both ways a
    // command names typed text, Edit_Item5 and EditItem0_SMS0EditText, find an item here.
    RegisterItemClass("typededit", {ikEdit, [](const std::string&, const std::string& Ini, int W, int H) {
                                      return std::make_unique<TTypedItem>(Ini, W, H);
                                    }});
    RegisterItemClass("typedsms", {ikSMSEdit, [](const std::string&, const std::string& Ini, int W, int H) {
                                     return std::make_unique<TTypedItem>(Ini, W, H);
                                   }});
    f.WritePicture("c/btn.png", 30, 10, Qt::blue);
    // Both recorders return true, so the commands take the opening or the start as done.
    win::InstallShellOpener([this](const std::string& Target) {
      opened.push_back(Target);
      return true;
    });
    win::InstallProgramStarter([this](const std::string& Program, const std::vector<std::string>& Args) {
      started.push_back({Program, Args});
      return true;
    });
    InstallAppServices(&services);
    InstallClock(&clock);
    // The panel date is in 2024 while the fake clock stands in 2026, so a result shows which of
    // the two a command or a macro used.
    g_CurDate = EncodeDate(2024, 1, 31);
    g_Volume = 0;
    g_Mute = false;
    g_NoteIndex = g_NoteCount = 1;
  }
  // The opener and the starter capture this, and the hooks set by tests capture locals by
  // reference. They are taken out here, as are the pointers to services and clock, before those
  // objects go.
  void TearDown() override {
    g_RadioSkinFile.clear();
    g_AutoLog = false;
    g_LogFile.clear();
    g_PanelHooks = TPanelHooks{};
    win::InstallShellOpener(nullptr);
    win::InstallProgramStarter(nullptr);
    InstallAppServices(nullptr);
    InstallClock(nullptr);
  }

  // Opens skins/c/c.ini with Ini after a 100 x 40 panel's [system].
  TFrmSkin* Open(const std::string& Ini) {
    // Tests with a table call this once for each case, writing the same file again, so they must
    // go on with the panel returned last. The opening is checked with EXPECT_TRUE because a fatal
    // ASSERT cannot stand in a function that returns a value.
    f.WriteSkin("c/c.ini", "[system]\r\nWidth=100\r\nHeight=40\r\n" + Ini);
    EXPECT_TRUE(OpenSkin("c\\c.ini", false));
    return f.Panel("c\\c.ini");
  }
  // A panel with one button of Command over 0/0/30/10; pressed (and released)
  // at (5, 5).
  TFrmSkin* OpenButton(const std::string& Command, const std::string& More = "") {
    return Open(Button("Item1", "0/0/30/10", Command) + More);
  }
  // Index counts in the panel's list of buttons, not in its Items. A missing index throws, and an
  // entry that is not a TItemButton gives null.
  static TItemButton* ButtonOf(TFrmSkin* Panel, size_t Index = 0) {
    return dynamic_cast<TItemButton*>(Panel->Buttons.at(Index).second);
  }
  // The panel has to outlive the press, because the release goes to the same pointer. Commands
  // that close the panel keep to this by waiting until the handler has returned.
  static void Click(TFrmSkin* Panel, TPoint Pt = {5, 5}) {
    Panel->ButtonCommand(Pt, 1);
    Panel->ButtonCommand(Pt, 2);
  }

  TPanelFixture f;
  TFakeClock clock{EncodeDate(2026, 6, 15) + EncodeTime(9, 30, 0, 0)};
  TRecordingServices services;
  TFakeMixer mixer;
  // Bound to the fake's entry when the fixture is made, so it has to be declared after mixer.
  // Tests set Raw as if the user had moved the slider and read Sets for what the code wrote.
  TFakeMixerControl& master = mixer.Controls["Master"];
  std::vector<std::string> opened;
  std::vector<TStarted> started;
};

TEST_F(CommandsTest, TheLaterOfOverlappingButtonsTakesThePressAndOnlyButtonsAnswer) {
  // Item1 covers x 0 to 30 and Item2 x 20 to 50, so they share 20 to 30. At x 20 and 25 the second
  // one answers; at x 5 there is just the first.
  TFrmSkin* panel = Open(Button("Item1", "0/0/30/10", "<!Run=http://a.example/>") +
                         Button("Item2", "20/0/30/10", "<!Run=http://b.example/>"));
  struct Case {
    // (30, 10) lies on the right and bottom edge of the shared part and still counts as a hit. One
    // pixel further out, as with (51, 5) or (5, 11), the point misses.
    TPoint pt;
    bool hit;
    const char* opened;
  } cases[] = {{{25, 5}, true, "http://b.example/"},
               {{20, 0}, true, "http://b.example/"},
               {{5, 5}, true, "http://a.example/"},
               {{30, 10}, true, "http://b.example/"},
               {{51, 5}, false, nullptr},
               {{5, 11}, false, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.pt.X) + "," + std::to_string(c.pt.Y));
    opened.clear();
    EXPECT_EQ(panel->ButtonCommand(c.pt, 1), c.hit);
    EXPECT_EQ(opened, c.opened ? std::vector<std::string>{c.opened} : std::vector<std::string>{});
    // A press command does nothing at the release.
    EXPECT_EQ(panel->ButtonCommand(c.pt, 2), c.hit);
    EXPECT_EQ(opened.size(), c.opened ? 1u : 0u);
  }
}

// A step by month or year keeps the day where it can and otherwise takes the last day of the new
// month: 31 January 2024 goes to 29 February, 31 January 2023 to the 28th. The marks are built
// again when the step lands in another month or year, so 30 to 31 January keeps them. A command in
// the wrong case leaves the date alone, though the button still takes the press.
TEST_F(CommandsTest, DateCommandsMoveThePanelDateAndAreMatchedWithCase) {
  // The store is empty, so marks built again leave an empty list. The made-up old mark survives
  // just where nothing was rebuilt.
  TEventDB store(f.Skins() + "../data.dat");
  g_EventDB = &store;
  // (command, from, to, whether the month's marks are built again)
  struct Case {
    const char* command;
    TDateTime from, to;
    bool rebuilt;
  } cases[] = {
      {"<!DayCal_NextDay>", EncodeDate(2024, 1, 31), EncodeDate(2024, 2, 1), true},
      {"<!DayCal_NextDay>", EncodeDate(2024, 1, 30), EncodeDate(2024, 1, 31), false},
      {"<!DayCal_PrevDay>", EncodeDate(2024, 3, 1), EncodeDate(2024, 2, 29), true},
      {"<!MonthCal_NextMonth>", EncodeDate(2024, 1, 31), EncodeDate(2024, 2, 29), true},
      {"<!MonthCal_NextMonth>", EncodeDate(2023, 1, 31), EncodeDate(2023, 2, 28), true},
      {"<!MonthCal_PrevMonth>", EncodeDate(2024, 3, 31), EncodeDate(2024, 2, 29), true},
      {"<!MonthCal_NextWeek>", EncodeDate(2024, 12, 28), EncodeDate(2025, 1, 4), true},
      {"<!MonthCal_PrevWeek>", EncodeDate(2024, 3, 3), EncodeDate(2024, 2, 25), true},
      {"<!MonthCal_NextYear>", EncodeDate(2024, 2, 29), EncodeDate(2025, 2, 28), true},
      {"<!MonthCal_PrevYear>", EncodeDate(2024, 5, 1), EncodeDate(2023, 5, 1), true},
      {"<!MonthCal_GotoToday>", EncodeDate(2024, 5, 1), EncodeDate(2026, 6, 15) + EncodeTime(9, 30, 0, 0), true},
      {"<!daycal_nextday>", EncodeDate(2024, 5, 1), EncodeDate(2024, 5, 1), false},
      {"<!DayCal_NEXTDAY>", EncodeDate(2024, 5, 1), EncodeDate(2024, 5, 1), false},
      {"<!MonthCal_Next>", EncodeDate(2024, 5, 1), EncodeDate(2024, 5, 1), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    TFrmSkin* panel = OpenButton(c.command);
    // The date and the old mark are set after the opening, so that what the checks find was done
    // by the press alone.
    g_CurDate = c.from;
    RemindDayList.Clear();
    RemindDayList.Add("1.1=old mark");
    EXPECT_TRUE(panel->ButtonCommand({5, 5}, 1));
    // TDateTime is a floating point number of days, so the two are compared in whole milliseconds
    // to keep rounding out of it.
    EXPECT_EQ(DateTimeToMilliseconds(g_CurDate), DateTimeToMilliseconds(c.to));
    EXPECT_EQ(RemindDayList.Count(), c.rebuilt ? 0 : 1);
  }
  // The store is a local of this test, so the global pointer has to be dropped before the test
  // returns.
  g_EventDB = nullptr;
  RemindDayList.Clear();
}

TEST_F(CommandsTest, AMonthStepPressesItsButtonOnlyWhenThePanelHasACalendar) {
  // With a calendar on the panel the press sets State to 1, pressed; without one the button stays
  // at 0, normal. The release leads to 2, hover, in both cases.
  for (const bool calendar : {true, false}) {
    SCOPED_TRACE(calendar);
    TFrmSkin* panel =
        OpenButton("<!MonthCal_NextMonth>", calendar ? "[Item2]\r\nType=monthcal\r\nRect=0/10/100/30\r\n" : "");
    panel->ButtonCommand({5, 5}, 1);
    EXPECT_EQ(ButtonOf(panel)->State, calendar ? 1 : 0);
    // The release shows the hover picture.
    panel->ButtonCommand({5, 5}, 2);
    EXPECT_EQ(ButtonOf(panel)->State, 2);
  }
}

TEST_F(CommandsTest, AReleaseKeepsAButtonThatIsDown) {
  // With two or three cells in the picture a release ends at 2, the hover look, unless the button
  // was at 3, down, which stays. With one cell there is no hover look, so State stays 0.
  struct Case {
    uint8_t before, after;
    int cells;
  } cases[] = {{0, 2, 3}, {1, 2, 3}, {2, 2, 3}, {3, 3, 3}, {0, 2, 2}, {0, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.before) + " with " + std::to_string(c.cells));
    TFrmSkin* panel = Open(
        "[Item1]\r\nType=button\r\nRect=0/0/30/10\r\nCommand=plain\r\nBitmapName=btn.png\r\n"
        "NumOfComponents=" +
        std::to_string(c.cells) + "\r\n");
    ButtonOf(panel)->State = c.before;
    EXPECT_TRUE(panel->ButtonCommand({5, 5}, 2));
    EXPECT_EQ(ButtonOf(panel)->State, c.after);
  }
}

TEST_F(CommandsTest, ASkinSwitchRunsAfterTheHandlerAndStaysInTheSkinsFolder) {
  f.WriteSkin("c/other.ini", "[system]\r\nWidth=50\r\nHeight=20\r\n");
  f.WriteSkin("../outside.ini", "[system]\r\nWidth=50\r\nHeight=20\r\n");
  TFrmSkin* panel = OpenButton("<!SkinFile=other.ini>");
  // A QPointer turns null when its object is deleted, so it can be asked about the panel after the
  // raw pointer has gone stale.
  QPointer<TFrmSkin> watch(panel);
  EXPECT_TRUE(panel->ButtonCommand({5, 5}, 1));
  // Still there while the handler runs; the switch follows.
  EXPECT_EQ(f.Panel("c\\c.ini"), panel);
  EXPECT_TRUE(ProcessEventsUntil([&] { return f.Panel("c\\other.ini") != nullptr; }));
  EXPECT_TRUE(watch.isNull());
  EXPECT_EQ(f.Panel("c\\c.ini"), nullptr);

  g_LogFile = f.Skins() + "../Tandrel.log";
  g_AutoLog = true;
  // From the folder c the first target leads to outside.ini beside the skins folder. That file was
  // written above, so it is refused for its place and not for being missing. The last target would
  // lie inside the folder but does not exist, and it gets the same line in the log.
  for (const char* target : {"../../outside.ini", "../../../../../../etc/passwd", "missing.ini"}) {
    SCOPED_TRACE(target);
    TFrmSkin* refused = OpenButton(std::string("<!SkinFile=") + target + ">");
    refused->ButtonCommand({5, 5}, 1);
    EXPECT_TRUE(ProcessEventsUntil([&] {
      return FileExists(g_LogFile) &&
             ReadBytes(g_LogFile).find("refused, not a skin file in the skins folder: " + refused->SkinPath + target) !=
                 std::string::npos;
    }));
    // What the command queued has run once a later action has.
    bool flushed = false;
    // Waiting for the log line alone would not show that no switch follows it. Queued actions run
    // in order, so once this one has run the command's own has run too.
    QueuePanelAction(refused, [&flushed](TFrmSkin*) { flushed = true; });
    ASSERT_TRUE(ProcessEventsUntil([&] { return flushed; }));
    EXPECT_EQ(f.Panel("c\\c.ini"), refused);
    // The two open skins are other.ini from the first switch and the refused c.ini. A switch that
    // went through would have replaced c.ini.
    EXPECT_EQ(g_SkinsList->Count(), 2);
  }
}

TEST_F(CommandsTest, APanelClosingItselfGoesAfterTheHandler) {
  // The panel has to go with each value of the effect setting. Click also sends a release after
  // the closing press, so the panel must still be there for it.
  for (const uint16_t effect : {0, 1, 2}) {
    SCOPED_TRACE(effect);
    SkinFormAniEffect = effect;
    TFrmSkin* panel = OpenButton("<!Form_Close>");
    QPointer<TFrmSkin> watch(panel);
    Click(panel);
    EXPECT_FALSE(watch.isNull());
    EXPECT_TRUE(ProcessEventsUntil([&] { return watch.isNull(); }));
    EXPECT_EQ(f.Panel("c\\c.ini"), nullptr);
  }
}

TEST_F(CommandsTest, RunTargetsStartProgramsWithTheirArgumentsAndOpenTheRest) {
  const std::string tool = f.Skins() + "tool";
  WriteBytes(tool, "#!/bin/true\n");
  // The execute permission decides here: tool is started as a program with its arguments, while
  // notes.txt, which has none, is opened and its /p is dropped.
  ASSERT_EQ(chmod(NativePath(tool).c_str(), 0700), 0);
  WriteBytes(f.Skins() + "notes.txt", "x");
  // The text holds a space, an ampersand, a semicolon, quotes, a character outside ASCII and
  // something that looks like a macro, so a step that splits, encodes or expands it shows in the
  // result.
  const std::string typedKeys =
      "[Item5]\r\nType=typededit\r\nTyped=a b&c;\"d\" 中 <#Year>\r\n"
      "[Item0]\r\nType=typedsms\r\nTyped=hello you\r\n";
  // Each case gives what must reach the opener and what must reach the starter. A program's
  // command line is split at spaces with quotes keeping "a b" together, while c;d and $(id) arrive
  // as plain arguments. Typed text is put in after the splitting, so the whole of it stays one
  // argument behind /q= despite its spaces. Outside a web address it is not percent-encoded.
  struct Case {
    std::string command;
    std::vector<std::string> opened;
    std::vector<TStarted> started;
  } cases[] = {
      // Typed text goes into an address percent-encoded; the skin's own
      // macros are expanded, the typed ones are not.
      {"<!Run=https://find.example/s?y=<#Year>&q=<#Edit_Item5>>",
       {"https://find.example/s?y=2026&q=a%20b%26c%3B%22d%22%20%E4%B8%AD%20%3C%23Year%3E"},
       {}},
      {"<!Run=https://find.example/?m=<#EditItem0_SMS0EditText>>", {"https://find.example/?m=hello%20you"}, {}},
      {"<!Run=" + tool + " /x \"a b\" c;d $(id) <#Year>>", {}, {{tool, {"/x", "a b", "c;d", "$(id)", "2026"}}}},
      {"<!Run=" + tool + " /q=<#Edit_Item5> /n>", {}, {{tool, {"/q=a b&c;\"d\" 中 <#Year>", "/n"}}}},
      {"<!Run=" + tool + ">", {}, {{tool, {}}}},
      {"<!Run=" + f.Skins() + "notes.txt /p>", {f.Skins() + "notes.txt"}, {}},
      {"<!Run=<#Edit_Item5>>", {"a b&c;\"d\" 中 <#Year>"}, {}},
      {"<!Run=mailto:me@example.org>", {"mailto:me@example.org"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    opened.clear();
    started.clear();
    TFrmSkin* panel = Open(Button("Item1", "0/0/30/10", c.command) + typedKeys);
    Click(panel);
    EXPECT_EQ(opened, c.opened);
    EXPECT_EQ(started, c.started);
  }
}

// EditItem3_Body is taken apart into the section Item3 and the key Body for the hook. The text it
// returns goes into the address encoded, its space as %20.
TEST_F(CommandsTest, TheOpenSMSEditorGivesItsTextToARunTarget) {
  std::vector<std::string> asked;
  g_PanelHooks.TakeSMSEditorText = [&](const std::string& Section, const std::string& Key, std::string& Text) {
    asked.push_back(Section + "/" + Key);
    Text = "from editor";
    return true;
  };
  TFrmSkin* panel = OpenButton("<!Run=https://x.example/?t=<#EditItem3_Body>>");
  Click(panel);
  EXPECT_EQ(asked, std::vector<std::string>{"Item3/Body"});
  EXPECT_EQ(opened, std::vector<std::string>{"https://x.example/?t=from%20editor"});
}

TEST_F(CommandsTest, TheFindBoxOpensAtItsRectangleWithTheAddress) {
  std::vector<std::string> shown;
  g_PanelHooks.ShowFindBox = [&](TFrmSkin* Panel, int X, int Y, int W, int H, const std::string& Address) {
    // The position is recorded relative to the panel, so the check does not depend on where the
    // panel was placed: 4,6 and 200x100 come straight from FindRect. The /unused behind the
    // address does not reach the hook.
    shown.push_back(Panel->SkinName + " " + std::to_string(X - Panel->x()) + "," + std::to_string(Y - Panel->y()) +
                    " " + std::to_string(W) + "x" + std::to_string(H) + " " + Address);
  };
  TFrmSkin* panel = OpenButton("<!Fin=https://find.example/?q=<#FindItem0_SMS0EditText> /unused>",
                               "[Item0]\r\nType=typedsms\r\nTyped=two words\r\n"
                               "[Item9]\r\nEnable=0\r\nFindRect=4/6/200/100/0/0\r\n");
  // Opening the panel has already noted the section with a FindRect, although that section is
  // switched off. The command then switches it on in the skin file.
  ASSERT_EQ(g_FindRectSection, "Item9");
  Click(panel);
  EXPECT_EQ(shown, std::vector<std::string>{"c\\c.ini 4,6 200x100 https://find.example/?q=two%20words"});
  EXPECT_EQ(win::TIniFile(panel->SkinFileName).ReadString("Item9", "Enable", ""), "1");
  EXPECT_EQ(g_FindSkinFile, panel->SkinFileName);
  g_FindSkinFile.clear();
}

TEST_F(CommandsTest, EventListCommandsFlipTheirSettingAndTheButton) {
  struct Case {
    const char* command;
    bool* shown;
    const char* key;
  } cases[] = {{"<!Event_ShowTodoList>", &ShowTodoList, "ShowTodoList"},
               {"<!Event_ShowHolidayList>", &ShowHolidayList, "ShowHolidayList"},
               {"<!Event_ShowRemindList>", &ShowRemindList, "ShowRemindList"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    *c.shown = true;
    TFrmSkin* panel = OpenButton(c.command);
    // Each setting starts as true, so the first click turns it off and leaves the button down at
    // 3, which the release keeps. The second turns it on again; the press sets 0 and the release
    // makes that 2.
    for (const bool now : {false, true}) {
      Click(panel);
      EXPECT_EQ(*c.shown, now);
      // The default is the opposite of the expected value, so a key that was not written fails the
      // check.
      EXPECT_EQ(win::TIniFile(g_IniFile).ReadBool("system", c.key, !now), now);
      EXPECT_EQ(ButtonOf(panel)->State, now ? 2 : 3);  // shown: normal, then the hover after the release
    }
  }
}

TEST_F(CommandsTest, DialogAndOutsideCommandsCallTheirHooks) {
  std::vector<std::string> calls;
  // Every hook adds one line of text, and each case expects exactly one. A command that called a
  // second hook, or the right one twice, would fail.
  const auto record = [&calls](std::string Call) { calls.push_back(std::move(Call)); };
  g_PanelHooks.ShowPreferences = [&](int Page) { record("preferences " + std::to_string(Page)); };
  g_PanelHooks.ShowSkinSettings = [&](TFrmSkin* Panel) { record("settings " + Panel->SkinName); };
  g_PanelHooks.MediaPlayerCommand = [&](const std::string& Cmd, const std::string& File) {
    record("player " + Cmd + " " + ExtractFileName(File));
  };
  g_PanelHooks.CDDoor = [&](bool Open) { record(Open ? "cd open" : "cd close"); };
  g_PanelHooks.PlayFlash = [&](const std::string&, const std::string& Movie, int X, int Y, int W, int H) {
    record("flash " + ExtractFileName(Movie) + " " + std::to_string(W) + "x" + std::to_string(H));
    (void)X, (void)Y;
  };
  g_PanelHooks.StopFlash = [&] { record("flash stop"); };
  g_PanelHooks.ShowMediaPopup = [&](const std::string&, const std::string& Url, int, int, int W, int H) {
    record("tv " + Url + " " + std::to_string(W) + "x" + std::to_string(H));
  };
  g_PanelHooks.StopMediaPopup = [&] { record("tv stop"); };
  g_PanelHooks.StretchMediaPopup = [&](int W, int H) {
    record("tv stretch " + std::to_string(W) + "x" + std::to_string(H));
  };
  g_PanelHooks.TrimMemory = [&] { record("trim"); };
  g_NetTVIniFile = g_DataPath + "netTV.ini";
  WriteBytes(g_NetTVIniFile, "[Music]\r\nURL=rtsp://tv.example/music\r\n");
  f.WritePicture("c/movie.swf", 1, 1, Qt::red);
  // The flash commands take URL and Rect from Item1, hence 64x48. The television commands take the
  // station name from Item1's Item0, look it up in the station file above for its address, and use
  // the 320x240 of Item0.
  const std::string keys =
      "[Item1]\r\nItem0=Music\r\nRect=1/2/64/48/0/1\r\nURL=movie.swf\r\n"
      "[Item0]\r\nRect=0/0/320/240\r\n";
  struct Case {
    const char* command;
    const char* call;
  } cases[] = {
      {"<!FormPreference_3>", "preferences 3"},
      {"<!FormPreference_x>", "preferences 0"},
      {"<!Form_Setting>", "settings c\\c.ini"},
      {"<!MediaPlayer_Play>", "player Play c.ini"},
      {"<!cdrom_open>", "cd open"},
      {"<!cdrom_close>", "cd close"},
      {"<!flash_play>", "flash movie.swf 64x48"},
      {"<!flash_stop>", "flash stop"},
      {"<!wmpplay_show>", "tv rtsp://tv.example/music 320x240"},
      {"<!wmpplay_stop>", "tv stop"},
      {"<!wmpplay_stretch>", "tv stretch 320x240"},
      {"<!wmp_release>", "trim"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    calls.clear();
    // The button lies beside the keys' sections.
    TFrmSkin* panel = Open(Button("Item7", "0/0/30/10", c.command) + keys);
    Click(panel);
    EXPECT_EQ(calls, std::vector<std::string>{c.call});
  }
}

TEST_F(CommandsTest, TheScriptCommandParsesItsRoutineAndArgument) {
  // No bracket means no arguments, while an empty pair gives one empty argument. The argument runs
  // to the last closing bracket, so a(b) stays whole, and to the end of the text when none closes
  // it. Spaces around the name are cut off.
  struct Case {
    const char* argument;
    const char* name;
    std::vector<std::string> args;
  } cases[] = {{"Refresh", "Refresh", {}},    {"Say(hello world)", "Say", {"hello world"}},
               {"Say()", "Say", {""}},        {"Say(a(b))", "Say", {"a(b)"}},
               {"Say(open", "Say", {"open"}}, {" Say (x)", "Say", {"x"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    // Both start with old contents, so a case passes only if the parser replaces the name and
    // empties the list instead of adding to it.
    std::string name = "old";
    std::vector<std::string> args{"old"};
    TFrmSkin::ParseScriptCall(c.argument, name, args);
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(args, c.args);
  }
}

TEST_F(CommandsTest, VolumeStepsGoOnePercentFromTheMixersReading) {
  // A percent is mapped onto the mixer's 0 to 65535, so 99 and one more writes 65535. At 100 a
  // step up writes nothing, and at 1 a step down writes nothing either, so a step does not reach
  // zero. The command in lower case moves nothing, yet g_Volume is expected at the mixer's 50 and
  // not at the 49 left by the case before.
  struct Case {
    int percent;
    const char* command;
    std::vector<long> sets;
    int volume;
  } cases[] = {
      {99, "<!Voice_Addvolume>", {65535}, 100},
      {100, "<!Voice_Addvolume>", {}, 100},
      {1, "<!Voice_Decvolume>", {}, 1},
      {2, "<!Voice_Decvolume>", {VolumeOfPercent(1)}, 1},
      {50, "<!Voice_Decvolume>", {VolumeOfPercent(49)}, 49},
      {50, "<!Voice_addvolume>", {}, 50},
      {6, "<!Voice_Addvolume>", {VolumeOfPercent(7)}, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " at " + std::to_string(c.percent));
    TFrmSkin* panel = OpenButton(c.command);
    // The raw value is set after the opening, so the press has to read the mixer and cannot go by
    // a value kept from before.
    master.Raw = VolumeOfPercent(c.percent);
    master.Sets.clear();
    Click(panel);
    EXPECT_EQ(master.Sets, c.sets);
    EXPECT_EQ(g_Volume, c.volume);
    EXPECT_EQ(PercentOfVolume(*GetMixerVolume(0)), c.volume) << "the mixer reads what the command counted";
  }

  // A card of 32 steps: each press moves a step, and the count follows it.
  TFrmSkin* panel = OpenButton("<!Voice_Addvolume>");
  // On this card one step is about 3.2 percent, so a change of one percent could land on the step
  // it came from. Each press has to move Raw by a whole step all the same: 12 to 13, and on to 16.
  master.High = 31;
  master.Raw = 12;
  for (long step = 13; step <= 16; ++step) {
    Click(panel);
    EXPECT_EQ(master.Raw, step);
  }
  // The last press found the card at step 15, so the count is that reading in percent plus one,
  // not the percentage of step 16.
  EXPECT_EQ(g_Volume, PercentOfVolume(15 * 65535 / 31) + 1) << "counted from the reading before the press";
  // A change from outside is read again.
  master.Raw = 3;
  Click(panel);
  EXPECT_EQ(master.Raw, 4);
  EXPECT_EQ(g_Volume, PercentOfVolume(3 * 65535 / 31) + 1);
}

TEST_F(CommandsTest, VolumeStepsWithoutAMixerDoNothing) {
  // The mixer cannot be opened, so there is no reading to step from. The count stays, nothing is
  // written and no message comes up.
  mixer.OpenResult = win::kNoMixer;
  g_Volume = 40;
  TFrmSkin* panel = OpenButton("<!Voice_Addvolume>");
  Click(panel);
  EXPECT_EQ(g_Volume, 40);
  EXPECT_TRUE(master.Sets.empty());
  EXPECT_TRUE(services.Boxes.empty());
}

TEST_F(CommandsTest, MuteFlipsTheSwitchAndTheButton) {
  TFrmSkin* panel = OpenButton("<!Voice_mute>");
  // The mixer's switch is on while sound is on, so muting writes false. Muted, the press sets the
  // button to 0 and the release to 2; with sound on it is down at 3, and the release keeps that.
  for (const bool muted : {true, false, true}) {
    panel->ButtonCommand({5, 5}, 1);
    EXPECT_EQ(master.Switches.back(), !muted);
    EXPECT_EQ(ButtonOf(panel)->State, muted ? 0 : 3);
    panel->ButtonCommand({5, 5}, 2);
    EXPECT_EQ(ButtonOf(panel)->State, muted ? 2 : 3);
  }
}

TEST_F(CommandsTest, SoundCommandsPlayOnTheMainPlayer) {
  WriteBytes(f.Skins() + "c/ding.wav", "RIFF");
  WriteBytes(f.Skins() + "far.wav", "RIFF");
  // A plain name is looked for in the skin's own folder, and a full path is taken when it lies in
  // the skins folder, as far.wav does. A path that leads out of that folder plays nothing.
  struct Case {
    std::string command;
    std::vector<std::string> played;
  } cases[] = {{"<!SoundPlay=ding.wav>", {f.Skins() + "c/ding.wav"}},
               {"<!SoundPlay=" + f.Skins() + "far.wav>", {f.Skins() + "far.wav"}},
               {"<!SoundPlay=../../../etc/hostname>", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    services.Played.clear();
    g_SoundSkinFile.clear();
    TFrmSkin* panel = OpenButton(c.command);
    panel->ButtonCommand({5, 5}, 1);
    EXPECT_TRUE(services.Played.empty()) << "a release command";
    panel->ButtonCommand({5, 5}, 2);
    EXPECT_EQ(services.Played, c.played);
    // The skin is noted as the owner of the sound just when something was played; a refused file
    // leaves the field empty.
    EXPECT_EQ(g_SoundSkinFile, c.played.empty() ? "" : panel->SkinFileName);
  }
}

TEST_F(CommandsTest, ShortNoteCommandsPageWithinTheNotes) {
  g_ShortNoteFile = g_DataPath + "ShortNote.ini";
  using TPages = std::vector<std::pair<std::string, std::string>>;
  const TPages three = {{"NoteText1", "a"}, {"NoteText2", "b"}, {"NoteText3", "c"}};
  // Turning stops at the first and the last page. Adding puts an empty page at the end and goes
  // there, so from page 2 of 3 the index becomes 4. Deleting page 2 of 3 moves the third page's
  // text down to NoteText2 and leaves no gap in the numbers, while the index stays at 2.
  struct Case {
    const char* command;
    int index, count, after, countAfter;
    TPages pages;
  } cases[] = {{"<!shortnote_turn+>", 3, 3, 3, 3, three},
               {"<!shortnote_turn+>", 1, 3, 2, 3, three},
               {"<!shortnote_turn->", 1, 3, 1, 3, three},
               {"<!shortnote_turn->", 3, 3, 2, 3, three},
               {"<!shortnote_add>", 2, 3, 4, 4, {{"NoteText1", "a"}, {"NoteText2", "b"}, {"NoteText3", "c"}, {"NoteText4", ""}}},
               {"<!shortnote_del>", 2, 3, 2, 2, {{"NoteText1", "a"}, {"NoteText2", "c"}}},
               // The only page stays, emptied.
               {"<!shortnote_del>", 1, 1, 1, 1, {{"NoteText1", ""}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " at " + std::to_string(c.index));
    TFrmSkin* panel = OpenButton(c.command);
    // The pages of the case before would otherwise stay in the section and show up in the
    // comparison below.
    win::DeletePrivateProfileSection("c/c.ini", g_ShortNoteFile);
    for (int i = 1; i <= c.count; ++i)
      win::WritePrivateProfileString("c/c.ini", "NoteText" + std::to_string(i), std::string(1, char('a' + i - 1)),
                                     g_ShortNoteFile);
    // Set after the opening, so the command starts from the case's page and count whatever the
    // opening did to them.
    g_NoteIndex = c.index;
    g_NoteCount = c.count;
    Click(panel);
    EXPECT_EQ(g_NoteIndex, c.after);
    EXPECT_EQ(g_NoteCount, c.countAfter);
    EXPECT_EQ(win::GetPrivateProfileSection("c/c.ini", g_ShortNoteFile), c.pages);
  }
  g_ShortNoteFile.clear();
}

TEST_F(CommandsTest, RadioCommandsPlayTheStationOrTheDefault) {
  g_RadioIniFile = g_DataPath + "radio.ini";
  WriteBytes(g_RadioIniFile, "[Jazz]\r\nURL=http://radio.example/jazz\r\n[Empty]\r\nURL=\r\n");
  win::TIniFile(g_IniFile).WriteString("system", "DefaultRadioURL", "http://radio.example/default");
  std::vector<std::string> played;
  g_PanelHooks.PlayRadio = [&](const std::string&, const std::string& Url) { played.push_back(Url); };
  // The station name comes from the Text of Item0 and is looked up in the radio file. Rock has no
  // section there and Empty has a blank address, so both fall back to the default address of the
  // main ini file.
  struct Case {
    const char* station;
    const char* url;
  } cases[] = {{"Jazz", "http://radio.example/jazz"},
               {"Rock", "http://radio.example/default"},
               {"Empty", "http://radio.example/default"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.station);
    played.clear();
    TFrmSkin* panel = OpenButton("<!wmp_play>", std::string("[Item0]\r\nText=") + c.station + "\r\n");
    Click(panel);
    EXPECT_EQ(played, std::vector<std::string>{c.url});
    EXPECT_EQ(g_RadioSkinFile, panel->SkinFileName);
    EXPECT_EQ(win::TIniFile(panel->SkinFileName).ReadString("Item4", "Item0", ""), "正在播放...");
    // Half a minute later the memory the stream took is given back, once.
    EXPECT_TRUE(panel->tmrReleaseWMP->Enabled());
    EXPECT_EQ(panel->tmrReleaseWMP->Interval(), 30000);
    int trims = 0;
    g_PanelHooks.TrimMemory = [&trims] { ++trims; };
    // The timer's handler is called directly instead of waiting 30 seconds. It has to switch the
    // timer off itself, or the trimming would repeat.
    panel->tmrReleaseWMPTimer();
    EXPECT_EQ(trims, 1);
    EXPECT_FALSE(panel->tmrReleaseWMP->Enabled());
  }
}

TEST_F(CommandsTest, TheStreamPickerClosesWhenOpenAndPlaysANewChoice) {
  win::TIniFile(g_IniFile).WriteString("system", "DefaultRadioURL", "http://radio.example/default");
  bool pickerOpen = false;
  std::vector<std::string> calls;
  std::string choice;
  g_PanelHooks.StreamPickerOpen = [&] { return pickerOpen; };
  g_PanelHooks.CloseStreamPicker = [&] { calls.push_back("close"); };
  g_PanelHooks.PickStream = [&](int X, int Y, const std::string&, const std::string& Station, std::string& Url) {
    calls.push_back("pick " + Station + " at " + std::to_string(X) + "," + std::to_string(Y));
    Url = choice;
    return choice != "unchanged";
  };
  g_PanelHooks.PlayRadio = [&](const std::string&, const std::string& Url) { calls.push_back("play " + Url); };
  g_PanelHooks.StopRadio = [&] { calls.push_back("stop"); };
  // An open picker is closed and not opened again. When the picker reports a choice, its address
  // is played, and an empty one stands for the default address. When it returns false, nothing is
  // played and the status line is not touched, though the button still goes down to 3. Stopping
  // leaves the button's state as it was.
  struct Case {
    const char* command;
    bool open;
    const char* choice;
    uint8_t state;  // pressed (1) before
    std::vector<std::string> calls;
    const char* status;
  } cases[] = {
      {"<!wmp_show>", true, "", 0, {"close"}, ""},
      {"<!wmp_show>",
       false,
       "http://radio.example/new",
       3,
       {"pick Jazz at 0,0", "play http://radio.example/new"},
       "正在播放..."},
      {"<!wmp_show>", false, "", 3, {"pick Jazz at 0,0", "play http://radio.example/default"}, "正在播放..."},
      {"<!wmp_show>", false, "unchanged", 3, {"pick Jazz at 0,0"}, ""},
      {"<!wmp_stop>", false, "", 1, {"stop"}, "停止播放"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.choice);
    calls.clear();
    pickerOpen = c.open;
    choice = c.choice;
    TFrmSkin* panel = OpenButton(c.command, "[Item0]\r\nText=Jazz\r\n");
    // The picker's position follows the panel's, so the panel is put at 0,0 to make the recorded
    // place known.
    panel->move(0, 0);
    // These commands run at the release, and no press is sent here, so the pressed state is set by
    // hand.
    ButtonOf(panel)->State = 1;
    panel->ButtonCommand({5, 5}, 2);
    EXPECT_EQ(ButtonOf(panel)->State, c.state);
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(win::TIniFile(panel->SkinFileName).ReadString("Item4", "Item0", ""), c.status);
  }
}

TEST_F(CommandsTest, ARadioPanelThatDoesNotPlayShowsNoStationPlaying) {
  // The status line in the skin file can outlast the playing it tells of. A refresh keeps it when
  // g_RadioSkinFile names this very panel, and clears it when the radio belongs to another skin or
  // to none.
  struct Case {
    const char* owner;  // of the radio; "self" for this panel
    const char* line;
  } cases[] = {{"self", "正在播放..."}, {"other/other.ini", ""}, {"", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.owner);
    TFrmSkin* panel = OpenButton("<!wmp_stop>", "[Item3]\r\nType=wmpradio\r\n[Item4]\r\nItem0=正在播放...\r\n");
    ASSERT_TRUE(panel->ItemKinds.Contains(ikWMPRadio));
    g_RadioSkinFile = std::string(c.owner) == "self" ? panel->SkinFileName : c.owner;
    // Written again after the opening, so that what the check finds is what RefreshSkin made of
    // it.
    win::WritePrivateProfileString("Item4", "Item0", "正在播放...", panel->SkinFileName);
    panel->RefreshSkin(false);
    EXPECT_EQ(win::TIniFile(panel->SkinFileName).ReadString("Item4", "Item0", ""), c.line);
  }
  g_RadioSkinFile.clear();
}

TEST_F(CommandsTest, APanelClosedWhileTheStreamPickerRunsIsLeftAlone) {
  TFrmSkin* panel = OpenButton("<!wmp_show>");
  QPointer<TFrmSkin> watch(panel);
  bool played = false;
  g_PanelHooks.PlayRadio = [&](const std::string&, const std::string&) { played = true; };
  // The hook closes the panel in the middle of that panel's own handler and still reports a new
  // address. After it returns, the handler must neither touch the panel nor play the address, and
  // ButtonCommand still has to answer true.
  g_PanelHooks.PickStream = [&](int, int, const std::string&, const std::string&, std::string& Url) {
    CloseSkin("c\\c.ini");  // the panel goes while the dialog runs
    Url = "http://radio.example/new";
    return true;
  };
  EXPECT_TRUE(panel->ButtonCommand({5, 5}, 2));
  // From here on panel points to a deleted object, so only watch may be asked.
  EXPECT_TRUE(watch.isNull());
  EXPECT_FALSE(played);
}

TEST_F(CommandsTest, SMSCommandsKeepTheirTextsInTheSkin) {
  TFrmSkin* panel = OpenButton("<!SMS_ShowSendSMSResult>", "[Item8]\r\nEnable=0\r\n");
  // The two lists are joined into one text, each number followed by a comma and the characters
  // #$D#$A, which are stored as written to mark a line break.
  panel->SMSSent = {"13800000000", "13900000000"};
  panel->SMSFailed = {"13700000000"};
  panel->ButtonCommand({5, 5}, 1);
  const win::TIniFile skin(panel->SkinFileName);
  EXPECT_EQ(skin.ReadString("Item8", "Enable", ""), "1");
  EXPECT_EQ(skin.ReadString("Item8", "TransText", ""),
            "发送成功：#$D#$A13800000000,#$D#$A13900000000,#$D#$A发送失败：#$D#$A13700000000,#$D#$A");
  // The command flips the overlay: the first press switched it on, this one switches it off, and
  // the third shows it again with the text for an empty pair of lists.
  panel->ButtonCommand({5, 5}, 1);
  EXPECT_EQ(skin.ReadString("Item8", "Enable", ""), "0");
  panel->SMSSent.clear();
  panel->SMSFailed.clear();
  panel->ButtonCommand({5, 5}, 1);
  EXPECT_EQ(skin.ReadString("Item8", "TransText", ""), "您尚未发送！");

  // An empty message is refused before the account is asked.
  bool sent = false;
  // The message is the typed text with its line break mark taken out, then a space and the
  // signature from Item7, so "hi #$D#$Athere" and "sig" become "hi there sig".
  g_PanelHooks.SendSMS = [&](TFrmSkin*, const std::string& Message, int, int) { sent = Message == "hi there sig"; };
  TFrmSkin* sender = OpenButton("<!SMS_SendSMSFromTekoni>", "[Item0]\r\nSMS0EditText=\r\n[Item7]\r\nItem0=sig\r\n");
  sender->ButtonCommand({5, 5}, 1);
  EXPECT_EQ(services.Boxes.size(), 1u);
  EXPECT_FALSE(sent);
  // The text is changed in the file of the open panel, so the command has to read it at the press
  // and not keep what it loaded.
  win::TIniFile(sender->SkinFileName).WriteString("Item0", "SMS0EditText", "hi #$D#$Athere");
  sender->ButtonCommand({5, 5}, 1);
  EXPECT_TRUE(sent);
  // Still the one box of the refused message; sending adds none.
  EXPECT_EQ(services.Boxes.size(), 1u);
}

TEST_F(CommandsTest, SMSPanelCommandsClearTheTextsAndShowTheirOverlays) {
  const std::string contacts = g_DataPath + "me/contact.txt";
  ForceDirectories(g_DataPath + "me/");
  WriteBytes(contacts, "13800000000\r\n");
  g_NickName = "me";
  TFrmSkin* panel = OpenButton("<!SMS_ClearSMSContent>",
                               "[Item0]\r\nSMS0EditText=hello\r\nSMS1EditText=13900000000\r\n[Item5]\r\nX=1\r\n");
  const win::TIniFile skin(panel->SkinFileName);
  panel->ButtonCommand({5, 5}, 1);
  EXPECT_EQ(skin.ReadString("Item0", "SMS0EditText", "-"), "");
  EXPECT_EQ(skin.ReadString("Item0", "SMS1EditText", "-"), "");
  EXPECT_FALSE(FileExists(contacts));
  // A nick name never reaches outside the data folder.
  WriteBytes(f.Skins() + "../contact.txt", "x");
  // With this name the contact file's path would lead from the data folder to the contact.txt just
  // written beside it, and that file must still be there after the command.
  g_NickName = "..";
  panel->ButtonCommand({5, 5}, 1);
  EXPECT_TRUE(FileExists(f.Skins() + "../contact.txt"));
  g_NickName.clear();

  // The help overlay flips, and the panel is built again with it.
  TFrmSkin* help = OpenButton("<!SMS_ShowHideHelpInfo>", "[Item5]\r\nType=fill\r\nRect=0/20/10/10\r\n");
  // The skin object opened above reads the same c.ini, which has been written again for this
  // panel. With the overlay on there are two items, the button and the fill; with it off just the
  // button is built.
  for (const bool shown : {true, false, true}) {
    help->ButtonCommand({5, 5}, 1);
    EXPECT_EQ(skin.ReadString("Item5", "Enable", ""), shown ? "1" : "0");
    EXPECT_EQ(help->Items.size(), shown ? 2u : 1u);
  }
}

TEST_F(CommandsTest, TheContactChooserTakesTheSkinsColourAndMovesTheButton) {
  // The colour follows from the background's file name: green_front.png counts as green and
  // white-red.png as white. Without a background the colour is the same as for blue.
  struct Case {
    const char* background;
    bool open;
    const char* color;
  } cases[] = {{"blue.png", true, "#3D679E"},      {"", true, "#3D679E"},
               {"red.png", false, "#8E1616"},      {"green_front.png", true, "#318E27"},
               {"white-red.png", true, "#E8E8E8"}, {"orange.png", true, "#CF8F49"}};
  std::vector<std::string> asked;
  bool open = false;
  g_PanelHooks.ToggleContactChooser = [&](const std::string& SkinFile, int X, int Y, const std::string& Color) {
    asked.push_back(ExtractFileName(SkinFile) + " " + std::to_string(X) + "," + std::to_string(Y) + " " + Color);
    return open;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.background);
    asked.clear();
    open = c.open;
    // Written directly and not through Open, since the background belongs in [system] and the
    // panel is wider here.
    f.WriteSkin("c/c.ini", std::string("[system]\r\nWidth=300\r\nHeight=40\r\nBackgroundBitmapName=") + c.background +
                               "\r\n" + Button("Item1", "0/0/30/10", "<!SMS_SelectSMSContacts>"));
    ASSERT_TRUE(OpenSkin("c\\c.ini", false));
    TFrmSkin* panel = f.Panel("c\\c.ini");
    panel->move(100, 50);
    panel->ButtonCommand({5, 5}, 1);
    // With the panel at 100,50 the chooser is placed 140 to the right of its left edge and level
    // with its top.
    EXPECT_EQ(asked, std::vector<std::string>{"c.ini 240,50 " + std::string(c.color)});
    // The button follows the hook's answer: down at 3 while the chooser is open, normal at 0 once
    // it is closed.
    EXPECT_EQ(ButtonOf(panel)->State, c.open ? 3 : 0);
  }
}

// A stopwatch panel: one timer item of Type, its keys in [Item0].
std::string Stopwatch(const std::string& Type, const std::string& Time, const std::string& RunFile) {
  // Time must be written as H:MM:SS with a single digit for the hours, because the parts are cut
  // out by position: 1:00:01 gives 1, 00 and 01. A second hour digit would shift all three.
  const std::string hh = Time.substr(0, 1), mm = Time.substr(2, 2), ss = Time.substr(5, 2);
  // The timer comes first and the three buttons follow side by side at x 0, 30 and 60, so a click
  // at the default (5, 5) is a start.
  return "[Item0]\r\nType=" + Type + "\r\nRect=0/10/100/30\r\nItemHH=" + hh + "\r\nItemMM=" + mm + "\r\nItemSS=" + ss +
         "\r\nRunFile=" + RunFile + "\r\n" + Button("Item1", "0/0/30/10", "<!runtimer_start>") +
         Button("Item2", "30/0/30/10", "<!runtimer_pause>") + Button("Item3", "60/0/30/10", "<!runtimer_continue>");
}

class StopwatchTest : public CommandsTest {
 protected:
  // One second of the clock and its wake-up.
  void Second() {
    // The clock moves before the tick, so that the timer woken by the tick finds a second gone.
    clock.StepSeconds(1);
    vcl::TSecondTicker::Instance().Tick();
  }
  // The numbers are not padded, so five seconds read as 0:0:5.
  static std::string Shown(const TItemTimer& T) {
    return std::to_string(T.CurHH) + ":" + std::to_string(T.CurMM) + ":" + std::to_string(T.CurSS);
  }
};

TEST_F(StopwatchTest, ACountDownEndsAfterItsSecondsAndRunsItsFile) {
  WriteBytes(f.Skins() + "c/done.wav", "RIFF");
  WriteBytes(f.Skins() + "c/done.txt", "x");
  // A timerorder- item counts from its time down to zero, a timerorder+ item from zero up to its
  // time. The case of 1:00:01 checks the borrow from hours to minutes and seconds: 1:0:0 is
  // followed by 0:59:59. At the end a .wav goes to the sound player and another file to the
  // opener, while a file outside the skin's folder goes to neither.
  struct Case {
    const char* type;
    const char* time;
    const char* runFile;
    std::vector<std::string> shown;  // after each second
    bool ends;
    std::vector<std::string> played, opened;
  } cases[] = {
      {"timerorder-", "0:00:05", "done.wav", {"0:0:4", "0:0:3", "0:0:2", "0:0:1", "0:0:0"}, true, {"c/done.wav"}, {}},
      {"timerorder-", "1:00:01", "done.txt", {"1:0:0", "0:59:59"}, false, {}, {}},
      {"timerorder+", "0:00:03", "done.txt", {"0:0:1", "0:0:2", "0:0:3"}, true, {}, {"c/done.txt"}},
      {"timerorder+", "0:01:00", "done.wav", {"0:0:1"}, false, {}, {}},
      // The file is opened only inside the skin's folder.
      {"timerorder-", "0:00:02", "../../outside.txt", {"0:0:1", "0:0:0"}, true, {}, {}},
  };
  WriteBytes(f.Skins() + "../outside.txt", "x");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.time);
    services.Played.clear();
    opened.clear();
    TFrmSkin* panel = Open(Stopwatch(c.type, c.time, c.runFile));
    TItemTimer* timer = panel->StopwatchItem();
    ASSERT_NE(timer, nullptr);
    Click(panel);
    EXPECT_EQ(timer->RunState, 1);
    EXPECT_EQ(timer->MenuState, 11);
    EXPECT_TRUE(panel->TmrRun->Enabled());
    for (size_t i = 0; i < c.shown.size(); ++i) {
      // Looked at before each step, so a file that ran a second too early is caught and not just
      // one that failed to run.
      EXPECT_TRUE(services.Played.empty() && opened.empty()) << "ended before second " << i + 1;
      Second();
      EXPECT_EQ(Shown(*timer), c.shown[i]);
    }
    const bool ends = c.ends;
    // RunState 4 means the count has ended and MenuState 10 that the menu is back to its idle
    // state. A case that does not end is still running, with 1 and 11.
    EXPECT_EQ(timer->RunState, ends ? 4 : 1);
    EXPECT_EQ(timer->MenuState, ends ? 10 : 11);
    EXPECT_EQ(panel->TmrRun->Enabled(), !ends);
    std::vector<std::string> played, openedHere;
    for (const std::string& p : c.played) played.push_back(f.Skins() + p);
    // Both sides go through NativePath, so a difference in how a path is written does not count.
    for (const std::string& o : c.opened) openedHere.push_back(NativePath(f.Skins() + o));
    EXPECT_EQ(services.Played, played);
    std::vector<std::string> openedNative;
    for (const std::string& o : opened) openedNative.push_back(NativePath(o));
    EXPECT_EQ(openedNative, openedHere);
    if (ends) {
      Second();
      EXPECT_EQ(Shown(*timer), c.shown.back()) << "no step after the end";
    }
  }
}

TEST_F(StopwatchTest, ACountDownFromZeroEndsAtOnce) {
  WriteBytes(f.Skins() + "c/done.wav", "RIFF");
  TFrmSkin* panel = Open(Stopwatch("timerorder-", "0:00:00", "done.wav"));
  // No second is ticked here: the press itself finds nothing left to count, runs the file and
  // ends.
  Click(panel);
  TItemTimer* timer = panel->StopwatchItem();
  EXPECT_EQ(timer->RunState, 4);
  EXPECT_EQ(timer->MenuState, 10);
  EXPECT_FALSE(panel->TmrRun->Enabled());
  EXPECT_EQ(services.Played, std::vector<std::string>{f.Skins() + "c/done.wav"});
}

TEST_F(StopwatchTest, PauseAndContinueHoldTheTimeAndTheMenuState) {
  // A count up with a time of 0:00:00 has no end to reach; it runs on, unlike the count down from
  // zero.
  TFrmSkin* panel = Open(Stopwatch("timerorder+", "0:00:00", ""));
  TItemTimer* timer = panel->StopwatchItem();
  // The points hit the start, pause and continue buttons, each 30 wide.
  const TPoint start{5, 5}, pause{35, 5}, resume{65, 5};
  // Pause and continue before a start do nothing.
  Click(panel, pause);
  Click(panel, resume);
  EXPECT_EQ(timer->RunState, 0);
  EXPECT_EQ(timer->MenuState, 10);
  Click(panel, start);
  Second();
  Second();
  Click(panel, pause);
  EXPECT_EQ(timer->RunState, 2);
  EXPECT_EQ(timer->MenuState, 12);
  EXPECT_FALSE(panel->TmrRun->Enabled());
  // This second passes while the timer is paused. It must not be made up later, so after the
  // resume one more second shows 3 and not 4.
  Second();
  EXPECT_EQ(Shown(*timer), "0:0:2");
  Click(panel, resume);
  // RunState tells a resumed run, 3, from a fresh one, 1, while the menu treats both as running
  // with 11.
  EXPECT_EQ(timer->RunState, 3);
  EXPECT_EQ(timer->MenuState, 11);
  Second();
  EXPECT_EQ(Shown(*timer), "0:0:3");
  // A second start begins again from 0:00:00.
  Click(panel, start);
  EXPECT_EQ(Shown(*timer), "0:0:0");
  EXPECT_EQ(timer->RunState, 1);
  // The menu's calls act on the same item.
  panel->PauseStopwatch();
  EXPECT_EQ(timer->MenuState, 12);
  panel->ContinueStopwatch();
  EXPECT_EQ(timer->MenuState, 11);
}

TEST_F(StopwatchTest, TheCommandsDriveTheFirstTimerAndARebuiltPanelStopsIt) {
  TFrmSkin* panel =
      Open(Stopwatch("timerorder+", "0:00:00", "") + "[Item4]\r\nType=timerorder-\r\nRect=0/30/100/10\r\n");
  ASSERT_EQ(panel->Items.size(), 5u);
  TItemTimer* first = panel->StopwatchItem();
  // Items holds the timer, the three buttons and the second timer, in that order. The commands act
  // on the timer found first, so the one at index 4 stays idle.
  EXPECT_EQ(first, panel->Items[0].second.get());
  Click(panel);
  Second();
  EXPECT_EQ(Shown(*first), "0:0:1");
  auto* last = dynamic_cast<TItemTimer*>(panel->Items[4].second.get());
  EXPECT_EQ(last->RunState, 0);
  // The items are made again: the old timer is gone, the new one idle.
  panel->InitSkin();
  // first and last pointed to items that InitSkin has replaced, so the new timer is asked for
  // again. The tick shows that no run is left over to step it.
  Second();
  EXPECT_FALSE(panel->TmrRun->Enabled());
  EXPECT_EQ(panel->StopwatchItem()->RunState, 0);
  EXPECT_EQ(Shown(*panel->StopwatchItem()), "0:0:0");
}

TEST_F(StopwatchTest, StopwatchCommandsNeedATimer) {
  // Without a timer item the command finds null and must leave the panel's timer off.
  TFrmSkin* panel = OpenButton("<!runtimer_start>");
  Click(panel);
  EXPECT_EQ(panel->StopwatchItem(), nullptr);
  EXPECT_FALSE(panel->TmrRun->Enabled());
}

}  // namespace
