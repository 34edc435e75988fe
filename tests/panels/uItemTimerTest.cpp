/*
 * Checks the timer item: which section its keys come from, what time it starts with, how it draws
 * the time and which file it may open. The start time, fonts, field rectangles and run file are
 * read from [Item0], while the item's own section supplies its position. Drawing is checked by
 * comparing the painted bitmap with one built from direct DrawItemText calls at the expected
 * places. The clock is never run here; the tests look at the state after creation or set the
 * current time directly.
 */
#include "panels/uItemTimer.h"

#include <gtest/gtest.h>

#include "tests/panels/ItemsTestSupport.h"

namespace {

// A start time of 0:05:00 with the fields at x 0, 30 and 60. The blanks around the seconds font
// are deliberate: they must not keep the font from being recognised.
const char* const kFields =
    "ItemHH=0\r\nItemMM=5\r\nItemSS=0\r\nFont=Arial/14/clRed/0/0/0/0\r\n"
    "ItemHHRect=0/0/0/0\r\nItemMMRect=30/0/0/0\r\nItemSSRect=60/0/0/0\r\nItemSSFont= Arial/14/clBlue/0/0/0/0 \r\n";

// What the timer should draw: the three texts at the item's (10, 5) plus
// their rectangles, hours and minutes red, seconds blue.
std::unique_ptr<gdiplus::TGPBitmap> Expected(const char* HH, const char* MM, const char* SS) {
  auto bitmap = std::make_unique<gdiplus::TGPBitmap>(120, 40);
  gdiplus::TGPGraphics g(*bitmap);
  // The item's x of 10 plus the field offsets 0, 30 and 60 gives 10, 40 and 70.
  DrawItemText(&g, HH, {10, 5, 0, 0}, "Arial/14/clRed/0/0/0/0", 0, false);
  DrawItemText(&g, MM, {40, 5, 0, 0}, "Arial/14/clRed/0/0/0/0", 0, false);
  DrawItemText(&g, SS, {70, 5, 0, 0}, "Arial/14/clBlue/0/0/0/0", 0, false);
  return bitmap;
}

TEST(ItemTimerTest, CountUpStartsAtZeroCountDownAtItsStart) {
  // The keys are read from [Item0], also for an item of another section.
  const TSkinFixture skin(std::string("[Item0]\r\n") + kFields +
                          "RunFile=done.txt\r\n[Item3]\r\nType=timerorder-\r\nRect=10/5\r\n");
  struct Case {
    const char* type;
    int hh, mm, ss;
    const char* shownMM;
  } cases[] = {{"timerorder+", 0, 0, 0, "00"}, {"timerorder-", 0, 5, 0, "05"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // The direction comes from this argument and not from the Type key: [Item3] says timerorder-
    // in both cases, yet the first timer counts up.
    auto timer = skin.Create<TItemTimer>("Item3", 120, 40, std::string(c.type));
    EXPECT_EQ(timer->TimerType, c.type);
    EXPECT_EQ((std::vector<int>{timer->CurHH, timer->CurMM, timer->CurSS}), (std::vector<int>{c.hh, c.mm, c.ss}));
    // The configured start is kept apart from the running time, so counting up begins at zero
    // while the five minutes remain available.
    EXPECT_EQ((std::vector<int>{timer->ItemHH, timer->ItemMM, timer->ItemSS}), (std::vector<int>{0, 5, 0}));
    EXPECT_EQ(timer->RunFile, "done.txt");
    EXPECT_EQ(timer->RunState, 0);
    EXPECT_EQ(timer->MenuState, 10);
    const auto painted = PaintItem(*timer, 120, 40);
    EXPECT_FALSE(Blank(*painted));
    EXPECT_TRUE(SamePixels(*painted, *Expected("00", c.shownMM, "00")));
    // The counter-check draws the other case's minutes and must differ, which shows that the pixel
    // comparison can tell "00" from "05".
    EXPECT_FALSE(SamePixels(*painted, *Expected("00", c.shownMM[1] == '5' ? "00" : "05", "00")));
  }
}

// Fields are padded to two digits but not cut: 9 becomes "09" and 123 stays whole. The values set
// after creation survive the paint, so painting does not restart the timer.
TEST(ItemTimerTest, TheShownTimeIsTwoDigitsOrMore) {
  const TSkinFixture skin(std::string("[Item0]\r\n") + kFields + "[Item3]\r\nType=timerorder+\r\nRect=10/5\r\n");
  auto timer = skin.Create<TItemTimer>("Item3", 120, 40, std::string("timerorder+"));
  timer->CurHH = 123;
  timer->CurMM = 9;
  timer->CurSS = 10;
  EXPECT_TRUE(SamePixels(*PaintItem(*timer, 120, 40), *Expected("123", "09", "10")));
}

// The item's and the fields' offsets at the ends of the int range are each
// kept to the coordinate range before they are added.
TEST(ItemTimerTest, HostileOffsetsAreKeptToTheCoordinateRange) {
  // All three fields share one rectangle and are drawn on top of each other, so the painted area
  // tells where a single point landed. In the drawn case the sum is 1,000,000 - 999,990 = 10
  // across and 1,000,000 - 999,995 = 5 down.
  struct Case {
    const char* itemRect;
    const char* fieldRect;
    bool drawn;
  } cases[] = {
      {"2147483647/2147483647", "2147483647/2147483647/40/20", false},
      {"-2147483648/-2147483648", "-2147483648/-2147483648", false},
      {"-999990/-999995", "2147483647/2147483647", true},  // at (10, 5)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.itemRect) + " + " + c.fieldRect);
    const TSkinFixture skin(std::string("[Item0]\r\nFont=Arial/14/clRed/0/0/0/0\r\nItemHHRect=") + c.fieldRect +
                            "\r\nItemMMRect=" + c.fieldRect + "\r\nItemSSRect=" + c.fieldRect +
                            "\r\n[Item3]\r\nType=timerorder+\r\nRect=" + c.itemRect + "\r\n");
    auto timer = skin.Create<TItemTimer>("Item3", 120, 40, std::string("timerorder+"));
    const TRect area = PaintedArea(*PaintItem(*timer, 120, 40));
    EXPECT_EQ(area.Right >= 0, c.drawn);
    if (c.drawn) {
      EXPECT_GE(area.Left, 10);
      EXPECT_LT(area.Left, 20);
      EXPECT_GE(area.Top, 5);
      EXPECT_LT(area.Top, 15);
    }
  }
}

// The same keys placed in the item's own section are ignored, even the start time, so counting
// down begins at 0:00:00. Without rectangles the three fields all lie at the origin in the default
// font.
TEST(ItemTimerTest, KeysOnlyInItsOwnSectionGiveDefaults) {
  const TSkinFixture skin(std::string("[Item0]\r\nType=text\r\n[Item3]\r\nType=timerorder-\r\n") + kFields);
  auto timer = skin.Create<TItemTimer>("Item3", 120, 40, std::string("timerorder-"));
  EXPECT_EQ((std::vector<int>{timer->CurHH, timer->CurMM, timer->CurSS}), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(timer->RunFile, "");

  auto expected = std::make_unique<gdiplus::TGPBitmap>(120, 40);
  {
    gdiplus::TGPGraphics g(*expected);
    // The text is drawn three times, as the timer does, because partly covered edge pixels grow
    // denser with each pass and a single drawing might not match.
    for (int i = 0; i < 3; ++i) DrawItemText(&g, "00", {0, 0, 0, 0}, DefaultFontSpec, 0, false);
  }
  const auto painted = PaintItem(*timer, 120, 40);
  EXPECT_FALSE(Blank(*painted));
  EXPECT_TRUE(SamePixels(*painted, *expected));
}

TEST(ItemTimerTest, RunFileIsOpenedOnlyInsideTheSkin) {
  const TSkinFixture probe("");
  WriteBytes(probe / "done.txt", "x");
  WriteBytes(probe / "../outside.txt", "x");
  // The full name of an existing file one folder above the skin, so that a refusal can only be due
  // to its place.
  const std::string outside = ConfinedFileName(probe.Folder() + "..", "outside.txt");
  struct Case {
    std::string runFile;
    std::vector<std::string> opened;
  } cases[] = {
      {"done.txt", {probe / "done.txt"}},
      {outside, {}},
      {probe / "done.txt", {probe / "done.txt"}},
      {"../outside.txt", {}},
      {"/no/such/file.txt", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.runFile);
    // The file is rewritten before each timer is created, because the timer takes RunFile from it
    // on creation.
    WriteBytes(probe.IniFile(), "[Item0]\r\nRunFile=" + c.runFile + "\r\n[Item1]\r\nType=timerorder+\r\n");
    auto timer = probe.Create<TItemTimer>("Item1", 100, 40, std::string("timerorder+"));
    TRecordingOpener opener;
    // The result says whether a file was really opened, so a caller can tell a refusal from a
    // success.
    EXPECT_EQ(timer->OpenRunFile(), !c.opened.empty());
    EXPECT_EQ(opener.Opened, c.opened);
  }
}

}  // namespace
