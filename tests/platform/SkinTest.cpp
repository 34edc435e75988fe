// The window skin: built-in looks, skin folders and compressed skins, what a
// skin may name, and the look it puts on the program's forms only.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Skin.h"
#include "tests/ScopedProcessState.h"
#include "tests/TestSupport.h"
#include "tests/platform/ZipFixtures.h"

namespace {

namespace fs = std::filesystem;

std::string Png(int width, int height, QColor color) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

const std::string kIni =
    "[Skin]\r\nName=Sample\r\nDescription=A sample\r\n"
    "[Colors]\r\nclBtnFace=#102030\r\nclWindow=$302010\r\nclHighlight=nonsense\r\n"
    "[Font]\r\nName=DejaVu Sans\r\nSize=11\r\nColor=#FF0000\r\n"
    "[Images]\r\nButton=pics\\button.png,4,5,6,7\r\n";

// The program-wide skin goes back to the default after each test.
class SkinTest : public testing::Test {
 protected:
  void TearDown() override { vcl::Skin().LoadBuiltIn(vcl::SkinVista2); }
  // A skin folder with kIni (or Ini) and its button picture.
  std::string MakeFolder(const std::string& Ini = kIni) {
    fs::create_directories(dir / "Sample/pics");
    WriteBytes(dir / "Sample/pics/button.png", Png(12, 12, Qt::blue));
    WriteBytes(dir / "Sample/skin.ini", Ini);
    return dir / "Sample/skin.ini";
  }
  TempDir dir;
};

TEST_F(SkinTest, TheBuiltInSkinsKeepTheirNames) {
  vcl::TSkinData skin;
  EXPECT_EQ(skin.SkinName(), "Vista2skin");
  EXPECT_EQ(skin.Description(), "Vista2");
  const QColor vistaFace = skin.Color("clBtnFace");
  skin.LoadBuiltIn("Office2007Skin");
  EXPECT_EQ(skin.SkinName(), "Office2007Skin");
  EXPECT_EQ(skin.Description(), "Office2007 skin");
  EXPECT_NE(skin.Color("clBtnFace"), vistaFace);
  EXPECT_THROW(skin.LoadBuiltIn("office2007skin"), Exception);
  EXPECT_EQ(skin.SkinName(), "Office2007Skin");
  EXPECT_EQ(skin.Color("clNoSuchColour"), QColor(Qt::black));
}

TEST_F(SkinTest, ASkinFolderGivesItsColoursFontAndPictures) {
  vcl::TSkinData skin;
  int changed = 0;
  QObject::connect(&skin, &vcl::TSkinData::Changed, [&changed] { ++changed; });
  const QColor defaultHighlight = skin.Color("clHighlight");
  skin.LoadFromFile(MakeFolder());
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(skin.SkinName(), "Sample");
  EXPECT_EQ(skin.Description(), "A sample");
  EXPECT_EQ(skin.Color("clBtnFace"), QColor(0x10, 0x20, 0x30));
  EXPECT_EQ(skin.Color("clWindow"), QColor(0x10, 0x20, 0x30));  // $BBGGRR
  EXPECT_EQ(skin.Color("clHighlight"), defaultHighlight);       // unreadable: the default's
  EXPECT_EQ(skin.Font().family(), QStringLiteral("DejaVu Sans"));
  EXPECT_EQ(skin.Font().pointSize(), 11);
  EXPECT_EQ(skin.FontColor(), QColor(Qt::red));
  EXPECT_EQ(skin.Palette().color(QPalette::Window), QColor(0x10, 0x20, 0x30));
  const vcl::TSkinPicture* button = skin.Picture("Button");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->Margins, QMargins(4, 5, 6, 7));
  EXPECT_TRUE(skin.StyleSheet().contains(QStringLiteral("pics/button.png\") 5 6 7 4 stretch stretch")))
      << skin.StyleSheet().toStdString();
  EXPECT_EQ(skin.Picture("Caption"), nullptr);
}

TEST_F(SkinTest, APictureOutsideTheSkinFolderIsRefused) {
  WriteBytes(dir / "outside.png", Png(4, 4, Qt::red));
  fs::create_directories(dir / "Sample");
  fs::create_symlink(dir / "outside.png", dir / "Sample/linked.png");
  WriteBytes(dir / "Sample/notes.txt", "text");
  WriteBytes(dir / "Sample/broken.png", "not a picture");
  for (const std::string& name :
       {std::string("../outside.png"), dir / "outside.png", std::string("pics/../../outside.png"),
        std::string("..\\outside.png"), std::string("linked.png"), std::string("notes.txt"), std::string("broken.png"),
        std::string("missing.png")}) {
    SCOPED_TRACE(name);
    vcl::TSkinData skin;
    EXPECT_THROW(skin.LoadFromFile(MakeFolder("[Skin]\r\nName=Bad\r\n[Images]\r\nButton=" + name + ",1,1,1,1\r\n")),
                 Exception);
    EXPECT_EQ(skin.SkinName(), "Vista2skin");
  }
}

TEST_F(SkinTest, AMissingSkinFileIsAnError) {
  vcl::TSkinData skin;
  EXPECT_THROW(skin.LoadFromFile(dir / "none/skin.ini"), Exception);
  EXPECT_THROW(skin.LoadFromCompressedFile(dir / "none.skn"), Exception);
  EXPECT_EQ(skin.SkinName(), "Vista2skin");
}

// Unpacked once while its file stays as it was, so that a switch back finds
// its pictures where they were; a changed file is unpacked again, and the
// files unpacked before go.
TEST_F(SkinTest, ACompressedSkinIsUnpackedAgainOnlyWhenItsFileChanged) {
  MakeArchive(dir / "Sample.skn",
              {{"Sample/skin.ini", kIni}, {"Sample/pics/button.png", Png(12, 12, Qt::blue)}, {"Sample/pics/", ""}});
  vcl::TSkinData skin;
  skin.LoadFromCompressedFile(dir / "Sample.skn");
  EXPECT_EQ(skin.SkinName(), "Sample");
  ASSERT_NE(skin.Picture("Button"), nullptr);
  const std::string picture = skin.Picture("Button")->FileName;
  EXPECT_EQ(QImage(QString::fromStdString(picture)).pixelColor(0, 0), QColor(Qt::blue));
  skin.LoadBuiltIn(vcl::SkinOffice2007);
  EXPECT_TRUE(fs::exists(picture));
  skin.LoadFromCompressedFile(dir / "Sample.skn");
  ASSERT_NE(skin.Picture("Button"), nullptr);
  EXPECT_EQ(skin.Picture("Button")->FileName, picture);

  MakeArchive(dir / "Sample.skn",
              {{"Sample/skin.ini", kIni}, {"Sample/pics/button.png", Png(16, 16, Qt::red)}, {"Sample/pics/", ""}});
  skin.LoadFromCompressedFile(dir / "Sample.skn");
  ASSERT_NE(skin.Picture("Button"), nullptr);
  const std::string changed = skin.Picture("Button")->FileName;
  EXPECT_NE(changed, picture);
  EXPECT_EQ(QImage(QString::fromStdString(changed)).pixelColor(0, 0), QColor(Qt::red));
  EXPECT_FALSE(fs::exists(picture));
  // Its unpacked files removed behind its back, it is unpacked again.
  fs::remove_all(fs::path(changed).parent_path().parent_path());
  skin.LoadBuiltIn(vcl::SkinOffice2007);
  skin.LoadFromCompressedFile(dir / "Sample.skn");
  ASSERT_NE(skin.Picture("Button"), nullptr);
  EXPECT_TRUE(fs::exists(skin.Picture("Button")->FileName));
}

TEST_F(SkinTest, LoadTakesAnIniACompressedSkinOrABuiltInNameAndKnowsTheColourNames) {
  MakeArchive(dir / "Packed.skn", {{"Packed/skin.ini", "[Skin]\r\nName=Packed\r\n"}});
  struct Case {
    std::string name, skinName;
  };
  vcl::TSkinData skin;
  for (const Case& c : {Case{MakeFolder(), "Sample"}, Case{dir / "Packed.skn", "Packed"},
                        Case{vcl::SkinOffice2007, "Office2007Skin"}, Case{vcl::SkinVista2, "Vista2skin"}}) {
    SCOPED_TRACE(c.name);
    skin.Load(c.name);
    EXPECT_EQ(skin.SkinName(), c.skinName);
    EXPECT_TRUE(skin.HasColor("clMenuHighlight"));
    EXPECT_TRUE(skin.HasColor("clWindow"));
    EXPECT_FALSE(skin.HasColor("clInactiveCaptionText"));
    EXPECT_FALSE(skin.HasColor("clNoSuchColour"));
  }
  EXPECT_THROW(skin.Load(dir / "Sample/pics/button.png"), Exception);
  EXPECT_EQ(skin.SkinName(), "Vista2skin");
}

TEST_F(SkinTest, ACompressedSkinHoldsPicturesAndOneIniOnly) {
  // The unpacked files would land in TMPDIR: nothing may appear there, nor
  // beside it.
  fs::create_directories(dir / "tmp");
  ScopedEnv tmp("TMPDIR", (dir / "tmp").c_str());
  const std::string png = Png(4, 4, Qt::blue);
  const struct {
    const char* What;
    std::vector<TZipSpec> Entries;
  } cases[] = {
      {"parent name", {{"skin.ini", "[Skin]\r\nName=Bad\r\n"}, {"../x.png", png}}},
      {"link", {{"skin.ini", "[Skin]\r\nName=Bad\r\n"}, {"x.png", "/etc/passwd", false, 0120777}}},
      {"other file", {{"skin.ini", "[Skin]\r\nName=Bad\r\n"}, {"run.sh", "#!/bin/sh\n"}}},
      {"two INI files", {{"skin.ini", "[Skin]\r\n"}, {"other.ini", "[Skin]\r\n"}}},
      {"no INI file", {{"x.png", png}}},
      {"picture outside", {{"skin.ini", "[Skin]\r\nName=Bad\r\n[Images]\r\nButton=../x.png,1,1,1,1\r\n"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    MakeArchive(dir / "Bad.skn", c.Entries);
    vcl::TSkinData skin;
    EXPECT_THROW(skin.LoadFromCompressedFile(dir / "Bad.skn"), Exception);
    EXPECT_EQ(skin.SkinName(), "Vista2skin");
    EXPECT_EQ(Tree(dir.Path()), (std::set<std::string>{"Bad.skn", "tmp/"}));
  }
}

// A button and an edit in a form, as pixels.
QImage RenderForm() {
  QDialog form;
  auto* layout = new QVBoxLayout(&form);
  layout->addWidget(new QPushButton(QStringLiteral("OK")));
  layout->addWidget(new QLineEdit(QStringLiteral("text")));
  form.resize(120, 70);
  return form.grab().toImage();
}

TEST_F(SkinTest, TheProgramWideSkinDressesTheFormsOnly) {
  vcl::TSkinData& skin = vcl::Skin();
  EXPECT_EQ(qApp->styleSheet(), skin.StyleSheet());
  const QImage vista = RenderForm();
  skin.LoadBuiltIn(vcl::SkinOffice2007);
  EXPECT_EQ(qApp->styleSheet(), skin.StyleSheet());
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), skin.Color("clBtnFace"));
  EXPECT_NE(RenderForm(), vista);
  // Every rule is scoped to the forms and dialogs: none reaches the panels'
  // windows (their pixels: the panels' tests).
  for (const QString& line : qApp->styleSheet().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
    for (const QString& selector : line.section(QLatin1Char('{'), 0, 0).split(QLatin1Char(',')))
      EXPECT_TRUE(selector.trimmed().startsWith(QLatin1String("QMainWindow ")) ||
                  selector.trimmed().startsWith(QLatin1String("QDialog ")))
          << selector.toStdString();
}

// Controls the sheet dresses: buttons plain, checked and disabled, an edit, a
// label with a sheet of its own and a tree with its header.
void AddDressedControls(QVBoxLayout* Layout) {
  Layout->addWidget(new QPushButton(QStringLiteral("OK")));
  auto* checked = new QPushButton(QStringLiteral("On"));
  checked->setCheckable(true);
  checked->setChecked(true);
  Layout->addWidget(checked);
  auto* disabled = new QPushButton(QStringLiteral("Off"));
  disabled->setEnabled(false);
  Layout->addWidget(disabled);
  Layout->addWidget(new QLineEdit(QStringLiteral("text")));
  auto* own = new QLabel(QStringLiteral("own"));
  own->setStyleSheet(QStringLiteral("color: #C00000;"));
  Layout->addWidget(own);
  auto* tree = new QTreeWidget;
  tree->setHeaderLabels({QStringLiteral("A"), QStringLiteral("B")});
  new QTreeWidgetItem(tree, {QStringLiteral("1"), QStringLiteral("2")});
  Layout->addWidget(tree);
}

// A main window with those controls on the first of two tabbed pages and
// others on the second, a dialog of its own shown and one hidden.
struct TDressedWindow {
  TDressedWindow() {
    window.menuBar()->addMenu(QStringLiteral("&File"));
    for (const char* title : {"One", "Two"}) {
      auto* page = new QWidget;
      auto* layout = new QVBoxLayout(page);
      AddDressedControls(layout);
      if (tabs->count() == 1) layout->addWidget(new QPushButton(QStringLiteral("Second")));
      tabs->addTab(page, QString::fromLatin1(title));
    }
    window.setCentralWidget(tabs);
    window.resize(320, 440);
    window.show();
    for (QDialog* d : {dialog, hidden}) {
      auto* dialogLayout = new QVBoxLayout(d);
      dialogLayout->addWidget(new QPushButton(QStringLiteral("Cancel")));
      dialogLayout->addWidget(new QLineEdit(QStringLiteral("dialog")));
      d->resize(160, 120);
    }
    dialog->show();
    hidden->show();
    QApplication::processEvents();
    hidden->hide();
  }
  // As pixels without alpha: the window on its first page, the shown dialog,
  // the window on its second page and the hidden dialog shown; the second
  // page and that dialog hidden again afterwards.
  std::vector<QImage> Pixels() {
    const auto pixels = [](QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_ARGB32); };
    std::vector<QImage> images{pixels(&window), pixels(dialog)};
    tabs->setCurrentIndex(1);
    hidden->show();
    QApplication::processEvents();
    images.push_back(pixels(&window));
    images.push_back(pixels(hidden));
    hidden->hide();
    tabs->setCurrentIndex(0);
    QApplication::processEvents();
    return images;
  }
  QMainWindow window;
  QTabWidget* tabs = new QTabWidget;
  QDialog* dialog = new QDialog(&window);
  QDialog* hidden = new QDialog(&window);
};

// What a switch leaves on the open windows, and on a page and a dialog hidden
// during it once they are shown, is what a window opened in that skin shows:
// every built-in, folder and compressed skin, and back.
TEST_F(SkinTest, WindowsOpenAcrossSwitchesLookLikeWindowsOpenedAfterThem) {
  vcl::TSkinData& skin = vcl::Skin();
  MakeArchive(dir / "Packed.skn",
              {{"Packed/skin.ini", kIni}, {"Packed/pics/button.png", Png(12, 12, Qt::green)}, {"Packed/pics/", ""}});
  const std::string folder = MakeFolder();
  TDressedWindow open;
  const auto vista = open.Pixels();
  const std::string sequence[] = {vcl::SkinOffice2007, folder, vcl::SkinVista2, dir / "Packed.skn",
                                  vcl::SkinOffice2007, vcl::SkinVista2};
  for (const std::string& name : sequence) {
    SCOPED_TRACE(name);
    skin.Load(name);
    QApplication::processEvents();
    const auto shown = open.Pixels();
    const auto fresh = std::make_unique<TDressedWindow>()->Pixels();
    ASSERT_EQ(shown.size(), fresh.size());
    for (size_t i = 0; i < shown.size(); ++i) {
      EXPECT_TRUE(shown[i] == fresh[i]) << i;
      EXPECT_EQ(shown[i] == vista[i], name == vcl::SkinVista2) << i;
    }
  }
}

TEST_F(SkinTest, ControlsShareTheSkinsPaletteAndFollowAChange) {
  // One palette for every control: the style's cached pictures of controls
  // are keyed by palette, so copies would make them grow with each dialog.
  vcl::TSkinData& skin = vcl::Skin();
  QDialog first, second;
  auto* a = new QComboBox(&first);
  auto* b = new QComboBox(&second);
  first.ensurePolished();
  second.ensurePolished();
  EXPECT_EQ(a->palette().cacheKey(), b->palette().cacheKey());
  EXPECT_EQ(a->palette().color(QPalette::Window), skin.Color("clBtnFace"));
  skin.LoadBuiltIn(vcl::SkinOffice2007);
  EXPECT_EQ(a->palette().color(QPalette::Window), skin.Color("clBtnFace"));
  EXPECT_EQ(a->palette().cacheKey(), QApplication::palette().cacheKey());
  EXPECT_EQ(b->palette().cacheKey(), QApplication::palette().cacheKey());
}

}  // namespace
