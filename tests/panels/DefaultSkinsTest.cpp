// The skins shipped in res/skins: GBK files with CR LF whose macros all
// expand; each opens as a panel whose item sections all become items, and
// paints a mostly opaque card of its size with every item drawn over the
// background. The panels read the shipped resource and data folders, the
// Chinese holidays and fixed system figures; the event store is empty.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "panels/FormSkin.h"
#include "panels/uItem.h"
#include "panels/uPanelGlobals.h"
#include "panels/uReplaceMacros.h"
#include "panels/uSkinsList.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Skin.h"
#include "platform/win/Profile.h"
#include "tests/TestSupport.h"
#include "tests/panels/FakeSystemFigures.h"
#include "tests/panels/ShippedSkinsScope.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkHolidays.h"

namespace {

// Every skin file under res/skins (GBK paths).
std::vector<std::string> DefaultSkinFiles() {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(GbkToUtf8(ResourceFile("skins"))))
    if (entry.is_regular_file() && entry.path().extension() == ".ini")
      files.push_back(Utf8ToGbk(entry.path().string()));
  return files;
}

int CountPixels(const QImage& image, const std::function<bool(int x, int y)>& test) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += test(x, y);
  return count;
}

class DefaultSkinsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    figures_.Cpu = 37;
    figures_.Memory.MemoryLoad = 42;
    figures_.Memory.TotalPhys = 16ull << 30;
    figures_.Memory.AvailPhys = 9ull << 30;
    figures_.Disks['C'] = {200.0 * (1 << 30), 80.0 * (1 << 30)};
    figures_.Uptime = 3 * 3600 * 1000;
  }

  TShippedSkinsScope shipped_{EncodeDate(2026, 2, 17) + EncodeTime(14, 5, 9, 0)};
  TFakeClock& clock_ = shipped_.Clock;
  TSkinsList& panels_ = shipped_.Panels;
  FakeFigures& figures_ = shipped_.Figures;
};

TEST_F(DefaultSkinsTest, EveryFileIsGbkWithCrLf) {
  const std::vector<std::string> files = DefaultSkinFiles();
  ASSERT_FALSE(files.empty());
  for (const std::string& file : files) {
    SCOPED_TRACE(GbkToUtf8(file));
    const std::string bytes = ReadBytes(file);
    EXPECT_EQ(Utf8ToGbk(GbkToUtf8(bytes)), bytes);
    for (size_t i = bytes.find('\n'); i != std::string::npos; i = bytes.find('\n', i + 1))
      ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare line feed at byte " << i;
  }
}

TEST_F(DefaultSkinsTest, EveryMacroInTheirTextsExpands) {
  const std::vector<std::string> files = DefaultSkinFiles();
  ASSERT_FALSE(files.empty());
  for (const std::string& file : files) {
    for (const std::string& section : win::GetPrivateProfileSectionNames(file)) {
      SCOPED_TRACE(GbkToUtf8(file) + " [" + section + "]");
      for (const auto& [key, value] : win::GetPrivateProfileSection(section, file)) {
        const std::string name = LowerCase(key);
        const bool textLine = name.size() > 4 && name.rfind("item", 0) == 0 &&
                              name.find_first_not_of("0123456789", 4) == std::string::npos;  // Item0 .. Item30
        if (textLine || name == "hint" || name == "indexlst" || name == "text" || name == "title" ||
            name == "value" || name == "maxvalue") {
          EXPECT_EQ(Pos("<#", ReplaceMacros(value, g_CurDate)), 0) << GbkToUtf8(value);
        }
      }
    }
  }
}

TEST_F(DefaultSkinsTest, EachOpensAndPaintsItsItemsOverItsBackground) {
  const std::vector<std::string> files = DefaultSkinFiles();
  ASSERT_FALSE(files.empty());
  for (const std::string& file : files) {
    SCOPED_TRACE(GbkToUtf8(file));
    // The weather panel's item kind lives in online/, whose tests open it.
    if (Pos("天气", file) > 0) continue;
    // Every item section has a known Type; all but the markers of a kind
    // make an item.
    const win::TIniFile ini(file);
    size_t itemSections = 0;
    for (const std::string& section : win::GetPrivateProfileSectionNames(file)) {
      if (section.find("Item") == std::string::npos || !ini.ReadBool(section, "Enable", true)) continue;
      const TItemClass* kind = FindItemClass(ini.ReadString(section, "Type", ""));
      EXPECT_TRUE(kind) << section;
      if (kind && (kind->Create || kind->Kind != ikGoto)) ++itemSections;
    }

    ASSERT_TRUE(OpenSkin(file, false));
    const int index = panels_.Count() - 1;
    TFrmSkin* panel = panels_.GetItem(index);
    EXPECT_EQ(panel->Items.size(), itemSections);
    // A skin's script compiles and its main block runs.
    if (!ini.ReadString("system", "OnLoad", "").empty()) {
      EXPECT_TRUE(panel->ScriptReady);
    }
    const QImage layer = panel->Layer().convertToFormat(QImage::Format_ARGB32);
    ASSERT_GT(panel->SkinWidth, 0);
    ASSERT_EQ(layer.size(), QSize(panel->SkinWidth, panel->SkinHeight));

    // A card: most of the panel inside the room for its shadow is opaque.
    const int opaque = CountPixels(layer, [&](int x, int y) { return qAlpha(layer.pixel(x, y)) > 128; });
    EXPECT_GT(opaque, (layer.width() - 16) * (layer.height() - 16) * 3 / 4);
    // Every item draws over the background (none for a picture frame that
    // shows pictures), inside its bounds; an edit line only once something
    // is typed.
    const std::string background = ini.ReadString("system", "BackgroundBitmapName", "");
    QImage plain(layer.size(), QImage::Format_ARGB32);
    plain.fill(Qt::transparent);
    if (!background.empty())
      plain = QImage(QString::fromStdString(GbkToUtf8(panel->SkinPath + background))).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(plain.size(), layer.size());
    for (const auto& [section, item] : panel->Items) {
      if (item->Kind == ikEdit && item->EditText().empty()) continue;
      const TRect& b = item->Bounds;
      const int drawn = CountPixels(layer, [&](int x, int y) {
        if (x < b.Left || x >= b.Right || y < b.Top || y >= b.Bottom) return false;
        const QRgb p = layer.pixel(x, y), q = plain.pixel(x, y);
        return std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 60;
      });
      EXPECT_GT(drawn, 40) << section;
    }
    CloseSkin(panels_.GetKey(index));
  }
}

TEST_F(DefaultSkinsTest, EachTickOfTheClocksShowsWhatAFullRepaintShows) {
  for (const char* skin : {"Default/default.ini", "数字时钟/Rewind.ini", "指针时钟/Clock.ini", "数码时钟/NumberClock.ini"}) {
    SCOPED_TRACE(GbkToUtf8(skin));
    ASSERT_TRUE(OpenSkin(skin, false));
    TFrmSkin* panel = panels_.GetItem(panels_.Count() - 1);
    // A second, a new minute, its first second (when minute items tick).
    for (const TDateTime moment : {EncodeTime(14, 5, 10, 0), EncodeTime(14, 6, 0, 0), EncodeTime(14, 6, 1, 0)}) {
      SCOPED_TRACE(FormatDateTime("hh:nn:ss", moment));
      clock_.Set(EncodeDate(2026, 2, 17) + moment);
      g_CurDate = clock_.Now();
      ++g_TickCount;
      const QImage before = panel->Layer();
      panel->tmrTimer();
      const QImage ticked = panel->Layer();
      EXPECT_NE(ticked, before);
      panel->RefreshSkin(true);
      EXPECT_EQ(ticked, panel->Layer());
    }
    CloseSkin(panels_.GetKey(panels_.Count() - 1));
  }
}

TEST_F(DefaultSkinsTest, TheSMSResultShowsOnAPaneOfItsOwnAndLeavesTheMessageReadable) {
  // A copy of the SMS skin, its boxes filled.
  TempDir skins;
  const std::string folder = skins / "短信/";
  ASSERT_TRUE(ForceDirectories(folder));
  for (const char* name : {"SMS.ini", "background.png", "btn_sms.png"})
    ASSERT_TRUE(CopyFile(ResourceFile("skins/短信/") + name, folder + name, false)) << name;
  const std::string file = folder + "SMS.ini";
  std::string message;
  for (int line = 0; line < 8; ++line) message += (line ? "#$D#$A" : "") + std::string("测试短信的内容 message text");
  {
    const win::TIniFile ini(file);
    ini.WriteString("Item0", "SMS0EditText", message);
    ini.WriteString("Item0", "SMS1EditText", "13912345678");
    ASSERT_EQ(ini.ReadString("Item8", "Enable", ""), "0");
  }
  g_SkinsPath = skins.Path();
  ASSERT_TRUE(OpenSkin("短信\\SMS.ini", false));
  TFrmSkin* panel = panels_.GetItem(panels_.Count() - 1);
  const QImage hidden = panel->Layer().convertToFormat(QImage::Format_ARGB32);
  const QImage plain = QImage(QString::fromStdString(GbkToUtf8(folder + "background.png"))).convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(plain.size(), hidden.size());

  const win::TIniFile ini(file);
  const TRectRec pane = ParseRectRec(ini.ReadString("Item8", "Rect", ""));
  const TRectRec box = ParseRectRec(ini.ReadString("Item0", "SMS0Rect", ""));
  const auto in = [](const TRectRec& r, int x, int y) {
    return x >= r.Left && x < r.Left + r.Width && y >= r.Top && y < r.Top + r.Height;
  };
  const auto changed = [](const QImage& a, const QImage& b, int x, int y) {
    const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
    return std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 60;
  };
  ASSERT_GT(pane.Width, 0);
  ASSERT_GT(pane.Height, 0);
  // With the overlay hidden nothing draws where its text will stand, and
  // the background there is an opaque, even pane.
  EXPECT_EQ(CountPixels(hidden, [&](int x, int y) { return in(pane, x, y) && changed(hidden, plain, x, y); }), 0);
  const int paneGray = qGray(plain.pixel(pane.Left, pane.Top));
  EXPECT_EQ(CountPixels(plain, [&](int x, int y) {
              const QRgb p = plain.pixel(x, y);
              return in(pane, x, y) && (qAlpha(p) < 250 || std::abs(qGray(p) - paneGray) > 8);
            }),
            0);
  EXPECT_GT(CountPixels(hidden, [&](int x, int y) { return in(box, x, y) && changed(hidden, plain, x, y); }), 40);

  // The result button shows the overlay's text on its pane, and the
  // message stays as it was.
  const TRectRec button = ParseRectRec(ini.ReadString("Item4", "Rect", ""));
  panel->ButtonCommand({button.Left + button.Width / 2, button.Top + button.Height / 2}, 1);
  ASSERT_EQ(ini.ReadString("Item8", "Enable", ""), "1");
  EXPECT_EQ(ini.ReadString("Item8", "TransText", ""), "您尚未发送！");
  const QImage shown = panel->Layer().convertToFormat(QImage::Format_ARGB32);
  EXPECT_GT(CountPixels(shown, [&](int x, int y) { return in(pane, x, y) && changed(shown, plain, x, y); }), 40);
  EXPECT_EQ(CountPixels(shown, [&](int x, int y) { return in(box, x, y) && shown.pixel(x, y) != hidden.pixel(x, y); }),
            0);
  CloseSkin(panels_.GetKey(panels_.Count() - 1));
  g_SkinsPath = ResourceFile("skins/");
}

TEST_F(DefaultSkinsTest, EachShowsTheSamePixelsUnderEveryWindowSkin) {
  // The window skin dresses the forms and dialogs only: its style sheet,
  // palette and font never reach a panel, repainted or opened under it.
  std::vector<std::string> files;
  for (const std::string& file : DefaultSkinFiles())
    if (Pos("天气", file) == 0) files.push_back(file);
  ASSERT_GT(files.size(), 5u);
  // The open panels' pixels by their keys.
  const auto grabOpen = [this] {
    std::map<std::string, QImage> pictures;
    for (int i = 0; i < panels_.Count(); ++i) pictures[panels_.GetKey(i)] = panels_.GetItem(i)->grab().toImage();
    return pictures;
  };
  const auto expectSame = [](const std::map<std::string, QImage>& Pictures, const std::map<std::string, QImage>& Vista,
                             const char* How) {
    ASSERT_EQ(Pictures.size(), Vista.size());
    for (const auto& [key, picture] : Pictures) EXPECT_TRUE(picture == Vista.at(key)) << How << " " << GbkToUtf8(key);
  };
  const auto reopen = [&] {
    while (panels_.Count() > 0) CloseSkin(panels_.GetKey(0));
    for (const std::string& file : files) EXPECT_TRUE(OpenSkin(file, false)) << GbkToUtf8(file);
  };
  vcl::TSkinData& skin = vcl::Skin();
  reopen();
  const std::map<std::string, QImage> vista = grabOpen();
  ASSERT_EQ(vista.size(), files.size());
  for (const std::string& look : {std::string(vcl::SkinOffice2007), ResourceFile("FormSkins/Sample.skn")}) {
    SCOPED_TRACE(look);
    if (look == vcl::SkinOffice2007)
      skin.LoadBuiltIn(look);
    else
      skin.LoadFromCompressedFile(look);
    for (int i = 0; i < panels_.Count(); ++i) panels_.GetItem(i)->RefreshSkin(true);
    expectSame(grabOpen(), vista, "repainted");
    reopen();
    expectSame(grabOpen(), vista, "opened");
  }
  skin.LoadBuiltIn(vcl::SkinVista2);
}

}  // namespace
