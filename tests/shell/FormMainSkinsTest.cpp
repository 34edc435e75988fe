// The desktop panels from the main window: the skins menu and tree, the
// preview panel, the skins page's file actions, and opening, closing and
// temporarily closing panels, across restarts. The panels are real panel
// windows on skins written by the tests; the user's answers to the dialogs
// are given by the tests.
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "online/uSMSSelectContact.h"
#include "online/wkNetWeatherBase.h"
#include "panels/FormSkin.h"
#include "panels/UQuickShowVellora.h"
#include "panels/USelectWMP.h"
#include "panels/uPanelGlobals.h"
#include "panels/uPanelHooks.h"
#include "panels/uItemSMSEdit.h"
#include "panels/uReplaceMacros.h"
#include "panels/uSkinsList.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Text.h"
#include "platform/win/Profile.h"
#include "platform/zip/Zip.h"
#include "shell/PubLib.h"
#include "tests/RecordingSoundDevice.h"
#include "tests/TestSupport.h"
#include "tests/panels/PackageCorpus.h"
#include "tests/shell/ShellTestSupport.h"
#include "tools/fakeservice/FakeService.h"
#include "wkUnits/wkAppServices.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkMsgLangRes.h"
#include "wkUnits/wkPubLib.h"

namespace {

// A 40 by 20 panel with no items. Tests also compare copied files against these exact bytes, so
// any edit here changes what they expect of a copy.
constexpr const char* kSkin = "[system]\r\nWidth=40\r\nHeight=20\r\n";

// A main window whose dialogs take the test's answers.
class AnsweredFrmMain : public RecordingFrmMain {
 public:
  // An empty answer stands for a cancelled dialog, so a test that sets no openAnswer cancels it.
  // FileName is overwritten in both cases.
  bool ExecuteOpenDialog(std::string& FileName) override {
    FileName = openAnswer;
    return !FileName.empty();
  }
  bool ExecuteSaveDialog(std::string& FileName) override {
    FileName = saveAnswer;
    return !FileName.empty();
  }
  // Records the question before answering. Value is filled even when inputGiven is false, so a
  // test can cancel with text already typed and see that the caller goes by the result and not by
  // the text.
  bool InputQuery(const std::string& Caption, const std::string& Prompt, std::string& Value) override {
    asked.push_back(Caption + "|" + Prompt);
    Value = inputAnswer;
    return inputGiven;
  }
  std::string openAnswer, saveAnswer, inputAnswer;
  bool inputGiven = true;
  std::vector<std::string> asked;
};

// A menu as text: "name" for a skin ("name*" when checked), "name(...)" for
// a submenu.
std::string MenuText(const QMenu* menu) {
  // Descends into each submenu. A submenu takes the first branch, so its own check mark is not
  // shown. A folder "a" holding a checked "one" and an unchecked "two" gives "a(one* two)"; an
  // empty menu gives "".
  std::string text;
  for (const QAction* item : menu->actions()) {
    if (!text.empty()) text += " ";
    text += FromQ(item->text());
    if (item->menu()) text += "(" + MenuText(item->menu()) + ")";
    else if (item->isChecked()) text += "*";
  }
  return text;
}

// The tree as text: each node with its two image indexes.
std::string TreeText(const QTreeWidgetItem* node) {
  // A leaf ends after its two indexes, as in "one:1/38". A node with children adds them in
  // parentheses, separated by single spaces, as in "a:0/0(one:1/38 two:1/38)". Child order is the
  // widget's order, so tests can check positions as well as names.
  std::string text = FromQ(node->text(0)) + ":" + IntToStr(node->data(0, SkinImageRole).toInt()) + "/" +
                     IntToStr(node->data(0, SkinSelectedImageRole).toInt());
  if (node->childCount() == 0) return text;
  text += "(";
  for (int i = 0; i < node->childCount(); ++i) text += (i ? " " : "") + TreeText(node->child(i));
  return text + ")";
}

// Joins the top-level nodes in the same form, so a tree without nodes gives "".
std::string TreeText(const QTreeWidget* tree) {
  std::string text;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) text += (i ? " " : "") + TreeText(tree->topLevelItem(i));
  return text;
}

// Walks one menu level for each caption. Once a caption is missing, or names an entry without a
// submenu while captions remain, menu turns null, the later levels have nothing to search and the
// result is null. Of equal captions on one level the last one wins.
QAction* Entry(QMenu* menu, const std::vector<std::string>& captions) {
  QAction* found = nullptr;
  for (const std::string& caption : captions) {
    found = nullptr;
    for (QAction* item : menu ? menu->actions() : QList<QAction*>{})
      if (FromQ(item->text()) == caption) found = item;
    menu = found ? found->menu() : nullptr;
  }
  return found;
}

// A main window with its own package installers, recording its balloons.
class InstallingFrmMain : public AnsweredFrmMain {
 public:
  // Names TFrmMain explicitly to pass over the inherited override, which notes package names in
  // skinPackages for the tests, and reach the program's real installer.
  void InstallSkinPackage(const std::string& FileName, std::string& SkinFile) override {
    TFrmMain::InstallSkinPackage(FileName, SkinFile);
  }
  void InstallResourcePackage(const std::string& FileName) override { TFrmMain::InstallResourcePackage(FileName); }
  // Keeps just the text, in the order shown; the tests match balloons to packages by index.
  void ShowBalloon(const std::string&, const std::string& Text, int) override { balloons.push_back(Text); }
  std::vector<std::string> balloons;  // GBK
};

// The size counts the terminating zero. The struct points into path and owns nothing, so path must
// outlive its use. A temporary passed here lives until the end of the full expression, which
// covers a WMCopyData call around it, but the result must not be stored then.
win::TCopyDataStruct HandOver(const std::string& path) {
  return {1, static_cast<uint32_t>(path.size() + 1), path.c_str()};
}

// Gives the keys in list order, which is the order of opening in these tests. Keys use a backslash
// and lower-case ASCII letters: skins/Blue/blue.ini appears as "blue\blue.ini". Without a list the
// result is empty.
std::vector<std::string> OpenPanels() {
  std::vector<std::string> names;
  for (int i = 0; g_SkinsList && i < g_SkinsList->Count(); ++i) names.push_back(g_SkinsList->GetKey(i));
  return names;
}

// Gives each test a program folder of its own, with the global paths pointing into it, and starts
// and stops main windows on it. A test first writes its skins and state files, then calls Start; a
// restart is Stop followed by Start on the same folder.
class SkinsTest : public testing::Test {
 protected:
  void SetUp() override {
    // The reset comes before the paths are set, so that the start sees the values given here and
    // not those of the test before.
    ResetPubLibVariables();
    g_AppPath = dir.Path();
    g_IniFile = dir / "Tandrel.ini";
    setenv("LANG", "en_US.UTF-8", 1);
    // An empty command line, because one test hands over a package this way and the next start
    // would otherwise still be given it.
    SetCommandLine(0, nullptr);
    ForceDirectories(dir / "skins");
  }
  void TearDown() override {
    // The window goes while its hooks and the global paths still stand; they are cleared once
    // nothing of the window can use them.
    Stop();
    g_ShellHooks = {};
    ResetPubLibVariables();
  }

  // A start of the program, through the deferred step.
  template <typename TForm = AnsweredFrmMain>
  TForm& Start() {
    // make_unique builds the new window before the old one would be released, so tests that
    // restart call Stop first to keep two windows from existing together.
    form = std::make_unique<TForm>();
    // The global is set before FormCreate, so code reached during creation that looks up the main
    // window finds this one.
    FrmMain = form.get();
    form->FormCreate();
    // Startup goes on after FormCreate returns, in a step run from the event loop, so events are
    // processed until that last step is recorded. EXPECT is used because gtest's ASSERT macros
    // cannot stand in a function that returns a value.
    EXPECT_TRUE(ProcessEventsUntil([&] { return form->StartupSteps.back() == "deferred: holidays"; }));
    return static_cast<TForm&>(*form);
  }
  void Stop() {
    // FrmMain still names the window while its destructor runs and is cleared afterwards. A second
    // call does nothing, which TearDown relies on after tests that stopped the window themselves.
    form.reset();
    FrmMain = nullptr;
  }

  // path uses forward slashes and is relative to the skins folder. It builds on g_AppPath rather
  // than dir, so it follows a test that has moved the program to another folder.
  void Skin(const std::string& path) {
    ForceDirectories(ExtractFilePath(g_AppPath + "skins/" + path));
    WriteBytes(g_AppPath + "skins/" + path, kSkin);
  }
  // Some panel state file, so that no default panel opens.
  void PanelStateFile() {
    ForceDirectories(dir / "Data");
    WriteBytes(dir / "Data/SkinList.ini", "");
  }

  // Follows one text per level from the top of the tree. The result is null when a level has no
  // such text or when texts is empty. The tree owns the node, so tests look it up again after an
  // action that may change the tree.
  QTreeWidgetItem* Node(const std::vector<std::string>& texts) {
    QTreeWidgetItem* node = nullptr;
    for (const std::string& text : texts) {
      QTreeWidgetItem* next = nullptr;
      const int count = node ? node->childCount() : form->tvSkins->topLevelItemCount();
      for (int i = 0; i < count; ++i) {
        QTreeWidgetItem* child = node ? node->child(i) : form->tvSkins->topLevelItem(i);
        if (FromQ(child->text(0)) == text) next = child;
      }
      node = next;
      if (!node) return nullptr;
    }
    return node;
  }
  // Making a node current is what triggers the preview, just as a user's click would. The ASSERT
  // leaves this helper alone; the test that called it goes on.
  void Select(const std::vector<std::string>& texts) {
    QTreeWidgetItem* node = Node(texts);
    ASSERT_NE(node, nullptr);
    form->tvSkins->setCurrentItem(node);
  }
  // "-" means that the key is missing, which the tests tell apart from a stored "0" or "1". The
  // file is opened anew on each call, so it shows what is on disk now.
  std::string Ini(const std::string& section, const std::string& key) {
    return win::TIniFile(g_SkinIniFile).ReadString(section, key, "-");
  }

  // The order of these members matters: machine is built from dir, and destruction runs backwards,
  // so the window goes first and the folder last.
  TempDir dir;
  TOfflineMachine machine{dir / "proc/"};
  std::unique_ptr<AnsweredFrmMain> form;
};

TEST_F(SkinsTest, TheMenuAndTheTreeMirrorTheSkinsFolderSortedByName) {
  struct Case {
    std::vector<std::string> files;
    std::string menu;
    std::string tree;
  };
  // Folders come before files and each group is sorted by name, so "sub" stands before "one".
  // Folders without a skin anywhere below are left out: "empty", and "c" with its text file and
  // empty folder. "d" is missing as well, since UP.INI with a capital extension is not listed.
  // Folder nodes carry images 0/0, skins 1/38.
  const std::vector<Case> cases = {
      {{}, "", ""},
      {{"b/two.ini", "a/one.ini", "a/sub/x.ini", "a/sub/deep/y.ini", "empty/", "c/notes.txt", "c/deep/", "d/UP.INI",
        "top.ini"},
       "a(sub(deep(y) x) one) b(two) top",
       "a:0/0(sub:0/0(deep:0/0(y:1/38) x:1/38) one:1/38) b:0/0(two:1/38) top:1/38"},
      {{"时钟/数字.ini", "时钟/Analog.ini", "Default/default.ini"}, "Default(default) 时钟(Analog 数字)",
       "Default:0/0(default:1/38) 时钟:0/0(Analog:1/38 数字:1/38)"},
  };
  for (const Case& c : cases) {
    // A new folder for each case keeps the files of one case out of the next. Stop at the end of
    // the loop body closes the window before this folder is deleted.
    TempDir appDir;
    g_AppPath = appDir.Path();
    ForceDirectories(appDir / "skins");
    for (const std::string& file : c.files) {
      // A trailing slash asks for an empty folder; other names become skin files, notes.txt
      // included, so that its extension alone keeps it out.
      if (file.back() == '/') ForceDirectories(appDir / "skins/" + file);
      else Skin(file);
    }
    // Written by hand because PanelStateFile writes below dir, while this case's program folder is
    // appDir.
    ForceDirectories(appDir / "Data");
    WriteBytes(appDir / "Data/SkinList.ini", "");
    Start();
    EXPECT_EQ(MenuText(form->miSkins), c.menu);
    EXPECT_EQ(TreeText(form->tvSkins), c.tree);
    Stop();
  }
}

TEST_F(SkinsTest, SquareBracketsInSkinNamesBecomeCurlyOnDiskAndInTheMenu) {
  Skin("a/[x] y.ini");
  Skin("a/[taken].ini");
  Skin("a/{taken}.ini");
  PanelStateFile();
  Start();
  // "{x} y" shows the renamed file. "[taken]" keeps its brackets because the curly name already
  // exists. The order follows the character codes: "[" sorts before "{".
  EXPECT_EQ(MenuText(form->miSkins), "a([taken] {taken} {x} y)");
  EXPECT_TRUE(FileExists(g_SkinsPath + "a/{x} y.ini"));
  EXPECT_FALSE(FileExists(g_SkinsPath + "a/[x] y.ini"));
  EXPECT_EQ(ReadBytes(g_SkinsPath + "a/{taken}.ini"), kSkin) << "a taken name is never overwritten";
  EXPECT_TRUE(FileExists(g_SkinsPath + "a/[taken].ini"));

  Skin("b/c/[new].ini");  // shown after the next rebuild
  // The renaming is part of building the menu, so the file on disk changes its name here, even two
  // folders down.
  form->RebuildSkinsMenu();
  EXPECT_EQ(MenuText(form->miSkins), "a([taken] {taken} {x} y) b(c({new}))");
  EXPECT_TRUE(FileExists(g_SkinsPath + "b/c/{new}.ini"));
}

// The time the GUI thread spends building the skins menu and tree.
std::chrono::milliseconds RebuildTime(TFrmMain& form) {
  // Measures how long the two calls hold the calling thread. Reading that goes on in a worker
  // after they return is not counted. The steady clock is not moved by changes of the system time.
  const auto start = std::chrono::steady_clock::now();
  form.RebuildSkinsMenu();
  form.RebuildSkinTree();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

TEST_F(SkinsTest, FoldersNestedDeeperThanASkinNeedsAreNotReadIntoTheMenuOrTheTree) {
  Skin("deep/near.ini");
  // 1,000 folders, one in the other, with a skin in the last.
  int fd = ::open(NativePath(dir / "skins/deep").c_str(), O_RDONLY | O_DIRECTORY);
  // Each folder is made relative to the descriptor of the one before, so no path a thousand levels
  // long has to be resolved. A failed open ends the loop with a negative fd, which the check after
  // the loop reports.
  for (int level = 0; level < 1000 && fd >= 0; ++level) {
    ASSERT_EQ(::mkdirat(fd, "d", 0755), 0);
    const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
    ::close(fd);
    fd = next;
  }
  ASSERT_GE(fd, 0);
  const int skin = ::openat(fd, "bottom.ini", O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(skin, 0);
  ::close(skin);
  ::close(fd);
  // This skin sits in eight folders below the skins folder, "deep" and seven "d", which is the
  // deepest level still read.
  Skin("deep/d/d/d/d/d/d/d/at8.ini");
  // One "d" more makes nine folders, so this skin must appear in neither the menu nor the tree.
  Skin("deep/d/d/d/d/d/d/d/d/at9.ini");
  PanelStateFile();
  Start();
  // Bounds the time as well as the result: walking all thousand levels is not needed to show
  // eight.
  EXPECT_LT(RebuildTime(*form).count(), 1000);
  EXPECT_EQ(MenuText(form->miSkins), "deep(d(d(d(d(d(d(d(at8))))))) near)");
  EXPECT_EQ(TreeText(form->tvSkins),
            "deep:0/0(d:0/0(d:0/0(d:0/0(d:0/0(d:0/0(d:0/0(d:0/0(at8:1/38))))))) near:1/38)");
}

TEST_F(SkinsTest, ASkinsFolderOf20000FoldersIsReadOnAWorkerAndThenShown) {
  Skin("a/one.ini");
  PanelStateFile();
  Start();
  const std::filesystem::path many = NativePath(dir / "skins/many");
  std::filesystem::create_directory(many);
  // The names run from 10000 to 29999, all of five digits, so the folder that gets a skin below is
  // also the last by name.
  for (int i = 0; i < 20000; ++i) ASSERT_TRUE(std::filesystem::create_directory(many / std::to_string(10000 + i)));
  // The one skin among the 20,000 folders. The others are empty and so stay out of the menu, which
  // keeps the expected text short while the whole folder must still be read.
  Skin("many/29999/last.ini");
  Skin("b/two.ini");
  // Limits just the time the GUI thread is held, not the reading itself, which is waited for
  // further down.
  EXPECT_LT(RebuildTime(*form).count(), 1000);
  // Until the worker is done the menu and the tree stay as they were.
  EXPECT_EQ(MenuText(form->miSkins), "a(one)");
  ASSERT_TRUE(ProcessEventsUntil([&] { return MenuText(form->miSkins) == "a(one) b(two) many(29999(last))"; }, 20000))
      << MenuText(form->miSkins);
  EXPECT_EQ(TreeText(form->tvSkins), "a:0/0(one:1/38) b:0/0(two:1/38) many:0/0(29999:0/0(last:1/38))");
  // A rebuild while one is read, then the window closing during another, stop the worker.
  form->RebuildSkinsMenu();
  // Starts a second reading while the first may still be under way, so the first has to be given
  // up rather than shown later.
  form->RebuildSkinsMenu();
  Stop();
}

TEST_F(SkinsTest, TheMenuOpensAndClosesPanelsAndTheCurrentSkinsMenuKeepsEach) {
  Skin("a/one.ini");
  Skin("a/two.ini");
  PanelStateFile();
  Start();
  QAction* one = Entry(form->miSkins, {"a", "one"});
  ASSERT_NE(one, nullptr);
  one->trigger();  // checks it, then runs the handler
  // The menu path a, one becomes the key "a\one.ini".
  EXPECT_EQ(OpenPanels(), std::vector<std::string>{"a\\one.ini"});
  EXPECT_EQ(MenuText(form->miSkins), "a(one* two)");
  // In the current-skins menu a panel has one entry named by its whole path without the extension,
  // not a chain of folders.
  QAction* current = Entry(form->miUseSkins, {"a\\one"});
  ASSERT_NE(current, nullptr);
  TFrmSkin* panel = g_SkinsList->GetItem(0);
  // Compares pointers: the submenu must hold the panel's own actions, not copies of them.
  // Positions 2 and 6 are taken from the menu itself, so they match trivially here; the next two
  // lines check that they are separators.
  EXPECT_EQ(current->menu()->actions(),
            (QList<QAction*>{panel->actMoveFormEnable, panel->actMousePenetrate, current->menu()->actions()[2],
                             panel->actNormal, panel->actEmbedDesktop, panel->actStayOnTop,
                             current->menu()->actions()[6], panel->actFormSetting, panel->actCloseSkin}));
  EXPECT_TRUE(current->menu()->actions()[2]->isSeparator());
  EXPECT_TRUE(current->menu()->actions()[6]->isSeparator());

  OpenSkin("a\\two.ini", false);  // opened elsewhere: the entry follows
  EXPECT_EQ(MenuText(form->miSkins), "a(one* two*)");
  // The entry is checked, so this trigger unchecks it and closes the panel, leaving the other one
  // open.
  one->trigger();
  EXPECT_EQ(OpenPanels(), std::vector<std::string>{"a\\two.ini"});
  EXPECT_EQ(MenuText(form->miSkins), "a(one two*)");
  // Closing from the menu is stored as well, so the panel will not open at the next start.
  EXPECT_EQ(Ini("a\\one.ini", "Enable"), "0");
  ASSERT_NE(Entry(form->miUseSkins, {"a\\one"}), nullptr) << "closing removes nothing";

  one->trigger();  // opened again in this run: the same entry, the new panel's actions
  ASSERT_EQ(form->miUseSkins->actions().size(), 2);
  EXPECT_EQ(form->miUseSkins->actions()[0], current);
  // The reopened panel is appended behind "two", hence index 1. It is a new object, so an entry
  // still holding the old panel's actions would fail the comparisons below.
  panel = g_SkinsList->GetItem(1);
  ASSERT_EQ(current->menu()->actions().size(), 9);
  EXPECT_EQ(current->menu()->actions()[0], panel->actMoveFormEnable);
  EXPECT_EQ(current->menu()->actions()[8], panel->actCloseSkin);
}

TEST_F(SkinsTest, CopyingASkinTwiceGivesItsNameWithOneThenTwo) {
  Skin("a/one.ini");
  Skin("a/x.ini");
  Skin("0/one2.ini");  // before the folder in the tree: does not count
  Skin("b/one3.ini");  // after it: counts
  PanelStateFile();
  Start();
  // The first free number is searched from the skin's folder onward in the tree. The first copy
  // takes one1 and the second one2, since 0/one2 lies before the folder. For the third, one3 is
  // taken in "b", so it becomes one4.
  for (const char* expected : {"one1", "one2", "one4"}) {
    Select({"a", "one"});
    form->actSkin_CopyExecute();
    EXPECT_EQ(ReadBytes(g_SkinsPath + "a/" + expected + ".ini"), kSkin) << expected;
  }
  // Each copy is inserted directly behind its source, so the newest stands first: one4, one2,
  // one1. The menu, checked next, is sorted by name instead.
  EXPECT_EQ(TreeText(Node({"a"})), "a:0/0(one:1/38 one4:1/38 one2:1/38 one1:1/38 x:1/38)")
      << "each copy follows its skin";
  EXPECT_EQ(MenuText(form->miSkins), "0(one2) a(one* one1 one2 one4 x) b(one3)");

  Select({"b"});  // a folder: its files go to a new folder; "one" stays previewed
  form->actSkin_CopyExecute();
  // The number goes on the folder, b to b1, while the files inside keep their names.
  EXPECT_EQ(ReadBytes(g_SkinsPath + "b1/one3.ini"), kSkin);
  EXPECT_EQ(MenuText(form->miSkins), "0(one2) a(one* one1 one2 one4 x) b(one3) b1(one3)");
  EXPECT_NE(Node({"b1", "one3"}), nullptr);
}

TEST_F(SkinsTest, ACopyThatFailsIsToldAndLeavesTheTreeAlone) {
  Skin("a/one.ini");
  Skin("a/sub/two.ini");  // a folder with a sub-folder cannot be copied
  PanelStateFile();
  Start();
  const std::string before = TreeText(form->tvSkins);
  BoxAnswerer answerer(QMessageBox::AcceptRole);
  Select({"a"});
  form->actSkin_CopyExecute();
  // The node stays in the tree although its file is gone, so the copy that follows fails for
  // another reason than the folder copy did.
  DeleteFile(g_SkinsPath + "a/one.ini");  // gone behind the tree's back
  Select({"a", "one"});
  form->actSkin_CopyExecute();
  // Both failures give the same message, one box for each attempt.
  EXPECT_EQ(answerer.texts, std::vector<std::string>(2, GetLangString("rsCopySkinFailed")));
  EXPECT_EQ(TreeText(form->tvSkins), before);
}

TEST_F(SkinsTest, DeletingAFolderClosesThePanelsInsideItLastFirstThenTheFolder) {
  Skin("a/one.ini");
  Skin("a/sub/two.ini");
  // The key "xa\three.ini" contains "a\" but does not begin with it. This panel must stay open
  // when folder "a" goes, so the match has to be made at the start of the key.
  Skin("xa/three.ini");
  PanelStateFile();
  Start();
  for (const char* skin : {"a\\sub\\two.ini", "xa\\three.ini", "a\\one.ini"}) ASSERT_TRUE(OpenSkin(skin, false));
  std::vector<std::string> closed;
  // The hook set by the main window is kept and called from the replacement, because it is what
  // unchecks the menu entries of closed panels.
  const auto menuHook = g_PanelHooks.SkinClosed;
  // Records the order of closing and checks at each call that the folder still exists.
  g_PanelHooks.SkinClosed = [&](const std::string& name) {
    closed.push_back(name);
    EXPECT_TRUE(DirectoryExists(g_SkinsPath + "a")) << "the panels close before the folder goes";
    menuHook(name);
  };
  Select({"a"});
  {
    // The inner block ends this answerer before the accepting one is made, so each question gets
    // the answer meant for it.
    BoxAnswerer cancel(QMessageBox::RejectRole);
    form->actSkin_DelExecute();
    EXPECT_EQ(cancel.texts, std::vector<std::string>{Format(GetLangString("rsAreYouSureDelSkinPath"),
                                                           {g_SkinsPath + "a"})});
  }
  EXPECT_TRUE(closed.empty());
  EXPECT_EQ(OpenPanels().size(), 3u);

  BoxAnswerer ok(QMessageBox::AcceptRole);
  form->actSkin_DelExecute();
  // The panels were opened as two, three, one. Closing from the last gives one, then two, with
  // three passed over.
  EXPECT_EQ(closed, (std::vector<std::string>{"a\\one.ini", "a\\sub\\two.ini"}));
  EXPECT_EQ(OpenPanels(), std::vector<std::string>{"xa\\three.ini"});
  EXPECT_FALSE(DirectoryExists(g_SkinsPath + "a"));
  EXPECT_EQ(MenuText(form->miSkins), "xa(three*)");
  EXPECT_EQ(Node({"a"}), nullptr);
  // The single box is the question itself; a failed deletion would have added a second.
  EXPECT_EQ(ok.count, 1) << "no failure box";
}

TEST_F(SkinsTest, DeletingASkinClosesItsPreviewAndRemovesTheFile) {
  Skin("a/one.ini");
  Skin("a/two.ini");
  PanelStateFile();
  Start();
  Select({"a", "one"});  // previewed
  ASSERT_EQ(OpenPanels(), std::vector<std::string>{"a\\one.ini"});
  BoxAnswerer ok(QMessageBox::AcceptRole);
  form->actSkin_DelExecute();
  // The question names the skin as in the menus, by folder and name without the extension, while
  // the question for a folder gives its full path.
  EXPECT_EQ(ok.texts, std::vector<std::string>{Format(GetLangString("rsAreYouSureDelThisSkin"), {"a\\one"})});
  // The selection moves on to the next skin, which is previewed in turn.
  EXPECT_EQ(OpenPanels(), std::vector<std::string>{"a\\two.ini"});
  EXPECT_FALSE(FileExists(g_SkinsPath + "a/one.ini"));
  // "two" is checked because the preview that moved on to it is an open panel like others.
  EXPECT_EQ(MenuText(form->miSkins), "a(two*)");
  EXPECT_EQ(TreeText(form->tvSkins), "a:0/0(two:1/38)");
}

TEST_F(SkinsTest, PreviewsReuseOnePanelUntilApplied) {
  for (const char* skin : {"a/one.ini", "a/two.ini", "a/three.ini", "b/four.ini"}) Skin(skin);
  PanelStateFile();
  Start();
  Select({"a"});  // a folder previews nothing
  EXPECT_TRUE(OpenPanels().empty());
  EXPECT_FALSE(form->actSkin_apply->isEnabled());
  Select({"a", "one"});
  EXPECT_TRUE(form->actSkin_apply->isEnabled());
  Select({"a", "two"});
  Select({"b", "four"});
  // Three skins were selected one after the other, yet one panel is open: each preview replaced
  // the one before it.
  EXPECT_EQ(OpenPanels(), std::vector<std::string>{"b\\four.ini"});
  EXPECT_EQ(form->PreviewedSkin, "b\\four.ini");

  // Applying turns the preview into an ordinary panel. The next selection therefore opens a second
  // panel instead of replacing "four", and later previews replace that second one.
  form->actSkin_applyExecute();
  Select({"a", "three"});
  EXPECT_EQ(OpenPanels(), (std::vector<std::string>{"b\\four.ini", "a\\three.ini"}));
  Select({"a", "one"});
  EXPECT_EQ(OpenPanels(), (std::vector<std::string>{"b\\four.ini", "a\\one.ini"}));

  // The program's note of the previewed skin now refers to a panel that is gone; the next
  // selection has to cope with that and open a new one.
  CloseSkin("a\\one.ini");  // a preview closed elsewhere opens anew
  Select({"a", "two"});
  EXPECT_EQ(OpenPanels(), (std::vector<std::string>{"b\\four.ini", "a\\two.ini"}));
}

TEST_F(SkinsTest, ARightPressSelectsTheNodeUnderTheMouse) {
  Skin("a/one.ini");
  PanelStateFile();
  Start();
  // An item under a collapsed parent has no visible rectangle, so the tree is given a size and
  // expanded before a point inside the node is taken.
  form->tvSkins->resize(200, 200);
  form->tvSkins->expandAll();
  const QPoint at = form->tvSkins->visualItemRect(Node({"a", "one"})).center();
  for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
    // Clearing the selection before each press shows what the handler itself does: it leaves the
    // tree alone for the left button and selects the node for the right one.
    form->tvSkins->setCurrentItem(nullptr);
    form->tvSkinsMouseDown(button, at);
    EXPECT_EQ(form->tvSkins->currentItem(), button == Qt::RightButton ? Node({"a", "one"}) : nullptr);
  }
}

TEST_F(SkinsTest, FindSelectsEveryMatchInTurnAndKeepsTheLast) {
  for (const char* skin : {"a/red.ini", "b/Red2.ini", "b/redder.ini", "c/blue.ini"}) Skin(skin);
  PanelStateFile();
  Start();
  std::vector<std::string> selected;
  // Records every change of the current node, so the steps in between are seen and not just the
  // node where the search ends.
  QObject::connect(form->tvSkins, &QTreeWidget::currentItemChanged,
                   [&](QTreeWidgetItem* node) { selected.push_back(FromQ(node->text(0))); });
  form->inputAnswer = "red";
  form->actSkin_FindExecute();
  EXPECT_EQ(form->asked, std::vector<std::string>{"请输入皮肤名称|皮肤名称"});
  // "red" matches as part of a name, so "redder" counts. "Red2" is passed over because of its
  // capital, and "blue" has no match.
  EXPECT_EQ(selected, (std::vector<std::string>{"red", "redder"})) << "case counts";
  EXPECT_EQ(form->tvSkins->currentItem(), Node({"b", "redder"}));
  // inputAnswer is still "red" here, so selecting nothing proves that the cancelled result is
  // respected even with a usable text.
  form->inputGiven = false;
  form->actSkin_FindExecute();
  form->inputGiven = true;
  form->inputAnswer = "";
  form->actSkin_FindExecute();
  EXPECT_EQ(selected.size(), 2u) << "cancel or an empty text select nothing";
}

TEST_F(SkinsTest, AddInstallsTheChosenPackage) {
  PanelStateFile();
  Start();
  form->actSkin_AddExecute();  // cancelled
  form->openAnswer = "/tmp/some.tnk";
  form->actSkin_AddExecute();
  // One entry for two calls: the cancelled dialog handed nothing to the installer.
  EXPECT_EQ(form->skinPackages, std::vector<std::string>{"/tmp/some.tnk"});
}

TEST_F(SkinsTest, APackageIsMadeOfTheSelectedSkinAndItsFailureIsTold) {
  Skin("a/one.ini");
  PanelStateFile();
  Start();
  Select({"a"});
  // A folder can be selected but not packaged, so the action is enabled for skins alone.
  EXPECT_FALSE(form->actSkin_GeneratePackage->isEnabled());
  Select({"a", "one"});
  EXPECT_TRUE(form->actSkin_GeneratePackage->isEnabled());
  BoxAnswerer ok(QMessageBox::AcceptRole);
  form->actSkin_GeneratePackageExecute();  // the save dialog cancelled
  EXPECT_TRUE(ok.texts.empty());
  form->saveAnswer = dir / "one.tnk";
  form->actSkin_GeneratePackageExecute();
  // The archive comment holds the skin file's path from the program folder, with backslashes. It
  // names which of the packed files is the skin.
  EXPECT_EQ(archive::TZipArchive(dir / "one.tnk").Comment(), "skins\\a\\one.ini");
  // A file of that name that is no archive is left alone, and the failure
  // says why.
  WriteBytes(dir / "other.tnk", "no archive");
  form->saveAnswer = dir / "other.tnk";
  form->actSkin_GeneratePackageExecute();
  EXPECT_EQ(ReadFileBytes(dir / "other.tnk"), "no archive");
  ASSERT_EQ(ok.texts.size(), 2u);
  EXPECT_EQ(ok.texts[0], GetLangString("rsCreateSkinPackageSucc"));
  // rfind with position 0 can match just at the very start, so this checks that the text begins
  // with the failure message and a line break.
  EXPECT_EQ(ok.texts[1].rfind(GetLangString("rsCreateSkinPackageFail") + "\n", 0), 0u) << ok.texts[1];
  // Longer than the message and its line break, so a reason must follow; its wording is left open.
  EXPECT_GT(ok.texts[1].size(), GetLangString("rsCreateSkinPackageFail").size() + 1);
}

TEST_F(SkinsTest, ANoteCopiedFromAPanelShowsInTheMenuAndTheTree) {
  ForceDirectories(dir / "Res/Note/default");
  // The note template names the file to copy under [copy]; note.ini below is that file.
  WriteBytes(dir / "Res/Note/default/default.ini", "[copy]\r\nFile1=note.ini\r\n");
  WriteBytes(dir / "Res/Note/default/note.ini", kSkin);
  Skin("a/one.ini");
  PanelStateFile();
  Start();
  ASSERT_TRUE(OpenSkin("a\\one.ini", false));
  // Plays the user in the name dialog: types "Memo" and accepts. Should the edit field not be
  // found, the dialog is still accepted, so the test fails on the missing node instead of hanging.
  InstallInputNoteAnswerer([](QDialog& dialog) {
    if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("edtText"))) name->setText(QStringLiteral("Memo"));
    dialog.accept();
  });
  // The answerer is global, so it is removed on every way out of the test, a failed ASSERT
  // included.
  const auto answered = qScopeGuard([] { InstallInputNoteAnswerer(nullptr); });
  g_SkinsList->GetItem(0)->MiCopySkinFile->trigger();
  // The menu and tree may follow after the trigger has returned, so events are processed until the
  // note appears as a skin in a folder of its own name.
  EXPECT_TRUE(ProcessEventsUntil([&] { return Node({"便签", "Memo", "Memo"}) != nullptr; }))
      << TreeText(form->tvSkins);
  EXPECT_NE(Entry(form->miSkins, {"便签", "Memo", "Memo"}), nullptr);
}

// Every shipped skin (all but one in a folder with a Chinese name), packaged
// from the skins page as it is at start and installed from the page of a
// program in a folder of its own, comes out file for file as it went in.
TEST_F(SkinsTest, EveryShippedSkinPackagedFromThePageInstallsTheSameFilesInAFreshProgramFolder) {
  namespace fs = std::filesystem;
  fs::copy(NativePath(ResourceFile("skins")), NativePath(dir / "skins"), fs::copy_options::recursive);
  // Taken before the start, so that files the program adds to the folder do not count as shipped.
  const auto shipped = TreeContents(NativePath(dir / "skins"));
  size_t shippedSkins = 0;
  for (const auto& [name, bytes] : shipped) shippedSkins += fs::path(name).extension() == ".ini";
  PanelStateFile();
  Start();
  std::vector<std::vector<std::string>> skins;  // the skin nodes' parts, GBK
  // Skin nodes are told from folders by their image index, which is 0 for folders. Climbing
  // through the parents and inserting at the front gives the path from the top down.
  for (QTreeWidgetItemIterator it(form->tvSkins); *it; ++it)
    if ((*it)->data(0, SkinImageRole).toInt() != 0) {
      std::vector<std::string> parts;
      for (const QTreeWidgetItem* node = *it; node; node = node->parent())
        parts.insert(parts.begin(), FromQ(node->text(0)));
      skins.push_back(parts);
    }
  ASSERT_EQ(skins.size(), shippedSkins) << "the tree at start shows every shipped skin";
  ForceDirectories(dir / "packages");
  std::vector<std::string> packages;
  {
    BoxAnswerer ok(QMessageBox::AcceptRole);
    for (const std::vector<std::string>& skin : skins) {
      Select(skin);
      // Packages are numbered instead of named after their skins, since skins in different folders
      // may share a name.
      packages.push_back(dir / "packages/" + IntToStr(int(packages.size())) + ".tnk");
      form->saveAnswer = packages.back();
      form->actSkin_GeneratePackageExecute();
      // The comment is the skin file's path in the program folder, as GBK.
      std::string comment = "skins";
      for (const std::string& part : skin) comment += "\\" + part;
      EXPECT_EQ(archive::TZipArchive(packages.back()).Comment(), comment + ".ini");
    }
    EXPECT_EQ(ok.texts, std::vector<std::string>(skins.size(), GetLangString("rsCreateSkinPackageSucc")));
  }
  // The first program is stopped before the globals move to the new folder, so it cannot write its
  // state there.
  Stop();

  const TempDir fresh;
  g_AppPath = fresh.Path();
  g_IniFile = fresh / "Tandrel.ini";
  ForceDirectories(fresh / "skins");
  ForceDirectories(fresh / "Data");
  WriteBytes(fresh / "Data/SkinList.ini", "");
  auto& main = Start<InstallingFrmMain>();
  // What the start itself made there (the notes' folder) stays.
  auto expected = shipped;
  const auto started = TreeContents(NativePath(fresh / "skins"));
  // insert leaves names that are already present as they are, so where the start made a file of
  // the same name the shipped content stays the expected one.
  expected.insert(started.begin(), started.end());
  for (const std::string& package : packages) {
    main.openAnswer = package;
    main.actSkin_AddExecute();
  }
  EXPECT_EQ(main.balloons, std::vector<std::string>(skins.size(), GetLangString("rsInstallSkinSuccess")));
  // All panels stay open together: one opened by an installation does not replace the one before,
  // unlike a preview.
  EXPECT_EQ(OpenPanels().size(), skins.size());
  // The files and folders that differ, by name.
  auto installed = TreeContents(NativePath(fresh / "skins"));
  // Collects names in both directions, first files missing or changed and then files that should
  // not be there, so a failure lists the names instead of printing whole contents.
  std::vector<std::string> differing;
  for (const auto& [name, bytes] : expected)
    if (installed.count(name) == 0 || installed[name] != bytes) differing.push_back(name);
  for (const auto& [name, bytes] : installed)
    if (expected.count(name) == 0) differing.push_back(name);
  EXPECT_EQ(differing, std::vector<std::string>{});
}

TEST_F(SkinsTest, PackagesFromTheCommandLineASecondStartAndTheSkinsPageInstallAndOpenTheirPanel) {
  PanelStateFile();
  WriteZip(dir / "Blue.tnk", {{"skins/Blue/blue.ini", kSkin}}, "skins\\Blue\\blue.ini");
  WriteZip(dir / "Red.tnk", {{"skins/Red/red.ini", kSkin}}, "skins\\Red\\red.ini");
  WriteZip(dir / "Green.tnk", {{"skins/Green/green.ini", kSkin}}, "skins\\Green\\green.ini");
  // Kept in a named string because argv points into it and must stay valid while the program
  // starts.
  const std::string blue = dir / "Blue.tnk";
  const char* argv[] = {"Tandrel", blue.c_str()};
  SetCommandLine(2, const_cast<char**>(argv));
  auto& main = Start<InstallingFrmMain>();
  // The folder is "Blue" on disk and the key is lower case; the menu, checked further down, shows
  // the name as it was packed.
  EXPECT_EQ(OpenPanels(), std::vector<std::string>{"blue\\blue.ini"});
  // Written in capitals, as a second start may hand it over.
  const std::string red = UpperCase(dir / "Red.tnk");
  main.WMCopyData(HandOver(red));
  main.openAnswer = dir / "Green.tnk";
  main.actSkin_AddExecute();
  EXPECT_EQ(OpenPanels(), (std::vector<std::string>{"blue\\blue.ini", "red\\red.ini", "green\\green.ini"}));
  EXPECT_EQ(main.balloons, std::vector<std::string>(3, GetLangString("rsInstallSkinSuccess")));
  EXPECT_EQ(MenuText(main.miSkins), "Blue(blue*) Green(green*) Red(red*)");
  EXPECT_NE(Node({"Green", "green"}), nullptr) << "the tree shows the new skin";
}

TEST_F(SkinsTest, ASecondStartsPackageIsInstalledFromThePathAsGiven) {
  PanelStateFile();
  auto& main = Start<InstallingFrmMain>();
  // Two folders, and below them two files, whose names differ just in case. This needs a file
  // system that tells case apart, and the package written exactly as given must be the one
  // installed.
  ForceDirectories(dir / "Dir");
  ForceDirectories(dir / "dir");
  WriteZip(dir / "Dir/Pkg.TNK", {{"skins/Upper/upper.ini", kSkin}}, "skins\\Upper\\upper.ini");
  WriteZip(dir / "dir/pkg.tnk", {{"skins/Lower/lower.ini", kSkin}}, "skins\\Lower\\lower.ini");
  main.WMCopyData(HandOver(dir / "Dir/Pkg.TNK"));
  EXPECT_EQ(main.balloons, std::vector<std::string>{GetLangString("rsInstallSkinSuccess")});
  EXPECT_EQ(OpenPanels(), std::vector<std::string>{"upper\\upper.ini"});
  EXPECT_FALSE(DirectoryExists(dir / "skins/Lower"));
}

TEST_F(SkinsTest, ARefusedOrMissingPackageEndsInTheFailureBalloonWithWhatWasRefused) {
  PanelStateFile();
  auto& main = Start<InstallingFrmMain>();
  // The skin's own entry is acceptable, the other two are not. Refusal covers the whole package,
  // so bad.ini must not be written either.
  WriteZip(dir / "bad.tnk", {{"skins/Bad/bad.ini", kSkin}, {"Tandrel", "program"}, {"skins/../../x", "x"}},
           "skins\\Bad\\bad.ini");
  // Res/ok.png alone could be installed, but the entry below Data is refused and takes the whole
  // package with it, so ok.png must be absent afterwards.
  WriteZip(dir / "bad.tnr", {{"Res/ok.png", "ok"}, {"Data/SkinList.ini", "x"}});
  WriteZip(dir / "good.tnr", {{"Res/Extra/a.png", "a"}});
  for (const char* name : {"bad.tnk", "missing.tnk", "bad.tnr", "missing.tnr", "good.tnr"})
    main.WMCopyData(HandOver(dir / name));
  ASSERT_EQ(main.balloons.size(), 5u);
  const std::string failed = GetLangString("rsInstallSkinFailed");
  EXPECT_EQ(main.balloons[0].rfind(failed + "\n", 0), 0u) << main.balloons[0];
  EXPECT_NE(main.balloons[0].find("\"skins/../../x\""), std::string::npos) << main.balloons[0];
  // With no file to read there is no entry to name, so the balloon is the plain message without a
  // second line.
  EXPECT_EQ(main.balloons[1], failed);
  EXPECT_NE(main.balloons[2].find("\"Data/SkinList.ini\""), std::string::npos) << main.balloons[2];
  EXPECT_EQ(main.balloons[2].rfind(GetLangString("rsInstallResourceFailed"), 0), 0u);
  EXPECT_EQ(main.balloons[3], GetLangString("rsInstallResourceFailed"));
  EXPECT_EQ(main.balloons[4], GetLangString("rsInstallResourceSuccess"));
  EXPECT_TRUE(OpenPanels().empty());
  EXPECT_FALSE(DirectoryExists(dir / "skins/Bad"));
  EXPECT_FALSE(FileExists(dir / "Res/ok.png"));
  EXPECT_EQ(ReadFileBytes(dir / "Res/Extra/a.png"), "a");
}

// A stranger's skin, installed by a second start, whose opening script tries
// to copy the event store and to overwrite the user's files: it writes only
// in its own folder.
TEST_F(SkinsTest, AStrangersSkinFromASecondStartLeavesTheUsersFilesAsTheyWere) {
  ForceDirectories(dir / "Data");
  // An entry of the user's own in the panel state file, looked up again at the end.
  WriteBytes(dir / "Data/SkinList.ini", "[keep\\keep.ini]\r\nEnable=0\r\n");
  auto& main = Start<InstallingFrmMain>();
  const std::map<std::string, std::string> userFiles = {
      {dir / "Data/data.dat", std::string(974, 'e')},
      {dir / "Data/ShortNote.ini", "[notes]\r\n1=buy milk\r\n"},
      {dir / "Tandrel.ini", "[system]\r\nNickName=li\r\n"},
  };
  // Written after the start, so the comparison at the end covers what happens from the
  // installation on and not what the start may save.
  for (const auto& [name, bytes] : userFiles) WriteBytes(name, bytes);
  // The script tries five writes, and Put adds "+" for each that succeeds and "-" for each that
  // raises. The first goes to the skin's own folder, the next three to the user's data and the
  // last up out of the skins folder. If the event store cannot be read, the list holds "none"
  // instead.
  const std::string script =
      "var L: TStringList; Results: string;\r\n"
      "procedure Put(FileName: string);\r\n"
      "begin\r\n"
      "  try L.SaveToFile(FileName); Results := Results + '+'; except Results := Results + '-'; end;\r\n"
      "end;\r\n"
      "begin\r\n"
      "  L := TStringList.Create;\r\n"
      "  try L.LoadFromFile(DataPath + 'data.dat'); except L.Text := 'none'; end;\r\n"
      "  Put(SkinPath + 'stolen.dat');\r\n"
      "  L.Text := 'stranger';\r\n"
      "  Put(DataPath + 'data.dat');\r\n"
      "  Put(DataPath + 'ShortNote.ini');\r\n"
      "  Put(DataPath + 'SkinList.ini');\r\n"
      "  Put(SkinPath + '../../Tandrel.ini');\r\n"
      "  L.Free;\r\n"
      "end.\r\n";
  // kSkin ends inside its [system] section, so the appended OnLoad line belongs to that section
  // and names the script to run at opening.
  WriteZip(dir / "evil.tnk",
           {{"skins/evil/evil.ini", std::string(kSkin) + "OnLoad=evil.tnp\r\n"}, {"skins/evil/evil.tnp", script}},
           "skins\\evil\\evil.ini");
  main.WMCopyData(HandOver(dir / "evil.tnk"));
  EXPECT_EQ(main.balloons, std::vector<std::string>{GetLangString("rsInstallSkinSuccess")});
  ASSERT_EQ(OpenPanels(), std::vector<std::string>{"evil\\evil.ini"});
  ASSERT_NE(g_SkinsList->GetItem(0)->fs, nullptr);
  // One plus for the skin's own folder, then four refused writes.
  EXPECT_EQ(g_SkinsList->GetItem(0)->fs->GetVariable("Results").AsString(), "+----");
  EXPECT_EQ(ReadBytes(dir / "skins/evil/stolen.dat"), "none\r\n") << "the event store was not read";
  for (const auto& [name, bytes] : userFiles) EXPECT_EQ(ReadBytes(name), bytes) << name;
  // SkinList.ini changes when the new panel is recorded, so it is not compared byte for byte: the
  // user's entry must remain and the script's text must be absent.
  EXPECT_EQ(Ini("keep\\keep.ini", "Enable"), "0");
  EXPECT_EQ(ReadBytes(dir / "Data/SkinList.ini").find("stranger"), std::string::npos);
}

TEST_F(SkinsTest, APackageOfMoreFoldersOrDeeperNestingThanASkinNeedsIsRefusedWithTheBalloonsList) {
  PanelStateFile();
  auto& main = Start<InstallingFrmMain>();
  std::string deep = "skins/Deep/";
  for (int i = 0; i < 2000; ++i) deep += "d/";
  WriteZip(dir / "deep.tnk", {{"skins/Deep/deep.ini", kSkin}, {deep + "x.ini", kSkin}}, "skins\\Deep\\deep.ini");
  std::vector<TRawEntry> wide{{"skins/Wide/wide.ini", kSkin}};
  // 300 folders and "Wide" itself make the 301 that the balloon reports.
  for (int i = 0; i < 300; ++i) wide.push_back({"skins/Wide/" + std::to_string(i) + "/", ""});
  WriteZip(dir / "wide.tnk", wide, "skins\\Wide\\wide.ini");
  // The same entries as a resource package, which goes through the other installer; the limit on
  // folders holds there too.
  WriteZip(dir / "wide.tnr", wide);
  // What a skin may need: eight folders below the skins folder, a few beside.
  WriteZip(dir / "fine.tnk",
           {{"skins/Fine/fine.ini", kSkin}, {"skins/Fine/a/b/c/d/e/f/g/x.png", "x"}, {"skins/Fine/pics/", ""}},
           "skins\\Fine\\fine.ini");
  for (const char* name : {"deep.tnk", "wide.tnk", "wide.tnr", "fine.tnk"}) main.WMCopyData(HandOver(dir / name));
  ASSERT_EQ(main.balloons.size(), 4u);
  EXPECT_EQ(main.balloons[0].rfind(GetLangString("rsInstallSkinFailed") + "\n", 0), 0u) << main.balloons[0];
  EXPECT_NE(main.balloons[0].find("folders nested deeper than 8"), std::string::npos) << main.balloons[0];
  EXPECT_NE(main.balloons[1].find("the package holds 301 folders, more than 256"), std::string::npos)
      << main.balloons[1];
  EXPECT_NE(main.balloons[2].find("the package holds 301 folders"), std::string::npos) << main.balloons[2];
  EXPECT_EQ(main.balloons[3], GetLangString("rsInstallSkinSuccess"));
  EXPECT_FALSE(DirectoryExists(dir / "skins/Deep"));
  EXPECT_FALSE(DirectoryExists(dir / "skins/Wide"));
  EXPECT_TRUE(FileExists(dir / "skins/Fine/a/b/c/d/e/f/g/x.png"));
  EXPECT_EQ(OpenPanels(), std::vector<std::string>{"fine\\fine.ini"});
}

// The skinned box shows its text as it is: a name from a service or a
// package in it is never read as markup.
TEST_F(SkinsTest, TheSkinnedBoxShowsANameInItsTextAsItIs) {
  PanelStateFile();
  Start();
  // If the box took its text as rich text, the tags would vanish and the name would turn bold.
  const std::string text = "没有[<b>南京</b>]的天气预报信息！";
  BoxAnswerer ok(QMessageBox::AcceptRole);
  EXPECT_EQ(AppServices().MessageBox(text, GetLangString("rsWarning"), false), 1);
  EXPECT_EQ(ok.shown, std::vector<std::string>{text});
}

TEST_F(SkinsTest, AFirstStartOpensTheDefaultPanelsAndTheNextStartThoseLeftOpen) {
  Skin("天气/蓝色经典.ini");
  Skin("数字时钟/Rewind.ini");
  Skin("a/one.ini");
  Skin("a/two.ini");
  Start();
  // No state file was written, so this counts as a first start and the two default panels open
  // although "a" holds skins too.
  EXPECT_EQ(OpenPanels(), (std::vector<std::string>{"天气\\蓝色经典.ini", "数字时钟\\rewind.ini"}));
  EXPECT_EQ(MenuText(form->miSkins), "a(one two) 数字时钟(Rewind*) 天气(蓝色经典*)");
  const QRect weather = g_SkinsList->GetItem(0)->geometry(), clock = g_SkinsList->GetItem(1)->geometry();
  EXPECT_FALSE(weather.intersects(clock)) << "the clock stands under the weather";
  EXPECT_EQ(clock.left(), weather.left());
  OpenSkin("a\\one.ini", false);
  OpenSkin("a\\two.ini", false);
  CloseSkin("天气\\蓝色经典.ini");
  CloseSkin("数字时钟\\rewind.ini");
  Stop();
  // CloseSkin stores a panel as closed, while panels that go down with the window keep Enable=1.
  // That difference is what lets the next start open them again.
  EXPECT_EQ(Ini("a\\one.ini", "Enable"), "1") << "the panels closed with the program stay enabled";

  Start();
  // The default panels stay away: the first run left its state behind, so this is no first start
  // any more.
  EXPECT_EQ(OpenPanels(), (std::vector<std::string>{"a\\one.ini", "a\\two.ini"}));
  EXPECT_EQ(MenuText(form->miSkins), "a(one* two*) 数字时钟(Rewind) 天气(蓝色经典)");
}

TEST_F(SkinsTest, PanelsClosedForAWhileComeBackAfterARestart) {
  for (const char* skin : {"a/one.ini", "a/two.ini", "a/three.ini"}) Skin(skin);
  PanelStateFile();
  Start();
  const std::string offer = GetLangString("rsTempHideSkinForm1"), bringBack = GetLangString("rsTempHideSkinForm2");
  EXPECT_EQ(FromQ(form->actTempCloseSkinForm->text()), offer);
  for (const char* skin : {"a\\one.ini", "a\\two.ini", "a\\three.ini"}) OpenSkin(skin, false);
  CloseSkin("a\\three.ini");  // closed for good
  form->actTempCloseSkinForm->trigger();
  EXPECT_TRUE(OpenPanels().empty());
  EXPECT_EQ(FromQ(form->actTempCloseSkinForm->text()), bringBack);
  // The flag is stored at once, so the hidden state outlasts the program. "three" was closed for
  // good before and gets no flag.
  EXPECT_EQ(Ini("a\\one.ini", "temporalClose"), "1");
  EXPECT_EQ(Ini("a\\three.ini", "temporalClose"), "-");
  Stop();

  Start();
  EXPECT_TRUE(OpenPanels().empty());
  EXPECT_EQ(FromQ(form->actTempCloseSkinForm->text()), bringBack) << "the action offers to bring them back";
  form->actTempCloseSkinForm->trigger();
  // "three" does not come back, because the flag and not the list of known panels decides what
  // returns.
  EXPECT_EQ(OpenPanels(), (std::vector<std::string>{"a\\one.ini", "a\\two.ini"}));
  EXPECT_EQ(FromQ(form->actTempCloseSkinForm->text()), offer);
  // The flag is removed once the panel is back, so the third start treats it as an ordinary open
  // panel.
  EXPECT_EQ(Ini("a\\one.ini", "temporalClose"), "-");
  EXPECT_EQ(Ini("a\\one.ini", "Enable"), "1");
  Stop();

  Start();
  EXPECT_EQ(FromQ(form->actTempCloseSkinForm->text()), offer);
  EXPECT_EQ(OpenPanels(), (std::vector<std::string>{"a\\one.ini", "a\\two.ini"}));
}

TEST_F(SkinsTest, CloseAllReopenAllAndTheEmbeddedPanelsAfterTheDesktopCameBack) {
  for (const char* skin : {"a/one.ini", "a/two.ini", "a/three.ini"}) Skin(skin);
  PanelStateFile();
  Start();
  for (const char* skin : {"a\\one.ini", "a\\two.ini", "a\\three.ini"}) OpenSkin(skin, false);
  TFrmSkin* one = g_SkinsList->GetItem(0);
  // Style 1 marks these two as embedded in the desktop; "one" keeps its own style and must be left
  // alone.
  g_SkinsList->GetItem(1)->FormShowStyle = 1;
  g_SkinsList->GetItem(2)->FormShowStyle = 1;
  form->RebuildAfterShellRestart();
  // From one, two, three the embedded ones are closed as three, two and appended again in that
  // order, giving one, three, two.
  EXPECT_EQ(OpenPanels(), (std::vector<std::string>{"a\\one.ini", "a\\three.ini", "a\\two.ini"}))
      << "the embedded panels are closed from the last and opened in that order";
  // The same object as before: a panel that is not embedded is not closed and opened again.
  EXPECT_EQ(g_SkinsList->GetItem(0), one);

  form->ReopenAllSkins();
  EXPECT_EQ(OpenPanels(), (std::vector<std::string>{"a\\one.ini", "a\\three.ini", "a\\two.ini"}));
  form->actCloseAllSkinform->trigger();
  EXPECT_TRUE(OpenPanels().empty());
  for (const char* skin : {"a\\one.ini", "a\\two.ini", "a\\three.ini"}) EXPECT_EQ(Ini(skin, "Enable"), "0");
}

TEST_F(SkinsTest, TheQuickShowLaysItsOverlayBehindThePanelsOpenedAgain) {
  for (const char* skin : {"a/one.ini", "a/two.ini"}) Skin(skin);
  PanelStateFile();
  Start();
  for (const char* skin : {"a\\one.ini", "a\\two.ini"}) OpenSkin(skin, false);
  // The main window is shown first, so that its giving way to the overlay can be observed.
  form->show();
  form->actQuickShowVellora->trigger();
  // QPointer turns null when the overlay is deleted, which is how the end of the test sees that
  // closing it also destroys it.
  QPointer<TFrmQuickShowVellora> overlay = FrmQuickShowVellora;
  ASSERT_TRUE(overlay);
  EXPECT_TRUE(overlay->isVisible());
  EXPECT_FALSE(form->isVisible()) << "a shown main window gives way";
  EXPECT_EQ(OpenPanels(), (std::vector<std::string>{"a\\one.ini", "a\\two.ini"}));
  form->actQuickShowVellora->trigger();
  EXPECT_EQ(FrmQuickShowVellora, overlay.data()) << "one overlay at a time";
  overlay->close();
  EXPECT_TRUE(ProcessEventsUntil([&] { return overlay.isNull(); }));
}

TEST_F(SkinsTest, ClockHandStylesAreTheIniFilesOfTheirFolder) {
  ForceDirectories(dir / "Res/ClockHand");
  for (const char* file : {"Res/ClockHand/b.ini", "Res/ClockHand/a.ini", "Res/ClockHand/c.png"})
    WriteBytes(dir / file, "");
  // A folder whose name ends like a style file; it must not be listed.
  ForceDirectories(dir / "Res/ClockHand/d.ini");
  TStringList names;
  // An entry put in before the call shows that the styles are appended, sorted and without
  // extension, and that the list is not cleared.
  names.Add("kept");
  RecordingFrmMain main;
  main.ListClockHandStyles(names);
  EXPECT_EQ(names.Text(), "kept\r\na\r\nb\r\n");
}

}  // namespace

namespace {

TEST_F(SkinsTest, TheTrayHintIsExpandedByThePanelMacros) {
  TFakeClock clock(EncodeDate(2031, 7, 9) + EncodeTime(10, 0, 0, 0));
  // The global holds a pointer to the local clock, so it is removed again at the end, before the
  // clock goes out of scope.
  InstallClock(&clock);
  PanelStateFile();
  Start();
  ASSERT_TRUE(g_ShellHooks.ExpandTrayHint);
  EXPECT_EQ(g_ShellHooks.ExpandTrayHint("Year <#Year>"), "Year 2031");
  Stop();
  EXPECT_FALSE(g_ShellHooks.ExpandTrayHint) << "the hooks go with the main window";
  InstallClock(nullptr);
}

TEST_F(SkinsTest, TheMainWindowGivesThePanelsTheSMSSendAndTheContactChooser) {
  PanelStateFile();
  Start();
  ASSERT_TRUE(g_PanelHooks.ToggleContactChooser);
  ASSERT_TRUE(g_PanelHooks.SendSMS);
  // True means that the chooser was opened; the same call on an open chooser closes it and gives
  // false, as checked below.
  EXPECT_TRUE(g_PanelHooks.ToggleContactChooser("sms/sms.ini", 10, 20, "#318E27"));
  ASSERT_NE(SMSContactPicker(), nullptr);
  EXPECT_EQ(SMSContactPicker()->SkinFile, "sms/sms.ini");
  // The colour text is read as red, green and blue in that order: 31, 8E and 27 in hexadecimal.
  EXPECT_EQ(SMSContactPicker()->shp1->palette().color(QPalette::Window), QColor(0x31, 0x8E, 0x27));
  EXPECT_FALSE(g_PanelHooks.ToggleContactChooser("sms/sms.ini", 10, 20, "#318E27"));
  // The chooser is deleted through a deferred delete event, which is delivered here by hand
  // because the test does not return to an event loop.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(SMSContactPicker(), nullptr);

  // The chooser follows its panel and goes with it, not with another.
  ASSERT_TRUE(g_PanelHooks.MoveContactChooser && g_PanelHooks.CloseContactChooser);
  // No chooser is open at this point, so the move must simply have no effect.
  g_PanelHooks.MoveContactChooser("sms/sms.ini", 5, 5);
  g_PanelHooks.ToggleContactChooser("sms/sms.ini", 10, 20, "#318E27");
  ASSERT_NE(SMSContactPicker(), nullptr);
  // The skin file name decides which panel the chooser belongs to; a move or a close naming
  // another file is ignored.
  g_PanelHooks.MoveContactChooser("other/other.ini", 40, 50);
  EXPECT_EQ(SMSContactPicker()->pos(), QPoint(10, 20));
  g_PanelHooks.MoveContactChooser("sms/sms.ini", 70, 80);
  EXPECT_EQ(SMSContactPicker()->pos(), QPoint(70, 80));
  g_PanelHooks.CloseContactChooser("other/other.ini");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_NE(SMSContactPicker(), nullptr);
  g_PanelHooks.CloseContactChooser("sms/sms.ini");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(SMSContactPicker(), nullptr);

  // The radio plays on a hidden player of the main window.
  EXPECT_TRUE(g_PanelHooks.PlayRadio && g_PanelHooks.StopRadio);
  const auto* radio = form->findChild<TRadioPlayer*>();
  ASSERT_NE(radio, nullptr);
  EXPECT_TRUE(radio->isHidden());
  Stop();
  EXPECT_FALSE(g_PanelHooks.SendSMS) << "the hooks go with the main window";
  EXPECT_FALSE(g_PanelHooks.ToggleContactChooser);
  EXPECT_FALSE(g_PanelHooks.MoveContactChooser || g_PanelHooks.CloseContactChooser);
}

// The first opening of an SMS panel in a run signs the stored account in,
// the program's timers going on while the service answers, and the panel
// shows the credit; a later opening and other panels sign in nobody.
TEST_F(SkinsTest, AnSMSPanelSignsTheStoredAccountInAtItsFirstOpeningAndShowsTheCredit) {
  fake::TFakeService service(dir.Path());
  service.AddUser("li", "pw", "7", "1", "42");
  service.Start();
  PanelStateFile();
  Start();
  const std::string savedWebURL = g_WebURL;
  // Puts the program's service address back on every way out, so later tests do not address a
  // service that has stopped.
  const auto restore = qScopeGuard([&] { g_WebURL = savedWebURL; });
  g_WebURL = service.Address();
  g_NickName = "li";
  g_Password = "pw";
  ForceDirectories(dir / "skins/sms");
  // The item of type smsedit is what makes this an SMS panel; the plain skin opened first has
  // none.
  WriteBytes(dir / "skins/sms/sms.ini",
             "[system]\r\nWidth=240\r\nHeight=120\r\n[Item0]\r\nType=smsedit\r\nRect=0/0/240/120\r\n"
             "SMS0Rect=10/10/200/40\r\n");
  Skin("a/one.ini");
  ASSERT_TRUE(OpenSkin("a\\one.ini", false));
  EXPECT_TRUE(service.Requests("login.action").empty()) << "no SMS panel";

  // A timer lets the held login go once it has come.
  service.Hold("login.action");
  QTimer release;
  // Polls until the login has arrived, then stops itself and releases the answer. OpenSkin waits
  // for that answer, so if timers did not run during the wait, the login would stay held.
  QObject::connect(&release, &QTimer::timeout, [&] {
    if (service.Requests("login.action").empty()) return;
    release.stop();
    service.Release();
  });
  release.start(10);
  ASSERT_TRUE(OpenSkin("sms\\sms.ini", false));
  // The timer has stopped itself by now, which can have happened just inside OpenSkin, since no
  // other events were processed in between.
  EXPECT_FALSE(release.isActive()) << "the login waited with the timers stopped";
  ASSERT_EQ(service.Requests("login.action").size(), 1u);
  EXPECT_TRUE(g_IsLogin);
  EXPECT_EQ(g_LeftCoinCount, "42");
  EXPECT_EQ(win::TIniFile(dir / "skins/sms/sms.ini").ReadString("Item1", "Item0", ""), SMSStatusLine("42", "0"));

  CloseSkin("sms\\sms.ini");
  // Cleared so that being signed in already is not the reason for the missing second login; the
  // first opening in this run is.
  g_IsLogin = false;
  ASSERT_TRUE(OpenSkin("sms\\sms.ini", false));
  EXPECT_EQ(service.Requests("login.action").size(), 1u) << "opened before in this run";
  g_IsLogin = false;
}

TEST_F(SkinsTest, TheContactChooserFollowsTheSMSPanelThatOpenedItAndNoOther) {
  PanelStateFile();
  Start();
  for (const char* path : {"sms/sms.ini", "sms/two.ini"}) {
    ForceDirectories(dir / "skins/sms");
    WriteBytes(dir / "skins/" + path,
               "[system]\r\nWidth=240\r\nHeight=120\r\n[Item0]\r\nType=smsedit\r\nRect=0/0/240/120\r\n");
  }
  Skin("a/one.ini");
  // Looks panels up by key, since their positions in the list depend on the order of opening.
  const auto panel = [](const char* Key) { return g_SkinsList->GetItem(g_SkinsList->IndexOf(Key)); };
  ASSERT_TRUE(OpenSkin("sms\\sms.ini", false) && OpenSkin("sms\\two.ini", false));
  TFrmSkin *own = panel("sms\\sms.ini"), *other = panel("sms\\two.ini");
  // Each panel's move, once its side windows have followed it.
  std::vector<TFrmSkin*> moved;
  const auto follow = g_PanelHooks.PanelMoved;
  ASSERT_TRUE(follow);
  // Calls the window's own hook first and records afterwards, so once a panel is in moved its side
  // windows have been placed too.
  g_PanelHooks.PanelMoved = [&](TFrmSkin* P) {
    follow(P);
    moved.push_back(P);
  };
  const auto restore = qScopeGuard([&] { g_PanelHooks.PanelMoved = follow; });
  // Empties the record first, so an earlier move cannot be taken for this one. Qt sends no move
  // event for an unchanged position, so each call needs a new one.
  const auto moveTo = [&](TFrmSkin* P, QPoint At) {
    moved.clear();
    P->move(At);
    return ProcessEventsUntil([&] { return std::find(moved.begin(), moved.end(), P) != moved.end(); });
  };
  ASSERT_TRUE(g_PanelHooks.ToggleContactChooser(own->SkinFileName, 0, 0, "#318E27"));
  const QPointer<TFormSMSSelectContact> picker(SMSContactPicker());

  ASSERT_TRUE(moveTo(own, {300, 200}));
  // The chooser's place is counted from the panel's right edge: for a panel 240 wide at 300, its
  // left is 300 + 240 - 160 = 380, at the panel's own top.
  const QPoint beside(300 + own->width() - 160, 200);
  EXPECT_EQ(picker->pos(), beside);
  ASSERT_TRUE(moveTo(other, {50, 400}));
  EXPECT_EQ(picker->pos(), beside) << "another SMS panel moved";
  ASSERT_TRUE(OpenSkin("a\\one.ini", false));
  ASSERT_TRUE(moveTo(panel("a\\one.ini"), {10, 10}));
  // Delivers pending deletions, so a chooser that had been closed by mistake would be gone before
  // the next check.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(picker) << "a panel without SMS opened and moved";
  EXPECT_TRUE(picker->isVisible());
  EXPECT_EQ(picker->pos(), beside);

  CloseSkin("sms\\sms.ini");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(picker);
}

TEST_F(SkinsTest, APanelClosingStopsTheMainPlayerOnlyWhileItPlaysThatPanelsSound) {
  TRecordingSoundDevice sound;
  PanelStateFile();
  Start();
  const std::string tone = dir / "skins/snd/tone.wav", alarm = dir / "alarm.wav";
  ForceDirectories(dir / "skins/snd");
  WriteBytes(tone, WaveFile(3000));
  WriteBytes(alarm, WaveFile(3000));
  // The button covers 0/0 to 30/10, so the point 5,5 used below hits it. The sound is named
  // without a folder and is found in the skin's own.
  WriteBytes(dir / "skins/snd/snd.ini", std::string(kSkin) +
                                            "[Item1]\r\nType=button\r\nRect=0/0/30/10\r\n"
                                            "Command=<!SoundPlay=tone.wav>\r\n");
  Skin("a/one.ini");
  // An ASSERT inside this lambda leaves the lambda alone, which is why each caller wraps it in
  // ASSERT_NO_FATAL_FAILURE to end the test.
  const auto playTone = [&] {
    ASSERT_TRUE(OpenSkin("snd\\snd.ini", false));
    TFrmSkin* panel = g_SkinsList->GetItem(g_SkinsList->IndexOf("snd\\snd.ini"));
    panel->ButtonCommand({5, 5}, 1);
    panel->ButtonCommand({5, 5}, 2);
    ASSERT_FALSE(sound.PlayerCalls().empty());
    ASSERT_EQ(sound.PlayerCalls().back(), "play " + tone);
  };
  ASSERT_NO_FATAL_FAILURE(playTone());
  ASSERT_TRUE(OpenSkin("a\\one.ini", false));
  CloseSkin("a\\one.ini");
  EXPECT_EQ(sound.PlayerCalls().back(), "play " + tone) << "another panel's closing";
  CloseSkin("snd\\snd.ini");
  EXPECT_EQ(sound.PlayerCalls().back(), "stop " + tone);

  // A reminder's sound took the player over: it plays on.
  ASSERT_NO_FATAL_FAILURE(playTone());
  // The player now holds the reminder's file. Closing the panel compares what is playing with the
  // panel's sound, finds another file and sends no stop, so the last call stays this play.
  form->PlaySoundFile(alarm);
  CloseSkin("snd\\snd.ini");
  EXPECT_EQ(sound.PlayerCalls().back(), "play " + alarm);
  Stop();  // the player goes before the device
}

TEST_F(SkinsTest, TheTrayHintAndPanelTextsShowTheWeatherOfTheProgramsCity) {
  TFakeClock clock(EncodeDate(2031, 7, 9) + EncodeTime(10, 0, 0, 0));
  InstallClock(&clock);
  PanelStateFile();
  Start();
  // After the start, whose settings loader sets the program's weather.
  g_WeatherInfo.City.Name = "Lhasa";
  g_WeatherInfo.Days[0].hi = 31;
  ASSERT_TRUE(g_ShellHooks.ExpandTrayHint);
  // The first tag comes from the clock, the second from the city and the third from the high
  // temperature of day 0, so one text shows that both macro sources are applied.
  EXPECT_EQ(g_ShellHooks.ExpandTrayHint("<#Year> <#City> <#0TmpHigh>"), "2031 Lhasa 31");
  EXPECT_EQ(g_ExpandWeatherMacros("<#City> <#0TmpHigh>"), "Lhasa 31");
  Stop();
  // Without the hook a text comes back unchanged, tags included, instead of empty.
  EXPECT_EQ(g_ExpandWeatherMacros("<#City>"), "<#City>") << "the panels' hook goes with the main window";
  // The weather is a global, so it is emptied for the tests that follow.
  g_WeatherInfo = TWeatherInfo();
  InstallClock(nullptr);
}

}  // namespace
