/*
 * Checks that the note window's settings dialog turns a parameter string into controls and back,
 * lists the skins and opens a test note. Strings are "Name=Value" entries joined by character 1;
 * LoadParams fills the controls and GetParams builds a new string from them, so a test compares
 * the two ends. The fixture puts a small skin tree in a temporary folder and points g_ResPath at
 * it before the skins are listed, which has to happen before LoadParams can select one. The modal
 * path goes through Edit, whose callback presses OK or Cancel while the dialog is open.
 */
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <gtest/gtest.h>

#include <filesystem>

#include "events/FormActCfg_Win_Note.h"
#include "events/FormAct_Win_Note.h"
#include "platform/rtl/Text.h"
#include "platform/win/Shell.h"
#include "tests/LanguageFixture.h"
#include "tests/events/EventsTestSupport.h"
#include "tests/TestSupport.h"
#include "wkUnits/wkAppServices.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkMsgLangRes.h"

namespace {

// Entries joined by character 1.
std::string Params(std::initializer_list<std::string> entries) {
  std::string s;
  // The separator goes in front of an entry once s holds something, so a string already joined,
  // such as tail below, can itself be passed as one entry.
  for (const std::string& e : entries) s += (s.empty() ? "" : "\x01") + e;
  return s;
}

std::vector<std::string> ComboItems(const QComboBox* combo) {
  std::vector<std::string> items;
  for (int i = 0; i < combo->count(); ++i) items.push_back(FromQ(combo->itemText(i)));
  return items;
}

// A resource folder whose note-window skins are a small fixture tree.
class NoteSettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    saved = g_ResPath;
    g_ResPath = res.Path();
    // Note.INI has its suffix in upper case and Red.ini lies two folders down, both to be found;
    // the text file and the picture are to be left out.
    for (const char* file : {"WinRemind/default.ini", "WinRemind/Zed.ini", "WinRemind/Blue/Note.INI",
                             "WinRemind/Blue/Deep/Red.ini", "WinRemind/readme.txt", "WinRemind/Blue/note.png"}) {
      std::filesystem::create_directories(std::filesystem::path(res / file).parent_path());
      WriteBytes(res / file, "[skin]\r\n");
    }
    // A folder whose name ends in .ini, which must not be listed as a skin.
    std::filesystem::create_directories(res / "WinRemind/Folder.ini");
    // The dialog is a member and so was built before g_ResPath changed; the list has to be filled
    // here, once the files exist.
    dialog.FillSkinsList();
  }
  void TearDown() override { g_ResPath = saved; }

  std::string saved;
  TempDir res;
  TFrmActCfg_Win_Note dialog;
};

TEST_F(NoteSettingsTest, TheSkinsAreEveryIniFileBelowTheFolderSorted) {
  // The order ignores case: by byte values "Zed" would come before "default". Names are relative
  // to WinRemind, with backslashes and no suffix.
  const std::vector<std::string> expected = {"Blue\\Deep\\Red", "Blue\\Note", "default", "Zed"};
  const TStringList skins = NoteWindowSkins();
  std::vector<std::string> listed;
  for (int i = 0; i < skins.Count(); ++i) listed.push_back(skins[i]);
  EXPECT_EQ(listed, expected);
  EXPECT_EQ(ComboItems(dialog.cbbSkins), expected);
  EXPECT_EQ(dialog.cbbSkins->currentIndex(), -1);
  g_ResPath = res / "nowhere/";
  EXPECT_EQ(NoteWindowSkins().Count(), 0);
}

TEST_F(NoteSettingsTest, AnEmptyStringLoadsTheDefaultsAndGivesPlainBottomRight) {
  dialog.LoadParams("");
  EXPECT_EQ(dialog.tckbBlend->value(), 50);
  EXPECT_EQ(FromQ(dialog.lblZoom->text()), "50%");
  EXPECT_TRUE(dialog.rbAutoClose->isChecked());
  EXPECT_EQ(dialog.seAutoClose->value(), 15);
  EXPECT_EQ(dialog.cbbSkins->currentIndex(), -1);
  EXPECT_EQ(FromQ(dialog.cbbFormState->currentText()), "Normal");
  EXPECT_EQ(FromQ(dialog.cbbShowPos->currentText()), "Bottom Right");
  // 45 is the height with the X and Y edits hidden, 75 (in a test below) with them shown.
  EXPECT_EQ(dialog.grpShowPos->height(), 45);
  // The literal is split after \x01 because the F of FormState is a hex digit and would be taken
  // into the escape; the S of ShowPos is not. The 15 seconds, being the default, are left out.
  EXPECT_EQ(dialog.GetParams(), "WinBlendValue=50\x01" "FormState=0\x01ShowPos=BottomRight");
}

// A string loaded and built again: what the dialog keeps of it.
TEST_F(NoteSettingsTest, LoadingAndBuildingTheString) {
  struct Case {
    const char* name;
    std::string given, built;
  };
  const std::string tail = Params({"FormState=0", "ShowPos=BottomRight"});
  // Given strings may hold their entries in different orders, but built ones follow a fixed one:
  // blend, closing, skin, state, position. Defaults are written for blend, state and position, and
  // left out for closing and skin. Names are matched without regard to case, but the position's
  // value is not: "center" falls back to BottomRight. FormState=7 becomes 0, and a skin not in the
  // list is dropped.
  const std::vector<Case> cases = {
      {"15 seconds is not written", Params({"AutoCloseSec=15"}), Params({"WinBlendValue=50", tail})},
      {"30 seconds is", Params({"AutoCloseSec=30"}), Params({"WinBlendValue=50", "AutoCloseSec=30", tail})},
      {"never closing", Params({"AutoCloseSec=30", "isAutoClose=0"}), Params({"WinBlendValue=50", "isAutoClose=0", tail})},
      {"custom position",
       Params({"ShowPos=Custom", "ShowPosX=100", "ShowPosY=200"}),
       Params({"WinBlendValue=50", "FormState=0", "ShowPos=Custom", "ShowPosX=100", "ShowPosY=200"})},
      {"custom position without numbers", Params({"ShowPos=Custom", "ShowPosX=left"}),
       Params({"WinBlendValue=50", "FormState=0", "ShowPos=Custom", "ShowPosX=0", "ShowPosY=0"})},
      {"sound and action dropped",
       Params({"PlaySound=ring.wav", "Action=Action_Sys_Shutdown", "SkinFile=Zed", "FormState=2", "ShowPos=Center",
               "WinBlendValue=80", "isTestAction=1"}),
       Params({"WinBlendValue=80", "SkinFile=Zed", "FormState=2", "ShowPos=Center"})},
      {"keys and skins in any case", Params({"formstate=1", "SKINFILE=blue\\note", "showpos=TopRight"}),
       Params({"WinBlendValue=50", "SkinFile=Blue\\Note", "FormState=1", "ShowPos=TopRight"})},
      {"the first entry of a name counts", Params({"ShowPos=TopLeft", "ShowPos=Center"}),
       Params({"WinBlendValue=50", "FormState=0", "ShowPos=TopLeft"})},
      {"values that mean nothing", Params({"WinBlendValue=half", "AutoCloseSec=x", "SkinFile=Gone", "FormState=7",
                                           "ShowPos=center", "isAutoClose=no"}),
       Params({"WinBlendValue=50", tail})},
      {"every other position", Params({"ShowPos=BottomLeft", "FormState=2"}),
       Params({"WinBlendValue=50", "FormState=2", "ShowPos=BottomLeft"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFrmActCfg_Win_Note fresh;
    fresh.FillSkinsList();
    fresh.LoadParams(c.given);
    EXPECT_EQ(fresh.GetParams(), c.built);
  }
}

TEST_F(NoteSettingsTest, ALowerCaseFormStateSelectsEmbeddedDesktop) {
  dialog.LoadParams("formstate=1");
  EXPECT_EQ(FromQ(dialog.cbbFormState->currentText()), "Embedded Desktop");
}

TEST_F(NoteSettingsTest, ThePositionGroupShowsTheEditsOnlyForCustom) {
  dialog.LoadParams(Params({"ShowPos=Custom", "ShowPosX=100", "ShowPosY=50"}));
  EXPECT_EQ(dialog.grpShowPos->height(), 75);
  EXPECT_EQ(dialog.seShowPosX->value(), 100);
  EXPECT_EQ(dialog.seShowPosY->value(), 50);
  // Index 4 is Center. The numbers stay in the hidden edits but are not written.
  dialog.cbbShowPos->setCurrentIndex(4);
  EXPECT_EQ(dialog.grpShowPos->height(), 45);
  EXPECT_EQ(dialog.GetParams(), Params({"WinBlendValue=50", "FormState=0", "ShowPos=Center"}));
  // Index 5 is Custom again: X is still the 100 loaded above, and of the two only Y is changed
  // before the string is built.
  dialog.cbbShowPos->setCurrentIndex(5);
  EXPECT_EQ(dialog.grpShowPos->height(), 75);
  dialog.seShowPosY->setValue(200);
  dialog.tckbBlend->setValue(30);
  EXPECT_EQ(FromQ(dialog.lblZoom->text()), "30%");
  dialog.rbNoClose->setChecked(true);
  dialog.cbbSkins->setCurrentIndex(1);
  EXPECT_EQ(dialog.GetParams(), Params({"WinBlendValue=30", "isAutoClose=0", "SkinFile=Blue\\Note", "FormState=0",
                                        "ShowPos=Custom", "ShowPosX=100", "ShowPosY=200"}));
}

// Answers the dialog that EditNoteWindowParams opens.
bool Edit(std::string& params, const std::function<void(TFrmActCfg_Win_Note&)>& act) {
  // Open runs EditNoteWindowParams on the caller's string, so after the return params shows what
  // the dialog did to it.
  return AnswerDialog<TFrmActCfg_Win_Note>([&] { return EditNoteWindowParams(params); }, act);
}

TEST_F(NoteSettingsTest, OkGivesTheDialogsStringAndCancelKeepsTheOld) {
  const std::string old = Params({"PlaySound=ring.wav", "SkinFile=default", "AutoCloseSec=20"});
  std::string params = old;
  // The state is changed before Cancel, so an unchanged string proves that edits are dropped and
  // not just that there were none.
  EXPECT_FALSE(Edit(params, [](TFrmActCfg_Win_Note& d) {
    d.cbbFormState->setCurrentIndex(2);
    d.btnCancel->click();
  }));
  EXPECT_EQ(params, old);
  EXPECT_TRUE(Edit(params, [](TFrmActCfg_Win_Note& d) {
    EXPECT_EQ(FromQ(d.cbbSkins->currentText()), "default") << "the skins are listed before loading";
    d.cbbFormState->setCurrentIndex(2);
    d.btnOK->click();
  }));
  // AutoCloseSec=20 and the skin come through from the old string, the state from the edit;
  // PlaySound is lost, as in the table above.
  EXPECT_EQ(params, Params({"WinBlendValue=50", "AutoCloseSec=20", "SkinFile=default", "FormState=2",
                            "ShowPos=BottomRight"}));
}

// The main window's player, as calls.
class RecordingPlayer final : public TAppServices {
 public:
  void ShowBalloon(const std::string&, const std::string&, int) override {}
  void PlaySoundFile(const std::string& FileName) override { calls.push_back("play " + FileName); }
  void StopSound() override { calls.push_back("stop"); }
  std::vector<std::string> calls;
};

std::vector<TFrmAct_Win_Note*> OpenNotes() {
  std::vector<TFrmAct_Win_Note*> notes;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* note = qobject_cast<TFrmAct_Win_Note*>(w); note && note->isVisible()) notes.push_back(note);
  return notes;
}

TEST_F(NoteSettingsTest, TestShowsASilentNoteWithTheCurrentSettingsOnce) {
  RecordingPlayer player;
  InstallAppServices(&player);
  std::vector<std::string> opened;
  win::InstallShellOpener([&](const std::string& target) {
    opened.push_back(target);
    return true;
  });
  QWidget owner;
  TwkMsgLangRes messages(&owner);
  messages.SetLangFileName(res / "language.ini");
  messages.MsgList.Add("rsRemindTestCaption=Remind Test");
  messages.MsgList.Add("rsRemindTestNote=This is a Test Remind Dialog!");
  InstallMessageTable(&messages);
  // Static, so it would apply to the notes of later tests too; it is set back to 40 at the end.
  TFrmAct_Win_Note::ShakePause = 1;

  dialog.LoadParams(Params({"AutoCloseSec=30", "ShowPos=Custom", "ShowPosX=40", "ShowPosY=60", "SkinFile=Zed"}));
  dialog.btnTest->click();
  dialog.btnTest->click();
  const std::vector<TFrmAct_Win_Note*> notes = OpenNotes();
  ASSERT_EQ(notes.size(), 1u) << "a second press only brings the open note up";
  const TFrmAct_Win_Note& note = *notes[0];
  // Caption is the name by which a second press finds the open note; the window's title is a
  // separate text.
  EXPECT_EQ(note.Caption, "FrmActCfg_Win_Note");
  EXPECT_EQ(FromQ(note.windowTitle()), "Remind Test") << "the title it shows, not the dialog's name";
  EXPECT_EQ(note.Title, "Remind Test");
  EXPECT_EQ(note.Text, "This is a Test Remind Dialog!");
  EXPECT_TRUE(note.IsTest);
  EXPECT_EQ(note.AutoCloseSec, 30);
  EXPECT_EQ(note.ShowPos, "Custom");
  EXPECT_EQ(std::make_pair(note.ShowPosX, note.ShowPosY), std::make_pair(40, 60));
  EXPECT_EQ(note.SkinIni, res / "WinRemind/Zed.ini");
  EXPECT_TRUE(player.calls.empty()) << "no sound";
  EXPECT_TRUE(opened.empty()) << "no action";

  // TearDown closes no notes, so they are deleted here, while player, opener and message table are
  // still installed.
  for (TFrmAct_Win_Note* open : notes) delete open;
  TFrmAct_Win_Note::ShakePause = 40;
  InstallMessageTable(nullptr);
  win::InstallShellOpener(nullptr);
  InstallAppServices(nullptr);
}

TEST(NoteSettingsLanguage, TheDialogTakesTheMainWindowsLanguageFile) {
  struct Case {
    const char* language;
    const char* test;
    const char* center;
    const char* blend;
  };
  for (const Case& c : {Case{"Chinese", "测试", "屏幕中央", "透明度："},
                        Case{"Chinese Traditional", "測試", "螢幕中央", "透明度："},
                        Case{"English", "Test", "Screen Center", "Transparency:"}}) {
    SCOPED_TRACE(c.language);
    const TLanguageFixture language(ShippedLanguage(c.language));
    TFrmActCfg_Win_Note dialog;
    EXPECT_EQ(FromQ(dialog.btnTest->text()), c.test);
    // Position 4 is the centre in each of the three languages: the order of the items does not
    // change with the texts.
    EXPECT_EQ(FromQ(dialog.cbbShowPos->itemText(4)), c.center);
    EXPECT_EQ(FromQ(dialog.lblBlend->text()), c.blend);
    EXPECT_EQ(FromQ(dialog.lblZoom->text()), "50%");
  }
}

}  // namespace
