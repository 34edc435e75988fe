/*
 * Checks which strip cell a button shows in each state, when it rereads its keys and picture, how
 * its caption is placed, where its hint comes from and when it stays unpainted. Tests write a skin
 * section and a strip with one blue shade per cell, set the item's State or Hidden, paint, and
 * read the cell back from the pixels. Painting is also what loads the keys, so a test that never
 * paints calls LoadFromSkin itself.
 */
#include "panels/uItemButton.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "platform/rtl/Classes.h"
#include "tests/panels/ItemsTestSupport.h"
#include "wkUnits/wkMsgLangRes.h"

namespace {

// Cell k of a button strip is blue 30 + 50 k.
QColor CellColour(int k) { return QColor(0, 0, 30 + 50 * k); }

// The cell whose colour the pixel has; -1 for none.
int CellAt(const gdiplus::TGPBitmap& Bitmap, int X, int Y) {
  // Blue is 30, 80, 130 or 180; the exact match means that a cell stretched into its neighbour
  // gives -1.
  for (int k = 0; k < 4; ++k)
    if (Bitmap.GetPixel(X, Y) == gdiplus::MakeARGB(255, 0, 0, uint8_t(30 + 50 * k))) return k;
  return -1;
}

// Cells of 20 x 10 side by side.
void WriteStrip(const TSkinFixture& Skin, int Cells) {
  Skin.WritePicture("button.png", 20 * Cells, 10, [](int x, int) { return CellColour(x / 20); });
}

std::string ButtonSkin(const std::string& Keys) {
  return "[Item1]\r\nType=button\r\nRect=4/6/20/10/0/1\r\nBitmapName=button.png\r\n" + Keys;
}

TEST(ItemButtonTest, EachStateShowsItsCell) {
  struct Case {
    int cells;
    int want[4];  // normal, pressed, hover, down
  } cases[] = {{2, {0, 0, 1, 1}}, {3, {0, 1, 2, 0}}, {1, {0, 0, 0, 0}}, {4, {0, 0, 0, 0}}};
  // Two cells serve as normal and lit, so hover and down share cell 1. Three cells are normal,
  // pressed and hover, with down falling back to cell 0. Other counts, even four, always show cell
  // 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cells);
    const TSkinFixture skin(ButtonSkin("NumOfComponents=" + std::to_string(c.cells) + "\r\n"));
    WriteStrip(skin, c.cells);
    auto item = skin.Create<TItemButton>("Item1", 100, 100);
    for (uint8_t state = 0; state < 4; ++state) {
      SCOPED_TRACE(int(state));
      item->State = state;
      const auto bitmap = PaintItem(*item, 100, 100);
      // The first and last pixel of the box: 4 + 20 - 1 = 23 and 6 + 10 - 1 = 15. Both must come
      // from one cell.
      EXPECT_EQ(CellAt(*bitmap, 4, 6), c.want[state]);
      EXPECT_EQ(CellAt(*bitmap, 23, 15), c.want[state]);
      EXPECT_EQ(PaintedArea(*bitmap).Right, 23);
      EXPECT_EQ(item->NumOfComponents, c.cells);
    }
  }
}

TEST(ItemButtonTest, TheStripIsReadAtEveryPaint) {
  const TSkinFixture skin(ButtonSkin(""));  // NumOfComponents 3 by default
  WriteStrip(skin, 3);
  auto item = skin.Create<TItemButton>("Item1", 100, 100);
  item->State = 2;
  EXPECT_EQ(CellAt(*PaintItem(*item, 100, 100), 10, 10), 2);
  EXPECT_EQ(item->NumOfComponents, 3);

  // The same item must pick up the new count: in state 2 it showed cell 2 of three, and now shows
  // cell 1 of two.
  WriteBytes(skin.IniFile(), ButtonSkin("NumOfComponents=2\r\n"));
  WriteStrip(skin, 2);
  // The new strip has the old one's name, so a cached picture would hide the change.
  gdiplus::TGPBitmap::ClearCache();
  EXPECT_EQ(CellAt(*PaintItem(*item, 100, 100), 10, 10), 1);
  EXPECT_EQ(item->NumOfComponents, 2);

  ASSERT_TRUE(DeleteFile(skin / "button.png"));
  // The cache is not cleared this time, yet a button whose file is gone must come out blank.
  EXPECT_TRUE(Blank(*PaintItem(*item, 100, 100)));
  EXPECT_EQ(item->NumOfComponents, 0);  // the panel leaves a button without cells alone
}

TEST(ItemButtonTest, NothingIsDrawnWithoutItsPictureNotEvenTheCaption) {
  for (const char* name : {"missing.png", "../button.png", ""}) {
    SCOPED_TRACE(name);
    const TSkinFixture skin(
        "[Item1]\r\nType=button\r\nRect=4/6/20/10/0/1\r\nCaption=OK\r\nBitmapName=" + std::string(name) + "\r\n");
    WriteStrip(skin, 3);
    // A copy outside the skin's folder makes the second name point at a real file, which must
    // still be refused.
    WriteBytes(skin / "../button.png", ReadBytes(skin / "button.png"));
    auto item = skin.Create<TItemButton>("Item1", 100, 100);
    EXPECT_TRUE(Blank(*PaintItem(*item, 100, 100)));
    EXPECT_EQ(item->NumOfComponents, 0);
  }
}

TEST(ItemButtonTest, ACaptionIsCentredAndOneOfBlanksIsNotDrawn) {
  struct Case {
    const char* caption;
    bool drawn;
  } cases[] = {{"", false}, {"   ", false}, {"OK", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.caption + "'");
    // A clear picture: only the caption shows.
    const TSkinFixture skin(
        "[Item1]\r\nType=button\r\nRect=10/10/80/40/0/1\r\nBitmapName=clear.png\r\n"
        "NumOfComponents=1\r\nCaption=" +
        std::string(c.caption) + "\r\n");
    // A caption is drawn only along with a picture, so one is needed even here, where it must not
    // show.
    skin.WritePicture("clear.png", 80, 40, [](int, int) { return QColor(Qt::transparent); });
    auto item = skin.Create<TItemButton>("Item1", 100, 100);
    const auto bitmap = PaintItem(*item, 100, 100);
    ASSERT_EQ(!Blank(*bitmap), c.drawn);
    if (!c.drawn) continue;
    // The default font spec, centred in the box both ways.
    const TRect area = PaintedArea(*bitmap);
    // The box spans 10 to 90 across and 10 to 50 down, so its middle is (50, 30); the slack allows
    // for the shape of the letters.
    EXPECT_NEAR((area.Left + area.Right) / 2.0, 50, 2);
    EXPECT_NEAR((area.Top + area.Bottom) / 2.0, 30, 3);
    EXPECT_LT(area.Bottom - area.Top, 15);  // 11 pixels high
  }
}

TEST(ItemButtonTest, TheHintComesFromTheHintKeyOrTheCommandsMessage) {
  QWidget owner;
  // Keys hold the bare command: <!SkinFile=Clock\clock.ini> finds its text under <!SkinFile>, its
  // argument being left out of the lookup.
  TStringList lines;
  lines.Add("<!SkinFile>=Open another skin");
  lines.Add("<!Form_Close>=Close the panel");
  TwkMsgLangRes table(&owner, false, lines);
  InstallMessageTable(&table);
  struct Case {
    const char* hint;
    const char* command;
    const char* want;
  } cases[] = {
      {"Press me", "<!Form_Close>", "Press me"},
      {"", "<!SkinFile=Clock\\clock.ini>", "Open another skin"},
      {"", "<!Form_Close>", "Close the panel"},
      {"", "<!No_Such_Command>", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const TSkinFixture skin(ButtonSkin(std::string("Hint=") + c.hint + "\r\nCommand=" + c.command + "\r\n"));
    auto item = skin.Create<TItemButton>("Item1", 100, 100);
    // Nothing is painted in this test, so the keys have to be loaded explicitly.
    item->LoadFromSkin();
    EXPECT_EQ(item->Command, c.command);
    std::string key, hint;
    item->GetHint({5, 7}, key, hint);
    // Unlike the message lookup, the hint's key keeps the whole command with its argument; without
    // a command it is just "Button_".
    EXPECT_EQ(key, std::string("Button_") + c.command);
    EXPECT_EQ(hint, c.want);
  }
  // The table is local to this test and must be uninstalled before it is destroyed.
  InstallMessageTable(nullptr);
}

TEST(ItemButtonTest, AnActiveWindowButtonIsHiddenWithItsPanel) {
  struct Case {
    const char* name;
    const char* showMode;
    bool hidden, drawn;
  } cases[] = {
      {"active window, hidden", "Active Window", true, false},
      {"active window, shown", "active window", false, true},
      {"another mode, hidden", "", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TSkinFixture skin(ButtonSkin(std::string("ShowMode=") + c.showMode + "\r\n"));
    WriteStrip(skin, 3);
    auto item = skin.Create<TItemButton>("Item1", 100, 100);
    PaintItem(*item, 100, 100);  // the first paint loads the keys
    item->Hidden = c.hidden;
    // The first paint cleared the flag; set again, it tells whether the second paint got as far as
    // the base class or returned early.
    item->Dirty = true;
    EXPECT_EQ(!Blank(*PaintItem(*item, 100, 100)), c.drawn);
    EXPECT_EQ(item->Dirty, !c.drawn);  // not even the base paint runs
  }
}

}  // namespace
