/*
 * Drives the settings dialog of a skin panel through its widgets and checks where a change lands:
 * on the live panel, in the state file or in the skin's own file. The fixture writes a skin, opens
 * it and lays a TFrmSkinSetting over the panel without a modal loop, so a test can click, look and
 * apply in its own order. A skin with a settings script has it run while the dialog is built;
 * tests then read its variables and call its procedures through fs. What a script queues shows
 * after RunQueued. The paths and hooks are globals, so TearDown clears those the fixture sets.
 */
#include "panels/FormSkinSetting.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "panels/FormSkin.h"
#include "panels/uPanelGlobals.h"
#include "panels/uItemClock.h"
#include "panels/uPanelHooks.h"
#include "panels/uScriptControls.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/script/Script.h"
#include "platform/vcl/Threads.h"
#include "platform/win/Profile.h"
#include "tests/RecordedBoxes.h"
#include "tests/panels/PanelTestSupport.h"
#include "wkUnits/wkGlobals.h"

namespace {

using namespace std::chrono_literals;

// Queues a marker and runs events until it fires; the tests rely on the queue keeping its order,
// so that work queued earlier is done by then. After a timeout the assertion leaves this helper
// alone, and the calling test goes on.
void RunQueued() {
  bool ran = false;
  vcl::Queue([&] { ran = true; });
  ASSERT_TRUE(vcl::WaitUntil([&] { return ran; }, 5s));
}

// The log grows through a whole test here, so a test takes this count before and after a step and
// compares the two instead of expecting a fixed number.
int LoadsOf(const std::string& Section) {
  return static_cast<int>(std::count(g_FillCalls.begin(), g_FillCalls.end(), "Load " + Section));
}

// A skin "s\s.ini" with a fill item and, when Script is given, the settings
// script set.tnp; the program and data folders beside the skins folder.
class FormSkinSettingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ForceDirectories(app / "Data");
    g_AppPath = app.Path();
    // Ends in a slash because file names are appended to it directly, as in g_DataPath +
    // "radio.ini" below.
    g_DataPath = app / "Data/";
    g_IniFile = app / "Tandrel.ini";
  }
  void TearDown() override {
    // The chooser and the hook may hold lambdas that capture a test's locals by reference. Those
    // locals are gone once the test body ends, so both must be taken out before another test can
    // reach them.
    InstallScriptDialogChooser(nullptr);
    g_PanelHooks.ShowWeatherConfig = nullptr;
    g_AppPath.clear();
    g_DataPath.clear();
    g_IniFile.clear();
  }
  // Name is written with a slash ("s/s.ini"), while panels are looked up with a backslash
  // ("s\\s.ini"). An empty Script leaves out both the OnSetting key and the file set.tnp, which
  // gives a skin without settings script.
  void WriteSkin(const std::string& Name, const std::string& Script) {
    // "s/s.ini" gives "s". Without a slash find returns npos and the whole name would be taken as
    // the folder.
    const std::string folder = Name.substr(0, Name.find('/'));
    f.WriteSkin(Name, "[system]\r\nWidth=120\r\nHeight=60\r\n" +
                          (Script.empty() ? std::string() : "OnSetting=set.tnp\r\n") +
                          "[Item1]\r\nType=fill\r\nRect=0/0/60/30\r\n");
    if (!Script.empty()) WriteBytes(f.Skins() + folder + "/set.tnp", Script);
  }
  TFrmSkin* Open(const std::string& Key = "s\\s.ini") {
    // EXPECT and not ASSERT, since an ASSERT cannot be used in a function that returns a value. A
    // failed opening therefore goes on to the lookup, and the result may be null.
    EXPECT_TRUE(OpenSkin(Key, false));
    return f.Panel(Key);
  }
  // The dialog over the panel, as ShowSkinSettings makes it, not run.
  std::unique_ptr<TFrmSkinSetting> Dialog(TFrmSkin* Panel) {
    auto dialog = std::make_unique<TFrmSkinSetting>(Panel->SkinName);
    // Set before the filling, because a panel with a settings dialog does not store its changes;
    // whatever the filling touches then stays out of the state file. The panel does not own the
    // dialog, and the tests check that the pointer is null again once the dialog is destroyed.
    Panel->SettingsDialog = dialog.get();
    dialog->FillFromPanel();
    return dialog;
  }
  // Opens the state file anew at each call, so it sees what is on disk now. A missing key and an
  // empty value both give "", which is how the tests check that nothing was stored.
  std::string Stored(const std::string& Key, const std::string& Section = "s\\s.ini") const {
    return win::TIniFile(f.StateFile()).ReadString(Section, Key, "");
  }
  // Needs a dialog whose skin has a settings script: fs is null otherwise and is dereferenced here
  // without a check.
  std::string Var(TFrmSkinSetting& Dialog, const std::string& Name) { return Dialog.fs->GetVariable(Name).AsString(); }

  TPanelFixture f;
  TempDir app;
  // Gathers the texts of message boxes in Shown, where the compile error test reads them.
  TRecordedBoxes boxes;
};

// Goes through one table twice: first each control is moved and the live panel checked, then a
// single Apply must store all the keys. The state built up this way carries over into the second
// dialog and its Cancel.
TEST_F(FormSkinSettingTest, EachControlOfTheFormTabChangesThePanelAndApplyStoresIt) {
  WriteSkin("s/s.ini", "");
  TFrmSkin* panel = Open();
  ASSERT_EQ(panel->FormShowStyle, 0);
  auto dialog = Dialog(panel);
  EXPECT_EQ(dialog->pgc->count(), 1);
  EXPECT_EQ(dialog->fs, nullptr);  // a skin without OnSetting has no script
  EXPECT_TRUE(dialog->rbFormStyleNormal->isChecked());
  EXPECT_EQ(dialog->lblAlphaValueDef->text(), QStringLiteral("100%"));
  EXPECT_FALSE(dialog->TrackBarZoom->isEnabled());

  // The lambdas capture the dialog and the panel by reference, so act and live may run only while
  // both exist. The cases run in order on the same dialog and each leaves its change in place for
  // the next.
  struct Case {
    const char* what;
    std::function<void()> act;
    std::function<bool()> live;  // the panel took the change at once
    const char* key;
    const char* stored;
  } cases[] = {
      {"stay on top", [&] { dialog->rbFormStyleStayOnTop->click(); }, [&] { return panel->FormShowStyle == 2; },
       "FormShowStyle", "2"},
      {"penetrate", [&] { dialog->chkMousePenetrate->click(); }, [&] { return panel->MousePenetrate; },
       "MousePenetrate", "1"},
      {"move", [&] { dialog->chkAllowMove->click(); }, [&] { return !panel->MoveFormEnable; }, "MoveFormEnable", "0"},
      {"alpha", [&] { dialog->tckbAlphaDef->setValue(60); },
       [&] { return panel->AlphaBlendValue == 60 && panel->PanelAlpha() == 153; }, "AlphaBlendValue", "60"},
      {"selected alpha", [&] { dialog->tckbAlphaSel->setValue(40); }, [&] { return panel->SelAlphaBlendValue == 40; },
       "SelAlphaBlendValue", "40"},
      {"zoom on", [&] { dialog->chkZoomEnabled->click(); }, [&] { return dialog->TrackBarZoom->isEnabled(); },
       "ZoomEnable", "1"},
      {"zoom", [&] { dialog->TrackBarZoom->setValue(150); }, [&] { return panel->ZoomSize == 150; }, "ZoomSize",
       "150"},
  };
  // In the opacity case 60 % of 255 gives the 153 expected of PanelAlpha. The move box starts
  // checked, so one click turns moving off and "0" is stored.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.act();
    EXPECT_TRUE(c.live());
    // Nothing is stored while the dialog is open, until Apply.
    EXPECT_EQ(Stored(c.key), "");
  }
  EXPECT_EQ(dialog->lblAlphaValueDef->text(), QStringLiteral("60%"));
  EXPECT_EQ(dialog->lblZoom->text(), QStringLiteral("150%"));
  dialog->btnApply->click();
  for (const Case& c : cases) EXPECT_EQ(Stored(c.key), c.stored) << c.what;
  // The panel's own actions stand for the same properties, so their check marks must follow what
  // the dialog changed.
  EXPECT_TRUE(panel->actStayOnTop->isChecked());
  EXPECT_TRUE(panel->actMousePenetrate->isChecked());
  EXPECT_FALSE(panel->actMoveFormEnable->isChecked());
  // Destroyed before the next one is made: a plain assignment would build the new dialog first and
  // end the old one afterwards, with both attached to the same panel in between.
  dialog.reset();
  EXPECT_EQ(panel->SettingsDialog, nullptr);

  // A new dialog shows what the panel holds now.
  dialog = Dialog(panel);
  EXPECT_TRUE(dialog->rbFormStyleStayOnTop->isChecked());
  EXPECT_TRUE(dialog->chkMousePenetrate->isChecked());
  EXPECT_FALSE(dialog->chkAllowMove->isChecked());
  EXPECT_EQ(dialog->tckbAlphaDef->value(), 60);
  EXPECT_EQ(dialog->tckbAlphaSel->value(), 40);
  EXPECT_TRUE(dialog->chkZoomEnabled->isChecked());
  EXPECT_EQ(dialog->TrackBarZoom->value(), 150);

  // Cancel puts back what is stored: the opacity moved meanwhile, the zoom
  // turned off.
  dialog->tckbAlphaDef->setValue(30);
  dialog->chkZoomEnabled->click();
  EXPECT_EQ(panel->AlphaBlendValue, 30);
  // With the zoom off the panel shows 100 at once, while the state file still holds the 150 of the
  // earlier Apply. That is where Cancel takes it from.
  EXPECT_EQ(panel->ZoomSize, 100);
  EXPECT_FALSE(dialog->TrackBarZoom->isEnabled());
  dialog->btnCancel->click();
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
  EXPECT_EQ(panel->AlphaBlendValue, 60);
  EXPECT_EQ(panel->ZoomSize, 150);
  // Cancel reads the file and does not write the 30 that was shown in between.
  EXPECT_EQ(Stored("AlphaBlendValue"), "60");
}

TEST_F(FormSkinSettingTest, ResetDefaultPutsTheDefaultsOnThePanelAndOkStoresThemWithoutReloadingItems) {
  WriteSkin("s/s.ini", "");
  TFrmSkin* panel = Open();
  // Four properties are moved off their defaults first, so that the reset has something to undo.
  panel->SetShowStyle(2);
  panel->SetMousePenetrate(true);
  panel->SetAlphaBlendValue(50);
  panel->SetZoom(200);
  auto dialog = Dialog(panel);
  // Three counts tell the reloads apart: this one, the one after the reset, which must be higher
  // as the zoom goes from 200 to 100, and the one after OK, which must equal the second.
  const int loads = LoadsOf("Item1");
  dialog->lblResetDefaultClick();
  EXPECT_EQ(panel->FormShowStyle, 0);
  EXPECT_FALSE(panel->MousePenetrate);
  EXPECT_TRUE(panel->MoveFormEnable);
  EXPECT_EQ(panel->AlphaBlendValue, 100);
  EXPECT_EQ(panel->SelAlphaBlendValue, 100);
  EXPECT_EQ(panel->ZoomSize, 100);
  const int afterReset = LoadsOf("Item1");  // the zoom's own refresh
  dialog->btnOK->click();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  const std::pair<const char*, const char*> keys[] = {{"FormShowStyle", "0"},   {"MousePenetrate", "0"},
                                                      {"MoveFormEnable", "1"},  {"AlphaBlendValue", "100"},
                                                      {"SelAlphaBlendValue", "100"}, {"ZoomEnable", "0"},
                                                      {"ZoomSize", "100"}};
  // The default zoom of 100 is stored as switched off, hence ZoomEnable 0 beside ZoomSize 100.
  for (const auto& [key, value] : keys) EXPECT_EQ(Stored(key), value) << key;
  EXPECT_GT(afterReset, loads);
  EXPECT_EQ(LoadsOf("Item1"), afterReset);
}

TEST_F(FormSkinSettingTest, TheScriptAddsItsTabFirstSeesThePathsAndSaveSettingDecidesTheReload) {
  // The main block builds the tab while the dialog is made; SaveSetting runs at Apply or OK and
  // OnClose at the end. Answer is not assigned in the script, so SaveSetting returns False until
  // the test sets the variable.
  WriteSkin("s/s.ini",
            "var Sheet: TTabSheet; Box: TCheckBox; Combo: TComboBox; Spin: TSpinEdit; Edit: TEdit;\r\n"
            "  Closed: string; Answer: Boolean;\r\n"
            "function SaveSetting: Boolean;\r\n"
            "var Ini: TIniFile;\r\n"
            "begin\r\n"
            "  Ini := TIniFile.Create(SkinFileName);\r\n"
            "  Ini.WriteString('Item1', 'Mine', Combo.Text + '/' + IntToStr(Spin.Value) + '/' + Edit.Text);\r\n"
            "  Ini.Free;\r\n"
            "  Result := Answer;\r\n"
            "end;\r\n"
            "procedure OnClose; begin Closed := 'closed'; end;\r\n"
            "begin\r\n"
            "  Sheet := TTabSheet.Create(self);\r\n"
            "  Sheet.PageControl := pgc;\r\n"
            "  Sheet.Caption := 'Mine';\r\n"
            "  Box := TCheckBox.Create(self); Box.Parent := Sheet; Box.Caption := 'Box'; Box.Checked := True;\r\n"
            "  Combo := TComboBox.Create(self); Combo.Parent := Sheet; Combo.Style := csDropDownList;\r\n"
            "  Combo.Items.Text := 'a'#13#10'b'#13#10'c'; Combo.ItemIndex := 1;\r\n"
            "  Spin := TSpinEdit.Create(self); Spin.Parent := Sheet; Spin.MinValue := 1; Spin.MaxValue := 9;\r\n"
            "  Spin.Value := 12;\r\n"
            "  Edit := TEdit.Create(self); Edit.Parent := Sheet; Edit.Text := 'typed';\r\n"
            "  Edit.SetBounds(10, 80, 120, 24);\r\n"
            "end.\r\n");
  TFrmSkin* panel = Open();
  auto dialog = Dialog(panel);
  ASSERT_NE(dialog->fs, nullptr);
  ASSERT_EQ(dialog->pgc->count(), 2);
  EXPECT_EQ(dialog->pgc->tabText(1), QStringLiteral("Mine"));
  QWidget* sheet = dialog->pgc->widget(1);
  ASSERT_NE(sheet, nullptr);
  // The underscore keeps the name apart from the fixture's member boxes.
  auto boxes_ = sheet->findChildren<QCheckBox*>();
  ASSERT_EQ(boxes_.size(), 1);
  EXPECT_TRUE(boxes_[0]->isChecked());
  EXPECT_EQ(boxes_[0]->text(), QStringLiteral("Box"));
  auto combos = sheet->findChildren<QComboBox*>();
  ASSERT_EQ(combos.size(), 1);
  EXPECT_EQ(combos[0]->count(), 3);
  EXPECT_EQ(combos[0]->currentText(), QStringLiteral("b"));
  // Direct children only: a spin box holds a QLineEdit of its own inside, which a recursive search
  // would find as well.
  auto edits = sheet->findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_EQ(edits.size(), 1);
  EXPECT_EQ(edits[0]->geometry(), QRect(10, 80, 120, 24));
  dialog->show();
  EXPECT_EQ(dialog->pgc->currentIndex(), 1);  // the script's tab comes first
  // A widget counts as visible only when its page is the current one of a shown dialog, so this
  // also proves that the script's tab is in front.
  EXPECT_TRUE(edits[0]->isVisible());

  // SkinPath keeps its trailing delimiter and SkinFilePath is the same folder without it. Scripts
  // append file names to the first directly, so the two must not be mixed up.
  const struct {
    const char* name;
    std::string value;
  } variables[] = {{"fSec", "s\\s.ini"},
                   {"g_IniFileName", f.StateFile()},
                   {"SkinFileName", panel->SkinFileName},
                   {"DataPath", g_DataPath},
                   {"SkinFilePath", ExcludeTrailingPathDelimiter(panel->SkinPath)},
                   {"ResPath", g_ResPath},
                   {"SkinWMPiniFile", g_DataPath + "radio.ini"},
                   {"SkinWMPPlayiniFile", g_DataPath + "netTV.ini"},
                   {"SkinPath", panel->SkinPath},
                   {"MaxFontHeightWidth", ""}};
  for (const auto& v : variables) EXPECT_EQ(Var(*dialog, v.name), v.value) << v.name;

  // False: the keys are written, the items not reloaded.
  combos[0]->setCurrentIndex(2);
  int loads = LoadsOf("Item1");
  dialog->btnApply->click();
  // "c" is the entry at index 2 chosen just above, 9 is the script's 12 cut to MaxValue, and
  // "typed" is the text set by the main block.
  EXPECT_EQ(win::TIniFile(panel->SkinFileName).ReadString("Item1", "Mine", ""), "c/9/typed");
  EXPECT_EQ(Stored("AlphaBlendValue"), "100");
  EXPECT_EQ(LoadsOf("Item1"), loads);
  // Changed from outside the script: the next Apply calls SaveSetting again and now gets True,
  // which asks for the reload.
  dialog->fs->SetVariable("Answer", true);
  dialog->btnApply->click();
  EXPECT_GT(LoadsOf("Item1"), loads);

  // Two Applies have run by now and the dialog is still open, so OnClose must not have been called
  // yet; OK calls it.
  EXPECT_EQ(Var(*dialog, "Closed"), "");
  dialog->btnOK->click();
  EXPECT_EQ(Var(*dialog, "Closed"), "closed");
}

// A Flash section fixes at load the Flash window's rectangle, owner and
// movie (its URL lower-cased, a file of the skin's folder by its path), which
// the settings script sees as SkinFlashWWWURL.
TEST_F(FormSkinSettingTest, AFlashSectionGivesTheScriptTheMovieOfTheSkinLoadedLast) {
  // The file is stored in lower case, so the address "Movie.SWF" finds it only after being
  // lower-cased. A name without a file in the folder stays as the bare lower-cased text.
  ForceDirectories(f.Skins() + "fl");
  WriteBytes(f.Skins() + "fl/movie.swf", "FWS");
  const struct {
    const char* url;
    std::string movie;
  } cases[] = {
      {"Movie.SWF", f.Skins() + "fl/movie.swf"},
      {"HTTP://Example.test/Clip.swf", "http://example.test/clip.swf"},
      {"missing.swf", "missing.swf"},
  };
  // Each pass writes the same skin again and opens it over the panel of the pass before, so the
  // movie must be replaced by the reload. The dialog of a pass is gone before the next opening.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    f.WriteSkin("fl/fl.ini", std::string("[system]\r\nWidth=120\r\nHeight=60\r\nOnSetting=set.tnp\r\n"
                                         "[Item2]\r\nType=flashswf\r\nRect=10/20/160/120/0/1\r\nURL=") +
                                 c.url + "\r\n");
    WriteBytes(f.Skins() + "fl/set.tnp", "begin end.\r\n");
    TFrmSkin* panel = Open("fl\\fl.ini");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(g_FlashSkinFile, panel->SkinFileName);
    EXPECT_EQ(g_FlashMovie, c.movie);
    // The first four numbers of Rect are left, top, width and height; the two after them play no
    // part in this rectangle.
    EXPECT_EQ((std::vector<int>{g_FlashRect.Left, g_FlashRect.Top, g_FlashRect.Width, g_FlashRect.Height}),
              (std::vector<int>{10, 20, 160, 120}));
    auto dialog = Dialog(panel);
    ASSERT_NE(dialog->fs, nullptr);
    EXPECT_EQ(Var(*dialog, "SkinFlashWWWURL"), c.movie);
  }
  // Plain globals that outlive the test, so they are emptied by hand.
  g_FlashSkinFile.clear();
  g_FlashMovie.clear();
}

TEST_F(FormSkinSettingTest, ScriptEventsRunAndFreedControlsAreRefusedNotReached) {
  // The label is a child of the button, so deleting the button later frees both while the script
  // still holds its references. Touch catches the exception itself and leaves the text in Err for
  // the test.
  WriteSkin("s/s.ini",
            "var B: TButton; L: TLabel; Clicks, Changes: Integer; Err: string; Sheet: TTabSheet;\r\n"
            "procedure Changed(Sender: TObject); begin Changes := Changes + 1; end;\r\n"
            "procedure Click(Sender: TObject);\r\n"
            "begin\r\n"
            "  Clicks := Clicks + 1;\r\n"
            "  TButton(Sender).Caption := 'clicked ' + IntToStr(Clicks);\r\n"
            "end;\r\n"
            "procedure Touch;\r\n"
            "begin\r\n"
            "  try L.Caption := 'x'; except on E: Exception do Err := E.Message; end;\r\n"
            "end;\r\n"
            "begin\r\n"
            "  B := TButton.Create(self); B.Parent := self; B.OnClick := Click;\r\n"
            "  L := TLabel.Create(self); L.Parent := B;\r\n"
            "  Sheet := TTabSheet.Create(self); Sheet.PageControl := pgc; pgc.OnChange := Changed;\r\n"
            "end.\r\n");
  TFrmSkin* panel = Open();
  auto dialog = Dialog(panel);
  ASSERT_NE(dialog->fs, nullptr);
  QPushButton* button = nullptr;
  // The dialog's own buttons carry object names and one made by the script has none, which is how
  // it is told apart.
  for (auto* b : dialog->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly))
    if (b->objectName().isEmpty()) button = b;
  ASSERT_NE(button, nullptr);
  button->click();
  button->click();
  EXPECT_EQ(dialog->fs->GetVariable("Clicks").AsInteger(), 2);
  EXPECT_EQ(button->text(), QStringLiteral("clicked 2"));
  // The button goes, the label with it: the script's reference reaches
  // nothing.
  delete button;
  dialog->fs->CallFunction("Touch");
  EXPECT_EQ(dialog->fs->GetVariable("Err").AsString(), "Access violation: the object is nil or freed");
  // The page control tells of a new page; the script's page going with the
  // dialog calls nothing.
  dialog->pgc->setCurrentIndex(1);
  dialog->pgc->setCurrentIndex(0);
  EXPECT_EQ(dialog->fs->GetVariable("Changes").AsInteger(), 2);
  // Left on the script's page on purpose: when the dialog is destroyed the current page itself
  // goes, which is the moment a page change could call into the script.
  dialog->pgc->setCurrentIndex(1);
  dialog.reset();
}

TEST_F(FormSkinSettingTest, ACompileErrorIsShownAndTheDialogKeepsItsOwnTab) {
  WriteSkin("s/s.ini", "begin\r\n  pgc.Caption := 'x'\r\n  pgc.Caption := 'y';\r\nend.\r\n");
  TFrmSkin* panel = Open();
  auto dialog = Dialog(panel);
  ASSERT_EQ(boxes.Shown.size(), 1u);
  EXPECT_NE(boxes.Shown[0].find("expected but identifier 'pgc' found Pos:3:3"), std::string::npos) << boxes.Shown[0];
  EXPECT_EQ(dialog->pgc->count(), 1);
  // The native controls and the storing do not depend on the script, so OK still writes the
  // panel's values.
  dialog->btnOK->click();
  EXPECT_EQ(Stored("AlphaBlendValue"), "100");
}

TEST_F(FormSkinSettingTest, ALoopingScriptIsStoppedByTheBudgetAndTheDialogStaysUsable) {
  // Both the main block and SaveSetting loop. The first is stopped while the dialog is built; OK
  // must then finish without hanging in the second, and without a True from it there is no reload.
  WriteSkin("s/s.ini",
            "var Spinning: TSpinButton;\r\n"
            "function SaveSetting: Boolean; begin while True do; Result := True; end;\r\n"
            "begin\r\n"
            "  while True do;\r\n"
            "end.\r\n");
  TFrmSkin* panel = Open();
  const auto start = std::chrono::steady_clock::now();
  auto dialog = Dialog(panel);
  ASSERT_NE(dialog->fs, nullptr);
  EXPECT_TRUE(dialog->fs->Stopped());
  const int loads = LoadsOf("Item1");
  dialog->tckbAlphaDef->setValue(80);
  dialog->btnOK->click();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(Stored("AlphaBlendValue"), "80");
  EXPECT_EQ(LoadsOf("Item1"), loads);
  // A wide limit over everything from building the dialog to the end of OK, so that a slow machine
  // does not fail the test.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 60s);
}

TEST_F(FormSkinSettingTest, ALoopingHandlerIsStoppedAndLaterClicksDoNothing) {
  WriteSkin("s/s.ini",
            "var B: TButton;\r\n"
            "procedure Spin(Sender: TObject); begin while True do; end;\r\n"
            "begin B := TButton.Create(self); B.Parent := self; B.OnClick := Spin; end.\r\n");
  TFrmSkin* panel = Open();
  auto dialog = Dialog(panel);
  QPushButton* button = nullptr;
  for (auto* b : dialog->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly))
    if (b->objectName().isEmpty()) button = b;
  ASSERT_NE(button, nullptr);
  button->click();
  EXPECT_TRUE(dialog->fs->Stopped());
  // The script is stopped after the first click, so this one must return without entering the
  // endless handler again.
  button->click();
  dialog->btnOK->click();
  EXPECT_EQ(Stored("AlphaBlendValue"), "100");
}

TEST_F(FormSkinSettingTest, TheScriptWritesOnlyInItsSkinsFolderAsPanelScriptsDo) {
  TempDir outside;
  // The file and the folder really exist, so a missing 'e' or 'l' in Results shows a refusal and
  // not just an absent file.
  WriteBytes(outside / "plain.txt", "plain");
  ForceDirectories(outside / "folder");
  const std::string script =
      "var Results: string;\r\n"
      "procedure Attempt(FileName: string);\r\n"
      "var L: TStringList;\r\n"
      "begin\r\n"
      "  L := TStringList.Create;\r\n"
      "  L.Add('written');\r\n"
      "  try L.SaveToFile(FileName); Results := Results + '+'; except Results := Results + '-'; end;\r\n"
      "  L.Free;\r\n"
      "end;\r\n"
      "begin\r\n"
      "  Attempt(SkinPath + 'mine.txt');\r\n"
      "  Attempt(DataPath + 'mine.txt');\r\n"
      "  Attempt('" + (outside / "out.txt") + "');\r\n"
      "  Attempt(SkinPath + '../../out.txt');\r\n"
      "  Attempt('" + g_IniFile + "');\r\n"
      "  Attempt(g_IniFileName);\r\n"
      "  Attempt(SkinWMPPlayiniFile);\r\n"
      "  if FileExists('" + (outside / "plain.txt") + "') then Results := Results + 'e';\r\n"
      "  if GetPathList('" + outside.Path() + "') <> '' then Results := Results + 'l';\r\n"
      "  if GetFileList(SkinPath, '*.tnp') = 'set'#13#10 then Results := Results + 'f';\r\n"
      "end.\r\n";
  WriteSkin("s/s.ini", script);
  TFrmSkin* panel = Open();
  // Taken before the script runs and compared byte for byte afterwards, so that even a partial
  // write to the state file would show.
  const std::string state = ReadBytes(g_SkinIniFile);
  auto dialog = Dialog(panel);
  ASSERT_NE(dialog->fs, nullptr);
  // One sign for each Attempt: '+' for the skin's own folder, then '-' for the data folder, the
  // outside file, the path climbing out, the program's file, the state file and netTV.ini. 'e' and
  // 'l' are missing because outside paths are not answered; 'f' shows that listing the skin's own
  // folder works.
  EXPECT_EQ(Var(*dialog, "Results"), "+------f");
  EXPECT_TRUE(FileExists(panel->SkinPath + "mine.txt"));
  EXPECT_FALSE(FileExists(g_DataPath + "mine.txt"));
  EXPECT_EQ(ReadBytes(g_SkinIniFile), state);
  EXPECT_FALSE(FileExists(g_DataPath + "netTV.ini"));
  EXPECT_FALSE(FileExists(outside / "out.txt"));
  // The skin lies in the folder s, so SkinPath + "../../out.txt" climbs two levels and ends up
  // beside the skins folder.
  EXPECT_FALSE(FileExists(f.Skins() + "../out.txt"));
  EXPECT_FALSE(FileExists(g_IniFile));
}

TEST_F(FormSkinSettingTest, TheScriptSwitchesItsOwnPanelAndTheDialogFollowsItByName) {
  const std::string script =
      "procedure Go; begin SwitchSkinForm(fSec, 'b\\b.ini'); end;\r\n"
      "procedure Rebuild; begin InitSkin; end;\r\n"
      "procedure Away; begin SwitchSkinForm(fSec, '../outside.ini'); end;\r\n"
      "begin end.\r\n";
  WriteSkin("s/s.ini", script);
  WriteSkin("b/b.ini", script);
  // A valid skin that exists outside the skins folder, so that the refusal below comes from its
  // place and not from a missing file.
  f.WriteSkin("../outside.ini", "[system]\r\nWidth=10\r\nHeight=10\r\n");
  TFrmSkin* panel = Open();
  panel->SetAlphaBlendValue(70);
  // Held by the panel and by the state file alike, so the 70 expected after the switch does not
  // hang on which of the two the handover reads.
  win::TIniFile(f.StateFile()).WriteInteger("s\\s.ini", "AlphaBlendValue", 70);
  auto dialog = Dialog(panel);
  dialog->show();

  // Outside the skins folder: refused, nothing queued.
  dialog->fs->CallFunction("Away");
  RunQueued();
  EXPECT_EQ(f.Panel("s\\s.ini"), panel);

  // InitSkin runs after the call has returned.
  const int loads = LoadsOf("Item1");
  dialog->fs->CallFunction("Rebuild");
  EXPECT_EQ(LoadsOf("Item1"), loads);
  RunQueued();
  EXPECT_GT(LoadsOf("Item1"), loads);

  dialog->fs->CallFunction("Go");
  EXPECT_EQ(f.Panel("s\\s.ini"), panel);  // not before the call returns
  RunQueued();
  EXPECT_EQ(f.Panel("s\\s.ini"), nullptr);
  // The old panel has closed, so the pointer panel must not be used from here on.
  TFrmSkin* next = f.Panel("b\\b.ini");
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(dialog->SkinName, "b\\b.ini");
  EXPECT_EQ(dialog->Panel(), next);
  EXPECT_EQ(next->SettingsDialog, dialog.get());
  EXPECT_TRUE(dialog->isVisible());  // the old panel's closing left it open
  EXPECT_EQ(Var(*dialog, "fSec"), "b\\b.ini");
  EXPECT_EQ(Var(*dialog, "SkinFileName"), next->SkinFileName);
  // The new panel inherited the state; the dialog shows it and acts on it.
  EXPECT_EQ(dialog->tckbAlphaDef->value(), 70);
  dialog->tckbAlphaDef->setValue(45);
  EXPECT_EQ(next->AlphaBlendValue, 45);
  // The dialog finds its panel by SkinName, which has changed, so Apply must write into the
  // section of the new skin.
  dialog->btnApply->click();
  EXPECT_EQ(Stored("AlphaBlendValue", "b\\b.ini"), "45");
  dialog.reset();
  EXPECT_EQ(next->SettingsDialog, nullptr);
}

TEST_F(FormSkinSettingTest, APanelClosingUnderItsDialogClosesTheDialog) {
  WriteSkin("s/s.ini", "begin end.\r\n");
  TFrmSkin* panel = Open();
  auto dialog = Dialog(panel);
  // open returns at once, where exec would keep the test in a modal loop and the panel could not
  // be closed from here.
  dialog->open();
  CloseSkin("s\\s.ini");
  // Waits with events running, as the dialog need not be closed by the time CloseSkin returns.
  ASSERT_TRUE(vcl::WaitUntil([&] { return !dialog->isVisible(); }, 5s));
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
  EXPECT_EQ(dialog->Panel(), nullptr);
}

TEST_F(FormSkinSettingTest, ASecondRequestOnlyBringsTheOpenDialogUp) {
  WriteSkin("s/s.ini", "");
  TFrmSkin* panel = Open();
  // Built but not shown, so that its becoming visible can come only from ShowSkinSettings.
  auto dialog = Dialog(panel);
  EXPECT_FALSE(dialog->isVisible());
  ShowSkinSettings(panel);  // returns at once: no second modal dialog
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(panel->SettingsDialog, dialog.get());
}

TEST_F(FormSkinSettingTest, TheDialogFunctionsOfTheScript) {
  ForceDirectories(g_ResPath + "Labels/one");
  WriteBytes(g_ResPath + "Labels/two.ini", "");
  std::vector<std::string> asked;
  // Value goes both ways: on entry it is the script's starting value, on return the choice. It is
  // recorded first, before the answer overwrites it.
  InstallScriptDialogChooser([&](const std::string& Kind, const std::string&, const std::string& Filter,
                                 std::string& Value) {
    asked.push_back(Kind + ":" + Value + ":" + Filter);
    Value = Kind == "color" ? "#102030" : "/chosen";
    return true;
  });
  std::vector<std::string> weather;
  // Returns true so that the script's "and" goes on to its second call. The call without argument
  // must arrive as an empty file name.
  g_PanelHooks.ShowWeatherConfig = [&](const std::string& File) {
    weather.push_back(File);
    return true;
  };
  WriteSkin("s/s.ini",
            "var Img: TImage; W, H: Integer; Dir, Labels, Colors: string; Picked, Weather: Boolean;\r\n"
            "  Dlg: TOpenPictureDialog; Col: TColorDialog; PickedFile: string;\r\n"
            "begin\r\n"
            "  Img := TImage.Create(self); Img.Parent := pgc.Pages[0]; Img.SetBounds(0, 0, 40, 30);\r\n"
            "  LoadPngImage(Img, 'red.png', W, H);\r\n"
            "  Dir := '/start';\r\n"
            "  Picked := SelectDir('Pick', '/root', Dir);\r\n"
            "  Labels := GetLabelsList;\r\n"
            "  Colors := ColorToStr(StrToColor('#FF0000')) + ' ' + ColorToStr(StrToColor('junk', clBtnFace)) + ' ' +\r\n"
            "    ColorToHtmlStr(StrToColor('$00FF8000')) + ' ' + ColorToStr($123456);\r\n"
            "  Weather := ShowWeatherConfigDlg(SkinFileName) and ShowWeatherConfigDlg;\r\n"
            "  Dlg := TOpenPictureDialog.Create(self);\r\n"
            "  if Dlg.Execute then PickedFile := Dlg.FileName;\r\n"
            "  Col := TColorDialog.Create(nil);\r\n"
            "  Col.Color := clRed;\r\n"
            "  if Col.Execute then Colors := Colors + ' ' + ColorToHtmlStr(Col.Color);\r\n"
            "  Col.Free;\r\n"
            "end.\r\n");
  QImage picture(20, 10, QImage::Format_ARGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(ToQ(f.Skins() + "s/red.png")));
  TFrmSkin* panel = Open();
  auto dialog = Dialog(panel);
  ASSERT_NE(dialog->fs, nullptr);
  EXPECT_EQ(dialog->fs->LastError().Message, "");
  EXPECT_EQ(dialog->fs->GetVariable("W").AsInteger(), 20);
  EXPECT_EQ(dialog->fs->GetVariable("H").AsInteger(), 10);
  QLabel* image = nullptr;
  // Labels of the dialog's own tab have object names; the script's image has none.
  for (auto* l : dialog->tsFormSetting->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
    if (l->objectName().isEmpty()) image = l;
  ASSERT_NE(image, nullptr);
  const QImage shown = image->pixmap().toImage();
  ASSERT_EQ(shown.size(), QSize(40, 30));
  // (20, 15) is the middle of the 40 x 30 pixmap. (2, 2) stays clear of a centred 20 x 10 picture
  // even if it were stretched to the full width, as it would then be 20 high and begin at row 5.
  EXPECT_EQ(QColor(shown.pixel(20, 15)), QColor(Qt::red));  // centred
  EXPECT_NE(QColor(shown.pixel(2, 2)), QColor(Qt::red));    // button face round it
  EXPECT_TRUE(dialog->fs->GetVariable("Picked").AsBoolean());
  EXPECT_EQ(Var(*dialog, "Dir"), "/chosen");
  EXPECT_EQ(Var(*dialog, "Labels"), "one\r\ntwo.ini\r\n");
  // #FF0000 has a name and gives clRed; 'junk' falls back to the given default. $00FF8000 holds
  // blue, green, red from high to low, so it becomes #0080FF. $123456 has no name and is written
  // as hex, and #102030 is the chooser's answer.
  EXPECT_EQ(Var(*dialog, "Colors"), "clRed clBtnFace #0080FF $00123456 #102030");
  EXPECT_TRUE(dialog->fs->GetVariable("Weather").AsBoolean());
  EXPECT_EQ(weather, (std::vector<std::string>{panel->SkinFileName, ""}));
  EXPECT_EQ(Var(*dialog, "PickedFile"), "/chosen");
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0], "folder:/start:");
  // rfind with position 0 tests for a prefix. The two colons stand together because the picture
  // dialog starts with an empty value.
  EXPECT_EQ(asked[1].rfind("open::All pictures (*.png *.jpg", 0), 0u) << asked[1];
  EXPECT_EQ(asked[2], "color:#FF0000:");
}

TEST_F(FormSkinSettingTest, TheShippedClockSetsItsHandsDateAndSizeFromItsTab) {
  // A copy of the shipped skin, written by its script.
  std::filesystem::copy(GbkToUtf8(ResourceFile("skins/指针时钟")), GbkToUtf8(f.Skins() + "指针时钟"),
                        std::filesystem::copy_options::recursive);
  // The resource folder inside the program's, where scripts may read.
  ForceDirectories(app / "Res/ClockHand");
  std::filesystem::copy(GbkToUtf8(ResourceFile("Res/ClockHand")), GbkToUtf8(app / "Res/ClockHand"),
                        std::filesystem::copy_options::recursive);
  // Has to point at the copy before the panel opens, since the script run by the dialog lists and
  // loads the hands from here.
  g_ResPath = app / "Res/";
  InstallScriptDialogChooser([](const std::string& Kind, const std::string&, const std::string&, std::string& Value) {
    Value = "#C04020";
    return Kind == "color";
  });
  TFrmSkin* panel = Open("指针时钟\\clock.ini");
  ASSERT_NE(panel, nullptr);
  auto dialog = Dialog(panel);
  ASSERT_TRUE(dialog->ScriptHasText);
  EXPECT_EQ(dialog->fs->LastError().Message, "");  // the shipped script runs to its end
  ASSERT_EQ(dialog->pgc->count(), 2);
  EXPECT_EQ(FromQ(dialog->pgc->tabText(1)), "时钟");
  QWidget* sheet = dialog->pgc->widget(1);
  auto combos = sheet->findChildren<QComboBox*>();
  ASSERT_EQ(combos.size(), 1);
  ASSERT_EQ(combos[0]->count(), 2);
  EXPECT_EQ(combos[0]->currentText(), QStringLiteral("Classic"));
  QLabel* hand = nullptr;
  // Picks a label that carries a picture, as the sheet also has labels with text alone. With more
  // than one the last would win.
  for (auto* l : sheet->findChildren<QLabel*>())
    if (!l->pixmap().isNull()) hand = l;
  ASSERT_NE(hand, nullptr);  // the hour hand's picture
  // The other hands, the date in a new colour, no second hand.
  combos[0]->setCurrentIndex(combos[0]->findText(QStringLiteral("Slim")));
  QCheckBox *second = nullptr, *date = nullptr;
  // The conditional yields one of the two pointers as the target of the assignment: the box with
  // the second hand's text goes to second, any other to date.
  for (auto* c : sheet->findChildren<QCheckBox*>()) (FromQ(c->text()) == "显示秒针" ? second : date) = c;
  ASSERT_TRUE(second && date);
  EXPECT_TRUE(second->isChecked());
  EXPECT_TRUE(date->isChecked());
  second->click();
  // value(0) gives null for an empty list, where indexing would read out of range.
  QPushButton* pick = sheet->findChildren<QPushButton*>().value(0);
  ASSERT_NE(pick, nullptr);
  pick->click();
  dialog->btnApply->click();
  const win::TIniFile skin(panel->SkinFileName);
  // The three controls moved above end up in one section: the chosen hands, SecScale 0 for the
  // unchecked second hand, and the picked colour as the third field of the font.
  EXPECT_EQ(skin.ReadString("Item_Clock", "HandSkinFile", ""), "Slim");
  EXPECT_EQ(skin.ReadString("Item_Clock", "SecScale", ""), "0");
  EXPECT_EQ(skin.ReadString("Item_Clock", "TextFont", ""), "微软雅黑/11/#C04020/0/0/0/0/0/255");
  // SaveSetting asks for the reload: the clock shows the new hands.
  ASSERT_EQ(panel->Items.size(), 1u);
  // A cast to a reference throws if the item is no clock, so a wrong item type fails the test
  // instead of going on.
  EXPECT_EQ(dynamic_cast<TItemClock&>(*panel->Items[0].second).HandSkinFile, "Slim");

  // The small size: the panel becomes the folder's other skin, the dialog
  // stays on it.
  QRadioButton* mini = nullptr;
  for (auto* r : sheet->findChildren<QRadioButton*>())
    if (FromQ(r->text()) == "小巧") mini = r;
  ASSERT_NE(mini, nullptr);
  mini->click();
  // The script's switch is queued, so the other skin is open only after this.
  RunQueued();
  TFrmSkin* small = f.Panel("指针时钟\\clockmini.ini");
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(f.Panel("指针时钟\\clock.ini"), nullptr);
  EXPECT_EQ(dialog->Panel(), small);
  EXPECT_EQ(small->SkinWidth, 150);
  EXPECT_EQ(Var(*dialog, "SkinFileName"), small->SkinFileName);
}

}  // namespace
