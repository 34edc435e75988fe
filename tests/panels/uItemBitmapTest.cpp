/*
 * Checks how the bitmap item turns its index list into a row of strip cells, and how tinting,
 * in-memory pictures, properties and the hidden state change what is painted. Most tests share a
 * strip of ten digit cells: the skin text names it, the item paints it, and CellsShown reads the
 * cells back from their colours. An item loads its keys again at its first paint, so a test that
 * sets properties paints once before it does so.
 */
#include "panels/uItemBitmap.h"

#include <gtest/gtest.h>

#include "platform/rtl/DateTime.h"
#include "tests/panels/ItemsTestSupport.h"

namespace {

// Cell k of the digit strip is red 10 + 20 k, opaque.
QColor DigitColour(int k) { return QColor(10 + 20 * k, 0, 0); }
// The same colour as DigitColour in the form GetPixel returns; the two must change together, as
// CellsShown compares exactly.
gdiplus::TARGB DigitPixel(int k) { return gdiplus::MakeARGB(255, uint8_t(10 + 20 * k), 0, 0); }

// A 100 x 10 strip of ten 10 x 10 digit cells.
void WriteDigits(const TSkinFixture& Skin, const std::string& Name = "digits.png") {
  Skin.WritePicture(Name, 100, 10, [](int x, int) { return DigitColour(x / 10); });
}

std::string BitmapSkin(const std::string& Keys) {
  // The box of 30 x 10 holds three places of 10 pixels, hence the three entries in most expected
  // lists.
  return "[Item1]\r\nType=bitmap\r\nBitmapName=digits.png\r\nNumOfComponents=10\r\nRect=0/0/30/10/0/1/0\r\n" + Keys;
}

// The cells shown left to right, -1 for a transparent place.
std::vector<int> CellsShown(const gdiplus::TGPBitmap& Bitmap) {
  std::vector<int> cells;
  // Samples the middle of each place, x = 5, 15, 25; a colour that belongs to no cell also counts
  // as -1.
  for (int x = 5; x < Bitmap.GetWidth(); x += 10) {
    const gdiplus::TARGB pixel = Bitmap.GetPixel(x, 5);
    int cell = -1;
    for (int k = 0; k < 10; ++k)
      if (pixel == DigitPixel(k)) cell = k;
    cells.push_back(cell);
  }
  return cells;
}

TEST(ItemBitmapTest, DayOfTheMonthAsDigitCells) {
  struct Case {
    int day;
    std::vector<int> cells;
  } cases[] = {{14, {1, 4, -1}}, {5, {5, -1, -1}}, {30, {3, 0, -1}}};
  const TSkinFixture skin(BitmapSkin("Indexlst=<#Day>\r\n"));
  WriteDigits(skin);
  for (const Case& c : cases) {
    // The clock is local to this pass, so it is uninstalled again before the pass ends; otherwise
    // a dead object would stay installed.
    TFakeClock clock(EncodeDate(2026, 12, c.day) + EncodeTime(9, 30, 0, 0));
    InstallClock(&clock);
    auto item = skin.Create<TItemBitmap>("Item1", 30, 10);
    EXPECT_EQ(CellsShown(*PaintItem(*item, 30, 10)), c.cells) << c.day;
    InstallClock(nullptr);
  }
}

TEST(ItemBitmapTest, SplitDigitIndexesOnlyForTenCells) {
  struct Case {
    const char* list;
    int count;
    const char* want;
  } cases[] = {{"14", 10, "1,4"}, {"14,5,203", 10, "1,4,5,2,0,3"}, {"7", 10, "7"},
               {"14", 9, "14"},   {"14,5", 1, "14,5"},            {"", 10, ""}};
  // With ten cells each number falls into its digits, so 203 becomes 2,0,3; with any other count
  // 14 stays one index.
  for (const Case& c : cases) EXPECT_EQ(SplitDigitIndexes(c.list, c.count), c.want) << c.list << " " << c.count;
}

TEST(ItemBitmapTest, OrderIndexStepsAtEveryPaint) {
  struct Case {
    const char* tag;
    std::vector<int> cells;
  } cases[] = {{"<#Order_Index(3..1)>", {3, 2, 1, 3}}, {"<#order_index(0..2)>", {1, 2, 0, 1, 2}}};
  // The falling range 3..1 begins at its first number, but the rising range 0..2 shows 1 first and
  // reaches 0 only after 2. The tag's letter case does not matter.
  for (const Case& c : cases) {
    const TSkinFixture skin(BitmapSkin(std::string("Indexlst=") + c.tag + "\r\n"));
    WriteDigits(skin);
    auto item = skin.Create<TItemBitmap>("Item1", 30, 10);
    std::vector<int> shown;
    for (size_t i = 0; i < c.cells.size(); ++i) shown.push_back(CellsShown(*PaintItem(*item, 30, 10))[0]);
    EXPECT_EQ(shown, c.cells) << c.tag;
  }
}

TEST(ItemBitmapTest, ColorizeSumsTheChannelsIntoTheTint) {
  const TSkinFixture skin(
      "[Item1]\r\nType=bitmap\r\nBitmapName=tint.png\r\nIndexlst=0\r\nRect=0/0/5/1/0/1/0\r\nColorize=clRed\r\n");
  const QColor pixels[] = {QColor(255, 255, 255), QColor(0, 0, 0), QColor(64, 64, 64), QColor(128, 128, 128),
                           QColor(255, 255, 255, 128)};
  skin.WritePicture("tint.png", 5, 1, [&](int x, int) { return pixels[x]; });
  auto item = skin.Create<TItemBitmap>("Item1", 5, 1);
  // The colour value keeps red in its lowest byte, so clRed is 0x0000FF, unlike the ARGB pixels
  // read below.
  EXPECT_EQ(item->ColorizeColor, 0x0000FF);
  const auto bitmap = PaintItem(*item, 5, 1);

  // The tint is scaled by red + green + blue, capped at 255: 3 x 64 = 192, while 3 x 128 = 384
  // ends at 255. Alpha passes through, so half-clear white stays at 128.
  struct Want {
    int alpha, red;
  } want[] = {{255, 255}, {255, 0}, {255, 192}, {255, 255}, {128, 255}};
  for (int x = 0; x < 5; ++x) {
    const gdiplus::TARGB p = bitmap->GetPixel(x, 0);
    SCOPED_TRACE(x);
    EXPECT_NEAR(int(p >> 24), want[x].alpha, 2);
    EXPECT_NEAR(int(p >> 16 & 0xFF), want[x].red, 2);
    EXPECT_EQ(p & 0xFFFF, 0u);  // no green, no blue
  }
}

TEST(ItemBitmapTest, WithoutColorizeThePictureIsDrawnAsItIs) {
  const TSkinFixture skin("[Item1]\r\nType=bitmap\r\nBitmapName=tint.png\r\nRect=0/0/1/1/0/1/0\r\n");
  skin.WritePicture("tint.png", 1, 1, [](int, int) { return QColor(20, 200, 40); });
  auto item = skin.Create<TItemBitmap>("Item1", 1, 1);
  // -1 stands for no tint; 0 could not, being black.
  EXPECT_EQ(item->ColorizeColor, -1);
  EXPECT_EQ(PaintItem(*item, 1, 1)->GetPixel(0, 0), gdiplus::MakeARGB(255, 20, 200, 40));
}

TEST(ItemBitmapTest, MemoryHoldsThePicture) {
  for (const bool memory : {true, false}) {
    SCOPED_TRACE(memory);
    const TSkinFixture skin(BitmapSkin(std::string("Indexlst=7\r\nMemory=") + (memory ? "1" : "0") + "\r\n"));
    WriteDigits(skin);
    auto item = skin.Create<TItemBitmap>("Item1", 30, 10);
    EXPECT_EQ(item->GetIntProp("ActualWidth"), memory ? 100 : 0);
    EXPECT_EQ(item->GetIntProp("actualheight"), memory ? 10 : 0);
    ASSERT_TRUE(DeleteFile(skin / "digits.png"));
    // Without this the cache might still serve the deleted file, and the case without Memory would
    // prove nothing.
    gdiplus::TGPBitmap::ClearCache();
    EXPECT_EQ(CellsShown(*PaintItem(*item, 30, 10))[0], memory ? 7 : -1);
  }
}

TEST(ItemBitmapTest, PropertiesOfTheStrip) {
  const TSkinFixture skin(BitmapSkin("Indexlst=1\r\nMemory=1\r\n"));
  WriteDigits(skin);
  // The cells run backwards: cell k has the colour of digit 9 - k, so the indexes 2,0 read back as
  // 7 and 9.
  skin.WritePicture("small.png", 40, 10, [](int x, int) { return DigitColour(9 - x / 10); });
  auto item = skin.Create<TItemBitmap>("Item1", 30, 10);
  PaintItem(*item, 30, 10);  // the first paint reloads the keys

  item->SetStrProp("IndexLst", "2,0");
  EXPECT_EQ(item->GetStrProp("indexlst"), "2,0");
  EXPECT_EQ(CellsShown(*PaintItem(*item, 30, 10)), (std::vector<int>{2, 0, -1}));

  item->SetIntProp("NumOfComponents", 4);
  item->SetStrProp("bitmapname", "small.png");  // taken in the skin's folder, reloaded into memory
  EXPECT_TRUE(item->Dirty);
  EXPECT_EQ(item->GetIntProp("numofcomponents"), 4);
  EXPECT_EQ(item->GetIntProp("actualwidth"), 40);
  EXPECT_EQ(CellsShown(*PaintItem(*item, 30, 10)), (std::vector<int>{7, 9, -1}));

  // The gap is added after each cell: the second one starts at 10 + 10 = 20, which leaves the
  // middle place clear.
  item->SetIntProp("separation", 10);
  EXPECT_EQ(item->GetIntProp("Separation"), 10);
  EXPECT_EQ(CellsShown(*PaintItem(*item, 30, 10)), (std::vector<int>{7, -1, 9}));

  item->SetIntProp("width", 50);
  EXPECT_EQ(item->GetIntProp("width"), 50);
  EXPECT_EQ(item->GetIntProp("unknown"), 0);
  EXPECT_EQ(item->GetStrProp("unknown"), "");

  // The file exists, so only its place outside the skin's folder can be the reason for refusal. A
  // refused name also drops the picture already held: name, size and cells all go.
  WriteBytes(skin / "../outside.png", ReadBytes(skin / "small.png"));
  item->SetStrProp("bitmapname", "../outside.png");
  EXPECT_EQ(item->GetStrProp("bitmapname"), "");
  EXPECT_EQ(item->GetIntProp("actualwidth"), 0);
  EXPECT_EQ(CellsShown(*PaintItem(*item, 30, 10)), (std::vector<int>{-1, -1, -1}));
}

TEST(ItemBitmapTest, NothingIsDrawnHiddenOrWithoutIndexes) {
  struct Case {
    const char* name;
    std::string keys;
    bool hide;
    bool drawn;
  } cases[] = {
      {"active window, hidden", "ShowMode=Active Window\r\nIndexlst=3\r\n", true, false},
      {"active window, shown", "ShowMode=Active Window\r\nIndexlst=3\r\n", false, true},
      {"other mode, hidden", "Indexlst=3\r\n", true, true},
      {"blank index list", "Indexlst=  \r\n", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TSkinFixture skin(BitmapSkin(c.keys));
    WriteDigits(skin);
    auto item = skin.Create<TItemBitmap>("Item1", 30, 10);
    EXPECT_TRUE(item->Hidden);  // every bitmap item starts hidden
    // Set by hand because the item starts hidden; the flag counts only under the Active Window
    // mode, as the third case shows.
    item->Hidden = c.hide;
    EXPECT_EQ(!Blank(*PaintItem(*item, 30, 10)), c.drawn);
    EXPECT_EQ(item->Dirty, !c.drawn);  // not even the base paint runs
  }
}

}  // namespace
