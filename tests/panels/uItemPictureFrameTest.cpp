/*
 * Checks an item that shows the pictures of a folder one after another, shrunk to a size limit and
 * set in a frame made of separate edge and corner files. The tests write small one-colour pictures
 * into a temporary skin, so a pixel read back tells which picture or frame part was drawn there.
 * Loading the skin resolves the folders and lists the names, Tick moves to the next picture, and
 * painting decodes it into Slide and sets the Inner edges around it. One test runs the item on a
 * real panel, where the timer drives the ticks.
 */
#include "panels/uItemPictureFrame.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <filesystem>

#include "panels/uPanelGlobals.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Profile.h"
#include "tests/panels/ItemsTestSupport.h"
#include "tests/panels/PanelTestSupport.h"
#include "wkUnits/wkGlobals.h"

namespace {

// Picture k of a folder is one colour.
QColor PictureColour(int k) { return QColor(20 + 50 * k, 120, 40); }

// The pixel must be fully opaque, and each channel is compared on its own. A tolerance above 0 is
// for pictures that were scaled or went through JPEG, which may shift colours slightly.
bool Near(gdiplus::TARGB Pixel, QColor Colour, int Tolerance) {
  return int(Pixel >> 24) == 255 && std::abs(int(Pixel >> 16 & 0xFF) - Colour.red()) <= Tolerance &&
         std::abs(int(Pixel >> 8 & 0xFF) - Colour.green()) <= Tolerance &&
         std::abs(int(Pixel & 0xFF) - Colour.blue()) <= Tolerance;
}

// The picture whose colour the pixel has; -1 for none.
int PictureAt(const gdiplus::TGPBitmap& Bitmap, int X, int Y) {
  for (int k = 0; k < 8; ++k)
    if (Near(Bitmap.GetPixel(X, Y), PictureColour(k), 0)) return k;
  return -1;
}

// A picture of one colour in the skin's folder (sub-folders made); saved
// in the format its extension names.
void WriteSolid(const TSkinFixture& Skin, const std::string& Name, int Width, int Height, QColor Colour) {
  // Saving a QImage does not create folders, so the path has to exist first.
  ForceDirectories(ExtractFilePath(Skin / Name));
  QImage image(Width, Height, QImage::Format_ARGB32);
  image.fill(Colour);
  // A failed ASSERT leaves only this helper; the calling test is marked as failed but carries on.
  ASSERT_TRUE(image.save(QString::fromStdString(Skin / Name)));
}

// Left.png and Right.png of Side x 4, Top.png and Bottom.png of 4 x Edge
// pixels in Folder; none for a size of 0.
void WriteEdges(const TSkinFixture& Skin, const std::string& Folder, int Side, int Edge) {
  // The folder is made even when both sizes are 0, so a frame folder without edges is tested and
  // not a missing one.
  ForceDirectories(Skin / Folder);
  if (Side > 0)
    for (const char* name : {"Left.png", "Right.png"}) WriteSolid(Skin, Folder + name, Side, 4, Qt::black);
  if (Edge > 0)
    for (const char* name : {"Top.png", "Bottom.png"}) WriteSolid(Skin, Folder + name, 4, Edge, Qt::black);
}

// Keys are appended at the end, and since the first of two equal keys counts they can add keys but
// not override those set here. The position therefore has a parameter of its own.
std::string FrameSkin(const std::string& Keys, const std::string& Rect = "5/7/0/0") {
  return "[Item1]\r\nType=pictureframe\r\nRect=" + Rect + "\r\nBitmapPath=photos\r\nFramePath=frame\r\n" + Keys;
}

// Resolves ".." and links, so that two spellings of one folder compare equal. It throws when the
// folder does not exist, so an empty path must not be passed in.
std::string Canonical(const std::string& Folder) { return std::filesystem::canonical(Folder).string() + "/"; }

TEST(ItemPictureFrameTest, APictureIsShrunkToMaxSizeFrameIncluded) {
  struct Case {
    const char* name;
    // The size of the picture file, then the width of the left and right edges and the height of
    // the top and bottom ones; 0 means those files are not written.
    int width, height, side, edge;
    // The size of the picture without its frame. MaxSize=200 less two edges of 10 leaves 180, so
    // 400 x 300 becomes 180 wide and 300 * 180 / 400 = 135 high. 150 x 100 fits with its frame
    // (170 x 120) and is left as it is.
    int wantWidth, wantHeight;
  } cases[] = {
      {"p.png", 400, 300, 10, 0, 180, 135},   {"p.png", 300, 400, 0, 10, 135, 180},
      {"p.png", 150, 100, 10, 10, 150, 100},  {"p.png", 200, 200, 0, 0, 200, 200},
      {"p.png", 400, 10, 10, 0, 180, 4},   // 4.5: a half goes to the even neighbour
      {"p.png", 400, 30, 10, 0, 180, 14},  // 13.5
      {"p.jpg", 4000, 3000, 10, 0, 180, 135},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " " + c.name);
    const TSkinFixture skin(FrameSkin("MaxSize=200\r\n"));
    WriteSolid(skin, std::string("photos/") + c.name, c.width, c.height, PictureColour(1));
    WriteEdges(skin, "frame/", c.side, c.edge);
    auto item = skin.Create<TItemPictureFrame>("Item1", 420, 420);
    const auto bitmap = PaintItem(*item, 420, 420);

    ASSERT_NE(item->Slide, nullptr);
    // Decoded at the size it is drawn.
    EXPECT_EQ(item->Slide->GetWidth(), c.wantWidth);
    EXPECT_EQ(item->Slide->GetHeight(), c.wantHeight);
    // The Inner edges enclose the picture alone, so they start at the item's position plus the
    // thickness of the frame.
    EXPECT_EQ(item->InnerLeft, 5 + c.side);
    EXPECT_EQ(item->InnerTop, 7 + c.edge);
    EXPECT_EQ(item->InnerRight - item->InnerLeft, c.wantWidth);
    EXPECT_EQ(item->InnerBottom - item->InnerTop, c.wantHeight);
    const TRect area = PaintedArea(*bitmap);
    EXPECT_EQ(area.Left, 5);
    EXPECT_EQ(area.Top, 7);
    // The painted area includes its last pixel, hence the 1 taken off: 5 + 180 + 20 - 1 = 204 in
    // the first case.
    EXPECT_EQ(area.Right, 5 + c.wantWidth + 2 * c.side - 1);
    EXPECT_EQ(area.Bottom, 7 + c.wantHeight + 2 * c.edge - 1);
    EXPECT_TRUE(Near(bitmap->GetPixel(item->InnerLeft + 1, item->InnerTop + 1), PictureColour(1), 8));
    // InnerRight and InnerBottom lie just past the picture, so taking off 2 gives the pixel one in
    // from its last corner, as the line above does for the first.
    EXPECT_TRUE(Near(bitmap->GetPixel(item->InnerRight - 2, item->InnerBottom - 2), PictureColour(1), 8));
  }
}

TEST(ItemPictureFrameTest, NothingIsDrawnWithoutAPictureToShow) {
  enum TPhoto { None, Picture, Garbage };
  struct Case {
    const char* name;
    std::string keys;
    // None still creates the folder and leaves it empty. Garbage writes a file that has a
    // picture's name but cannot be decoded.
    TPhoto photo;
    // Writing to another folder than the skin's BitmapPath means that photos does not exist at
    // all.
    std::string file;  // where it is written
  } cases[] = {
      {"empty folder", "", None, "photos/p.png"},
      {"no such folder", "", Picture, "elsewhere/p.png"},
      {"MaxSize below the frame", "MaxSize=15\r\n", Picture, "photos/p.png"},
      {"MaxSize far below 0", "MaxSize=-2147483648\r\n", Picture, "photos/p.png"},
      {"unreadable picture", "", Garbage, "photos/p.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TSkinFixture skin(FrameSkin(c.keys));
    ForceDirectories(ExtractFilePath(skin / c.file));
    if (c.photo == Picture) WriteSolid(skin, c.file, 40, 30, PictureColour(0));
    if (c.photo == Garbage) WriteBytes(skin / c.file, "not a picture");
    // The frame files are there in every case, so a blank result also shows that a frame is not
    // drawn around nothing.
    WriteEdges(skin, "frame/", 10, 10);
    auto item = skin.Create<TItemPictureFrame>("Item1", 100, 100);
    EXPECT_TRUE(Blank(*PaintItem(*item, 100, 100)));
    EXPECT_EQ(item->Slide, nullptr);
  }
}

TEST(ItemPictureFrameTest, AnItemFarRightKeepsItsEdgesInRange) {
  // The left position is INT_MAX - 20. The left edge of 10 still fits and gives 2147483637, but
  // the picture's width on top of that would overflow, so the right side has to stop at INT_MAX.
  const TSkinFixture skin(FrameSkin("", "2147483627/7/10/10"));
  WriteSolid(skin, "photos/p.png", 400, 300, PictureColour(0));
  WriteEdges(skin, "frame/", 10, 0);
  auto item = skin.Create<TItemPictureFrame>("Item1", 100, 100);
  EXPECT_TRUE(Blank(*PaintItem(*item, 100, 100)));
  EXPECT_EQ(item->InnerLeft, 2147483637);
  EXPECT_EQ(item->InnerRight, INT_MAX);
}

TEST(ItemPictureFrameTest, TheShowMovesOnePicturePerTickNotPerPaint) {
  const TSkinFixture skin(FrameSkin("Interval=5\r\n"));
  // The files are named a, b and c in the order of their colours, so the index in the sorted list
  // is also the colour's number.
  for (int k = 0; k < 3; ++k)
    WriteSolid(skin, "photos/" + std::string(1, char('a' + k)) + ".png", 20, 20, PictureColour(k));
  auto item = skin.Create<TItemPictureFrame>("Item1", 40, 40);
  struct Step {
    bool tick;
    int shown;
  } steps[] = {{false, 0}, {false, 0}, {true, 1}, {false, 1}, {false, 1}, {true, 2}, {true, 0}, {false, 0}};
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    // Steps without a tick only repaint and must leave the index alone; the last tick goes from
    // picture 2 back to 0.
    if (steps[i].tick) item->Tick();
    EXPECT_EQ(PictureAt(*PaintItem(*item, 40, 40), 10, 12), steps[i].shown);
    EXPECT_EQ(item->PictureIndex, steps[i].shown);
  }
}

TEST(ItemPictureFrameTest, ASlideIsDecodedOnceAndKeptUntilTheNextOne) {
  const TSkinFixture skin(FrameSkin(""));
  WriteSolid(skin, "photos/a.png", 20, 20, PictureColour(0));
  WriteSolid(skin, "photos/b.png", 20, 20, PictureColour(1));
  auto item = skin.Create<TItemPictureFrame>("Item1", 40, 40);
  EXPECT_EQ(PictureAt(*PaintItem(*item, 40, 40), 10, 12), 0);
  // Repaints within the slide show what was decoded, whatever the file holds now.
  WriteSolid(skin, "photos/a.png", 20, 20, PictureColour(2));
  EXPECT_EQ(PictureAt(*PaintItem(*item, 40, 40), 10, 12), 0);
  item->Tick();
  EXPECT_EQ(PictureAt(*PaintItem(*item, 40, 40), 10, 12), 1);
  // With two pictures the second tick comes back to a.png. It is decoded anew now and shows the
  // colour written in the meantime.
  item->Tick();
  EXPECT_EQ(PictureAt(*PaintItem(*item, 40, 40), 10, 12), 2);
}

TEST(ItemPictureFrameTest, AVanishedPictureIsSkipped) {
  const TSkinFixture skin(FrameSkin(""));
  for (int k = 0; k < 3; ++k)
    WriteSolid(skin, "photos/" + std::string(1, char('a' + k)) + ".png", 20, 20, PictureColour(k));
  WriteEdges(skin, "frame/", 3, 3);
  auto item = skin.Create<TItemPictureFrame>("Item1", 40, 40);
  EXPECT_EQ(PictureAt(*PaintItem(*item, 40, 40), 10, 12), 0);
  // The names were listed at the first paint, so the deleted file keeps its place and the next
  // tick still stops at index 1.
  ASSERT_TRUE(DeleteFile(skin / "photos/b.png"));
  item->Tick();
  EXPECT_TRUE(Blank(*PaintItem(*item, 40, 40)));  // neither picture nor frame
  EXPECT_EQ(item->PictureIndex, 1);
  item->Tick();
  EXPECT_EQ(PictureAt(*PaintItem(*item, 40, 40), 10, 12), 2);
}

// The fill item ticks at every count and has the panel drawn again, while the picture item has an
// interval of 3. Its picture may therefore change only at counts 3 and 6.
TEST(ItemPictureFrameTest, ATickOfAnotherItemOnThePanelLeavesTheShowAlone) {
  TPanelFixture f;
  f.WriteSkin("pf/pf.ini",
              "[system]\r\nWidth=60\r\nHeight=60\r\n"
              "[Item1]\r\nType=fill\r\nRect=0/0/60/60\r\nInterval=1\r\nColor=#0000ff\r\n"
              "[Item2]\r\nType=pictureframe\r\nRect=10/10/0/0\r\nInterval=3\r\nBitmapPath=photos\r\n");
  f.WritePicture("pf/photos/a.png", 20, 20, PictureColour(0));
  f.WritePicture("pf/photos/b.png", 20, 20, PictureColour(1));
  ASSERT_TRUE(OpenSkin("pf/pf.ini", false));
  // The panel is found under its name with a backslash, although it was opened with a forward
  // slash.
  TFrmSkin* panel = f.Panel("pf\\pf.ini");
  ASSERT_NE(panel, nullptr);
  // (15, 15) lies inside the picture, which covers 20 x 20 from (10, 10), so the fill behind it is
  // not what is read.
  EXPECT_EQ(BufferPixel(*panel, 15, 15), PictureColour(0));
  struct Tick {
    int64_t count;
    int shown;
  } ticks[] = {{1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 1}, {6, 0}};
  for (const Tick& t : ticks) {
    SCOPED_TRACE(t.count);
    // The count is set by hand before each timer call, so the test decides which items are due and
    // does not wait for real time.
    g_TickCount = t.count;
    panel->tmrTimer();
    EXPECT_EQ(BufferPixel(*panel, 15, 15), PictureColour(t.shown));
  }
}

// Each frame part and the picture have a red value of their own, and the comparison allows no
// tolerance, so a pixel names exactly the part that was drawn last on it.
TEST(ItemPictureFrameTest, TheFrameIsDrawnAroundThePictureEdgesFirst) {
  // Corners of 6 x 6; edges 10 wide or high; the picture 40 x 30 at its own
  // size inside, so the frame is 60 x 50 from (5, 7).
  const QColor topLeft(1, 0, 0), top(2, 0, 0), topRight(3, 0, 0), left(4, 0, 0), right(5, 0, 0), bottomLeft(6, 0, 0),
      bottom(7, 0, 0), bottomRight(8, 0, 0), picture(9, 0, 0), magenta(255, 0, 255);
  const TSkinFixture skin(FrameSkin(""));
  WriteSolid(skin, "photos/p.png", 40, 30, picture);
  ForceDirectories(skin / "frame");
  WriteSolid(skin, "frame/TopLeft.png", 6, 6, topLeft);
  WriteSolid(skin, "frame/TopRight.png", 6, 6, topRight);
  WriteSolid(skin, "frame/BottomLeft.png", 6, 6, bottomLeft);
  WriteSolid(skin, "frame/BottomRight.png", 6, 6, bottomRight);
  WriteSolid(skin, "frame/Top.png", 4, 10, top);
  WriteSolid(skin, "frame/Right.png", 10, 4, right);
  // The last row of a vertical edge and the last column of a horizontal one
  // are not drawn.
  skin.WritePicture("frame/Left.png", 10, 4, [&](int, int y) { return y == 3 ? magenta : left; });
  skin.WritePicture("frame/Bottom.png", 4, 10, [&](int x, int) { return x == 3 ? magenta : bottom; });
  auto item = skin.Create<TItemPictureFrame>("Item1", 80, 70);
  const auto bitmap = PaintItem(*item, 80, 70);
  EXPECT_EQ(item->LeftWidth, 10);
  EXPECT_EQ(item->TopHeight, 10);

  // The left edge covers x 5 to 14 and the top edge y 7 to 16, so both reach (12, 14) beyond the 6
  // x 6 corner. The top edge is expected there, which fixes the order: vertical edges first,
  // horizontal ones over them.
  struct Point {
    int x, y;
    QColor want;
    const char* what;
  } points[] = {
      {5, 7, topLeft, "top-left corner"},
      {10, 12, topLeft, "top-left corner, far end"},
      {30, 9, top, "top edge"},
      {12, 14, top, "top edge over the left edge"},
      {56, 14, top, "top edge over the right edge"},
      {62, 9, topRight, "top-right corner"},
      {7, 20, left, "left edge"},
      {7, 40, left, "left edge, lower part"},
      {14, 17, left, "left edge by the picture"},
      {60, 30, right, "right edge"},
      {30, 52, bottom, "bottom edge"},
      {50, 52, bottom, "bottom edge, right part"},
      {12, 48, bottom, "bottom edge over the left edge"},
      {7, 54, bottomLeft, "bottom-left corner"},
      {62, 54, bottomRight, "bottom-right corner"},
      {15, 17, picture, "picture, top left"},
      {54, 46, picture, "picture, bottom right"},
  };
  for (const Point& p : points)
    EXPECT_TRUE(Near(bitmap->GetPixel(p.x, p.y), p.want, 0))
        << p.what << " at " << p.x << "," << p.y << ": " << std::hex << bitmap->GetPixel(p.x, p.y);
  EXPECT_EQ(PaintedArea(*bitmap).Right, 64);
  EXPECT_EQ(PaintedArea(*bitmap).Bottom, 56);
}

TEST(ItemPictureFrameTest, ABackgroundPictureLiesBehindEachPicture) {
  const TSkinFixture skin(FrameSkin("BackgroundBitmap=back.png\r\n"));
  WriteSolid(skin, "back.png", 4, 4, Qt::green);
  ForceDirectories(skin / "photos");
  // The left half is clear and lets the background through, while the right half is opaque and
  // covers it.
  skin.WritePicture("photos/p.png", 20, 10,
                    [](int x, int) { return x < 10 ? QColor(Qt::transparent) : PictureColour(0); });
  auto item = skin.Create<TItemPictureFrame>("Item1", 40, 40);
  const auto bitmap = PaintItem(*item, 40, 40);
  EXPECT_TRUE(Near(bitmap->GetPixel(6, 8), Qt::green, 0));  // through the clear half
  EXPECT_EQ(PictureAt(*bitmap, 20, 12), 0);
  // 5 + 20 - 1 and 7 + 10 - 1: the background ends where the picture ends.
  EXPECT_EQ(PaintedArea(*bitmap).Right, 24);
  EXPECT_EQ(PaintedArea(*bitmap).Bottom, 16);
}

// An empty folder puts PicFrame_bg.png into the [system] section, and a folder with pictures
// clears that name again. When the value is already right the file must not be written at all,
// which the inode numbers taken before and after loading show.
TEST(ItemPictureFrameTest, ThePanelBackgroundNameIsWrittenOnlyWhenItChanges) {
  struct Case {
    const char* name;
    const char* system;  // the [system] section as it stands
    bool pictures;
    const char* want;  // "?" for no key
    bool written;
  } cases[] = {
      {"pictures, no name", "", true, "?", false},
      {"pictures, the empty folder's name", "BackgroundBitmapName=PicFrame_bg.png\r\n", true, "", true},
      {"no pictures, no name", "", false, "PicFrame_bg.png", true},
      {"no pictures, the name already", "BackgroundBitmapName=PicFrame_bg.png\r\n", false, "PicFrame_bg.png", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TSkinFixture skin(std::string("[system]\r\n") + c.system + FrameSkin(""));
    // Made in every case, so that without pictures the folder is empty and not missing.
    ForceDirectories(skin / "photos");
    if (c.pictures) WriteSolid(skin, "photos/p.png", 20, 20, PictureColour(0));
    struct stat before, after;
    ASSERT_EQ(::stat(skin.IniFile().c_str(), &before), 0);
    auto item = skin.Create<TItemPictureFrame>("Item1", 40, 40);
    item->LoadFromSkin();
    ASSERT_EQ(::stat(skin.IniFile().c_str(), &after), 0);
    // "?" is the default returned for an absent key, which keeps "no key" apart from a key with an
    // empty value.
    EXPECT_EQ(win::GetPrivateProfileString("system", "BackgroundBitmapName", "?", skin.IniFile()), c.want);
    // A write replaces the file.
    EXPECT_EQ(before.st_ino != after.st_ino, c.written);
  }
}

TEST(ItemPictureFrameTest, TheFolderListsPictureNamesInOrderWithoutRegardToCase) {
  struct Case {
    const char* name;
    std::vector<std::string> files, want;
  } cases[] = {
      {"extensions",
       {"a.jpg", "b.JPG", "c.png", "d.bmp", "e.gif", "f.jpeg", "g.jp", "h.pn", "i.txt", "j", "k.gif.bak", "l.Png",
        "m.gi", "n.", ".png"},
       {".png", "a.jpg", "b.JPG", "c.png", "d.bmp", "e.gif", "l.Png"}},
      {"case", {"b.png", "A.png", "c.png", "B2.png", "a2.png"}, {"A.png", "a2.png", "b.png", "B2.png", "c.png"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TSkinFixture skin(FrameSkin(""));
    ForceDirectories(skin / "photos");
    // The files are empty, so the list must go by extension alone, without decoding anything.
    for (const std::string& file : c.files) WriteBytes(skin / ("photos/" + file), "");
    auto item = skin.Create<TItemPictureFrame>("Item1", 40, 40);
    item->LoadFromSkin();
    // "A.png" comes before "a2.png" because the dot sorts before the digit 2; the case of the
    // letters does not count.
    EXPECT_EQ(item->Pictures, c.want);
  }
}

TEST(ItemPictureFrameTest, FoldersResolveInTheSkinAndTheFrameResources) {
  const TSkinFixture skin("");
  const std::string saved = g_ResPath;
  // The resource path is shared by the whole process and is put back at the end of the test.
  g_ResPath = skin / "../res/";
  // The folders outside the skin and outside PictureFrame really exist, so an empty result for
  // them means the path was refused and not that nothing was found.
  for (const char* folder : {"photos", "frame", "../res/PictureFrame/Wood", "../outside", "../res/secret"})
    ForceDirectories(skin / folder);
  struct Case {
    std::string bitmapPath, framePath;
    // An absolute picture folder is taken even outside the skin, but a relative one that climbs
    // out gives "". An empty BitmapPath means the skin's own folder, whereas an empty or blank
    // FramePath means no frame. "Wood" is not in the skin and is found under the resources'
    // PictureFrame folder.
    std::string wantBitmap, wantFrame;
  } cases[] = {
      {"", "", skin.Folder(), ""},
      {"photos", "frame", skin / "photos/", skin / "frame/"},
      {"photos\\", "frame\\", skin / "photos/", skin / "frame/"},
      {skin / "../outside", "Wood", skin / "../outside/", skin / "../res/PictureFrame/Wood/"},
      {"../outside", "missing", "", ""},
      {"missing", "../secret", "", ""},
      {"<#Day>", "   ", skin / "15/", ""},
  };
  ForceDirectories(skin / "15");
  // The fixed date makes <#Day> come out as 15, the name of the folder created above.
  TFakeClock clock(EncodeDate(2026, 12, 15));
  InstallClock(&clock);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bitmapPath + " | " + c.framePath);
    WriteBytes(skin.IniFile(),
               "[Item1]\r\nType=pictureframe\r\nBitmapPath=" + c.bitmapPath + "\r\nFramePath=" + c.framePath + "\r\n");
    auto item = skin.Create<TItemPictureFrame>("Item1", 40, 40);
    item->LoadFromSkin();
    // Both sides are made canonical because the expected paths contain "..", and empty ones are
    // passed by because they cannot be resolved.
    EXPECT_EQ(item->BitmapPath.empty() ? "" : Canonical(item->BitmapPath),
              c.wantBitmap.empty() ? "" : Canonical(c.wantBitmap));
    EXPECT_EQ(item->FramePath.empty() ? "" : Canonical(item->FramePath),
              c.wantFrame.empty() ? "" : Canonical(c.wantFrame));
  }
  // The installed pointer refers to a local object, so it has to be taken out before the test
  // returns. The checks in the loop do not end the test when they fail, so this line and the next
  // are still reached.
  InstallClock(nullptr);
  g_ResPath = saved;
}

}  // namespace
