/*
 * Checks a panel item that repeats one row picture between a top and a bottom picture and asks the
 * panel's script for row markers and hints. Each test writes a skin through Open, which loads it
 * together with the script, and then reads pixels from the panel's buffer or asks the item for a
 * hint. The list starts at (10, 10), the top is 20 high and a row 30, so three rows lie at 30..59,
 * 60..89 and 90..119, with the bottom at 120..129.
 */
#include <gtest/gtest.h>

#include <string>

#include "panels/FormSkin.h"
#include "panels/uItemItemList.h"
#include "panels/uPanelGlobals.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "tests/TestSupport.h"
#include "tests/panels/PanelTestSupport.h"
#include "wkUnits/wkGlobals.h"

namespace {

// Marks rows 0 and 1, and answers the row hints and the top's text.
const char* const kScript =
    "function GetScriptParams(Text: string): string;\n"
    "begin\n"
    "  Result := '0';\n"
    "  if Text = 'Value=mark;Index=0' then Result := '1';\n"
    "  if Text = 'Value=mark;Index=1' then Result := '-1';\n"
    "  if Copy(Text, 1, 7) = 'Value=h' then Result := 'row ' + Text;\n"
    "end;\n"
    "begin end.";

// Each picture has its own colour, so a pixel identifies the piece drawn there. The application
// and data paths are process-wide; they point into a temporary folder during a test and are
// cleared afterwards.
class ItemListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ForceDirectories(app / "Data");
    g_AppPath = app.Path();
    g_DataPath = app / "Data/";
    f.WritePicture("l/bg.png", 100, 200, Qt::white);
    f.WritePicture("l/top.png", 80, 20, Qt::blue);
    f.WritePicture("l/row.png", 80, 30, Qt::red);
    f.WritePicture("l/rowex.png", 80, 30, Qt::green);
    f.WritePicture("l/bottom.png", 80, 10, Qt::yellow);
    f.WritePicture("l/add.png", 10, 10, Qt::black);
    f.WritePicture("l/del.png", 10, 10, Qt::magenta);
    // The script must lie beside the skin before Open runs, because the skin names it in OnLoad.
    WriteBytes(f.Skins() + "l/l.tnp", kScript);
  }
  void TearDown() override {
    g_AppPath.clear();
    g_DataPath.clear();
  }
  // The list panel with MaxRows rows of ItemRect and these further keys.
  TItemItemList* Open(int MaxRows, const std::string& ItemRect = "0/0/80/30", const std::string& More = "",
                      const std::string& Rect = "10/10/80/180/0/0") {
    // More goes straight in front of TopRect, so each key in it has to end with its own line
    // break. The skin is written and opened with a forward slash but looked up among the open
    // panels with a backslash.
    f.WriteSkin("l/l.ini", "[system]\r\nWidth=100\r\nHeight=200\r\nBackgroundBitmapName=bg.png\r\nOnLoad=l.tnp\r\n"
                           "[Item1]\r\nType=itemlist\r\nRect=" + Rect + "\r\nMaxRows=" + std::to_string(MaxRows) +
                               "\r\n" + More +
                               "TopRect=0/0/80/20\r\nTopBitmapName=top.png\r\n"
                               "ItemRect=" + ItemRect + "\r\nItemBitmapName=row.png\r\nItemHint=h\r\n"
                               "BottomRect=0/0/80/10\r\nBottomBitmapName=bottom.png\r\n"
                               "ItemAdd=mark\r\nItemAddRect=60/5/10/10\r\nItemAddBitmapName=add.png\r\n"
                               "ItemDelBitmapName=del.png\r\n");
    if (!OpenSkin("l/l.ini", false)) return nullptr;
    panel = f.Panel("l\\l.ini");
    // The panel owns the item, so the pointer is good only as long as that panel keeps it; use the
    // result of the latest Open. A failed open or an item of another type gives null.
    return panel ? dynamic_cast<TItemItemList*>(panel->Items.at(0).second.get()) : nullptr;
  }

  TPanelFixture f;
  TempDir app;
  TFrmSkin* panel = nullptr;
};

TEST_F(ItemListTest, RowsAlternateTheirPicturesAndCarryTheMarkersTheScriptGives) {
  ASSERT_NE(Open(3, "0/0/80/30", "ItemExBitmapName=rowex.png\r\n"), nullptr);
  ASSERT_NE(panel->fs, nullptr);
  // A marker sits 60 right and 5 down from its row's corner, so row 0's covers x 70..79 and y
  // 35..44. The script's '1' for row 0 draws the add picture, '-1' for row 1 the delete picture,
  // and '0' for row 2 leaves the row bare.
  struct Case {
    int x, y;
    QColor color;
  } cases[] = {{15, 20, Qt::blue},   {15, 45, Qt::red},     {15, 75, Qt::green}, {15, 105, Qt::red},
               {15, 125, Qt::yellow}, {15, 140, Qt::white},  {75, 40, Qt::black}, {75, 70, Qt::magenta},
               {75, 100, Qt::red}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    EXPECT_EQ(BufferPixel(*panel, c.x, c.y).rgb(), c.color.rgb());
  }
}

TEST_F(ItemListTest, WithoutAnExPictureEveryRowShowsTheRowPictureAndNoRowsJoinTopAndBottom) {
  ASSERT_NE(Open(3), nullptr);
  EXPECT_EQ(BufferPixel(*panel, 15, 75).rgb(), QColor(Qt::red).rgb());
  ASSERT_NE(Open(0), nullptr);
  // With no rows the bottom follows the top directly and covers 30..39, so 35 is yellow and 45
  // already shows the panel.
  EXPECT_EQ(BufferPixel(*panel, 15, 35).rgb(), QColor(Qt::yellow).rgb());
  EXPECT_EQ(BufferPixel(*panel, 15, 45).rgb(), QColor(Qt::white).rgb());
}

TEST_F(ItemListTest, TheRowUnderThePointGivesTheHintAndKey) {
  TItemItemList* item = Open(3);
  ASSERT_NE(item, nullptr);
  // The row number is (y - 30) / 30 cut towards zero and is not limited to the list. At 20 this is
  // -10 / 30, which gives 0, so the top answers for row 0; at -35 it is -65 / 30, which gives -2.
  // Rounding down would give -1 and -3.
  struct Case {
    int y;
    const char* hint;
    const char* key;
  } cases[] = {{45, "row Value=h;Index=0", "Item1_ItemList_0"},  {75, "row Value=h;Index=1", "Item1_ItemList_1"},
               {119, "row Value=h;Index=2", "Item1_ItemList_2"}, {20, "row Value=h;Index=0", "Item1_ItemList_0"},
               {-35, "row Value=h;Index=-2", "Item1_ItemList_-2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    std::string key, hint;
    item->GetHint({15, c.y}, key, hint);
    EXPECT_EQ(hint, c.hint);
    EXPECT_EQ(key, c.key);
  }
}

TEST_F(ItemListTest, RowsWithoutHeightAHorizontalListAndAnOwnHintGiveNoRowHint) {
  struct Case {
    std::string itemRect, more, rect;
    const char* hint;
  } cases[] = {{"0/0/80/0", "", "10/10/80/180/0/0", ""},
               {"0/0/80/30", "", "10/10/80/180/0/1", ""},
               {"0/0/80/30", "Hint=own\r\n", "10/10/80/180/0/0", "own"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.itemRect + " " + c.rect);
    TItemItemList* item = Open(3, c.itemRect, c.more, c.rect);
    ASSERT_NE(item, nullptr);
    int row = 99;
    // Only a row height of zero, which cannot be divided by, makes RowAt fail. The horizontal list
    // still gets a row from it, yet its hint and key carry none.
    EXPECT_EQ(item->RowAt(75, row), c.itemRect != "0/0/80/0");
    std::string key, hint;
    item->GetHint({15, 75}, key, hint);
    // A hint of the item's own wins over the script, and then the key has no row number either.
    EXPECT_EQ(hint, c.hint);
    EXPECT_EQ(key, "Item1_ItemList_");
  }
}

TEST_F(ItemListTest, AnItemOfAPanelNotInTheOpenListAsksNoScript) {
  TItemItemList* item = Open(3);
  ASSERT_NE(item, nullptr);
  // The item finds the script by looking up its panel under SkinName. With a name that is not open
  // there is no script to ask, so the hint is empty and row 0 loses the marker it would have at
  // (75, 40).
  item->SkinName = "not\\open.ini";
  std::string key, hint;
  item->GetHint({15, 75}, key, hint);
  EXPECT_EQ(hint, "");
  panel->RefreshSkin(true);
  EXPECT_EQ(BufferPixel(*panel, 75, 40).rgb(), QColor(Qt::red).rgb());  // no marker
}

}  // namespace
