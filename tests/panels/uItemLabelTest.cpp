/*
 * Checks the label item, which draws a background from a left, a middle and a right picture and
 * puts expanded text on it. Each test writes a skin and pictures into temporary folders, creates
 * the item, paints it on a 50 x 20 panel and compares pixels. The picture folder is settled and
 * the background built at creation, so files and the resource path must be in place before Create.
 * The resource path, the clock, the weather hook and the bitmap cache are shared by the whole
 * process and have to be put back.
 */
#include <gtest/gtest.h>

#include "panels/uItemLabel.h"
#include "panels/uReplaceMacros.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "tests/panels/ItemsTestSupport.h"
#include "wkUnits/wkGlobals.h"

namespace {

using gdiplus::MakeARGB;

const gdiplus::TARGB kRed = MakeARGB(255, 255, 0, 0), kGreen = MakeARGB(255, 0, 255, 0),
                     kBlue = MakeARGB(255, 0, 0, 255);

// A PNG of one colour, its folders made as needed.
void WritePng(const std::string& File, int Width, int Height, gdiplus::TARGB Color) {
  // Saving a QImage does not create folders, so the path's folder is made first.
  ForceDirectories(ExtractFilePath(File));
  QImage image(Width, Height, QImage::Format_ARGB32);
  image.fill(QColor::fromRgba(Color));
  image.save(QString::fromStdString(File), "PNG");
}

// A label at (10, 2) of 30 x 10 on a 50 x 20 panel, and a resource folder
// of its own.
class ItemLabelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedResPath_ = g_ResPath;
    g_ResPath = res_.Path();
  }
  void TearDown() override {
    g_ResPath = savedResPath_;
    // Cached bitmaps would otherwise outlive the temporary folders they were loaded from.
    gdiplus::TGPBitmap::ClearCache();
  }

  static std::string LabelSkin(const std::string& Keys) {
    return "[Item1]\r\nType=label\r\nRect=10/2/30/10\r\n" + Keys;
  }
  // Reads g_ResPath at each call, so it follows a test that switches to another resource folder
  // midway.
  static std::string ResLabels() { return g_ResPath + "Labels/"; }

  TempDir res_;

 private:
  std::string savedResPath_;
};

TEST_F(ItemLabelTest, TheLabelFolderIsTakenFromTheResourcesFirstThenBesideTheSkin) {
  // A folder in the resources wins over one beside the skin. When neither exists the key stays as
  // written and serves as a plain file name prefix. "../out" is not followed although both out
  // folders exist, so its blue picture must not appear.
  struct Case {
    const char* name;
    bool inResources, besideSkin;
    const char* key;
    int folder;           // 0 the key as written, 1 the resources' folder, 2 the skin's
    gdiplus::TARGB left;  // 0: nothing drawn
  } cases[] = {
      {"both", true, true, "blue", 1, kRed},
      {"beside the skin only", false, true, "blue", 2, kGreen},
      {"neither", false, false, "blue", 0, 0},
      {"another name", true, true, "grey", 0, 0},
      {"leading out of the resources", false, false, "../out", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new resource folder for each case, so that pictures of the previous case cannot be found.
    const TempDir res;
    g_ResPath = res.Path();
    const TSkinFixture skin(LabelSkin(std::string("LabelSkin=") + c.key + "\r\n"));
    if (c.inResources) WritePng(ResLabels() + "blue/Left.png", 4, 10, kRed);
    if (c.besideSkin) WritePng(skin / "blue/Left.png", 4, 10, kGreen);
    WritePng(res / "out/Left.png", 4, 10, kBlue);
    WritePng(skin / "../out/Left.png", 4, 10, kBlue);

    auto item = skin.Create<TItemLabel>("Item1", 50, 20);
    const std::string folders[] = {c.key, ResLabels() + "blue/", skin / "blue/"};
    EXPECT_EQ(item->LabelSkin, folders[c.folder]);
    EXPECT_EQ(PaintItem(*item, 50, 20)->GetPixel(11, 5), c.left);
  }
}

TEST_F(ItemLabelTest, TheKeyAsWrittenIsAPrefixInTheSkinFolder) {
  const TSkinFixture skin(LabelSkin("LabelSkin=lbl_\r\n"));
  // No folder is called lbl_, so the key is joined directly with the file name: lbl_ and Left.png
  // give lbl_Left.png.
  WritePng(skin / "lbl_Left.png", 4, 10, kGreen);
  auto item = skin.Create<TItemLabel>("Item1", 50, 20);
  EXPECT_EQ(item->LabelSkin, "lbl_");
  EXPECT_EQ(PaintItem(*item, 50, 20)->GetPixel(11, 5), kGreen);
}

TEST_F(ItemLabelTest, TheMiddleStretchesBetweenTheEnds) {
  // The item covers x 10..39. The left end is 4 wide and takes 10..13, the right end is 5 wide and
  // takes 35..39, and the middle fills what lies between. Without a left end the middle is not
  // drawn at all; without a right end it runs on to the item's edge, so 38 is green.
  struct Case {
    const char* name;
    bool left, mid, right;
    // The colours at x = 11 (left end), 25 (middle) and 38 (right end).
    gdiplus::TARGB at11, at25, at38;
  } cases[] = {
      {"all three", true, true, true, kRed, kGreen, kBlue},
      {"no Mid.png", true, false, true, kRed, 0, kBlue},
      {"no Left.png", false, true, true, 0, 0, kBlue},
      {"no Right.png", true, true, false, kRed, kGreen, kGreen},
      {"none", false, false, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TSkinFixture skin(LabelSkin("LabelSkin=default\r\n"));
    const std::string folder = ResLabels() + "default/";
    ForceDirectories(folder);
    DeleteFile(folder + "Left.png");
    DeleteFile(folder + "Mid.png");
    DeleteFile(folder + "Right.png");
    // All cases use the same paths, so a bitmap cached in the previous case could be drawn in
    // place of the new or deleted file.
    gdiplus::TGPBitmap::ClearCache();
    if (c.left) WritePng(folder + "Left.png", 4, 10, kRed);
    if (c.right) WritePng(folder + "Right.png", 5, 10, kBlue);
    if (c.mid) {
      // The last column is left out of the stretch.
      QImage mid(3, 8, QImage::Format_ARGB32);
      mid.fill(QColor::fromRgba(kGreen));
      // The yellow last column would show up in the stretched middle if it were used or blended
      // in.
      for (int y = 0; y < 8; ++y) mid.setPixelColor(2, y, Qt::yellow);
      mid.save(QString::fromStdString(folder + "Mid.png"), "PNG");
    }
    auto item = skin.Create<TItemLabel>("Item1", 50, 20);
    const auto painted = PaintItem(*item, 50, 20);
    EXPECT_EQ(painted->GetPixel(11, 5), c.at11);
    EXPECT_EQ(painted->GetPixel(25, 5), c.at25);
    EXPECT_EQ(painted->GetPixel(38, 5), c.at38);
    EXPECT_EQ(painted->GetPixel(9, 5), 0u);    // before the item
    // The middle is stretched only sideways: it is 8 high and covers y 2..9, while the ends reach
    // down to 11.
    EXPECT_EQ(painted->GetPixel(25, 11), 0u);  // below the middle's own height
    // The condition on mid and left skips the loop for cases in which no middle is drawn.
    for (int x = 15; x < 33 && c.mid && c.left; ++x) EXPECT_EQ(painted->GetPixel(x, 4), kGreen) << x;
  }
}

TEST_F(ItemLabelTest, TheTextIsExpandedForNowAndDrawnWithoutPictures) {
  TFakeClock clock(EncodeDate(2031, 5, 6) + EncodeTime(7, 0, 0, 0));
  // The clock is only pointed to, so it must be uninstalled before this function ends. The checks
  // in between are EXPECTs, which do not leave the function early.
  InstallClock(&clock);
  const std::string font = "TextFont=Arial/9/clRed/0/0/0/0\r\n";
  const TSkinFixture macro(LabelSkin("LabelSkin=none\r\nText=<#Year>\r\n" + font));
  const TSkinFixture plain(LabelSkin("LabelSkin=none\r\nText=2031\r\n" + font));
  auto item = macro.Create<TItemLabel>("Item1", 50, 20);
  const auto painted = PaintItem(*item, 50, 20);
  const TRect area = PaintedArea(*painted);
  EXPECT_GE(area.Left, 10);
  EXPECT_LE(area.Right, 40);
  EXPECT_GE(area.Top, 2);
  EXPECT_LE(area.Bottom, 12);
  auto literal = plain.Create<TItemLabel>("Item1", 50, 20);
  // The macro is tested by painting the literal year through the same path, which keeps the check
  // independent of how the font is rendered.
  EXPECT_TRUE(SamePixels(*painted, *PaintItem(*literal, 50, 20)));
  // Without this, two empty pictures would pass as equal.
  EXPECT_FALSE(Blank(*painted));
  InstallClock(nullptr);
}

TEST_F(ItemLabelTest, TheTextShowsTheWeather) {
  // Only the macro of day 0 is filled in, so the label with <#1TmpHigh> keeps its raw text and
  // must look different.
  g_ExpandWeatherMacros = [](const std::string& Text) { return ReplaceFirst("<#0TmpHigh>", Text, "31"); };
  const std::string font = "TextFont=Arial/9/clRed/0/0/0/0\r\n";
  const TSkinFixture macro(LabelSkin("LabelSkin=none\r\nText=<#0TmpHigh>\r\n" + font));
  const TSkinFixture plain(LabelSkin("LabelSkin=none\r\nText=31\r\n" + font));
  const TSkinFixture other(LabelSkin("LabelSkin=none\r\nText=<#1TmpHigh>\r\n" + font));
  auto item = macro.Create<TItemLabel>("Item1", 50, 20);
  const auto painted = PaintItem(*item, 50, 20);
  auto literal = plain.Create<TItemLabel>("Item1", 50, 20);
  auto unfilled = other.Create<TItemLabel>("Item1", 50, 20);
  EXPECT_TRUE(SamePixels(*painted, *PaintItem(*literal, 50, 20)));
  EXPECT_FALSE(SamePixels(*painted, *PaintItem(*unfilled, 50, 20)));
  // Leaves a hook that returns the text unchanged, so labels in later tests can still call it.
  g_ExpandWeatherMacros = [](const std::string& Text) { return Text; };
}

TEST_F(ItemLabelTest, AHugeRectKeepsTheBackgroundBounded) {
  // At four bytes a pixel this size would need about 1.6e19 bytes, so the background's width and
  // height must each be capped, here at 8192 at most.
  const TSkinFixture skin("[Item1]\r\nType=label\r\nRect=0/0/2000000000/2000000000\r\n");
  WritePng(ResLabels() + "default/Left.png", 4, 10, kRed);
  WritePng(ResLabels() + "default/Mid.png", 3, 10, kGreen);
  auto item = skin.Create<TItemLabel>("Item1", 50, 20);
  ASSERT_TRUE(item->Background);
  EXPECT_LE(item->Background->GetWidth(), 8192);
  EXPECT_LE(item->Background->GetHeight(), 8192);
  // The left end takes x 0..3, so 20 lies in the middle: the capped background still has its
  // pictures in the right place.
  EXPECT_EQ(PaintItem(*item, 50, 20)->GetPixel(20, 5), kGreen);
}

}  // namespace
