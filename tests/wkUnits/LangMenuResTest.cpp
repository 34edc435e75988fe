/*
 * Runs a menu language component against a real form and checks both directions: captions taken
 * from the ini section named after the form's class, and built-in captions written there when the
 * file lacks them. The fixture supplies a fresh folder, form and inactive component, so a test
 * typically writes the file, hands over a menu, then activates or refreshes. Keys are the items'
 * object names plus "_Caption", which is why the names given in the form's constructor matter as
 * much as its captions.
 */
#include "wkUnits/wkMenuLangRes.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/rtl/Files.h"
#include "platform/rtl/Text.h"
#include "tests/TestSupport.h"
#include "tests/wkUnits/LangTestSupport.h"

// A form with a menu bar and a pop-up menu. Items under a separator, or
// under an item captioned "-", have captions of their own.
class TFrmLangMenu : public QWidget {
  Q_OBJECT
 public:
  TFrmLangMenu() {
    setObjectName("FrmMenu");
    mbMain = new QMenuBar(this);
    mbMain->setObjectName("mbMain");

    QMenu* file = Sub(mbMain, "mnuFile", "File");
    miOpen = Item(file, "miOpen", "Open");
    miSep = file->addSeparator();
    miSep->setObjectName("miSep");
    // A submenu whose text is "-" is not a Qt separator, so it has to be recognised by its
    // caption. Its child has a normal caption and is left out only because of where it hangs.
    QMenu* dash = Sub(file, "miDash", "-");
    miUnderDash = Item(dash, "miUnderDash", "Under dash");
    QMenu* sepSub = Sub(file, "miSepSub", "Separator menu");
    // The reverse case: the flag makes it a separator while its text stays readable, so a test can
    // tell whether the text was touched.
    sepSub->menuAction()->setSeparator(true);
    miUnderSep = Item(sepSub, "miUnderSep", "Under separator");
    recent = Sub(file, "mnuRecent", "Recent");
    Item(recent, "miRecent1", "one.txt");
    // Two levels below File, a dash branch sits beside a plain item. Skipping must prune that
    // branch alone: miOld1 gets a key, miUnderDeepDash gets none.
    QMenu* older = Sub(recent, "mnuOlder", "Older");
    QMenu* deepDash = Sub(older, "miDeepDash", "-");
    miUnderDeepDash = Item(deepDash, "miUnderDeepDash", "Deep");
    Item(older, "miOld1", "old.txt");
    Item(file, "miExit", "Exit");

    QMenu* topDash = Sub(mbMain, "mnuTopDash", "-");
    miUnderTopDash = Item(topDash, "miUnderTopDash", "Under top dash");
    QMenu* help = Sub(mbMain, "mnuHelp", "Help");
    miAbout = Item(help, "miAbout", "About");

    // Child of the form but not part of the menu bar, so tests can show that only the menu handed
    // over is walked.
    pmTray = new QMenu(this);
    pmTray->setObjectName("pmTray");
    miShow = Item(pmTray, "miShow", "Show");
    miQuit = Item(pmTray, "miQuit", "Quit");
  }

  template <typename Parent>
  static QMenu* Sub(Parent* parent, const char* name, const char* caption) {
    QMenu* menu = parent->addMenu(caption);
    // The name goes on the menu's action, not on the QMenu, because the action carries the caption
    // and is what a search for QAction children finds.
    menu->menuAction()->setObjectName(name);
    return menu;
  }
  static QAction* Item(QMenu* menu, const char* name, const char* caption) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(name);
    return item;
  }

  QMenuBar* mbMain;
  QAction* miOpen;
  QAction* miSep;
  QAction* miUnderDash;
  QAction* miUnderSep;
  QMenu* recent;
  QAction* miUnderDeepDash;
  QAction* miUnderTopDash;
  QAction* miAbout;
  QMenu* pmTray;
  QAction* miShow;
  QAction* miQuit;
};

namespace {

// Must equal the form's class name; renaming the class without this string would leave the tests
// reading another section.
const std::string kSection = "TFrmLangMenu";

class LangMenuResTest : public ::testing::Test {
 protected:
  LangMenuResTest() { res_->SetLangFileName(file_); }

  void WriteLang(std::initializer_list<std::string> lines) { WriteBytes(file_, LangSection(kSection, lines)); }
  std::optional<std::string> Stored(const std::string& key) const { return LangValue(file_, kSection, key); }

  TempDir dir_;
  // Initialised from dir_, so it has to be declared after it. Likewise form_ precedes res_, which
  // it owns and deletes.
  const std::string file_ = dir_ / "lang.ini";
  TFrmLangMenu form_;
  TwkMenuLangRes* res_ = new TwkMenuLangRes(&form_);
};

TEST_F(LangMenuResTest, NewFileGetsEveryItemBeforeItsChildren) {
  // The menu comes first because activation is what translates; in the other order nothing would
  // happen until a refresh.
  res_->SetMenu(form_.mbMain);
  res_->SetActive(true);
  EXPECT_EQ(LangKeys(file_, kSection),
            (std::vector<std::string>{"mnuFile_Caption", "miOpen_Caption", "mnuRecent_Caption", "miRecent1_Caption",
                                      "mnuOlder_Caption", "miOld1_Caption", "miExit_Caption", "mnuHelp_Caption",
                                      "miAbout_Caption"}));
  EXPECT_EQ(Stored("mnuOlder_Caption"), "Older");
  EXPECT_EQ(Stored("miAbout_Caption"), "About");
  EXPECT_EQ(form_.recent->title(), "Recent");
}

TEST_F(LangMenuResTest, FileCaptionsReplaceItemsButNeverSeparatorsOrWhatIsUnderThem) {
  // Five of these thirteen entries belong to translatable items. The other eight name skipped
  // ones, so a caption turning into "X" would reveal a wrong lookup.
  WriteLang({"mnuFile_Caption=文件", "miOpen_Caption=<  打开  >", "mnuRecent_Caption=Zuletzt", "miRecent1_Caption=eins",
             "miExit_Caption=退出", "miSep_Caption=X", "miDash_Caption=X", "miUnderDash_Caption=X",
             "miSepSub_Caption=X", "miUnderSep_Caption=X", "miUnderDeepDash_Caption=X", "mnuTopDash_Caption=X",
             "miUnderTopDash_Caption=X"});
  const std::string written = ReadBytes(file_);
  res_->SetMenu(form_.mbMain);
  res_->SetActive(true);

  EXPECT_EQ(form_.mbMain->actions().value(0)->text(), ToQ("文件"));
  EXPECT_EQ(form_.miOpen->text(), ToQ("  打开  "));
  EXPECT_EQ(form_.recent->title(), "Zuletzt");
  EXPECT_EQ(form_.recent->actions().value(0)->text(), "eins");

  struct Hidden {
    const char* name;
    QString caption;
  };
  const std::vector<Hidden> hidden = {
      {"miSep", ""},
      {"miDash", "-"},
      {"miUnderDash", "Under dash"},
      {"miSepSub", "Separator menu"},
      {"miUnderSep", "Under separator"},
      {"miUnderDeepDash", "Deep"},
      {"mnuTopDash", "-"},
      {"miUnderTopDash", "Under top dash"},
  };
  for (const Hidden& h : hidden) {
    SCOPED_TRACE(h.name);
    QAction* item = nullptr;
    for (QAction* a : form_.findChildren<QAction*>(h.name)) item = a;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), h.caption);
    EXPECT_EQ(Stored(std::string(h.name) + "_Caption"), "X");
  }
  // Only the missing items were added.
  EXPECT_TRUE(ReadBytes(file_).starts_with(written));
  // Of the nine translatable items five were in the file, so four are added: mnuOlder, miOld1,
  // mnuHelp and miAbout.
  EXPECT_EQ(LangKeys(file_, kSection).size(), 13u + 4u);
  EXPECT_EQ(Stored("mnuOlder_Caption"), "Older");
}

TEST_F(LangMenuResTest, SettingTheMenuTranslatesNothingUntilTheNextRefresh) {
  WriteLang({"miShow_Caption=显示", "miQuit_Caption=Beenden", "miAbout_Caption=Not this menu"});
  const std::string content = ReadBytes(file_);
  res_->SetActive(true);
  res_->SetMenu(form_.pmTray);
  EXPECT_EQ(res_->Menu(), form_.pmTray);
  EXPECT_EQ(form_.miShow->text(), "Show");

  res_->Refresh();
  EXPECT_EQ(form_.miShow->text(), ToQ("显示"));
  EXPECT_EQ(form_.miQuit->text(), "Beenden");
  EXPECT_EQ(form_.miAbout->text(), "About");
  // Both tray items have stored values, so there is nothing to complete and the file stays byte
  // for byte the same.
  EXPECT_EQ(ReadBytes(file_), content);

  // Another menu in its place: only that one is read.
  res_->SetMenu(form_.mbMain);
  WriteLang({"miShow_Caption=Zeigen", "miAbout_Caption=Info"});
  res_->Refresh();
  EXPECT_EQ(form_.miShow->text(), ToQ("显示"));
  EXPECT_EQ(form_.miAbout->text(), "Info");
}

TEST_F(LangMenuResTest, ItemsWithoutANameKeepTheirCaptionsAndStoreNothing) {
  // Without an object name its key would shrink to "_Caption"; the file below offers exactly that
  // entry to prove it is not used.
  QMenu* runTime = form_.pmTray->addMenu("Folder");
  QAction* skin = runTime->addAction("Skin");
  QAction* named = runTime->addAction("Named");
  named->setObjectName("miNamed");
  WriteLang({"_Caption=X", "miNamed_Caption=X"});
  const std::string content = ReadBytes(file_);
  res_->SetMenu(form_.pmTray);
  res_->SetActive(true);
  EXPECT_EQ(runTime->title(), "Folder");
  EXPECT_EQ(skin->text(), "Skin");
  EXPECT_EQ(named->text(), "Named") << "what lies under an unnamed item is left out with it";
  EXPECT_EQ(form_.miShow->text(), "Show");
  // A prefix check, since the named tray items miShow and miQuit are appended after the existing
  // content.
  EXPECT_TRUE(ReadBytes(file_).starts_with(content));
  EXPECT_EQ(Stored("miShow_Caption"), "Show");
}

TEST_F(LangMenuResTest, DestroyedMenuIsForgotten) {
  auto* menu = new QMenu(&form_);
  TFrmLangMenu::Item(menu, "miGone", "Gone");
  res_->SetMenu(menu);
  EXPECT_EQ(res_->Menu(), menu);
  // The component must drop its pointer here, or the activation and refresh below would walk a
  // deleted menu.
  delete menu;
  EXPECT_EQ(res_->Menu(), nullptr);
  res_->SetActive(true);
  res_->Refresh();
  EXPECT_FALSE(FileExists(file_));
}

TEST_F(LangMenuResTest, WithoutMenuNothingIsRead) {
  WriteLang({"miOpen_Caption=Auf"});
  const std::string content = ReadBytes(file_);
  res_->SetActive(true);
  EXPECT_EQ(form_.miOpen->text(), "Open");
  EXPECT_EQ(ReadBytes(file_), content);
}

TEST_F(LangMenuResTest, TranslatingTwicePicksUpTheChangedFile) {
  WriteLang({"miOpen_Caption=Auf"});
  res_->SetMenu(form_.mbMain);
  res_->SetActive(true);
  EXPECT_EQ(form_.miOpen->text(), "Auf");
  WriteLang({"miOpen_Caption=Oeffnen"});
  // The caption already reads "Auf" by now; the lookup still works because the key comes from the
  // object name, not from the current text.
  res_->Refresh();
  EXPECT_EQ(form_.miOpen->text(), "Oeffnen");
}

TEST_F(LangMenuResTest, InactiveComponentLeavesTheMenu) {
  WriteLang({"miOpen_Caption=Auf"});
  res_->SetMenu(form_.mbMain);
  res_->AddBracket = true;
  EXPECT_EQ(form_.miOpen->text(), "Open");
  EXPECT_EQ(LangKeys(file_, kSection).size(), 1u);
}

}  // namespace

#include "LangMenuResTest.moc"
