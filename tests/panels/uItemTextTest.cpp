#include "panels/uItemText.h"

#include <gtest/gtest.h>

#include "panels/uReplaceMacros.h"
#include "tests/panels/ItemsTestSupport.h"

namespace {

// The one font of these skins; a line without a font key of its own reports this text as its font.
const char* const kRed = "Arial/14/clRed/0/0/0/0";

// The keys land in [Item1] and must end with a line break, because one test appends another
// section behind them.
std::string TextSkin(const std::string& Keys) {
  return std::string("[Item1]\r\nType=text\r\nFont=") + kRed + "\r\n" + Keys;
}

TEST(ItemTextTest, TheFirstMissingLineEndsTheList) {
  const TSkinFixture gap(TextSkin("Item0=AAA\r\nItem2=BBB\r\nItem2Rect=0/40\r\n"));
  auto item = gap.Create<TItemText>("Item1", 100, 80);
  const TRect area = PaintedArea(*PaintItem(*item, 100, 80));
  EXPECT_GE(area.Right, 0);
  EXPECT_LT(area.Bottom, 30);
  EXPECT_EQ(item->GetStrProp("Item2"), "");

  const TSkinFixture full(TextSkin("Item0=AAA\r\nItem1=CCC\r\nItem2=BBB\r\nItem2Rect=0/40\r\n"));
  auto all = full.Create<TItemText>("Item1", 100, 80);
  EXPECT_GE(PaintedArea(*PaintItem(*all, 100, 80)).Bottom, 40);
  EXPECT_EQ(all->GetStrProp("Item2Rect"), "0/40");
  EXPECT_EQ(all->GetStrProp("Item1Font"), kRed);
}

// With no size the line is not wrapped, although its text has blanks to break at. Its point is
// where the text begins for alignment 0 and where it ends for alignment 2. The limits 99 and 101
// leave one pixel of play around x 100.
TEST(ItemTextTest, LineWithoutSizeIsDrawnFromItsPointOnOneLine) {
  struct Case {
    const char* align;
    bool endsAtPoint;
  } cases[] = {{"0", false}, {"2", true}};
  for (const Case& c : cases) {
    // The item at (10, 5), the line 90 further right: the point is (100, 5).
    const TSkinFixture skin(TextSkin(std::string("Rect=10/5\r\nItem0=WW WW WW WW WW\r\nItem0Rect=90/0/0/0/") +
                                     c.align + "\r\n"));
    auto item = skin.Create<TItemText>("Item1", 200, 40);
    const TRect area = PaintedArea(*PaintItem(*item, 200, 40));
    SCOPED_TRACE(c.align);
    EXPECT_GE(area.Top, 5);
    EXPECT_LT(area.Bottom - area.Top, 20);  // one line
    if (c.endsAtPoint) {
      EXPECT_LE(area.Right, 101);
      EXPECT_LT(area.Left, 60);
    } else {
      EXPECT_GE(area.Left, 99);
      EXPECT_GT(area.Right, 140);
    }
  }
}

TEST(ItemTextTest, LinesShowTheWeatherAfterThePanelMacros) {
  g_ExpandWeatherMacros = [](const std::string& Text) { return ReplaceFirst("<#0TmpHigh>", Text, "31"); };
  const TSkinFixture macro(TextSkin("Item0=<#0TmpHigh><#ClassTable_C>\r\n"));
  const TSkinFixture plain(TextSkin("Item0=31C\r\n"));
  auto item = macro.Create<TItemText>("Item1", 100, 40);
  auto literal = plain.Create<TItemText>("Item1", 100, 40);
  // The paint has to happen while the fake weather is in place. The reference item contains no
  // macro, so it can be painted after the hook is put back.
  const auto painted = PaintItem(*item, 100, 40);
  g_ExpandWeatherMacros = [](const std::string& Text) { return Text; };
  EXPECT_FALSE(Blank(*painted));
  EXPECT_TRUE(SamePixels(*painted, *PaintItem(*literal, 100, 40)));
}

// The item's and the line's offsets at the ends of the int range are each
// kept to the coordinate range before they are added.
TEST(ItemTextTest, HostileOffsetsAreKeptToTheCoordinateRange) {
  // In the drawn case the line's offset is cut to 1,000,000 first, so x is -999,990 + 1,000,000 =
  // 10 and y is -999,995 + 1,000,000 = 5. Added without the cut, the text would start about two
  // thousand million pixels to the right and leave the bitmap blank.
  struct Case {
    const char* itemRect;
    const char* lineRect;
    bool drawn;
  } cases[] = {
      {"2147483647/2147483647/10/10", "2147483647/2147483647/40/20", false},
      {"-2147483648/-2147483648/0/0", "-2147483648/-2147483648/0/0", false},
      {"-999990/-999995", "2147483647/2147483647/60/30", true},  // at (10, 5)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.itemRect) + " + " + c.lineRect);
    const TSkinFixture skin(TextSkin(std::string("Rect=") + c.itemRect + "\r\nItem0=AAA\r\nItem0Rect=" + c.lineRect +
                                     "\r\n"));
    auto item = skin.Create<TItemText>("Item1", 100, 80);
    const TRect area = PaintedArea(*PaintItem(*item, 100, 80));
    // A negative right edge from PaintedArea stands for a bitmap without ink.
    EXPECT_EQ(area.Right >= 0, c.drawn);
    if (c.drawn) {
      EXPECT_GE(area.Left, 10);
      EXPECT_LT(area.Left, 20);
      EXPECT_GE(area.Top, 5);
      EXPECT_LT(area.Top, 15);
    }
  }
}

// Setting a line to an empty text counts as removing it. The lines after it stay stored but are no
// longer drawn, since the list ends at the first missing one.
TEST(ItemTextTest, EmptyPropertyRemovesTheLineUntilReload) {
  const TSkinFixture skin(TextSkin("Item0=AAA\r\nItem1=BBB\r\nItem1Rect=0/20\r\n"));
  auto item = skin.Create<TItemText>("Item1", 100, 40);
  ASSERT_FALSE(Blank(*PaintItem(*item, 100, 40)));
  EXPECT_FALSE(item->Dirty);

  item->SetStrProp("Item0", "");
  EXPECT_TRUE(item->Dirty);
  EXPECT_EQ(item->GetStrProp("Item0"), "");
  EXPECT_TRUE(Blank(*PaintItem(*item, 100, 40)));  // line 1 follows no line 0

  item->SetStrProp("Item0", "Script text");
  EXPECT_EQ(item->GetStrProp("Item0"), "Script text");
  item->SetStrProp("Item0", "");
  // The paint above did not bring the removed line back, so the skin's text returns only through
  // an explicit load, which overwrites what was set by code.
  item->LoadFromSkin();
  EXPECT_EQ(item->GetStrProp("Item0"), "AAA");
  EXPECT_FALSE(Blank(*PaintItem(*item, 100, 40)));
}

TEST(ItemTextTest, ReachedCountdownOpensTheSkinsFileAtLineThree) {
  const std::string four = "Item0=a\r\nItem1=b\r\nItem2=c\r\nItem3=d\r\n";
  const std::string three = "Item0=a\r\nItem1=b\r\nItem2=c\r\n";
  struct Case {
    const char* name;
    std::string lines;
    bool reached;
    const char* file;
    bool opened;
    bool reachedAfter;
  } cases[] = {
      {"reached", four, true, "alarm.txt", true, false},
      {"not reached", four, false, "alarm.txt", false, false},
      {"no line 3", three, true, "alarm.txt", false, true},
      {"outside the skin", four, true, "../alarm.txt", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TSkinFixture skin(TextSkin(c.lines) + "[Item100]\r\nCountDownTimeExecuteFile=" + c.file + "\r\n");
    // Both files exist, so the refusal of the outer one comes from its place and not from a
    // missing file.
    WriteBytes(skin / "alarm.txt", "x");
    WriteBytes(skin / "../alarm.txt", "x");
    auto item = skin.Create<TItemText>("Item1", 100, 100);
    // The recorder must be in place before the paint, because the paint is what opens the file.
    TRecordingOpener opener;
    g_CountdownReached = c.reached;
    PaintItem(*item, 100, 100);
    EXPECT_EQ(g_CountdownReached, c.reachedAfter);
    EXPECT_EQ(opener.Opened, c.opened ? std::vector<std::string>{skin / "alarm.txt"} : std::vector<std::string>{});
    g_CountdownReached = false;
  }
}

}  // namespace
