// The panel's right-button menu and its actions.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <algorithm>
#include <filesystem>

#include "panels/FormSkin.h"
#include "panels/uItemTimer.h"
#include "panels/uPanelGlobals.h"
#include "panels/uPanelHooks.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Timer.h"
#include "platform/win/Profile.h"
#include "platform/win/Shell.h"
#include "tests/panels/PanelTestSupport.h"
#include "wkUnits/wkAppServices.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkMsgLangRes.h"
#include "wkUnits/wkPubLib.h"

namespace {

// The object names of Menu's entries, top to bottom: "-" for a separator,
// a submenu's entries in brackets after its own name.
std::vector<std::string> Entries(const QMenu* Menu, bool VisibleOnly = false) {
  // The result is flat, with submenus unrolled in place by recursion. A submenu with entries a and
  // b, followed by a separator and c, gives sub, [, a, b, ], -, c.
  std::vector<std::string> names;
  for (QAction* entry : Menu->actions()) {
    // The filter is tested before the submenu is opened, so a hidden submenu disappears together
    // with its brackets and everything in it.
    if (VisibleOnly && !entry->isVisible()) continue;
    // A separator is recorded as "-" without asking for its object name, so the lists show where
    // separators stand but not which one it is.
    names.push_back(entry->isSeparator() ? "-" : FromQ(entry->objectName()));
    if (const QMenu* sub = entry->menu()) {
      names.push_back("[");
      for (const std::string& name : Entries(sub, VisibleOnly)) names.push_back(name);
      names.push_back("]");
    }
  }
  return names;
}

// Order and brackets count, because the tests compare whole lists with ==. Entries that are hidden
// by default are in here too, and the language file test takes its list of needed captions from
// these names, so a new menu entry also needs a caption in each shipped language.
const std::vector<std::string> kFullMenu = {"N1",
                                            "MiTimerHMS",
                                            "MiCopySkinFile",
                                            "actTools_FormSetting",
                                            "miStyle",
                                            "[",
                                            "actViewStyle_MoveEnable",
                                            "actViewStyle_MousePenetrate",
                                            "-",
                                            "actViewStyle_Normal",
                                            "actViewStyle_EmbeddedDesktop",
                                            "actViewStyle_StayOnTop",
                                            "]",
                                            "-",
                                            "miTodayYC",
                                            "miNewRemind",
                                            "miNewTask",
                                            "-",
                                            "actTools_RefreshWeather",
                                            "actTools_Refresh",
                                            "actTools_RefreshRSS",
                                            "miRefresh",
                                            "miDate",
                                            "[",
                                            "miGoto_Today",
                                            "miGoto_Date",
                                            "-",
                                            "miGoto_PrevWeek",
                                            "miGoto_NextWeek",
                                            "miGoto_PrevMonth",
                                            "miGoto_NextMonth",
                                            "miGoto_PrevYear",
                                            "miGoto_NextYear",
                                            "]",
                                            "actTools_SkinCapture",
                                            "-",
                                            "miToolsPreference",
                                            "-",
                                            "actCloseSkin"};

// The entry of the menu or its submenus with that object name.
QAction* Entry(const QMenu* Menu, const std::string& Name) {
  // Depth first: an entry is compared before its own submenu is searched, and the first match
  // wins. The tests use the result without a null check, so the name passed in has to be one that
  // the menu holds.
  for (QAction* entry : Menu->actions()) {
    if (FromQ(entry->objectName()) == Name) return entry;
    if (entry->menu())
      if (QAction* found = Entry(entry->menu(), Name)) return found;
  }
  return nullptr;
}

// A right-click on the panel, as the user makes it: the menu shows, and is
// closed again.
void RightClick(TFrmSkin* Panel) {
  // sendEvent delivers the event before it returns, so the menu can be checked on the next line
  // without running the event loop. This relies on the panel showing its menu without waiting for
  // a choice.
  QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(2, 2), Panel->mapToGlobal(QPoint(2, 2)));
  QCoreApplication::sendEvent(Panel, &click);
  // A failed assertion here leaves this helper alone; the calling test goes on with its next line.
  ASSERT_TRUE(Panel->pm->isVisible());
  Panel->pm->hide();
}

// Writes the skin file, opens it and looks the panel up again by name. The file is named with a
// slash when written and opened, and with a backslash when looked up. The check in between is an
// EXPECT because ASSERT cannot be used in a function that returns a value, so callers test the
// result for null themselves.
TFrmSkin* OpenPanel(const TPanelFixture& f, const std::string& Ini) {
  f.WriteSkin("m/m.ini", Ini);
  EXPECT_TRUE(OpenSkin("m/m.ini", false));
  return f.Panel("m\\m.ini");
}

// The text ends with a line break so that tests can append further sections directly to it.
const char* const kSmallSkin = "[system]\r\nWidth=10\r\nHeight=10\r\n";

TEST(FormSkinMenuTest, TheMenuHoldsItsEntriesInOrderWithTheirShortcutsAndCheckBoxes) {
  TPanelFixture f;
  TFrmSkin* panel = OpenPanel(f, kSmallSkin);
  ASSERT_NE(panel, nullptr);
  // Hidden entries are included in this comparison, which makes it independent of what the panel's
  // items switch on or off.
  EXPECT_EQ(Entries(panel->pm), kFullMenu);
  // The entries that are the panel's actions, shared with the main window.
  EXPECT_EQ(Entry(panel->pm, "actViewStyle_StayOnTop"), panel->actStayOnTop);
  EXPECT_EQ(Entry(panel->pm, "actTools_FormSetting"), panel->actFormSetting);
  EXPECT_EQ(Entry(panel->pm, "actCloseSkin"), panel->actCloseSkin);

  RightClick(panel);
  std::vector<std::string> shown = kFullMenu;
  // The skin has no items, so the stopwatch and copy entries have nothing to serve and stay
  // hidden. All separators are expected to remain, since erase takes out just the three names.
  for (const char* hidden : {"MiTimerHMS", "MiCopySkinFile", "miRefresh"}) std::erase(shown, hidden);
  EXPECT_EQ(Entries(panel->pm, true), shown);

  struct Shortcut {
    const char* entry;
    QKeySequence keys;
  };
  // The last row holds an empty key sequence, which asserts that the capture entry has no shortcut
  // at all.
  for (const Shortcut& s : {Shortcut{"actTools_Refresh", QKeySequence(Qt::Key_F5)},
                            Shortcut{"actTools_RefreshWeather", QKeySequence(Qt::Key_F9)},
                            Shortcut{"actCloseSkin", QKeySequence(Qt::ALT | Qt::Key_F4)},
                            Shortcut{"actTools_SkinCapture", QKeySequence()}}) {
    SCOPED_TRACE(s.entry);
    EXPECT_EQ(Entry(panel->pm, s.entry)->shortcut(), s.keys);
  }
  // F5 and F9 work while the panel is the active window.
  EXPECT_TRUE(panel->actions().contains(panel->actTools_Refresh));
  EXPECT_TRUE(panel->actions().contains(panel->actTools_RefreshWeather));

  struct Check {
    const char* entry;
    bool checkable, checked, exclusive;
  };
  // Exclusive stands for membership in an action group: the three styles share the rule that one
  // excludes the others, while moving and mouse penetration are independent check boxes. N1 is the
  // counterexample, a plain entry with none of the three properties.
  for (const Check& c :
       {Check{"actViewStyle_MoveEnable", true, true, false}, Check{"actViewStyle_MousePenetrate", true, false, false},
        Check{"actViewStyle_Normal", true, true, true}, Check{"actViewStyle_EmbeddedDesktop", true, false, true},
        Check{"actViewStyle_StayOnTop", true, false, true}, Check{"N1", false, false, false}}) {
    SCOPED_TRACE(c.entry);
    const QAction* entry = Entry(panel->pm, c.entry);
    EXPECT_EQ(entry->isCheckable(), c.checkable);
    EXPECT_EQ(entry->isChecked(),
              c.checked);  // the panel's state: normal by the main settings
    EXPECT_EQ(entry->actionGroup() != nullptr, c.exclusive);
  }
  EXPECT_EQ(FromQ(Entry(panel->pm, "N1")->text()), "查看配置文件");
}

// Close Skin Form clicked in the menu, with no closing effect: the panel and
// its menu go, and the click is answered without touching them afterwards.
TEST(FormSkinMenuTest, CloseSkinFormChosenInTheMenuClosesThePanel) {
  TPanelFixture f;
  TFrmSkin* panel = OpenPanel(f, kSmallSkin);
  ASSERT_NE(panel, nullptr);
  // The event is sent by hand instead of through RightClick, which would hide the menu again
  // before it could be clicked.
  QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(2, 2), panel->mapToGlobal(QPoint(2, 2)));
  QCoreApplication::sendEvent(panel, &click);
  QMenu* menu = panel->pm;
  ASSERT_TRUE(menu->isVisible());
  // actionGeometry gives a rectangle in the menu's own coordinates, so the point serves directly
  // as the local position and is mapped for the global one.
  const QPoint at = menu->actionGeometry(panel->actCloseSkin).center();
  QMouseEvent press(QEvent::MouseButtonPress, at, menu->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
  QCoreApplication::sendEvent(menu, &press);
  // The last but one argument lists the buttons still held. The press has the left button there,
  // the release has none, as with a real click.
  QMouseEvent release(QEvent::MouseButtonRelease, at, menu->mapToGlobal(at), Qt::LeftButton, {}, {});
  QCoreApplication::sendEvent(menu, &release);
  // The close is awaited through the event loop. Both panel and menu may be gone by now, so the
  // check asks the fixture by name and leaves the two pointers alone.
  EXPECT_TRUE(ProcessEventsUntil([&f] { return f.Panel("m\\m.ini") == nullptr; }));
}

TEST(FormSkinMenuTest, EachStyleEntryChecksItselfAloneAndAppliesItsMode) {
  TPanelFixture f;
  TFrmSkin* panel = OpenPanel(f, kSmallSkin);
  ASSERT_NE(panel, nullptr);
  struct Case {
    const char* entry;
    int style;
    vcl::TLayeredMode mode;
  };
  const char* const styles[] = {"actViewStyle_Normal", "actViewStyle_EmbeddedDesktop", "actViewStyle_StayOnTop"};
  // The panel starts as normal, so the first row is already a real change. The walk is 0, 2, 0, 1,
  // 2: stay-on-top is entered once from normal and once from the desktop mode, which shows that
  // leaving the desktop mode works as well.
  for (const Case& c : {Case{"actViewStyle_StayOnTop", 2, vcl::TLayeredMode::StayOnTop},
                        Case{"actViewStyle_Normal", 0, vcl::TLayeredMode::Plain},
                        Case{"actViewStyle_EmbeddedDesktop", 1, vcl::TLayeredMode::Desktop},
                        Case{"actViewStyle_StayOnTop", 2, vcl::TLayeredMode::StayOnTop}}) {
    SCOPED_TRACE(c.entry);
    Entry(panel->pm, c.entry)->trigger();
    EXPECT_EQ(panel->FormShowStyle, c.style);
    EXPECT_EQ(panel->Mode(), c.mode);
    // The state file keeps the style under a section named after the panel. The empty default
    // makes a missing key fail, even for style 0.
    EXPECT_EQ(win::GetPrivateProfileString("m\\m.ini", "FormShowStyle", "", f.StateFile()), std::to_string(c.style));
    // Compared as strings, since == on two char pointers would compare addresses. Exactly one of
    // the three styles may be checked after each step.
    for (const char* style : styles) EXPECT_EQ(Entry(panel->pm, style)->isChecked(), std::string(style) == c.entry);
  }
  // The check boxes.
  Entry(panel->pm, "actViewStyle_MousePenetrate")->trigger();
  // Triggering a check box flips it: mouse penetration starts off and goes on, moving starts on
  // and goes off.
  EXPECT_TRUE(panel->MousePassThrough());
  Entry(panel->pm, "actViewStyle_MoveEnable")->trigger();
  EXPECT_FALSE(panel->MoveFormEnable);
}

TEST(FormSkinMenuTest, RefreshSkinReloadsEveryItemsKeysWithoutNewItems) {
  TPanelFixture f;
  f.WritePicture("m/bg.png", 40, 30, Qt::red);
  TFrmSkin* panel = OpenPanel(f,
                              "[system]\r\nBackgroundBitmapName=bg.png\r\n"
                              "[Item1]\r\nType=fill\r\nRect=0/0/10/10\r\nColor=#0000ff\r\n"
                              "[Item2]\r\nType=fill\r\nRect=20/0/10/10\r\nColor=#00ff00\r\n");
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(panel->Items.size(), 2u);
  // The addresses are kept to prove identity later: a refresh that built new items would leave
  // equal-looking items at other places.
  const TItem* first = panel->Items[0].second.get();
  const TItem* second = panel->Items[1].second.get();
  // The edits go straight into the file, so the panel cannot know of them until it is told to
  // refresh.
  win::WritePrivateProfileString("Item1", "Rect", "5/12/10/10", panel->SkinFileName);
  win::WritePrivateProfileString("Item2", "Color", "#ffff00", panel->SkinFileName);
  // Opening the panel has already recorded loads. Without this they would satisfy the search below
  // even if the refresh loaded nothing.
  g_FillCalls.clear();

  Entry(panel->pm, "actTools_Refresh")->trigger();
  ASSERT_EQ(panel->Items.size(), 2u);
  EXPECT_EQ(panel->Items[0].second.get(), first);
  EXPECT_EQ(panel->Items[1].second.get(), second);
  for (const char* call : {"Load Item1", "Load Item2"})
    EXPECT_NE(std::find(g_FillCalls.begin(), g_FillCalls.end(), call), g_FillCalls.end()) << call;
  // Refreshing this one panel must not raise the global reload flag.
  EXPECT_FALSE(g_ReloadSkins);
  // The new rectangle and colour show at once, on the window too.
  EXPECT_EQ(LayerPixel(*panel, 14, 21), QColor(Qt::blue));
  EXPECT_EQ(LayerPixel(*panel, 2, 2), QColor(Qt::red));
  EXPECT_EQ(LayerPixel(*panel, 25, 5), QColor(Qt::yellow));
}

// An item that records its fetches from the network, registered for the
// weather and the feed kinds.
class TFetchingItem : public TItem {
 public:
  using TItem::TItem;
  // The entry goes into the same record that the fill items write to, so one list shows the calls
  // of both sorts in order.
  void RefreshFromNet() override { g_FillCalls.push_back("Fetch " + Section); }
};

TEST(FormSkinMenuTest, TheNetworkRefreshesReachOnlyTheirKindOfItem) {
  TPanelFixture f;
  // One creator serves both type names, so the two sorts of item differ in nothing but the kind
  // they are registered with. The new items get their section after construction, since the
  // creator passes none on.
  const auto creator = [](const std::string&, const std::string& IniFile, int W, int H) -> std::unique_ptr<TItem> {
    return std::make_unique<TFetchingItem>(IniFile, W, H);
  };
  RegisterItemClass("testweather", {ikNetWeather, creator});
  RegisterItemClass("testfeed", {ikRSS, creator});
  struct Case {
    const char* entry;
    std::vector<std::string> calls;
  };
  // Items 1 and 3 are weather and item 2 is a feed, so the expected lists also show that the
  // search does not stop at the first match. Item 4 is of neither kind and must stay out of both.
  for (const Case& c : {Case{"actTools_RefreshWeather", {"Fetch Item1", "Fetch Item3"}},
                        Case{"actTools_RefreshRSS", {"Fetch Item2"}}}) {
    SCOPED_TRACE(c.entry);
    TFrmSkin* panel = OpenPanel(f, std::string(kSmallSkin) +
                                       "[Item1]\r\nType=testweather\r\n[Item2]\r\nType=testfeed\r\n"
                                       "[Item3]\r\nType=testweather\r\n[Item4]\r\nType=fill\r\n");
    ASSERT_NE(panel, nullptr);
    g_FillCalls.clear();
    Entry(panel->pm, c.entry)->trigger();
    // The whole list is compared, so a fetch of the wrong item, a second fetch or another order
    // fails.
    EXPECT_EQ(g_FillCalls, c.calls);
  }
}

TEST(FormSkinMenuTest, SkinCaptureSavesThePanelAtItsOwnSizeWithItsAlpha) {
  TPanelFixture f;
  f.WritePicture("m/bg.png", 40, 30, QColor(255, 0, 0, 128));
  TFrmSkin* panel = OpenPanel(f,
                              "[system]\r\nBackgroundBitmapName=bg.png\r\n"
                              "[Item1]\r\nType=fill\r\nRect=0/0/10/10\r\nColor=#0000ff\r\n");
  ASSERT_NE(panel, nullptr);
  // At zoom 200 the 40 by 30 picture fills an 80 by 60 window. The saved file is expected at 40 by
  // 30, so a plain grab of the window would not pass.
  panel->SetZoom(200);
  ASSERT_EQ(panel->size(), QSize(80, 60));
  TempDir out;
  struct Case {
    const char* what;
    bool answer;
    std::string file;
  };
  // The cancelled case fills in a file name too, so it is the answer and not an empty name that
  // has to prevent the saving.
  for (const Case& c : {Case{"cancelled", false, out / "no.png"}, Case{"saved", true, out / "panel.png"}}) {
    SCOPED_TRACE(c.what);
    int asked = 0;
    // Stands in for the save dialog. It holds references to variables of this turn of the loop, so
    // it has to be taken out before the turn ends.
    TFrmSkin::InstallCaptureDialog([&](QWidget* parent, std::string& file) {
      ++asked;
      EXPECT_EQ(parent, panel);
      file = c.file;
      return c.answer;
    });
    Entry(panel->pm, "actTools_SkinCapture")->trigger();
    TFrmSkin::InstallCaptureDialog(nullptr);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(FileExists(c.file), c.answer);
  }
  const QImage saved(QString::fromStdString(out / "panel.png"));
  ASSERT_FALSE(saved.isNull());
  EXPECT_EQ(saved.size(), QSize(40, 30));
  EXPECT_TRUE(saved.hasAlphaChannel());
  // The point (30, 20) lies outside the blue item, which covers 0 to 9 both ways, so this is bare
  // background. Alpha may be off by one because drawing and saving can round it.
  const QColor background = saved.pixelColor(30, 20);
  EXPECT_EQ(background.red(), 255);
  EXPECT_NEAR(background.alpha(), 128, 1);
  EXPECT_EQ(saved.pixelColor(5, 5), QColor(Qt::blue));
}

TEST(FormSkinMenuTest, SkinCaptureOfAPanelThatGoesWhileTheDialogIsOpenSavesNothing) {
  TPanelFixture f;
  TFrmSkin* panel = OpenPanel(f, kSmallSkin);
  ASSERT_NE(panel, nullptr);
  TempDir out;
  // The answer is a full yes with a file name, given after the panel has been closed under the
  // open dialog. Nothing but the missing panel can therefore explain why no file appears.
  TFrmSkin::InstallCaptureDialog([&](QWidget*, std::string& file) {
    file = out / "gone.png";
    CloseSkin("m\\m.ini");
    return true;
  });
  panel->actTools_SkinCaptureExecute();
  TFrmSkin::InstallCaptureDialog(nullptr);
  // No events are run in between, so the close takes the panel out of the lookup within the call
  // itself. The old pointer is not used any more.
  EXPECT_EQ(f.Panel("m\\m.ini"), nullptr);
  EXPECT_FALSE(FileExists(out / "gone.png"));
}

TEST(FormSkinMenuTest, TheSkinFileAndTheDaysPageOpenThroughTheDesktop) {
  TPanelFixture f;
  TFrmSkin* panel = OpenPanel(f, kSmallSkin);
  ASSERT_NE(panel, nullptr);
  // The address is a global shared with other tests, so it is kept here and put back at the end.
  const std::string webURL = g_WebURL;
  g_WebURL = "www.service.test";
  std::vector<std::string> opened;
  // Records the target instead of opening it and reports success, so that no program or browser
  // starts during the test.
  win::InstallShellOpener([&opened](const std::string& target) {
    opened.push_back(target);
    return true;
  });
  struct Case {
    const char* entry;
    std::string target;
  };
  for (const Case& c : {Case{"N1", panel->SkinFileName}, Case{"miTodayYC", "http://www.service.test/tekoniweb/"}}) {
    SCOPED_TRACE(c.entry);
    opened.clear();
    Entry(panel->pm, c.entry)->trigger();
    EXPECT_EQ(opened, std::vector<std::string>{c.target});
  }
  win::InstallShellOpener(nullptr);
  g_WebURL = webURL;
}

// The main window installs these hooks (its own tests run the entries);
// without it they stay disabled.
TEST(FormSkinMenuTest, EntriesOfTheMainWindowAreDisabledWithoutItsHooks) {
  TPanelFixture f;
  TFrmSkin* panel = OpenPanel(f, kSmallSkin);
  ASSERT_NE(panel, nullptr);
  // The enabled state is read after a showing of the menu, the moment at which a user would see
  // it.
  RightClick(panel);
  for (const char* entry : {"miNewRemind", "miNewTask", "miGoto_Today", "miGoto_Date", "miGoto_PrevWeek",
                            "miGoto_NextWeek", "miGoto_PrevMonth", "miGoto_NextMonth", "miGoto_PrevYear",
                            "miGoto_NextYear", "miToolsPreference", "actTools_FormSetting"})
    EXPECT_FALSE(Entry(panel->pm, entry)->isEnabled()) << entry;
}

TEST(FormSkinMenuTest, OptionsAndFormSettingCallTheirHooksWithThePanel) {
  TPanelFixture f;
  TFrmSkin* panel = OpenPanel(f, kSmallSkin);
  ASSERT_NE(panel, nullptr);
  std::vector<std::string> calls;
  // Both hooks are set before the menu shows, because the entries are expected to be enabled from
  // that showing on.
  g_PanelHooks.ShowPreferences = [&](int page) { calls.push_back("options" + std::to_string(page)); };
  // The hook records which panel it was given; any other pointer would leave "other" and fail the
  // comparison.
  g_PanelHooks.ShowSkinSettings = [&](TFrmSkin* p) { calls.push_back(p == panel ? "settings" : "other"); };
  RightClick(panel);
  // The first pair names its type, which lets the second be written in bare braces. The 0 in
  // "options0" is the page number that the hook receives.
  for (const auto& [entry, call] : {std::pair{"miToolsPreference", "options0"}, {"actTools_FormSetting", "settings"}}) {
    SCOPED_TRACE(entry);
    ASSERT_TRUE(Entry(panel->pm, entry)->isEnabled());
    calls.clear();
    Entry(panel->pm, entry)->trigger();
    EXPECT_EQ(calls, std::vector<std::string>{call});
  }
  // The hooks refer to local variables of this test, so they must not outlive it.
  g_PanelHooks = {};
}

TEST(FormSkinMenuTest, DockingHidesTheLookAndTheMainWindowsEntriesUntilUndocked) {
  TPanelFixture f;
  TFrmSkin* panel = OpenPanel(f, kSmallSkin);
  ASSERT_NE(panel, nullptr);
  RightClick(panel);
  // The undocked list is taken from a real showing, to be compared once the panel has been docked
  // and released again.
  const std::vector<std::string> undocked = Entries(panel->pm, true);

  panel->SetDocked(true);
  RightClick(panel);
  std::vector<std::string> docked = Entries(panel->pm, true);
  for (const char* hidden :
       {"actTools_SkinCapture", "actTools_FormSetting", "miStyle", "miTodayYC", "miNewRemind", "miNewTask", "miDate"}) {
    SCOPED_TRACE(hidden);
    EXPECT_EQ(std::find(docked.begin(), docked.end(), hidden), docked.end());
  }
  // Hiding the entries between them leaves two separators side by side. The list is exact, so
  // separators that collapsed or vanished would fail here.
  EXPECT_EQ(docked, (std::vector<std::string>{"N1", "-", "-", "actTools_RefreshWeather", "actTools_Refresh",
                                              "actTools_RefreshRSS", "-", "miToolsPreference", "-", "actCloseSkin"}));
  // The main window's menu keeps its Form Setting entry.
  EXPECT_TRUE(panel->actFormSetting->isVisible());

  // The full list is checked besides the visible one. The form setting action stays visible in
  // itself while missing from the docked menu, so it is taken out of that menu, and undocking has
  // to put it back in its old place.
  panel->SetDocked(false);
  RightClick(panel);
  EXPECT_EQ(Entries(panel->pm, true), undocked);
  EXPECT_EQ(Entries(panel->pm), kFullMenu);
}

TEST(FormSkinMenuTest, TheStopwatchAndCopyEntriesShowForTheKindsTheyServe) {
  TPanelFixture f;
  // The type gets its kind and a null creator. The panel still has to open and count the item as a
  // memo, since the copy entry is decided by the kind.
  RegisterItemClass("testmemo", {ikMemoEdit, nullptr});
  struct Case {
    const char* items;
    bool stopwatch, copy;
  };
  // The last row shows that a memo alone is not enough: an item whose command is <!ShortNote_Add>
  // switches the copy entry off. The command is written as two adjacent literals, which the
  // language joins into one.
  for (const Case& c : {
           Case{"[Item1]\r\nType=fill\r\n", false, false},
           Case{"[Item1]\r\nType=timerorder+\r\n", true, false},
           Case{"[Item1]\r\nType=testmemo\r\n", false, true},
           Case{"[Item1]\r\nType=testmemo\r\n[Item2]\r\nType=fill\r\nCommand=<!"
                "ShortNote_Add>\r\n",
                false, false},
       }) {
    SCOPED_TRACE(c.items);
    TFrmSkin* panel = OpenPanel(f, std::string(kSmallSkin) + c.items);
    ASSERT_NE(panel, nullptr);
    RightClick(panel);
    EXPECT_EQ(panel->MiTimerHMS->isVisible(), c.stopwatch);
    EXPECT_EQ(panel->MiCopySkinFile->isVisible(), c.copy);
  }
}

TEST(FormSkinMenuTest, TheStopwatchEntryStartsPausesAndContinuesAndSaysWhatComesNext) {
  TPanelFixture f;
  TempDir dir;
  QWidget owner;
  // The lambda is called on the spot, which allows the list to be filled line by line within the
  // constructor call. Each line is a name and its text, joined by an equals sign.
  TwkMsgLangRes table(&owner, false, [] {
    TStringList lines;
    for (const char* line : {"rsTimerHHMMSS0=Start", "rsTimerHHMMSS1=Pause", "rsTimerHHMMSS2=Continue"})
      lines.Add(line);
    return lines;
  }());
  // The folder is new and holds no such file, so the captions seen below are the ones from the
  // list.
  table.SetLangFileName(dir / "language.ini");
  InstallMessageTable(&table);
  win::InstallShellOpener([](const std::string&) { return true; });
  // A count-down of two seconds, and a second timer the entry leaves alone.
  TFrmSkin* panel = OpenPanel(f, std::string(kSmallSkin) +
                                     "[Item0]\r\nType=timerorder-\r\nItemHH=0\r\nItemMM=0\r\nItemSS=2\r\n"
                                     "[Item1]\r\nType=timerorder+\r\n");
  ASSERT_NE(panel, nullptr);
  auto* first = dynamic_cast<TItemTimer*>(panel->Items[0].second.get());
  auto* second = dynamic_cast<TItemTimer*>(panel->Items[1].second.get());
  ASSERT_TRUE(first && second);
  // With two timers on the panel the entry serves the first one.
  ASSERT_EQ(panel->StopwatchItem(), first);
  RightClick(panel);
  EXPECT_TRUE(panel->MiTimerHMS->isVisible());
  EXPECT_EQ(FromQ(panel->MiTimerHMS->text()), "Start");

  struct Step {
    int menuState, runState;
    bool running;
    const char* caption;
  };
  // The caption names what the next click will do, so a running timer shows "Pause". Run state
  // goes from 1 at the start to 2 when paused and 3 when continued, while the menu state
  // alternates between 11 and 12.
  for (const Step& s : {Step{11, 1, true, "Pause"}, Step{12, 2, false, "Continue"}, Step{11, 3, true, "Pause"}}) {
    SCOPED_TRACE(s.caption);
    panel->MiTimerHMS->trigger();
    EXPECT_EQ(first->MenuState, s.menuState);
    EXPECT_EQ(first->RunState, s.runState);
    EXPECT_EQ(panel->TmrRun->Enabled(), s.running);
    // The text is read after a new showing, which is when the caption has to be up to date.
    RightClick(panel);
    EXPECT_EQ(FromQ(panel->MiTimerHMS->text()), s.caption);
  }
  // No tick has been counted yet: the run timer was switched on and off, but its handler has not
  // run.
  EXPECT_EQ(first->CurSS, 2);
  // The run ends by itself; the next showing offers a new start, which
  // begins at the count-down's start again.
  panel->TmrRunTimer();
  panel->TmrRunTimer();
  EXPECT_EQ(first->RunState, 4);
  RightClick(panel);
  EXPECT_EQ(FromQ(panel->MiTimerHMS->text()), "Start");
  panel->MiTimerHMS->trigger();
  EXPECT_EQ(first->MenuState, 11);
  EXPECT_EQ(first->CurSS, 2);
  // The second timer still has the state it was created with, after all the clicks and ticks
  // above.
  EXPECT_EQ(second->MenuState, 10);
  EXPECT_EQ(second->RunState, 0);
  win::InstallShellOpener(nullptr);
  // The table is a local variable, so the global pointer to it has to be cleared before the test
  // returns.
  InstallMessageTable(nullptr);
}

// Copying a note panel: the note template in the resource folder, a note
// skins folder, the note dialog answered in place of the user, and the
// warning boxes recorded.
class CopyNoteTest : public testing::Test {
 protected:
  // Takes the place of the application's services, so that no warning waits for a user. Boxes are
  // kept as "title: message" and answered with 1; balloons and sounds are dropped.
  class Boxes : public TAppServices {
   public:
    void ShowBalloon(const std::string&, const std::string&, int) override {}
    void PlaySoundFile(const std::string&) override {}
    void StopSound() override {}
    int MessageBox(const std::string& Msg, const std::string& Title, bool) override {
      shown.push_back(Title + ": " + Msg);
      return 1;
    }
    std::vector<std::string> shown;
  };

  // Everything set up here is global and is undone in the destructor. The note folder lies inside
  // the fixture's own skins folder, and the clock stands still so that the name proposed from the
  // time can be predicted.
  CopyNoteTest() {
    RegisterItemClass("testmemo", {ikMemoEdit, nullptr});
    g_NoteSkinsPath = f.Skins() + "便签";
    clock.Set(EncodeDate(2026, 1, 2) + EncodeTime(3, 4, 5, 6));
    InstallClock(&clock);
    InstallAppServices(&boxes);
    g_PanelHooks.RebuildSkinsMenu = [this] { ++rebuilt; };
  }
  // A destructor's body runs before the members are destroyed, so the globals let go of the clock,
  // the boxes and this object while those still exist.
  ~CopyNoteTest() override {
    InstallInputNoteAnswerer(nullptr);
    InstallAppServices(nullptr);
    InstallClock(nullptr);
    g_PanelHooks = {};
  }

  std::string Template() const { return g_ResPath + "Note/default/"; }
  // The template lists its skin file, its script, a frame, and a name that
  // would lead out of its folder.
  void WriteTemplate() const {
    // The fourth listed name goes two folders up from Note/default/ and so points at escape.txt in
    // the resource folder. That file is really written, so its absence from a copy means the name
    // was refused, not that there was nothing to copy.
    ForceDirectories(Template());
    WriteBytes(Template() + "default.ini",
               "[copy]\r\nFile1=note.ini\r\nFile2=OnLoad.tnp\r\nFile3=Frame_bg3.png\r\nFile4=../../escape.txt\r\n");
    WriteBytes(Template() + "note.ini", kTemplateSkin);
    WriteBytes(Template() + "OnLoad.tnp", "begin end.");
    WriteBytes(Template() + "Frame_bg3.png", "frame");
    WriteBytes(g_ResPath + "escape.txt", "outside");
  }
  static constexpr const char* kTemplateSkin =
      "[system]\r\nWidth=20\r\nHeight=20\r\n[Item0]\r\nType=testmemo\r\nBackgroundBitmapName=Frame_bg.png\r\n";

  // The note dialog answers Name in colour scheme Color, or is cancelled.
  void Answer(const std::string& Name, int Color, bool Ok = true) {
    // The values are captured by copy because the dialog opens later, after this function has
    // returned. The title and the proposed name are recorded before the name is overwritten.
    InstallInputNoteAnswerer([this, Name, Color, Ok](QDialog& dialog) {
      titles.push_back(FromQ(dialog.windowTitle()));
      auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("edtText"));
      auto* color = dialog.findChild<QComboBox*>(QStringLiteral("cbbColor"));
      ASSERT_TRUE(edit && color);
      presets.push_back(FromQ(edit->text()));
      edit->setText(ToQ(Name));
      color->setCurrentIndex(Color);
      // Name and colour are filled in even when the dialog is cancelled, so a copy made in spite
      // of the cancel would show up in the folder.
      if (Ok)
        dialog.accept();
      else
        dialog.reject();
    });
  }

  TFrmSkin* NotePanel() { return OpenPanel(f, std::string(kSmallSkin) + "[Item0]\r\nType=testmemo\r\n"); }
  // What the note skins folder holds, as "folder/file" names.
  std::vector<std::string> NoteFiles() const {
    std::vector<std::string> names;
    // With the error code passed, a folder that does not exist gives an empty list instead of an
    // exception, which the tests that expect nothing to be made rely on.
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(NativePath(g_NoteSkinsPath), error))
      names.push_back(Utf8ToGbk(entry.path().lexically_relative(NativePath(g_NoteSkinsPath)).string()));
    // A directory is listed in no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
  }

  // The fixture stands first, so it is built before the constructor uses its folder and destroyed
  // after the clock and the boxes.
  TPanelFixture f;
  TFakeClock clock;
  Boxes boxes;
  int rebuilt = 0;
  std::vector<std::string> titles, presets;
};

TEST_F(CopyNoteTest, ANewNoteGetsTheTemplatesFilesAndTheChosenFrameAndOpens) {
  WriteTemplate();
  TFrmSkin* panel = NotePanel();
  ASSERT_NE(panel, nullptr);
  RightClick(panel);
  ASSERT_TRUE(panel->MiCopySkinFile->isVisible());
  Answer("Note1", 3);
  panel->MiCopySkinFile->trigger();
  EXPECT_EQ(titles, std::vector<std::string>{"复制新便签"});
  EXPECT_EQ(presets, std::vector<std::string>{"0102030405006"});  // month, day, hour, minute, second, milliseconds
  // The new panel appears once events have run, and it is looked up under the name in lower case,
  // whereas the files keep the spelling that was typed.
  ASSERT_TRUE(ProcessEventsUntil([&] { return f.Panel("便签\\note1\\note1.ini") != nullptr; }));
  // note.ini has taken the name of the new folder, and the other two files keep theirs. escape.txt
  // is missing from the list, as its name would lead out of the template.
  EXPECT_EQ(NoteFiles(),
            (std::vector<std::string>{"Note1", "Note1/Frame_bg3.png", "Note1/Note1.ini", "Note1/OnLoad.tnp"}));
  const std::string copy = g_NoteSkinsPath + "/Note1/Note1.ini";
  EXPECT_EQ(win::GetPrivateProfileString("Item0", "BackgroundBitmapName", "", copy), "Frame_bg3.png");
  EXPECT_EQ(ReadBytes(Template() + "note.ini"), kTemplateSkin);  // the template keeps its frame
  EXPECT_EQ(ReadBytes(g_NoteSkinsPath + "/Note1/OnLoad.tnp"), "begin end.");
  EXPECT_EQ(rebuilt, 1);
  // This is the panel that was copied, not the new one: copying sets it to stay on top. After a
  // cancel it keeps style 0, as a later test checks.
  EXPECT_EQ(panel->FormShowStyle, 2);
  EXPECT_TRUE(boxes.shown.empty());

  // The same name again: the files there stay as they are, its frame too.
  WriteBytes(g_NoteSkinsPath + "/Note1/OnLoad.tnp", "edited");
  // A different colour scheme is chosen this time, so that a rewritten frame would be noticed. The
  // skins menu is rebuilt once more even though no file changes.
  Answer("Note1", 5);
  panel->MiCopySkinFile->trigger();
  ASSERT_TRUE(ProcessEventsUntil([&] { return rebuilt == 2; }));
  EXPECT_EQ(win::GetPrivateProfileString("Item0", "BackgroundBitmapName", "", copy), "Frame_bg3.png");
  EXPECT_EQ(ReadBytes(g_NoteSkinsPath + "/Note1/OnLoad.tnp"), "edited");
}

TEST_F(CopyNoteTest, TheFrameOfEachColourScheme) {
  WriteTemplate();
  TFrmSkin* panel = NotePanel();
  ASSERT_NE(panel, nullptr);
  // Scheme 0 has a frame without a number, the others carry their index. The template holds no
  // picture for any of these three, so what is tested is the name written into the skin file.
  for (const auto& [color, frame] : {std::pair{0, "Frame_bg.png"}, {1, "Frame_bg1.png"}, {7, "Frame_bg7.png"}}) {
    SCOPED_TRACE(color);
    // Each colour gets its own note, because a name already used would keep its old frame.
    const std::string name = "c" + std::to_string(color);
    Answer(name, color);
    panel->MiCopySkinFile->trigger();
    EXPECT_EQ(win::GetPrivateProfileString("Item0", "BackgroundBitmapName", "",
                                           g_NoteSkinsPath + "/" + name + "/" + name + ".ini"),
              frame);
  }
}

TEST_F(CopyNoteTest, AFolderNameThatLeadsElsewhereIsRefusedAndNothingIsMade) {
  WriteTemplate();
  TFrmSkin* panel = NotePanel();
  ASSERT_NE(panel, nullptr);
  // Besides separators and the dot names, two dots in the middle of a name are refused, as are
  // control characters, including 0x7F. The empty name is refused as well. One warning is expected
  // for each.
  for (const char* name : {"", "a/b", "a\\b", "..", "x..y", "../up", ".", "tab\there", "\x01", "bell\x7F"}) {
    SCOPED_TRACE(name);
    boxes.shown.clear();
    Answer(name, 1);
    panel->MiCopySkinFile->trigger();
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(NoteFiles().empty());
    EXPECT_EQ(rebuilt, 0);
  }
  // A double-byte character whose second byte is a backslash is a name like any.
  boxes.shown.clear();
  // The check therefore has to go by characters: a search for the backslash byte would turn this
  // name down.
  Answer("乗", 1);
  panel->MiCopySkinFile->trigger();
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_TRUE(FileExists(g_NoteSkinsPath + "/乗/乗.ini"));
}

TEST_F(CopyNoteTest, CancellingOrAMissingTemplateMakesNothing) {
  TFrmSkin* panel = NotePanel();
  ASSERT_NE(panel, nullptr);
  Answer("Note1", 2);
  panel->MiCopySkinFile->trigger();  // no template: the dialog is not even shown
  EXPECT_TRUE(titles.empty());
  WriteTemplate();
  // The template is there now, so the cancel is the one reason left for making nothing.
  Answer("Note1", 2, false);
  panel->MiCopySkinFile->trigger();
  // The single title comes from this second attempt, since the first did not get as far as the
  // dialog.
  EXPECT_EQ(titles.size(), 1u);
  EXPECT_TRUE(NoteFiles().empty());
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(panel->FormShowStyle, 0);
}

// Every caption the panel's language components look up stands in the
// shipped language files: a copy of each is left as it was.
TEST(FormSkinMenuTest, TheLanguageFilesHoldEveryCaptionOfThePanel) {
  struct Case {
    const char* language;
    const char* view;
    const char* stayOnTop;
    const char* capture;
    const char* start;
    const char* pause;
    const char* resume;
  };
  for (const Case& c :
       {Case{"Chinese", "查看配置文件", "总在最前", "皮肤截图...", "开始", "暂停", "继续"},
        Case{"Chinese Traditional", "檢視設定檔", "總在最前", "面板擷圖...", "開始", "暫停", "繼續"},
        Case{"English", "View Skin File", "Stay On Top", "Skin Capture ...", "Start", "Pause", "Continue"}}) {
    SCOPED_TRACE(c.language);
    TPanelFixture f;
    TempDir dir;
    // The real shipped file is read but not opened by the panel, which works on copies in a
    // temporary folder.
    const std::string shipped = ReadBytes(ResourceFile(std::string("Lang/") + c.language + "/language.ini"));
    const std::string file = dir / "language.ini";
    WriteBytes(file, shipped);
    // A second, untouched copy serves as the yardstick for what the panel may have written into
    // the first.
    const std::string before = dir / "shipped.ini";
    WriteBytes(before, shipped);
    // Shipped with CRLF line ends.
    EXPECT_EQ(std::count(shipped.begin(), shipped.end(), '\n'), std::count(shipped.begin(), shipped.end(), '\r'));
    QWidget owner;
    // The stopwatch captions, as the main window's message table reads them.
    TStringList messages;
    // These texts are read from the untouched copy. A missing one comes back empty and fails
    // against the expected caption further down.
    for (const char* name : {"rsTimerHHMMSS0", "rsTimerHHMMSS1", "rsTimerHHMMSS2"})
      messages.Add(std::string(name) + "=" + win::TIniFile(before).ReadString("TFrmMain", name, ""));
    TwkMsgLangRes table(&owner, false, messages);
    table.SetLangFileName(file);
    // Installed before the panel opens, so that the language file is in place when the panel looks
    // up its captions.
    InstallMessageTable(&table);
    TFrmSkin* panel = OpenPanel(f, kSmallSkin);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(FromQ(panel->N1->text()), c.view);
    EXPECT_EQ(FromQ(panel->actStayOnTop->text()), c.stayOnTop);
    EXPECT_EQ(FromQ(panel->actTools_SkinCapture->text()), c.capture);
    EXPECT_EQ(GetLangString("rsTimerHHMMSS0"), c.start);
    EXPECT_EQ(GetLangString("rsTimerHHMMSS1"), c.pause);
    EXPECT_EQ(GetLangString("rsTimerHHMMSS2"), c.resume);
    // The table belongs to this turn of the loop, so it is taken out before the turn ends.
    InstallMessageTable(nullptr);
    // Nothing was missing: the walk wrote no caption back.
    const auto captions = [](const std::string& File) {
      std::vector<std::string> keys;
      for (const std::string& key : win::GetPrivateProfileKeys("TFrmSkin", File))
        if (key.ends_with("_Caption")) keys.push_back(key);
      return keys;
    };
    EXPECT_EQ(captions(file), captions(before));
    const std::vector<std::string> shippedKeys = captions(before);
    for (const std::string& name : kFullMenu) {
      // The separator and bracket marks describe the layout and have no caption. Submenu names are
      // kept, so miDate needs a miDate_Caption key just like a plain entry.
      if (name == "-" || name == "[" || name == "]") continue;
      EXPECT_NE(std::find(shippedKeys.begin(), shippedKeys.end(), name + "_Caption"), shippedKeys.end()) << name;
    }
  }
}

}  // namespace
