/*
 * Checks the list board, a picture cut into a title, a repeatable row and an end piece from which
 * a list of any length is put together. A test loads the item first and the board from it, then
 * calls DrawSection for each section with one shared extent and DrawEnd once at the end. The
 * extent carries the position from section to section, and DrawEnd turns it into the item's final
 * bounds. The row areas that DrawSection returns count from the item's corner, while pixels and
 * bounds count from the panel's. InArea and RowAt turn a point back into a row.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "panels/uListBoard.h"
#include "tests/panels/ItemsTestSupport.h"

using gdiplus::MakeARGB;
using gdiplus::TARGB;
using gdiplus::TGPBitmap;
using gdiplus::TGPGraphics;

namespace {

// The pictures are painted in these opaque colours, so a single pixel tells which piece covers it.
const TARGB kRed = MakeARGB(255, 255, 0, 0), kGreen = MakeARGB(255, 0, 255, 0), kBlue = MakeARGB(255, 0, 0, 255);

// A vertical board of 100 x 60: the title piece red (rows 0..19), the row
// piece green (20..37), the end piece blue (38..59); the item at (10, 10).
const char* const kVertical = "[Item1]\r\nRect=10/10/100/60/0/0\r\nBitmapName=board.png\r\nItemRect=0/20/100/18\r\n";
// The colour borders repeat the cuts in the keys: the row begins at y 20 and is 18 high, so the
// end piece begins at 38. Changing ItemRect means changing these limits too.
void WriteVerticalBoard(const TSkinFixture& Skin) {
  Skin.WritePicture("board.png", 100, 60, [](int, int y) {
    return y < 20 ? QColor(255, 0, 0) : y < 38 ? QColor(0, 255, 0) : QColor(0, 0, 255);
  });
}

// A horizontal board of 200 x 30: title red (columns 0..39), row green
// (40..89), end blue (90..199).
const char* const kHorizontal = "[Item1]\r\nRect=10/10/200/30/0/1\r\nBitmapName=board.png\r\nItemRect=40/0/50/30\r\n";
// The row begins at x 40 and is 50 wide, so the end piece begins at 90 and takes the remaining 110
// columns.
void WriteHorizontalBoard(const TSkinFixture& Skin) {
  Skin.WritePicture("board.png", 200, 30, [](int x, int) {
    return x < 40 ? QColor(255, 0, 0) : x < 90 ? QColor(0, 255, 0) : QColor(0, 0, 255);
  });
}

// The board's calls take the item as an argument, so a test has to keep the two together.
struct TLoadedBoard {
  std::unique_ptr<TItem> Item;
  TListBoard Board;
};

// The item's keys and then the board's, as a board item loads them.
TLoadedBoard LoadBoard(const TSkinFixture& Skin, int PanelWidth = 300, int PanelHeight = 200) {
  TLoadedBoard loaded{Skin.Create<TItem>("Item1", PanelWidth, PanelHeight), {}};
  // The item has to be loaded first: the board computes its pieces from the item's position, size
  // and direction, which are still unset before this call.
  loaded.Item->LoadFromSkin();
  loaded.Board.LoadFromSkin(*loaded.Item);
  return loaded;
}

// Rows whose texts are Texts, struck out where Struck says; Asked records
// the rows whose text was asked for.
struct TRows {
  TRows(std::vector<std::string> Texts, std::vector<bool> Struck = {})
      : Texts(std::move(Texts)), Struck(std::move(Struck)) {}
  std::vector<std::string> Texts;
  std::vector<bool> Struck;
  mutable std::vector<int> Asked;
  // The callback holds a pointer to these rows and returns a reference into Texts, so the rows
  // must outlive the drawing. The index is not checked against the list. A Struck list shorter
  // than Texts leaves the remaining rows unstruck.
  TBoardRowText Text() const {
    return [this](int i, bool& strikeOut) -> const std::string& {
      Asked.push_back(i);
      strikeOut = i < int(Struck.size()) && Struck[i];
      return Texts[i];
    };
  }
  int Count() const { return int(Texts.size()); }
};

// Each section a count of rows; returns the areas, and the painted bitmap
// through Painted.
std::vector<TRect> DrawList(TLoadedBoard& B, const std::vector<int>& Sections, int Width, int Height,
                            std::unique_ptr<TGPBitmap>* Painted = nullptr) {
  auto bitmap = std::make_unique<TGPBitmap>(Width, Height);
  std::vector<TRect> areas;
  {
    TGPGraphics graphics(*bitmap);
    // One extent serves all sections; a fresh one for each would draw them on top of each other.
    TBoardExtent at;
    for (const int n : Sections) {
      const TRows rows(std::vector<std::string>(n, ""));
      areas.push_back(B.Board.DrawSection(&graphics, *B.Item, "", n, rows.Text(), at));
    }
    B.Board.DrawEnd(&graphics, *B.Item, at);
  }
  // The graphics object is already closed here, at the end of the inner block, before the bitmap
  // is handed over and read.
  if (Painted) *Painted = std::move(bitmap);
  return areas;
}

// Exact comparison of the floating-point values works because the expected pieces are whole
// pixels.
bool SameRect(const gdiplus::TGPRectF& A, const gdiplus::TGPRectF& B) {
  return A.X == B.X && A.Y == B.Y && A.Width == B.Width && A.Height == B.Height;
}

std::string Show(const gdiplus::TGPRectF& R) {
  return std::to_string(R.X) + "," + std::to_string(R.Y) + " " + std::to_string(R.Width) + "x" +
         std::to_string(R.Height);
}

bool SameArea(const TRect& A, const TRect& B) {
  return A.Left == B.Left && A.Top == B.Top && A.Right == B.Right && A.Bottom == B.Bottom;
}

std::string Show(const TRect& R) {
  return std::to_string(R.Left) + "," + std::to_string(R.Top) + ".." + std::to_string(R.Right) + "," +
         std::to_string(R.Bottom);
}

// Pixels with some ink in the rectangle (right and bottom excluded).
int Inked(const TGPBitmap& Bitmap, const TRect& R) {
  int inked = 0;
  for (int y = R.Top; y < R.Bottom; ++y)
    for (int x = R.Left; x < R.Right; ++x) inked += (Bitmap.GetPixel(x, y) >> 24) != 0;
  return inked;
}

}  // namespace

// The title piece carries the item's own corner, while the row and end pieces count from the
// picture's corner. In the third case the item is 300 - 20 = 280 wide; the title takes the 30
// columns before the row, the row ends at 30 + 60 = 90, and the end piece gets 280 - 90 = 190. The
// title is as high as the row (40), the end piece as high as the item (50). The steps are 1 along
// the list and 0 across it.
TEST(ListBoardTest, ItemRectCutsThePiecesAlongTheList) {
  struct Case {
    const char* keys;
    gdiplus::TGPRectF title, row, end;
    int stepX, stepY;
  } cases[] = {
      {kVertical, {10, 10, 100, 20}, {0, 20, 100, 18}, {0, 38, 100, 22}, 0, 1},
      {kHorizontal, {10, 10, 40, 30}, {40, 0, 50, 30}, {90, 0, 110, 30}, 1, 0},
      // No Rect width: the item reaches the panel's right edge (300).
      {"[Item1]\r\nRect=20/0/0/50/0/1\r\nItemRect=30/5/60/40\r\n",
       {20, 0, 30, 40},
       {30, 5, 60, 40},
       {90, 5, 190, 50},
       1,
       0},
  };
  for (const Case& c : cases) {
    const TSkinFixture skin(c.keys);
    const TLoadedBoard b = LoadBoard(skin);
    SCOPED_TRACE(c.keys);
    EXPECT_TRUE(SameRect(b.Board.TitlePiece, c.title)) << Show(b.Board.TitlePiece);
    EXPECT_TRUE(SameRect(b.Board.RowPiece, c.row)) << Show(b.Board.RowPiece);
    EXPECT_TRUE(SameRect(b.Board.EndPiece, c.end)) << Show(b.Board.EndPiece);
    EXPECT_EQ(b.Board.StepX, c.stepX);
    EXPECT_EQ(b.Board.StepY, c.stepY);
  }
}

TEST(ListBoardTest, KeysAndTheirDefaults) {
  // A section without keys must still load: the fonts fall back to the default, the pictures stay
  // null and the row piece is empty.
  const TSkinFixture bare("[Item1]\r\n");
  const TLoadedBoard none = LoadBoard(bare);
  EXPECT_EQ(none.Board.TitleTextFont, DefaultFontSpec);
  EXPECT_EQ(none.Board.ItemTextFont, DefaultFontSpec);
  EXPECT_EQ(none.Board.Board, nullptr);
  EXPECT_EQ(none.Board.Separator, nullptr);
  EXPECT_TRUE(SameRect(none.Board.RowPiece, {0, 0, 0, 0}));
  EXPECT_EQ(none.Board.StepY, 1);  // an item without Rect runs vertically

  const TSkinFixture skin(
      std::string(kVertical) +
      "TitleRect=4/2/80/16/4\r\nItemTextRect=6/1/90/15/3\r\nTitleTextFont=Arial/12/clRed/1/0/0/0\r\n"
      "ItemTextFont=Arial/10/clBlue/0/0/0/0\r\nItemSeperatorBitmapName=line.png\r\n"
      "ItemSeperatorRect=3/14\r\n");
  WriteVerticalBoard(skin);
  skin.WritePicture("line.png", 70, 2, [](int, int) { return QColor(0, 0, 0); });
  const TLoadedBoard b = LoadBoard(skin);
  EXPECT_EQ(b.Board.BoardFile, skin / "board.png");
  ASSERT_NE(b.Board.Board, nullptr);
  EXPECT_EQ(b.Board.Board->GetWidth(), 100);
  EXPECT_TRUE(SameRect(b.Board.TitleTextRect, {4, 2, 80, 16}));
  EXPECT_EQ(b.Board.TitleAlign, 4);
  EXPECT_TRUE(SameRect(b.Board.RowTextRect, {6, 1, 90, 15}));
  EXPECT_EQ(b.Board.RowTextAlign, 3);
  EXPECT_EQ(b.Board.TitleTextFont, "Arial/12/clRed/1/0/0/0");
  EXPECT_EQ(b.Board.ItemTextFont, "Arial/10/clBlue/0/0/0/0");
  ASSERT_NE(b.Board.Separator, nullptr);
  EXPECT_TRUE(SameRect(b.Board.SeparatorRect, {3, 14, 70, 2}));  // the picture's own size
}

// When the new separator file does not exist, the old picture stays, and so does its rectangle:
// the new position 9/9 is not taken over either. A reload therefore cannot remove a separator;
// DropPictures does that.
TEST(ListBoardTest, ASeparatorIsReplacedOnlyByAnExistingFile) {
  const TSkinFixture skin(std::string(kVertical) + "ItemSeperatorBitmapName=line.png\r\nItemSeperatorRect=3/14\r\n");
  skin.WritePicture("line.png", 70, 2, [](int, int) { return QColor(0, 0, 0); });
  TLoadedBoard b = LoadBoard(skin);
  ASSERT_NE(b.Board.Separator, nullptr);

  WriteBytes(skin.IniFile(), std::string(kVertical) + "ItemSeperatorBitmapName=gone.png\r\nItemSeperatorRect=9/9\r\n");
  b.Board.LoadFromSkin(*b.Item);
  ASSERT_NE(b.Board.Separator, nullptr);  // kept, with its place
  EXPECT_TRUE(SameRect(b.Board.SeparatorRect, {3, 14, 70, 2}));

  b.Board.DropPictures();
  EXPECT_EQ(b.Board.Separator, nullptr);
  EXPECT_EQ(b.Board.Board, nullptr);
}

TEST(ListBoardTest, FilesOutsideTheSkinFolderAreNotRead) {
  const TSkinFixture skin(
      "[Item1]\r\nBitmapName=../outside.png\r\nItemRect=0/20/100/18\r\nItemSeperatorBitmapName=../outside.png\r\n");
  WriteVerticalBoard(skin);
  // The outer file is a valid picture, so the null results below come from its location alone.
  ASSERT_TRUE(CopyFile(skin / "board.png", skin / "../outside.png", false));
  const TLoadedBoard b = LoadBoard(skin);
  EXPECT_EQ(b.Board.Board, nullptr);
  EXPECT_EQ(b.Board.Separator, nullptr);
}

TEST(ListBoardTest, VerticalSectionsFollowOneAnother) {
  const TSkinFixture skin(kVertical);
  WriteVerticalBoard(skin);
  TLoadedBoard b = LoadBoard(skin, 120, 100);
  std::unique_ptr<TGPBitmap> painted;
  const auto areas = DrawList(b, {2, 1}, 130, 140, &painted);

  // Title 10..29, rows 30..47 and 48..65; second title 66..85, its row
  // 86..103; the end piece 104..125.
  struct Pixel {
    int y;
    TARGB colour;
  } pixels[] = {{10, kRed}, {29, kRed},   {30, kGreen},  {65, kGreen}, {66, kRed},
                {85, kRed}, {86, kGreen}, {103, kGreen}, {104, kBlue}, {125, kBlue}};
  for (const Pixel& p : pixels) EXPECT_EQ(painted->GetPixel(50, p.y), p.colour) << p.y;
  // One pixel past each side stays empty: the list is no longer than its pieces and no wider than
  // the row.
  EXPECT_EQ(painted->GetPixel(50, 126), 0u);
  EXPECT_EQ(painted->GetPixel(9, 50), 0u);
  EXPECT_EQ(painted->GetPixel(110, 50), 0u);

  ASSERT_EQ(areas.size(), 2u);
  // The areas cover the rows without the titles. The first runs from 20 to 20 + 2 * 18 = 56; the
  // second title adds 20, so the next runs from 76 to 94.
  EXPECT_TRUE(SameArea(areas[0], {0, 20, 100, 56})) << Show(areas[0]);
  EXPECT_TRUE(SameArea(areas[1], {0, 76, 100, 94})) << Show(areas[1]);
  // The bounds follow the drawn length and not the Rect height of 60: 20 + 36 + 20 + 18 + 22 =
  // 116, which from y 10 ends at 126.
  EXPECT_TRUE(SameArea(b.Item->Bounds, {10, 10, 110, 126})) << Show(b.Item->Bounds);
}

TEST(ListBoardTest, HorizontalSectionsLieSideBySide) {
  const TSkinFixture skin(kHorizontal);
  WriteHorizontalBoard(skin);
  TLoadedBoard b = LoadBoard(skin, 300, 60);
  std::unique_ptr<TGPBitmap> painted;
  const auto areas = DrawList(b, {2, 0}, 340, 50, &painted);

  // Title 10..49, rows 50..99 and 100..149; an empty section's title
  // 150..189; the end piece 190..299.
  struct Pixel {
    int x;
    TARGB colour;
  } pixels[] = {{10, kRed},  {49, kRed},  {50, kGreen}, {149, kGreen},
                {150, kRed}, {189, kRed}, {190, kBlue}, {299, kBlue}};
  for (const Pixel& p : pixels) EXPECT_EQ(painted->GetPixel(p.x, 20), p.colour) << p.x;
  EXPECT_EQ(painted->GetPixel(300, 20), 0u);
  EXPECT_EQ(painted->GetPixel(60, 40), 0u);

  EXPECT_TRUE(SameArea(areas[0], {40, 0, 140, 30})) << Show(areas[0]);
  // A section without rows still draws its title and advances past it: 140 + 40 = 180. Its area
  // has no width, so no point can hit it.
  EXPECT_TRUE(SameArea(areas[1], {180, 0, 180, 30})) << Show(areas[1]);
  // The length is 40 + 100 + 40 + 110 = 290, which from x 10 ends at 300.
  EXPECT_TRUE(SameArea(b.Item->Bounds, {10, 10, 300, 40})) << Show(b.Item->Bounds);
}

// A null graphics object gives the layout without painting, so areas and bounds can be had before
// a bitmap exists. No row text is asked for. The rows end at 56 and the end piece adds 22, so the
// bottom is 10 + 56 + 22 = 88.
TEST(ListBoardTest, WithoutGraphicsOnlyTheGeometryIsMade) {
  const TSkinFixture skin(kVertical);
  WriteVerticalBoard(skin);
  TLoadedBoard b = LoadBoard(skin, 120, 100);
  const TRows rows({"a", "b"});
  TBoardExtent at;
  const TRect area = b.Board.DrawSection(nullptr, *b.Item, "T", rows.Count(), rows.Text(), at);
  b.Board.DrawEnd(nullptr, *b.Item, at);
  EXPECT_TRUE(rows.Asked.empty());
  EXPECT_TRUE(SameArea(area, {0, 20, 100, 56}));
  EXPECT_EQ(at.Y, 56);
  EXPECT_EQ(b.Item->Bounds.Bottom, 88);
}

TEST(ListBoardTest, TextsGoInTheirBoxesAlsoWithoutABoard) {
  // No board picture: only the texts show, each in its box.
  const TSkinFixture skin(
      "[Item1]\r\nRect=10/10/100/60/0/0\r\nItemRect=0/20/100/18\r\nTitleRect=5/2/60/16\r\nItemTextRect=20/1/70/16\r\n"
      "TitleTextFont=Arial/14/clRed/0/0/0/0\r\nItemTextFont=Arial/14/clBlue/0/0/0/0\r\n");
  TLoadedBoard b = LoadBoard(skin, 120, 100);
  const TRows rows({"WWW", "WWW"});
  auto bitmap = std::make_unique<TGPBitmap>(130, 100);
  {
    TGPGraphics graphics(*bitmap);
    TBoardExtent at;
    b.Board.DrawSection(&graphics, *b.Item, "WWW", rows.Count(), rows.Text(), at);
    b.Board.DrawEnd(&graphics, *b.Item, at);
  }
  // Boxes count from their piece: the title's from the item at (10, 10), so 5/2 becomes (15, 12);
  // a row's from the row's top at y 30, so 20/1 becomes (30, 31), and the next row lies 18 lower.
  const TRect title{15, 12, 75, 28}, row0{30, 31, 100, 47}, row1{30, 49, 100, 65};
  EXPECT_GT(Inked(*bitmap, title), 0);
  EXPECT_GT(Inked(*bitmap, row0), 0);
  EXPECT_GT(Inked(*bitmap, row1), 0);
  // Equal sums mean that no ink lies outside the three boxes.
  EXPECT_EQ(Inked(*bitmap, {0, 0, 130, 100}), Inked(*bitmap, title) + Inked(*bitmap, row0) + Inked(*bitmap, row1));
}

TEST(ListBoardTest, StruckOutRowsCarryALineThroughTheirText) {
  // Dots leave gaps on every pixel row; a strike-out line runs through them.
  const TSkinFixture skin(
      "[Item1]\r\nRect=0/0/200/80/0/0\r\nItemRect=0/0/200/40\r\nItemTextRect=0/0/200/40\r\n"
      "ItemTextFont=Arial/30/clBlack/0/0/0/0\r\n");
  TLoadedBoard b = LoadBoard(skin, 200, 80);
  const TRows rows{{"......", "......"}, {false, true}};
  auto bitmap = std::make_unique<TGPBitmap>(200, 80);
  {
    TGPGraphics graphics(*bitmap);
    TBoardExtent at;
    b.Board.DrawSection(&graphics, *b.Item, "", rows.Count(), rows.Text(), at);
  }
  // Gives the largest number of inked pixels on any one line within the 40 lines of a row.
  // ItemRect starts at 0, so there is no title height and the two rows begin at y 0 and 40.
  const auto widestLine = [&](int top) {
    int widest = 0;
    for (int y = top; y < top + 40; ++y) widest = std::max(widest, Inked(*bitmap, {0, y, 200, y + 1}));
    return widest;
  };
  EXPECT_GT(widestLine(0), 0);
  EXPECT_GT(widestLine(40), widestLine(0) + 10);
}

TEST(ListBoardTest, SeparatorFollowsEveryRowFromItsTextBox) {
  const TSkinFixture skin(std::string(kVertical) +
                          "ItemTextRect=5/0/90/18\r\nItemSeperatorBitmapName=line.png\r\nItemSeperatorRect=10/16\r\n");
  skin.WritePicture("line.png", 50, 1, [](int, int) { return QColor(0, 0, 0); });
  TLoadedBoard b = LoadBoard(skin, 120, 100);
  b.Board.Board.reset();  // only the separators show
  std::unique_ptr<TGPBitmap> painted;
  DrawList(b, {2}, 130, 100, &painted);
  // Row text boxes at (15, 30) and (15, 48): lines at y 46 and 64, x 25..74.
  EXPECT_EQ(Inked(*painted, {25, 46, 75, 47}), 50);
  EXPECT_EQ(Inked(*painted, {25, 64, 75, 65}), 50);
  // Two lines of 50 pixels account for all the ink, so the last row gets its separator as well and
  // nothing else was painted.
  EXPECT_EQ(Inked(*painted, {0, 0, 130, 100}), 100);
}

// Rows that lie outside the bitmap are skipped when drawing, which keeps a list of 1000 rows
// cheap. Row 4 would start at 30 + 4 * 18 = 102, below the last line.
TEST(ListBoardTest, RowsOutOfSightAreNotAskedForTheirText) {
  const TSkinFixture skin(std::string(kVertical) + "ItemTextRect=0/0/100/18\r\n");
  WriteVerticalBoard(skin);
  TLoadedBoard b = LoadBoard(skin, 120, 100);
  const TRows rows(std::vector<std::string>(1000, "x"));
  auto bitmap = std::make_unique<TGPBitmap>(120, 100);
  TBoardExtent at;
  {
    TGPGraphics graphics(*bitmap);
    b.Board.DrawSection(&graphics, *b.Item, "", rows.Count(), rows.Text(), at);
  }
  // Rows start at y 30, 18 pixels apart: rows 0 to 3 reach into the 100 rows.
  EXPECT_EQ(rows.Asked, std::vector<int>({0, 1, 2, 3}));
  // The extent still counts the skipped rows, so areas and bounds come out the same whatever part
  // is visible.
  EXPECT_EQ(at.Y, 1000 * 18 + 20);
  EXPECT_EQ(bitmap->GetPixel(50, 99), kGreen);
}

// Leaving out the right and bottom edges keeps adjoining areas from both claiming a point, and an
// empty area contains nothing, not even its own corner.
TEST(ListBoardTest, InAreaIncludesTheLeftAndTopEdgesOnly) {
  const TRect area{10, 20, 30, 40};
  struct Case {
    TPoint p;
    bool in;
  } cases[] = {{{10, 20}, true},  {{29, 39}, true}, {{30, 25}, false},
               {{15, 40}, false}, {{9, 25}, false}, {{15, 19}, false}};
  for (const Case& c : cases) EXPECT_EQ(TListBoard::InArea(area, c.p), c.in) << c.p.X << "," << c.p.Y;
  EXPECT_FALSE(TListBoard::InArea({}, {0, 0}));
}

// The row is the distance from the area's start divided by the row's size along the list: y 38
// gives (38 - 20) / 18 = 1. Only the count limits the result, not the area's end, so y 56 is row 2
// of 3 but no row of 2. The other coordinate is not looked at, as the horizontal case with y 99
// shows; a caller that needs a true hit has to ask InArea as well. A row size of 0 gives -1
// instead of a division by zero.
TEST(ListBoardTest, RowUnderAPoint) {
  TListBoard vertical;
  vertical.RowPiece = {0, 20, 100, 18};
  TListBoard horizontal;
  horizontal.StepX = 1;
  horizontal.StepY = 0;
  horizontal.RowPiece = {40, 0, 50, 30};
  TListBoard flat = vertical;
  flat.RowPiece.Height = 0;
  TListBoard narrow = horizontal;
  narrow.RowPiece.Width = 0;

  const TRect down{0, 20, 100, 56}, across{40, 0, 140, 30};
  struct Case {
    const TListBoard* board;
    TRect area;
    TPoint p;
    int count, row;
  } cases[] = {
      {&vertical, down, {50, 20}, 2, 0},    {&vertical, down, {50, 37}, 2, 0},
      {&vertical, down, {50, 38}, 2, 1},    {&vertical, down, {0, 55}, 2, 1},
      {&vertical, down, {50, 56}, 2, -1},   {&vertical, down, {50, 56}, 3, 2},
      {&vertical, down, {50, 10}, 2, 0},  // less than a row before the first truncates to it
      {&vertical, down, {50, 1}, 2, -1},    {&horizontal, across, {40, 99}, 2, 0},
      {&horizontal, across, {90, 0}, 2, 1}, {&horizontal, across, {140, 0}, 2, -1},
      {&flat, down, {50, 30}, 2, -1},       {&narrow, across, {60, 10}, 2, -1},
      {&vertical, down, {50, 30}, 0, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.board->RowAt(c.area, c.p, c.count), c.row)
        << (c.board == &horizontal ? "across " : "down ") << c.p.X << "," << c.p.Y << " of " << c.count;
}

// Positions add up over three sections of huge pieces, beyond what an int can hold, and the bounds
// must end at the int limits instead of wrapping round. In the horizontal case the bottom is 0,
// because the top is kept to -1,000,000 and the height to 1,000,000.
TEST(ListBoardTest, ExtremeSkinValuesAreComputedWideAndHeldToRange) {
  const std::string big = "2147483647", small = "-2147483648";
  struct Case {
    std::string keys;
    int right, bottom;
  } cases[] = {
      {"Rect=" + big + "/" + big + "/" + big + "/" + big + "/0/0\r\nItemRect=" + big + "/" + big + "/" + big + "/" +
           big + "\r\n",
       INT_MAX, INT_MAX},
      {"Rect=" + small + "/" + small + "/" + big + "/" + big + "/0/1\r\nItemRect=" + small + "/" + big + "/" + big +
           "/" + small + "\r\n",
       INT_MAX, 0},
      {"Rect=0/0/" + big + "/" + big + "/0/0\r\nItemRect=" + small + "/" + small + "/" + small + "/" + small +
           "\r\nTitleRect=" + big + "/" + big + "/" + big + "/" + big + "\r\nItemTextRect=" + small + "/" + small +
           "/" + big + "/" + big + "\r\n",
       INT_MIN, INT_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const TSkinFixture skin("[Item1]\r\n" + c.keys);
    TLoadedBoard b = LoadBoard(skin, 100, 100);
    const TRows rows(std::vector<std::string>(5, "x"));
    auto bitmap = std::make_unique<TGPBitmap>(20, 20);
    TBoardExtent at;
    TRect area;
    {
      TGPGraphics graphics(*bitmap);
      for (int n = 0; n < 3; ++n) area = b.Board.DrawSection(&graphics, *b.Item, "t", rows.Count(), rows.Text(), at);
      b.Board.DrawEnd(&graphics, *b.Item, at);
    }
    // The distance from an area's edge to these corner points may not fit an int; the answer must
    // still be -1 or a valid index, since callers use it to pick a row.
    for (const TPoint p : {TPoint{0, 0}, TPoint{INT_MAX, INT_MAX}, TPoint{INT_MIN, INT_MIN}}) {
      const int row = b.Board.RowAt(area, p, rows.Count());
      EXPECT_TRUE(row >= -1 && row < rows.Count()) << row;
    }
    EXPECT_EQ(b.Item->Bounds.Right, c.right);
    EXPECT_EQ(b.Item->Bounds.Bottom, c.bottom);
  }
}
