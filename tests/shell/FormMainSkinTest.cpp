// The main window's window skin: the stored choice applied at start, the
// built-in skins and skin files chosen from the menu, the navigation pictures
// that go with a skin, and [FormSkin] of the settings file. The skin dialog
// is a seam that answers what the test queues.
#include <gtest/gtest.h>

#include <algorithm>

#include <QAction>
#include <QImage>
#include <QLinearGradient>
#include <QToolButton>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/rtl/Files.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Skin.h"
#include "shell/MainSettings.h"
#include "shell/PubLib.h"
#include "tests/TestSupport.h"
#include "tests/shell/ShellFixtures.h"
#include "tests/shell/ShellTestSupport.h"
#include "wkUnits/FlatImage.h"
#include "wkUnits/wkGlobals.h"

namespace {

namespace fs = std::filesystem;

// The colour of a fixture navigation picture: one per folder, page and kind.
QRgb NavColour(int folder, int page, int kind) { return qRgb(folder * 100 + 20, page * 15, kind * 100 + 10); }

// The folder must end in a slash, as the file name is appended directly. Every picture is one flat
// colour and PNG is lossless, so a single pixel tells which file is on screen: folder 1, page 5,
// kind 0 gives red 120, green 75, blue 10. A failed save ends just this function, not the test
// that called it.
void WriteNavPictures(const std::string& folder, int id) {
  ForceDirectories(folder);
  for (int page = 1; page <= PageCount; ++page)
    for (int kind = 0; kind < 3; ++kind) {
      QImage picture(31, 42, QImage::Format_ARGB32);
      picture.fill(NavColour(id, page, kind));
      ASSERT_TRUE(picture.save(ToQ(folder + NavPictureCode(page) + std::to_string(kind) + ".png"), "PNG"));
    }
}

// A main window whose skin dialog answers the queued file (none: Cancel).
class SkinDialogFrmMain : public PagedFrmMain {
 public:
  // The folder is noted before the answer is looked at, so cancelled calls are recorded too. On
  // Cancel the file name is left untouched. The answer is not used up and serves later calls until
  // the test changes it.
  bool ExecuteFormSkinDialog(const std::string& Folder, std::string& FileName) override {
    dialogFolders.push_back(Folder);
    if (!answer) return false;
    FileName = *answer;
    return true;
  }
  std::optional<std::string> answer;
  std::vector<std::string> dialogFolders;
};

// Gives each test its own settings file, navigation pictures and skin folder. The form is a member
// and exists before SetUp fills these in, so the tests run DeferredStartup or an action themselves
// once the files are in place.
class FormMainSkinTest : public ProgramFoldersTest {
 protected:
  void SetUp() override {
    ProgramFoldersTest::SetUp();
    g_IniFile = dir / "Tandrel.ini";
    // Id 0 colours the plain pictures and id 1 those of the Sample folder, so the red part of a
    // pixel (20 or 120) tells the two sets apart.
    WriteNavPictures(g_ResPath + "manage/", 0);
    WriteNavPictures(g_ResPath + "manage/Sample/", 1);
    g_NavImagePath = NavImageFolder("");
    // The shipped sample skin, uncompressed and compressed.
    fs::create_directories(NativePath(dir / "FormSkins"));
    // Without options this copies the files directly inside the folder and leaves out subfolders.
    fs::copy(NativePath(ResourceFile("FormSkins/Sample")), NativePath(dir / "FormSkins/Sample"));
    fs::copy_file(NativePath(ResourceFile("FormSkins/Sample.skn")), NativePath(dir / "FormSkins/Sample.skn"));
  }
  void TearDown() override {
    // The skin is shared by the whole process, so it is put back before the next test builds its
    // form.
    vcl::Skin().LoadBuiltIn(vcl::SkinVista2);
    ProgramFoldersTest::TearDown();
  }
  // The settings file holds only [FormSkin] FileName=Stored.
  void Store(const std::string& Stored) { WriteBytes(g_IniFile, "[FormSkin]\r\nFileName=" + Stored + "\r\n"); }
  // A missing file reads as empty text, so a test can compare the content without checking for the
  // file first.
  std::string Settings() { return FileExists(g_IniFile) ? ReadBytes(g_IniFile) : ""; }
  // Takes the page number counted from 1, while the icons are stored from 0. Any pixel would do,
  // as the pictures are of one colour.
  QRgb Shown(int n) { return form.NavIcons[n - 1]->pixmap().toImage().pixel(0, 0); }
  // The marks of the two built-in skins and the skin-file item.
  std::string Marks() {
    // One position for each menu item, with a dash when unchecked: "-2-" means that only the
    // second built-in skin is marked. Comparing the whole string also catches two marks at once.
    return std::string(form.actSelDefFormSkin->isChecked() ? "1" : "-") +
           (form.actSelDefFormSkin2->isChecked() ? "2" : "-") + (form.actSelectFormSkin->isChecked() ? "F" : "-");
  }
  std::string SkinName() { return form.bsSkinData.SkinName(); }

  SkinDialogFrmMain form;
};

TEST_F(FormMainSkinTest, NoStoredSkinStartsWithVista2AndThePlainNavigationPictures) {
  // An empty file and an empty FileName must give the same result. The same form runs its deferred
  // start-up for both.
  for (const char* settings : {"", "[FormSkin]\r\nFileName=\r\n"}) {
    SCOPED_TRACE(settings);
    WriteBytes(g_IniFile, settings);
    form.DeferredStartup();
    EXPECT_NE(std::ranges::find(form.StartupSteps, "deferred: window skin"), form.StartupSteps.end());
    EXPECT_EQ(SkinName(), "Vista2skin");
    EXPECT_EQ(g_FormSkinFile, "");
    EXPECT_EQ(g_FormSkinName, "");
    EXPECT_EQ(g_NavImagePath, g_ResPath + "manage/");
    EXPECT_EQ(Shown(5), NavColour(0, 5, 0));
    // No stored name counts as the choice of Vista2, so its item is marked although nothing was
    // picked.
    EXPECT_EQ(Marks(), "1--");
    EXPECT_EQ(Settings(), settings) << "start-up only reads";
  }
}

TEST_F(FormMainSkinTest, ASkinNamedLikeANavigationFolderTakesItsPictures) {
  // The folder and the compressed file share the base name Sample, and that name selects the
  // pictures. The skin's own name, Jade, comes from its content and plays no part in the choice.
  for (const std::string& file : {dir / "FormSkins/Sample/Sample.ini", dir / "FormSkins/Sample.skn"}) {
    SCOPED_TRACE(file);
    Store(file);
    form.DeferredStartup();
    EXPECT_EQ(SkinName(), "Jade");
    EXPECT_EQ(g_FormSkinFile, file);
    EXPECT_EQ(g_FormSkinName, "Sample");
    EXPECT_EQ(g_NavImagePath, g_ResPath + "manage/Sample/");
    // The comparison serves as the kind: 1 for the current page and 0 for the others, so the
    // highlighted picture is checked along with the plain ones.
    for (int n = 1; n <= PageCount; ++n) EXPECT_EQ(Shown(n), NavColour(1, n, n == g_CurrentPageNo)) << n;
    EXPECT_EQ(Marks(), "--F");
  }
  // A skin file without such a folder keeps the plain pictures.
  fs::copy_file(NativePath(dir / "FormSkins/Sample.skn"), NativePath(dir / "FormSkins/Other.skn"));
  Store(dir / "FormSkins/Other.skn");
  form.DeferredStartup();
  EXPECT_EQ(SkinName(), "Jade");
  // The content is the same Jade skin as before; the new file name alone brings back the plain
  // pictures.
  EXPECT_EQ(g_FormSkinName, "Other");
  EXPECT_EQ(g_NavImagePath, g_ResPath + "manage/");
  EXPECT_EQ(Shown(5), NavColour(0, 5, 0));
}

TEST_F(FormMainSkinTest, AStoredSkinThatCannotBeLoadedShowsVista2AndStaysStored) {
  // The button picture leads two folders up to the settings file, which does exist by the time the
  // skin loads. The failure is therefore not that of a missing file.
  WriteBytes(dir / "FormSkins/Sample/Broken.ini", "[Images]\r\nButton=..\\..\\Tandrel.ini,1,1,1,1\r\n");
  WriteBytes(dir / "FormSkins/Sample.skn", "no zip");
  // Three kinds of failure: an archive that is no zip, a skin with an unusable picture and a file
  // that is not there.
  for (const std::string& file :
       {dir / "FormSkins/Sample.skn", dir / "FormSkins/Sample/Broken.ini", dir / "FormSkins/Gone.ini"}) {
    SCOPED_TRACE(file);
    Store(file);
    const std::string before = Settings();
    // Starts from another skin, so finding Vista2 afterwards proves that the failed load switched
    // to it.
    vcl::Skin().LoadBuiltIn(vcl::SkinOffice2007);
    form.DeferredStartup();
    EXPECT_EQ(SkinName(), "Vista2skin");
    // The stored name stays in memory although Vista2 is shown, so what is displayed and what is
    // remembered differ here.
    EXPECT_EQ(g_FormSkinFile, file);
    EXPECT_EQ(g_NavImagePath, g_ResPath + "manage/") << "the plain pictures, whatever the name";
    EXPECT_EQ(Shown(3), NavColour(0, 3, 0));
    EXPECT_EQ(Settings(), before);
  }
}

TEST_F(FormMainSkinTest, TheMenuStoresEachChoiceAndMarksIt) {
  // A foreign section comes first, to show that storing a skin leaves the rest of the file as it
  // was.
  WriteBytes(g_IniFile, "[system]\r\nlanguageFile=English\r\n");
  form.DeferredStartup();
  form.actSelDefFormSkin2->trigger();
  EXPECT_EQ(SkinName(), "Office2007Skin");
  // The section is missing at first and gets appended after a blank line. The later choices
  // replace the value in place and add no second section.
  EXPECT_EQ(Settings(), "[system]\r\nlanguageFile=English\r\n\r\n[FormSkin]\r\nFileName=Office2007Skin\r\n");
  EXPECT_EQ(Marks(), "-2-");

  form.answer = dir / "FormSkins/Sample.skn";
  form.actSelectFormSkin->trigger();
  EXPECT_EQ(form.dialogFolders, std::vector<std::string>{dir / "FormSkins"});
  EXPECT_EQ(SkinName(), "Jade");
  EXPECT_EQ(Settings(), "[system]\r\nlanguageFile=English\r\n\r\n[FormSkin]\r\nFileName=" + *form.answer + "\r\n");
  EXPECT_EQ(Marks(), "--F");
  EXPECT_EQ(Shown(4), NavColour(1, 4, 0));

  form.actSelDefFormSkin->trigger();
  EXPECT_EQ(SkinName(), "Vista2skin");
  // Vista2 is stored as an empty name, not as "Vista2skin", which matches how start-up reads an
  // empty FileName.
  EXPECT_EQ(Settings(), "[system]\r\nlanguageFile=English\r\n\r\n[FormSkin]\r\nFileName=\r\n");
  EXPECT_EQ(Marks(), "1--");
  EXPECT_EQ(Shown(4), NavColour(0, 4, 0));
}

TEST_F(FormMainSkinTest, AFailedChoiceInTheDialogKeepsThePreviousOneStored) {
  WriteBytes(dir / "FormSkins/Broken.skn", "no zip");
  Store(vcl::SkinOffice2007);
  form.DeferredStartup();
  EXPECT_EQ(SkinName(), "Office2007Skin");
  form.answer = dir / "FormSkins/Broken.skn";
  // Calls the handler directly, without going through the menu action.
  form.actSelectFormSkinExecute();
  EXPECT_EQ(SkinName(), "Vista2skin");
  EXPECT_EQ(g_FormSkinFile, "Office2007Skin");
  EXPECT_EQ(Settings(), "[FormSkin]\r\nFileName=Office2007Skin\r\n");
  // The mark follows the stored choice, not the skin on screen: Office 2007 stays marked while
  // Vista2 is shown.
  EXPECT_EQ(Marks(), "-2-");
}

TEST_F(FormMainSkinTest, CancellingTheDialogStillWritesTheStoredName) {
  // Removes the skin folder, so the check below can tell that the handler creates it before the
  // dialog opens. No answer is queued, which means Cancel.
  fs::remove_all(NativePath(dir / "FormSkins"));
  WriteBytes(g_IniFile, "[system]\r\nlanguageFile=English\r\n");
  form.DeferredStartup();
  form.actSelectFormSkinExecute();
  EXPECT_EQ(form.dialogFolders, std::vector<std::string>{dir / "FormSkins"});
  EXPECT_TRUE(DirectoryExists(dir / "FormSkins")) << "made for the dialog";
  // Nothing was chosen, yet the section appears, holding the empty name that was in effect.
  EXPECT_EQ(Settings(), "[system]\r\nlanguageFile=English\r\n\r\n[FormSkin]\r\nFileName=\r\n");
  EXPECT_EQ(SkinName(), "Vista2skin");
}

TEST_F(FormMainSkinTest, TheNavigationColumnAndItsArrowsFollowTheSkin) {
  auto* column = form.findChild<QWidget*>(QStringLiteral("pnlNavigation"));
  auto* arrows = form.findChild<QWidget*>(QStringLiteral("pnlNavArrows"));
  ASSERT_NE(column, nullptr);
  ASSERT_NE(arrows, nullptr);
  // Reads the palette anew on each call, so the same lambda shows the brush after each change of
  // skin.
  const auto background = [column] { return column->palette().brush(column->backgroundRole()); };
  form.ApplyFormSkin(form.bsSkinData, vcl::SkinOffice2007, true);
  // A brush without a gradient gives null here, so this must hold before its stops are read.
  ASSERT_NE(background().gradient(), nullptr);
  EXPECT_EQ(background().gradient()->stops().back().second, vcl::Skin().Color("cl3DLight"));
  // The arrow panel is exactly as high as its two buttons together, so its height has to follow
  // the button sizes of the skin.
  EXPECT_EQ(arrows->height(),
            form.bsSkinSpeedButton1->sizeHint().height() + form.bsSkinSpeedButton3->sizeHint().height());
  form.ApplyFormSkin(form.bsSkinData, dir / "FormSkins/Sample/Sample.ini", true);
  EXPECT_EQ(background().style(), Qt::TexturePattern) << "the skin's column picture";
  // A change of the skin data alone reaches the column too.
  vcl::Skin().LoadBuiltIn(vcl::SkinVista2);
  // Nothing calls ApplyFormSkin for this change, so the return from the texture to a gradient
  // shows that the column reacts to the skin data itself.
  ASSERT_NE(background().gradient(), nullptr);
  EXPECT_EQ(background().gradient()->stops().back().second, vcl::Skin().Color("cl3DLight"));
}

}  // namespace
