/*
 * Opens skins written by each test and checks panels from the parsed file down to single pixels.
 * LayerPixel reads what the window shows and BufferPixel the back buffer; g_FillCalls logs the
 * loads, ticks and paints of fill items in order, so a test clears it just before the step it
 * measures. Time moves by hand: a test installs a TFakeClock, sets it and calls the timer handlers
 * itself, then takes the clock out at its end. Settings are checked in the state file, in a
 * section named after the skin.
 */
#include "panels/FormSkin.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QImage>
#include <algorithm>

#include "panels/uPanelGlobals.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/Containment.h"
#include "platform/vcl/Timer.h"
#include "platform/win/Profile.h"
#include "tests/panels/PanelTestSupport.h"
#include "wkUnits/wkGlobals.h"

namespace {

// "Item1" at 0/0/10/10 in blue and "Item2" at 20/0/10/10 in green on a red
// 40 x 30 background, with the given extra keys per item.
std::string TwoItems(const std::string& Extra1 = "", const std::string& Extra2 = "") {
  // Extra1 stands right before the header [Item2], so a non-empty one must end in a line break or
  // it would swallow that header.
  return "[system]\r\nBackgroundBitmapName=bg.png\r\n"
         "[Item1]\r\nType=fill\r\nRect=0/0/10/10\r\nColor=#0000ff\r\n" + Extra1 +
         "[Item2]\r\nType=fill\r\nRect=20/0/10/10\r\nColor=#00ff00\r\n" + Extra2;
}

// Compares whole entries: "Paint Item1" does not count "Paint Item1 dirty".
int Count(const std::string& Call) { return static_cast<int>(std::count(g_FillCalls.begin(), g_FillCalls.end(), Call)); }

TEST(FormSkinTest, ABackgroundOnlyPanelShowsItsPictureAndHasNoTimer) {
  TPanelFixture f;
  f.WritePicture("bg/bg.png", 40, 30, Qt::red);
  f.WriteSkin("bg/bg.ini", "[system]\r\nBackgroundBitmapName=bg.png\r\n[items]\r\nType=fill\r\n");
  ASSERT_TRUE(OpenSkin("bg\\bg.ini", false));
  TFrmSkin* panel = f.Panel("bg\\bg.ini");
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->Items.empty());  // lower-case "item" is no item
  EXPECT_EQ(panel->SkinWidth, 40);
  EXPECT_EQ(panel->SkinHeight, 30);
  EXPECT_EQ(BufferPixel(*panel, 39, 29), QColor(Qt::red));
  EXPECT_EQ(panel->Layer().size(), QSize(40, 30));
  EXPECT_EQ(LayerPixel(*panel, 0, 0), QColor(Qt::red));
  // No item has an interval, so there is nothing to wake up for.
  EXPECT_FALSE(panel->tmr->Enabled());
  EXPECT_TRUE(panel->isVisible());

  // A full refresh shows the whole panel again, also without items.
  f.WritePicture("bg/bg2.png", 40, 30, Qt::yellow);
  // Changed in the file alone, so the full refresh must read the background's name again to show
  // yellow.
  win::WritePrivateProfileString("system", "BackgroundBitmapName", "bg2.png", panel->SkinFileName);
  panel->RefreshSkin(true);
  EXPECT_EQ(LayerPixel(*panel, 20, 20), QColor(Qt::yellow));
  EXPECT_FALSE(panel->tmr->Enabled());
}

TEST(FormSkinTest, TheZoomSizesTheWindowAndAZoomOutOfRangeCountsAs100) {
  struct Case {
    // Sizes round down: 101 at 50 % gives 50, and 100 at 1 % gives 1. 300 is the highest zoom that
    // counts, so 301 falls back to 100, as does 0.
    int width, height, zoom, wantWidth, wantHeight;
  } cases[] = {{100, 80, 150, 150, 120}, {101, 80, 50, 50, 40}, {100, 80, 300, 300, 240},
               {100, 80, 301, 100, 80},  {100, 80, 0, 100, 80}, {200, 100, 1, 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoom);
    TPanelFixture f;
    f.WriteSkin("z/z.ini", "[system]\r\nWidth=" + std::to_string(c.width) + "\r\nHeight=" +
                               std::to_string(c.height) + "\r\n[Item1]\r\nType=fill\r\nColor=blue\r\n");
    ASSERT_TRUE(OpenSkin("z/z.ini", false));
    TFrmSkin* panel = f.Panel("z\\z.ini");
    panel->SetZoom(c.zoom);
    EXPECT_EQ(panel->Layer().size(), QSize(c.wantWidth, c.wantHeight));
    EXPECT_EQ(panel->size(), QSize(c.wantWidth, c.wantHeight));
    if (c.wantHeight > 0) {
      // The item has no Rect and so fills the panel. Its colour in the last zoomed row and column
      // shows that scaling leaves no uncovered edge.
      EXPECT_EQ(LayerPixel(*panel, c.wantWidth - 1, c.wantHeight - 1), QColor(Qt::blue));
    }
  }
}

TEST(FormSkinTest, ATickDrawsAgainOnlyTheTextLinesThatChanged) {
  TPanelFixture f;
  // A fill under each line of a ticking text item.
  f.WriteSkin("t/t.ini",
              "[system]\r\nWidth=100\r\nHeight=60\r\n"
              "[Item1]\r\nType=fill\r\nRect=0/0/100/20\r\nColor=blue\r\n"
              "[Item2]\r\nType=fill\r\nRect=0/40/100/20\r\nColor=blue\r\n"
              "[Item3]\r\nType=text\r\nInterval=1\r\nRect=0/0/100/60\r\nFont=Arial/14/clRed/0/0/0/0\r\n"
              "Item0=<#Hour>:<#Minute>\r\nItem0Rect=0/0/100/20\r\nItem1=<#Second>\r\nItem1Rect=0/40/100/20\r\n");
  TFakeClock clock(EncodeDate(2026, 3, 1) + EncodeTime(10, 5, 10, 0));
  InstallClock(&clock);
  // The test keeps g_CurDate equal to the fake clock itself, here and before each tick, so that
  // text drawn from either shows the same time.
  g_CurDate = clock.Now();
  ASSERT_TRUE(OpenSkin("t/t.ini", false));
  TFrmSkin* panel = f.Panel("t\\t.ini");
  // The panel opens at 10:05:10. At :11 the second line alone changes, so just the fill under it
  // is painted; at 10:06:00 both lines change. The tick in the middle repeats the time, which must
  // cost no paint at all.
  const struct {
    TDateTime time;
    std::vector<std::string> painted;  // the fills drawn again with the lines over them
  } ticks[] = {
      {EncodeTime(10, 5, 11, 0), {"Paint Item2 dirty"}},
      {EncodeTime(10, 5, 11, 0), {}},  // the same texts: nothing is drawn
      {EncodeTime(10, 6, 0, 0), {"Paint Item1 dirty", "Paint Item2 dirty"}},
  };
  for (const auto& t : ticks) {
    SCOPED_TRACE(FormatDateTime("hh:nn:ss", t.time));
    clock.Set(EncodeDate(2026, 3, 1) + t.time);
    g_CurDate = clock.Now();
    ++g_TickCount;
    g_FillCalls.clear();
    const QImage before = panel->Layer();
    panel->tmrTimer();
    EXPECT_EQ(g_FillCalls, t.painted);
    if (t.painted.empty()) EXPECT_EQ(panel->Layer(), before);
    if (t.painted.size() == 1) EXPECT_EQ(panel->DirtyRect().Top, 39);  // the second's line, a pixel around it
    // What a tick shows is what a whole repaint shows.
    const QImage ticked = panel->Layer();
    // Compared afterwards with the picture the tick left. It also means that the next tick starts
    // from a complete repaint.
    panel->RefreshSkin(true);
    EXPECT_EQ(panel->Layer(), ticked);
  }
  // The clock is a local of this test, so the global pointer to it must be cleared before it goes.
  InstallClock(nullptr);
}

TEST(FormSkinTest, ALabelsTickDrawsItAgainOnlyWhenItsTextChanged) {
  TPanelFixture f;
  f.WriteSkin("l/l.ini",
              "[system]\r\nWidth=100\r\nHeight=30\r\n"
              "[Item1]\r\nType=fill\r\nRect=0/0/100/30\r\nColor=blue\r\n"
              "[Item2]\r\nType=label\r\nInterval=1\r\nRect=0/0/100/30\r\nText=<#Day> <#Minute>\r\n"
              "TextFont=Arial/14/clRed/0/0/0/0\r\n");
  TFakeClock clock(EncodeDate(2026, 3, 1) + EncodeTime(10, 5, 10, 0));
  InstallClock(&clock);
  ASSERT_TRUE(OpenSkin("l/l.ini", false));
  TFrmSkin* panel = f.Panel("l\\l.ini");
  // The text holds day and minute but no second, so of three ticks just the step from 10:05 to
  // 10:06 changes it. The fill under the label shows this: it is painted only when the label is.
  const struct {
    TDateTime time;
    bool painted;
  } ticks[] = {{EncodeTime(10, 5, 11, 0), false}, {EncodeTime(10, 6, 0, 0), true}, {EncodeTime(10, 6, 1, 0), false}};
  for (const auto& t : ticks) {
    SCOPED_TRACE(FormatDateTime("hh:nn:ss", t.time));
    clock.Set(EncodeDate(2026, 3, 1) + t.time);
    ++g_TickCount;
    g_FillCalls.clear();
    panel->tmrTimer();
    EXPECT_EQ(g_FillCalls, t.painted ? std::vector<std::string>{"Paint Item1 dirty"} : std::vector<std::string>{});
    const QImage ticked = panel->Layer();
    panel->RefreshSkin(true);
    EXPECT_EQ(panel->Layer(), ticked);
  }
  InstallClock(nullptr);
}

TEST(FormSkinTest, APartialRefreshRepaintsTheDirtyItemsAndShowsOnlyTheirRectangle) {
  TPanelFixture f;
  f.WritePicture("p/bg.png", 40, 30, Qt::red);
  f.WritePicture("p/bg2.png", 40, 30, Qt::yellow);
  f.WriteSkin("p/p.ini", TwoItems("Interval=5\r\n"));
  ASSERT_TRUE(OpenSkin("p/p.ini", false));
  TFrmSkin* panel = f.Panel("p\\p.ini");
  // Each item is painted once by the full refresh.
  EXPECT_EQ(Count("Paint Item1 dirty"), 1);
  EXPECT_EQ(Count("Paint Item2 dirty"), 1);
  EXPECT_EQ(Count("Paint Item1") + Count("Paint Item2"), 0);
  EXPECT_EQ(LayerPixel(*panel, 25, 5), QColor(Qt::green));

  // A trap for the partial refresh: should it read the background again, yellow would appear in
  // the places checked for red below.
  win::WritePrivateProfileString("system", "BackgroundBitmapName", "bg2.png", panel->SkinFileName);
  g_FillCalls.clear();
  // Marks the item as a tick or a change would, without needing either.
  panel->Items[0].second->Dirty = true;
  panel->RefreshSkin(false);
  // Only the dirty item paints: the other's pixels stay in the back buffer.
  EXPECT_EQ(g_FillCalls, (std::vector<std::string>{"Paint Item1 dirty"}));
  // Right and Bottom lie one past the last pixel: column 9 still belongs to the rectangle and
  // column 10 does not.
  EXPECT_EQ(panel->DirtyRect().Right, 10);
  EXPECT_EQ(LayerPixel(*panel, 5, 5), QColor(Qt::blue));
  EXPECT_EQ(LayerPixel(*panel, 5, 20), QColor(Qt::red));    // outside the dirty rectangle
  EXPECT_EQ(LayerPixel(*panel, 25, 5), QColor(Qt::green));  // not repainted, still shown
  EXPECT_EQ(LayerPixel(*panel, 9, 9), QColor(Qt::blue));  // the rectangle's last row and column
  EXPECT_EQ(LayerPixel(*panel, 10, 10), QColor(Qt::red));
  EXPECT_EQ(BufferPixel(*panel, 10, 10), QColor(Qt::red));  // the buffer keeps what the window shows

  // An item that meets the dirty rectangle is repainted with it.
  g_FillCalls.clear();
  // Left, top, right, bottom: Item2 now begins at 10, exactly where Item1 ends. Sharing that edge
  // is enough to be repainted along with it.
  panel->Items[1].second->Bounds = TRect{10, 0, 30, 10};
  panel->Items[0].second->Dirty = true;
  panel->RefreshSkin(false);
  EXPECT_EQ(g_FillCalls, (std::vector<std::string>{"Paint Item1 dirty", "Paint Item2 dirty"}));

  // Nothing dirty: no paint, and the timer state stays as it was.
  g_FillCalls.clear();
  const QImage before = panel->Layer();
  panel->RefreshSkin(false);
  EXPECT_TRUE(g_FillCalls.empty());
  EXPECT_EQ(panel->Layer(), before);
  // One timed item of 5 seconds gives a timer of 5000 ms. A refresh that finds nothing to do must
  // leave this as it was.
  EXPECT_EQ(panel->TimerInterval(), 5);
  EXPECT_EQ(panel->TimedItemCount(), 1);
  EXPECT_EQ(panel->FirstTimedItem(), panel->Items[0].second.get());
  EXPECT_TRUE(panel->tmr->Enabled());
  EXPECT_EQ(panel->tmr->Interval(), 5000);
  EXPECT_FALSE(panel->Refreshing);
}

// Item2 draws over the right half of Item1 and beyond its own bounds, which
// stay clear of Item1's.
TEST(FormSkinTest, WhatAnItemDrewBeyondItsBoundsStaysWhenANeighbourRepaints) {
  TPanelFixture f;
  f.WritePicture("o/bg.png", 40, 30, Qt::red);
  f.WriteSkin("o/o.ini", "[system]\r\nBackgroundBitmapName=bg.png\r\n"
                         "[Item1]\r\nType=fill\r\nRect=0/0/10/10\r\nColor=#0000ff\r\n"
                         "[Item2]\r\nType=fill\r\nRect=5/0/20/10\r\nColor=#00ff00\r\n");
  ASSERT_TRUE(OpenSkin("o/o.ini", false));
  TFrmSkin* panel = f.Panel("o\\o.ini");
  ASSERT_NE(panel, nullptr);
  // Item2 painted columns 5 to 24, but now claims 15 to 24 only. A neighbour test by bounds alone
  // would leave it out, and Item1's repaint would cover columns 5 to 9.
  panel->Items[1].second->Bounds = TRect{15, 0, 25, 10};
  ASSERT_EQ(LayerPixel(*panel, 7, 5), QColor(Qt::green));

  g_FillCalls.clear();
  panel->Items[0].second->Dirty = true;
  panel->RefreshSkin(false);
  // Item2 must paint after Item1, in the order of the sections, or blue would end up over green at
  // (7, 5).
  EXPECT_EQ(g_FillCalls, (std::vector<std::string>{"Paint Item1 dirty", "Paint Item2 dirty"}));
  EXPECT_EQ(LayerPixel(*panel, 2, 5), QColor(Qt::blue));
  EXPECT_EQ(LayerPixel(*panel, 7, 5), QColor(Qt::green));
  EXPECT_EQ(BufferPixel(*panel, 7, 5), QColor(Qt::green));
}

// Three rules show in the table. An interval of 60 ticks when the clock stands at second 1,
// whatever the tick count. A single shorter interval sets the timer itself, so each wake-up ticks.
// With several timed items the timer runs every second and the shorter interval ticks when it
// divides the tick count.
TEST(FormSkinTest, TheItemTimerFollowsTheTimedItems) {
  // (Interval of Item1, of Item2; 0 = untimed): the timer's interval, then
  // for (tick count, second of the clock) the items that tick.
  struct Tick {
    int64_t tickCount;
    int second;
    std::vector<std::string> ticked;
  };
  // With 5 and 60, count 10 ticks Item1, 11 at second 1 ticks Item2, 15 at second 1 ticks both and
  // 12 none. The single item of 3 seconds ticks at count 7, which 3 does not divide, because its
  // timer already runs at 3000 ms.
  struct Case {
    int interval1, interval2, timerMs;
    std::vector<Tick> ticks;
  } cases[] = {
      {1, 0, 1000, {{7, 30, {"Tick Item1"}}, {8, 31, {"Tick Item1"}}}},
      {60, 0, 1000, {{7, 0, {}}, {8, 1, {"Tick Item1"}}, {9, 2, {}}}},
      {5, 60, 1000, {{10, 0, {"Tick Item1"}}, {11, 1, {"Tick Item2"}}, {15, 1, {"Tick Item1", "Tick Item2"}},
                     {12, 2, {}}}},
      {3, 0, 3000, {{7, 0, {"Tick Item1"}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.interval1 * 100 + c.interval2);
    TPanelFixture f;
    f.WritePicture("t/bg.png", 40, 30, Qt::red);
    // 0 writes no Interval key at all, which leaves the item untimed.
    const auto interval = [](int i) { return i ? "Interval=" + std::to_string(i) + "\r\n" : std::string(); };
    f.WriteSkin("t/t.ini", TwoItems(interval(c.interval1), interval(c.interval2)));
    ASSERT_TRUE(OpenSkin("t/t.ini", false));
    TFrmSkin* panel = f.Panel("t\\t.ini");
    EXPECT_TRUE(panel->tmr->Enabled());
    EXPECT_EQ(panel->tmr->Interval(), c.timerMs);
    TFakeClock clock(EncodeDate(2026, 3, 1) + EncodeTime(10, 0, 0, 0));
    InstallClock(&clock);
    for (const Tick& t : c.ticks) {
      SCOPED_TRACE(t.tickCount);
      // Count and clock second are set apart from each other, so that each rule can be tried
      // without the other applying.
      g_TickCount = t.tickCount;
      clock.Set(EncodeDate(2026, 3, 1) + EncodeTime(10, 0, t.second, 0));
      g_FillCalls.clear();
      panel->tmrTimer();
      std::vector<std::string> ticked, paintedDirty;
      for (const std::string& call : g_FillCalls) {
        if (call.rfind("Tick", 0) == 0) ticked.push_back(call);
        if (call.find(" dirty") != std::string::npos) paintedDirty.push_back(call);
      }
      EXPECT_EQ(ticked, t.ticked);
      // The ticked items are dirty in the one refresh that follows, and only
      // they paint.
      EXPECT_EQ(paintedDirty.size(), t.ticked.size());
      // A ticked item logs one tick and one paint, so two items give four entries; more would mean
      // that a bystander painted or something painted twice.
      EXPECT_EQ(g_FillCalls.size(), 2 * ticked.size());
    }
    InstallClock(nullptr);
  }
}

// Cell k of a 100 x 10 strip of digits is the red 10 + 20 k.
void WriteDigits(const TPanelFixture& f, const std::string& Name) {
  QImage strip(100, 10, QImage::Format_ARGB32);
  // x / 10 is a whole division, so the ten columns of a cell share one colour; cell 3 gets the red
  // 70.
  for (int x = 0; x < 100; ++x)
    for (int y = 0; y < 10; ++y) strip.setPixelColor(x, y, QColor(10 + 20 * (x / 10), 0, 0));
  strip.save(QString::fromStdString(f.Skins() + Name), "PNG");
}

// The two digits a panel shows at 0/0, read back from their colours; -1 when
// a place holds no digit.
int SecondShown(const TFrmSkin& Panel) {
  int value = 0;
  // The middles of two cells 10 wide.
  for (int x : {5, 15}) {
    const QColor c = LayerPixel(Panel, x, 5);
    const int k = (c.red() - 10) / 20;
    // The division rounds, so the colour must be matched exactly: plain black gives k = 0 as well,
    // but differs from digit 0's red of 10 and yields -1. The same check catches blended or half
    // drawn digits.
    if (c != QColor(10 + 20 * k, 0, 0) || k < 0 || k > 9) return -1;
    value = value * 10 + k;
  }
  return value;
}

// Clock panels opened at different moments of a second (one with a single
// timed item, one with several after a refresh that had one of 3 seconds,
// one opened after a second began but before its wake-up) tick in every
// wake-up and show its second, also when the first one paints past the end
// of the second.
TEST(FormSkinTest, ClockPanelsShowOneSecondAfterEveryWakeUp) {
  TPanelFixture f;
  // A bitmap item that picks two cells of the digit strip by the text of the current second; the
  // interval is the one thing that differs between the panels.
  const auto seconds = [](int interval) {
    return "[ItemSeconds]\r\nType=bitmap\r\nInterval=" + std::to_string(interval) +
           "\r\nBitmapName=digits.png\r\nNumOfComponents=10\r\nMemory=1\r\nIndexlst=<#Second>\r\n"
           "Rect=0/0/20/10/0/1/0\r\n";
  };
  const std::string size = "[system]\r\nWidth=40\r\nHeight=30\r\n";
  // The slow item has no interval, but it lies under the digits and is painted again with them
  // each second. Nested=1 makes a fill call g_FillOnPaint, through which the test lets time pass
  // in the middle of a paint.
  f.WriteSkin("clock/a.ini", size + "[ItemSlow]\r\nType=fill\r\nRect=0/0/40/30\r\nColor=#00000000\r\nNested=1\r\n" +
                                 seconds(1));
  f.WriteSkin("clock/b.ini", size + seconds(3));
  f.WriteSkin("clock/c.ini", size + seconds(1) + "[ItemTicks]\r\nType=fill\r\nInterval=1\r\nRect=0/20/40/10\r\n");
  WriteDigits(f, "clock/digits.png");
  const TDateTime start = EncodeDate(2026, 3, 1) + EncodeTime(10, 0, 0, 0);
  const auto at = [start](int64_t ms) { return IncMilliSecond(start, ms); };
  TFakeClock clock(at(250));
  InstallClock(&clock);
  ASSERT_TRUE(OpenSkin("clock/a.ini", false));
  clock.Set(at(700));
  ASSERT_TRUE(OpenSkin("clock/b.ini", false));
  TFrmSkin *a = f.Panel("clock\\a.ini"), *b = f.Panel("clock\\b.ini");
  EXPECT_EQ(b->tmr->Interval(), 3000);
  // The panel goes from one timed item of 3 seconds to two timed items, so InitSkin has to bring
  // the timer down from 3000 to 1000 ms.
  f.WriteSkin("clock/b.ini", size + seconds(1) + "[ItemDate]\r\nType=fill\r\nInterval=60\r\nRect=0/20/40/10\r\n");
  b->InitSkin();
  b->RefreshSkin(true);
  EXPECT_EQ(b->tmr->Interval(), 1000);
  clock.Set(at(1001));
  ASSERT_TRUE(OpenSkin("clock/c.ini", false));
  TFrmSkin* c = f.Panel("clock\\c.ini");

  bool slow = false;
  // In a slow round the clock goes from, say, 2.003 s to 3.002 s while the first panel paints. The
  // panels after it must still show 2, so the second may not be read anew for each.
  g_FillOnPaint = [&](TItem*) {
    if (slow) clock.StepSeconds(0.999);
  };
  for (int second = 1; second <= 6; ++second) {
    SCOPED_TRACE(second);
    slow = second % 2 == 0;
    clock.Set(at(second * 1000 + 3));
    g_FillCalls.clear();
    // One wake-up by hand for all the panels, which share this ticker, instead of waiting for real
    // seconds.
    vcl::TSecondTicker::Instance().Tick();
    for (const TFrmSkin* panel : {a, b, c}) EXPECT_EQ(SecondShown(*panel), second) << panel->SkinName;
    EXPECT_EQ(Count("Tick ItemTicks"), 1) << "the panel opened before the wake-up ticks in it";
  }
  InstallClock(nullptr);
}

TEST(FormSkinTest, ARefreshFromInsideAPaintReturnsAtOnce) {
  TPanelFixture f;
  f.WritePicture("n/bg.png", 40, 30, Qt::red);
  f.WriteSkin("n/n.ini", TwoItems("Nested=1\r\n"));
  int nested = 0;
  // Called from within the paint of Item1. Without the guard the inner refresh would paint Item1
  // again and recurse without end; the counter staying at 1 shows that it returned first.
  g_FillOnPaint = [&nested](TItem* Item) {
    ++nested;
    Item->Panel->RefreshSkin(true);
  };
  ASSERT_TRUE(OpenSkin("n/n.ini", false));
  EXPECT_EQ(nested, 1);
  EXPECT_EQ(Count("Paint Item1 dirty"), 1);
  EXPECT_EQ(Count("Paint Item2 dirty"), 1);
  // The flag must be down again afterwards, or later refreshes would return at once too.
  EXPECT_FALSE(f.Panel("n\\n.ini")->Refreshing);
}

// An item whose paint raises is left out of that paint; the other items are
// drawn, the error is reported as the item's, and the panel goes on ticking.
TEST(FormSkinTest, AnItemThatFailsToPaintIsLeftOutOfThePaint) {
  TPanelFixture f;
  f.WritePicture("e/bg.png", 40, 30, Qt::red);
  f.WriteSkin("e/e.ini", TwoItems("Nested=1\r\n", "Interval=1\r\n"));
  std::vector<std::string> reported;
  // Collects errors that were caught around a paint. It captures a local by reference, which is
  // why it is taken out again at the end.
  vcl::SetErrorReporter([&](const vcl::TContainedError& e) { reported.push_back(e.Origin + ": " + e.Message); });
  // Called for Item1 alone, the one with Nested=1, so Item2 and its timer show whether the rest
  // goes on.
  g_FillOnPaint = [](TItem*) { throw EConvertError("bad text"); };
  ASSERT_TRUE(OpenSkin("e/e.ini", false));
  TFrmSkin* panel = f.Panel("e\\e.ini");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(LayerPixel(*panel, 5, 5), QColor(Qt::red)) << "the failing item is left out";
  EXPECT_EQ(LayerPixel(*panel, 25, 5), QColor(Qt::green));
  EXPECT_EQ(reported, std::vector<std::string>{"paint of e\\e.ini [Item1]: bad text"});
  EXPECT_TRUE(panel->tmr->Enabled());
  // With the hook gone Item1 paints normally. The failure must not have switched it off for good.
  g_FillOnPaint = nullptr;
  panel->RefreshSkin(true);
  EXPECT_EQ(LayerPixel(*panel, 5, 5), QColor(Qt::blue)) << "the next paint draws it again";
  vcl::SetErrorReporter(nullptr);
}

TEST(FormSkinTest, FadeInAndFadeOutStepByFour) {
  TPanelFixture f;
  SkinFormAniEffect = 1;
  f.WritePicture("f/bg.png", 40, 30, Qt::red);
  f.WriteSkin("f/f.ini", TwoItems());
  // Stored before the opening, so the fade-in has to stop at 50 and not at full opacity.
  win::WritePrivateProfileString("f\\f.ini", "AlphaBlendValue", "50", f.StateFile());
  ASSERT_TRUE(OpenSkin("f/f.ini", false));
  TFrmSkin* panel = f.Panel("f\\f.ini");
  EXPECT_EQ(panel->PanelAlpha(), 0);
  EXPECT_TRUE(panel->tmrFadeIn->Enabled());
  panel->tmrFadeInTimer();
  EXPECT_EQ(panel->FadeAlpha, 4);
  EXPECT_EQ(panel->PanelAlpha(), 10);  // 4 % of 255, rounded down
  EXPECT_EQ(panel->ConstantAlpha(), 10);
  // Starts at 1 for the step already made. FadeAlpha reaches 48 in twelve steps; the thirteenth
  // would pass 50, so it shows the target, 127 of 255, and stops the timer.
  int steps = 1;
  while (panel->tmrFadeIn->Enabled() && steps < 100) panel->tmrFadeInTimer(), ++steps;
  EXPECT_EQ(steps, 13);  // 4 .. 48, then the last step shows 50 %
  EXPECT_EQ(panel->FadeAlpha, 48);
  EXPECT_EQ(panel->PanelAlpha(), 127);

  panel->actCloseSkin->trigger();
  EXPECT_TRUE(panel->tmrFadeOut->Enabled());
  panel->tmrFadeOutTimer();
  EXPECT_EQ(panel->FadeAlpha, 44);
  // On the way out the shown opacity is 4 below FadeAlpha: 44 shows 40 %, which is 102 of 255. Ten
  // steps later 4 shows 0, so the panel is invisible one step before it closes.
  EXPECT_EQ(panel->AlphaBlendValue, 40);
  EXPECT_EQ(panel->PanelAlpha(), 102);
  for (int i = 0; i < 10; ++i) panel->tmrFadeOutTimer();
  EXPECT_EQ(panel->FadeAlpha, 4);
  EXPECT_EQ(panel->PanelAlpha(), 0);
  EXPECT_NE(f.Panel("f\\f.ini"), nullptr);
  panel->tmrFadeOutTimer();
  EXPECT_FALSE(panel->tmrFadeOut->Enabled());
  // The last step stops the timer, and the panel goes while events run, not inside its own timer
  // handler.
  EXPECT_TRUE(ProcessEventsUntil([&f] { return f.Panel("f\\f.ini") == nullptr; }));
  EXPECT_EQ(win::GetPrivateProfileString("f\\f.ini", "Enable", "", f.StateFile()), "0");
}

TEST(FormSkinTest, ThePoofShowsItsFiveFramesOverTheWholePanelAndThenClosesIt) {
  // The second round has no frame pictures: the panel must then be transparent for the same five
  // steps and close just the same.
  for (const bool withPicture : {true, false}) {
    SCOPED_TRACE(withPicture);
    TPanelFixture f;
    SkinFormAniEffect = 2;
    const std::vector<QColor> frames = {Qt::red, Qt::green, Qt::blue, Qt::cyan, Qt::magenta};
    if (withPicture) f.WritePoofs(frames);
    f.WritePicture("o/bg.png", 40, 30, Qt::yellow);
    f.WriteSkin("o/o.ini", TwoItems());
    ASSERT_TRUE(OpenSkin("o/o.ini", false));
    TFrmSkin* panel = f.Panel("o\\o.ini");
    // Narrows the dirty rectangle to Item1 first. A frame shown through that rectangle alone would
    // miss the far corner checked below.
    panel->Items[0].second->Dirty = true;
    panel->RefreshSkin(false);  // the last refresh touched Item1 alone
    panel->actCloseSkinExecute();
    EXPECT_EQ(panel->CloseFrame, 0);
    for (int n = 0; n < 5; ++n) {
      SCOPED_TRACE(n);
      ASSERT_TRUE(panel->tmrFadeOut->Enabled());
      panel->tmrFadeOutTimer();
      for (const QPoint p : {QPoint(0, 0), QPoint(39, 29)})
        EXPECT_EQ(LayerPixel(*panel, p.x(), p.y()), withPicture ? frames[n] : QColor(0, 0, 0, 0));
    }
    EXPECT_FALSE(panel->tmrFadeOut->Enabled());
    EXPECT_TRUE(ProcessEventsUntil([&f] { return f.Panel("o\\o.ini") == nullptr; }));
  }
}

TEST(FormSkinTest, OpenSkinResolvesTheSkinFile) {
  TPanelFixture f;
  f.WriteSkin("Default/default.ini", "[system]\r\nWidth=10\r\nHeight=10\r\n");
  f.WriteSkin("Folder/b.ini", "[system]\r\nWidth=10\r\nHeight=10\r\n");
  f.WriteSkin("Folder/a.ini", "[system]\r\nWidth=10\r\nHeight=10\r\n");
  f.WriteSkin("Other/Other.ini", "[system]\r\nWidth=10\r\nHeight=10\r\n");
  // The cases run in order on shared state: the empty name opens the default skin while no skin
  // was opened before, but the last one opened later on. "Folder" takes a.ini although b.ini was
  // written first. Keys are lower case, while the remembered name keeps its spelling.
  struct Case {
    std::string skinFile;
    bool opened;
    std::string key, last;
  } cases[] = {
      {"", true, "default\\default.ini", "Default\\default.ini"},
      {"Folder", true, "folder\\a.ini", "Folder\\a.ini"},
      {f.Skins() + "Other/Other.ini", true, "other\\other.ini", "Other\\Other.ini"},
      {"", true, "other\\other.ini", "Other\\Other.ini"},  // the last skin opened
      {"Missing.ini", false, "", "Other\\Other.ini"},
      {"../SkinList.ini", false, "", "Other\\Other.ini"},
  };
  WriteBytes(f.StateFile(), "[x]\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skinFile);
    EXPECT_EQ(OpenSkin(c.skinFile, true), c.opened);
    // Checked for refused names too: a failed opening must not change which skin is remembered.
    EXPECT_EQ(g_LastSkinFile, c.last);
    if (!c.opened) continue;
    TFrmSkin* panel = f.Panel(c.key);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->SkinName, c.key);
    EXPECT_EQ(win::GetPrivateProfileString(c.key, "Enable", "", f.StateFile()), "1");
  }
  // Three panels for four successful openings, since the fourth opened the same skin as the third.
  EXPECT_EQ(g_SkinsList->Count(), 3);
  // A panel's second opening reloads it.
  EXPECT_TRUE(OpenSkin("folder\\A.INI", false));
  EXPECT_EQ(g_SkinsList->Count(), 3);
}

TEST(FormSkinTest, WithoutMultipleWindowsTheNewSkinTakesTheFirstPanelsPlaceAndState) {
  TPanelFixture f;
  AllowMultiWin = false;
  f.WriteSkin("a/a.ini", "[system]\r\nWidth=10\r\nHeight=10\r\n");
  f.WriteSkin("b/b.ini", "[system]\r\nWidth=10\r\nHeight=10\r\n");
  // Place, opacity and style are stored for the first skin only, so whatever the second one shows
  // must have been handed over.
  WriteBytes(f.StateFile(), "[a\\a.ini]\r\nLeft=30\r\nTop=40\r\nAlphaBlendValue=60\r\nFormShowStyle=2\r\n");
  ASSERT_TRUE(OpenSkin("a/a.ini", false));
  EXPECT_EQ(f.Panel("a\\a.ini")->pos(), QPoint(30, 40));
  EXPECT_TRUE(OpenSkin("b/b.ini", false));
  ASSERT_EQ(g_SkinsList->Count(), 1);
  TFrmSkin* panel = f.Panel("b\\b.ini");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->pos(), QPoint(30, 40));
  EXPECT_EQ(panel->AlphaBlendValue, 60);
  EXPECT_EQ(panel->FormShowStyle, 2);
  EXPECT_EQ(panel->Mode(), vcl::TLayeredMode::StayOnTop);
  EXPECT_EQ(win::GetPrivateProfileString("a\\a.ini", "Enable", "", f.StateFile()), "0");
  // The state is moved and not copied: the old section keeps Enable=0, but its opacity is gone.
  EXPECT_EQ(win::GetPrivateProfileString("a\\a.ini", "AlphaBlendValue", "", f.StateFile()), "");
}

TEST(FormSkinTest, SwitchSkinFormHandsTheStateOverAndOpensWhenTheOldPanelIsMissing) {
  TPanelFixture f;
  f.WriteSkin("a/a.ini", "[system]\r\nWidth=10\r\nHeight=10\r\n");
  f.WriteSkin("b/b.ini", "[system]\r\nWidth=10\r\nHeight=10\r\n");
  // The Left=99 already stored for the new skin must give way to the 12 of the panel it replaces.
  WriteBytes(f.StateFile(), "[a\\a.ini]\r\nLeft=12\r\nTop=34\r\nZoomEnable=1\r\nZoomSize=200\r\n"
                            "[b\\b.ini]\r\nLeft=99\r\n");
  ASSERT_TRUE(OpenSkin("a/a.ini", false));
  SwitchSkinForm("a\\a.ini", f.Skins() + "b/b.ini");
  EXPECT_EQ(f.Panel("a\\a.ini"), nullptr);
  TFrmSkin* panel = f.Panel("b\\b.ini");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->pos(), QPoint(12, 34));
  EXPECT_EQ(panel->ZoomSize, 200);
  // 10 at the inherited zoom of 200 %.
  EXPECT_EQ(panel->size(), QSize(20, 20));

  // With no such panel open there is no state to hand over, and the panel of b must stay open
  // beside the new one.
  SwitchSkinForm("not\\open.ini", "a\\a.ini");
  EXPECT_NE(f.Panel("a\\a.ini"), nullptr);
  EXPECT_NE(f.Panel("b\\b.ini"), nullptr);
}

TEST(FormSkinTest, InitSkinBuildsTheItemsAndKindsOfTheSections) {
  TPanelFixture f;
  f.WriteSkin("k/k.ini",
              "[system]\r\nWidth=50\r\nHeight=20\r\n"
              "[Other]\r\nFindRect=1/2/3/4\r\n"
              "[Item2]\r\nType=fill\r\n"
              "[Item1]\r\nType=TEXT\r\nFindRect=9\r\n"
              "[item3]\r\nType=fill\r\n"
              "[Item4]\r\nType=fill\r\nEnable=0\r\n"
              "[Item5]\r\nType=button\r\nCommand=<!ShortNote_Add>\r\n"
              "[Item6]\r\nType=wmpradio\r\n"
              "[Item7]\r\nType=clock\r\n");
  ASSERT_TRUE(OpenSkin("k/k.ini", false));
  TFrmSkin* panel = f.Panel("k\\k.ini");
  // Out of seven numbered sections three give no item: [item3] is in lower case, [Item4] has
  // Enable=0 and [Item6], of type wmpradio, builds none. The rest keep the order of the file, not
  // of their numbers.
  ASSERT_EQ(panel->Items.size(), 4u);
  EXPECT_EQ(panel->Items[0].first, "Item2");
  EXPECT_EQ(panel->Items[1].first, "Item1");
  EXPECT_EQ(panel->Items[2].first, "Item5");
  ASSERT_EQ(panel->Buttons.size(), 1u);
  EXPECT_EQ(panel->Buttons[0].first, "Item5");
  EXPECT_EQ(panel->Buttons[0].second, panel->Items[2].second.get());
  EXPECT_EQ(panel->Items[3].first, "Item7");
  EXPECT_EQ(panel->Items[0].second->SectionIndex, 2);  // counting every section
  EXPECT_EQ(panel->Items[1].second->SectionIndex, 3);
  EXPECT_EQ(panel->Items[1].second->Panel, panel);
  EXPECT_EQ(panel->Items[1].second->SkinName, "k\\k.ini");
  EXPECT_EQ(panel->Items[1].second->Section, "Item1");
  // The first section with a FindRect key wins, even though [Other] is no item.
  EXPECT_EQ(g_FindRectSection, "Other");
  // Goes through the whole range, so a kind set by mistake shows too. The short note kind comes
  // from the button's command, and the radio kind counts although no item was built for it.
  for (unsigned kind = 0; kind < 32; ++kind) {
    SCOPED_TRACE(kind);
    const bool want = kind == ikAny || kind == ikText || kind == ikLabel || kind == ikButton || kind == ikShortNote ||
                      kind == ikWMPRadio || kind == ikClock;
    EXPECT_EQ(panel->ItemKinds.Contains(kind), want);
  }
  // The find box section, once found, stays.
  f.WriteSkin("k/k.ini", "[Second]\r\nFindRect=5\r\n");
  panel->InitSkin();
  EXPECT_EQ(g_FindRectSection, "Other");
  EXPECT_TRUE(panel->Items.empty());
  // The rewritten file has no [system] section, so the width falls back to its default of 100.
  EXPECT_EQ(panel->SkinWidth, 100);
}

TEST(FormSkinTest, ASkinLargerThanThePanelLimitOpensNothingAndLogsAnError) {
  // The limit is 8192 a side and includes that value; declared size and background are each held
  // to it, so a small declared size does not let a large picture through.
  struct Case {
    const char* name;
    const char* size;  // [system] keys
    QSize background;  // none when empty
    bool opens;
    QSize panel;
  } cases[] = {
      {"declared 8192 a side", "Width=8192\r\nHeight=1\r\n", {}, true, {8192, 1}},
      {"a background of 8192 a side", "", {1, 8192}, true, {1, 8192}},
      {"declared 8193 wide", "Width=8193\r\nHeight=1\r\n", {}, false, {}},
      {"declared 30000 x 30000", "Width=30000\r\nHeight=30000\r\n", {}, false, {}},
      {"a negative size", "Width=-1\r\nHeight=10\r\n", {}, false, {}},
      {"the lowest int", "Width=-2147483648\r\n", {}, false, {}},
      {"a background 8193 high", "", {1, 8193}, false, {}},
      {"a background 8193 wide under a small declared size", "Width=10\r\nHeight=10\r\n", {8193, 1}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPanelFixture f;
    const TLogToFile log;
    // An empty size writes no picture. The skin names bg.png in all cases, and without that file
    // the declared size is what counts.
    if (!c.background.isEmpty()) f.WritePicture("big/bg.png", c.background.width(), c.background.height(), Qt::red);
    f.WriteSkin("big/big.ini", std::string("[system]\r\nBackgroundBitmapName=bg.png\r\n") + c.size +
                                   "[Item1]\r\nType=fill\r\nRect=0/0/1/1\r\n");
    EXPECT_EQ(OpenSkin("big/big.ini", false), c.opens);
    if (c.opens) {
      const TFrmSkin* panel = f.Panel("big\\big.ini");
      ASSERT_NE(panel, nullptr);
      EXPECT_EQ(QSize(panel->SkinWidth, panel->SkinHeight), c.panel);
      EXPECT_EQ(panel->BackBuffer()->Image().size(), c.panel);
    } else {
      // No panel, no item, nothing written for it.
      EXPECT_EQ(g_SkinsList->Count(), 0);
      EXPECT_TRUE(g_FillCalls.empty());
      // The state file is looked for on disk, so even an Enable key written before the refusal
      // would show.
      EXPECT_FALSE(FileExists(f.StateFile()));
      // Waits for the line, as the log may be written a little later than the call that reports
      // it.
      EXPECT_TRUE(log.WaitFor("ERROR <"));
      EXPECT_NE(ReadBytes(g_LogFile).find("Skin refused"), std::string::npos) << ReadBytes(g_LogFile);
    }
  }
}

TEST(FormSkinTest, APanelWhoseSkinGrowsTooLargeStaysAsItWas) {
  TPanelFixture f;
  f.WritePicture("p/bg.png", 40, 30, Qt::red);
  f.WriteSkin("p/p.ini", TwoItems("Interval=1\r\n"));
  ASSERT_TRUE(OpenSkin("p/p.ini", false));
  TFrmSkin* panel = f.Panel("p\\p.ini");
  ASSERT_TRUE(panel->tmr->Enabled());
  // TwoItems adds a second [system] section. The size stands in the first one, which is the one a
  // profile lookup uses.
  f.WriteSkin("p/p.ini", "[system]\r\nWidth=30000\r\nHeight=30000\r\n" + TwoItems("Interval=1\r\n"));
  g_FillCalls.clear();

  // The refresh reads the new size and refuses it before touching buffer or items; it also stops
  // the timer, so the panel does not keep ticking over a skin it cannot load.
  panel->RefreshSkin(true);
  EXPECT_EQ(panel->BackBuffer()->Image().size(), QSize(40, 30));
  EXPECT_EQ(QSize(panel->SkinWidth, panel->SkinHeight), QSize(40, 30));
  EXPECT_FALSE(panel->tmr->Enabled());
  panel->InitSkin();
  EXPECT_EQ(panel->Items.size(), 2u);
  // Opening reports the failure, yet the open panel stays in the list as the same object with its
  // old picture.
  EXPECT_FALSE(OpenSkin("p/p.ini", false));
  EXPECT_EQ(f.Panel("p\\p.ini"), panel);
  EXPECT_TRUE(g_FillCalls.empty());
  EXPECT_EQ(LayerPixel(*panel, 5, 5), QColor(Qt::blue));
}

TEST(FormSkinTest, ReadAndWriteSkinStringWithABlankKeyTouchNothing) {
  TPanelFixture f;
  f.WriteSkin("r/r.ini", "[s]\r\nk=v\r\n");
  ASSERT_TRUE(OpenSkin("r/r.ini", false));
  TFrmSkin* panel = f.Panel("r\\r.ini");
  const std::string other = f.Skins() + "other.ini";
  std::string value;
  // An empty file name stands for the panel's own skin file, so this reads r.ini.
  panel->ReadSkinString("s", "k", value, "", "d");
  EXPECT_EQ(value, "v");
  panel->ReadSkinString("s", "  ", value, "", "d");
  EXPECT_EQ(value, "d");
  panel->WriteSkinString("s", "n", "w", other);
  panel->WriteSkinString("s", " ", "w", "");
  panel->ReadSkinString("s", "n", value, other, "");
  EXPECT_EQ(value, "w");
  // Neither write reached the skin file: the first went to the other file and the second had a
  // blank key.
  EXPECT_EQ(win::GetPrivateProfileKeys("s", panel->SkinFileName), std::vector<std::string>{"k"});
}

TEST(FormSkinTest, TheActionsSetAndStoreTheStyles) {
  TPanelFixture f;
  f.WriteSkin("s/s.ini", "[system]\r\nWidth=10\r\nHeight=10\r\n");
  ASSERT_TRUE(OpenSkin("s/s.ini", false));
  TFrmSkin* panel = f.Panel("s\\s.ini");
  EXPECT_EQ(panel->actStayOnTop->objectName(), "actViewStyle_StayOnTop");
  EXPECT_EQ(panel->actEmbedDesktop->objectName(), "actViewStyle_EmbeddedDesktop");
  // The skin has no OnSetting key, so there are no settings to open.
  EXPECT_FALSE(panel->actFormSetting->isEnabled());
  const auto stored = [&f](const char* key) { return win::GetPrivateProfileString("s\\s.ini", key, "", f.StateFile()); };

  panel->actStayOnTop->trigger();
  EXPECT_EQ(panel->FormShowStyle, 2);
  EXPECT_EQ(panel->Mode(), vcl::TLayeredMode::StayOnTop);
  EXPECT_EQ(stored("FormShowStyle"), "2");
  // Also stores FormShowStyle as 1, the value that must still be there after the change made under
  // the open dialog below.
  panel->actEmbedDesktop->trigger();
  EXPECT_EQ(panel->Mode(), vcl::TLayeredMode::Desktop);
  EXPECT_FALSE(panel->actStayOnTop->isChecked());
  panel->actMousePenetrate->trigger();
  EXPECT_TRUE(panel->MousePenetrate);
  EXPECT_TRUE(panel->MousePassThrough());
  EXPECT_EQ(stored("MousePenetrate"), "1");
  panel->actMoveFormEnable->trigger();
  EXPECT_FALSE(panel->MoveFormEnable);
  EXPECT_EQ(stored("MoveFormEnable"), "0");

  // While the settings dialog is open nothing is stored; out-of-range is normal.
  QDialog dialog;
  // Any dialog will do here, as its mere presence stops the storing.
  panel->SettingsDialog = &dialog;
  panel->SetShowStyle(7);
  EXPECT_EQ(panel->FormShowStyle, 0);
  EXPECT_EQ(panel->Mode(), vcl::TLayeredMode::Plain);
  EXPECT_EQ(stored("FormShowStyle"), "1");
  // Cleared before the panel closes, so that closing does not reach for this plain dialog, which
  // is a local.
  panel->SettingsDialog = nullptr;

  panel->actCloseSkin->trigger();  // no closing effect: at once
  EXPECT_EQ(f.Panel("s\\s.ini"), nullptr);
}

TEST(FormSkinTest, APanelClosedByItsOwnActionIsReportedClosedByItsName) {
  TPanelFixture f;
  f.WriteSkin("c/c.ini", "[system]\r\nWidth=10\r\nHeight=10\r\n");
  ASSERT_TRUE(OpenSkin("c/c.ini", false));
  std::vector<std::string> closed;
  // Copies the name at once, because the reference it gets need not outlive the call.
  g_PanelHooks.SkinClosed = [&closed](const std::string& name) { closed.push_back(name); };
  f.Panel("c\\c.ini")->actCloseSkin->trigger();  // the panel, and the name it closes by, go at once
  // The hook captures a local by reference, so all the hooks are reset before the test ends.
  g_PanelHooks = {};
  EXPECT_EQ(f.Panel("c\\c.ini"), nullptr);
  EXPECT_EQ(closed, std::vector<std::string>{"c\\c.ini"});
}

TEST(FormSkinTest, TheOpenParametersPlaceAndStyleThePanel) {
  TPanelFixture f;
  f.WriteSkin("o/o.ini", "[system]\r\nWidth=10\r\nHeight=10\r\n");
  const TRect desktop = DesktopRect();
  // The entries are parted by the character 1. The literals are split before F and A because these
  // are hex digits, which "\x01" would take in as part of its number.
  const std::string params = "X=25\x01Y=" + std::to_string(desktop.Bottom + 1) +
                             "\x01MousePenetrate=1\x01" "FormShowStyle=x\x01" "AlphaBlendValue=oops";
  ASSERT_TRUE(OpenSkin("o/o.ini", false, params));
  TFrmSkin* panel = f.Panel("o\\o.ini");
  EXPECT_EQ(panel->x(), 25);
  // One row below the desktop: the panel would be out of reach, so this place is not taken over.
  EXPECT_NE(panel->y(), desktop.Bottom + 1);
  EXPECT_TRUE(panel->MousePenetrate);
  // Values that are no numbers fall back to the defaults: style 0 and opacity 100.
  EXPECT_EQ(panel->FormShowStyle, 0);
  EXPECT_EQ(panel->AlphaBlendValue, 100);
  // Parameters hold for one opening. This one says nothing of MousePenetrate, so the 1 given
  // before must not linger on.
  ASSERT_TRUE(OpenSkin("o/o.ini", false, "FormShowStyle=2"));
  EXPECT_EQ(panel->Mode(), vcl::TLayeredMode::StayOnTop);
  EXPECT_FALSE(panel->MousePenetrate);  // read again from the state file
}

TEST(FormSkinTest, DockingZoomsAWidePanelToTheSideBarsWidth) {
  TPanelFixture f;
  f.WriteSkin("d/d.ini", "[system]\r\nWidth=272\r\nHeight=40\r\n");
  ASSERT_TRUE(OpenSkin("d/d.ini", false));
  TFrmSkin* panel = f.Panel("d\\d.ini");
  panel->SetDocked(true);
  // The panel is twice as wide as the side bar's 136, so it docks at 50 % and 40 becomes 20 in
  // height. The zoom is stored as well.
  EXPECT_EQ(panel->ZoomSize, 50);
  EXPECT_EQ(panel->size(), QSize(136, 20));
  EXPECT_EQ(win::GetPrivateProfileString("d\\d.ini", "ZoomSize", "", f.StateFile()), "50");
  EXPECT_FALSE(OpenSkin("d/d.ini", false));  // a docked panel stays as it is
  panel->SetDocked(false);
  EXPECT_EQ(panel->size(), QSize(272, 40));
  EXPECT_EQ(win::GetPrivateProfileString("d\\d.ini", "ZoomEnable", "", f.StateFile()), "0");
}

TEST(FormSkinTest, DockedPanelsAreOrderedAndLaidOutInTheSideBar) {
  TPanelFixture f;
  for (const char* name : {"a", "b", "c"})
    f.WriteSkin(std::string(name) + "/s.ini", "[system]\r\nWidth=100\r\nHeight=50\r\n");
  for (const char* name : {"a", "b", "c"}) ASSERT_TRUE(OpenSkin(std::string(name) + "/s.ini", false));
  TFrmSkin *a = f.Panel("a\\s.ini"), *b = f.Panel("b\\s.ini"), *c = f.Panel("c\\s.ini");
  // The bar spans x 500 to 640, so a panel 100 wide is laid at 540, against its right edge.
  TDockBar bar{{}, TRect{500, 0, 640, 400}};
  a->move(520, 100);
  b->move(520, 300);
  c->move(520, 120);  // above a's bottom: goes before a
  // Docked one by one, each sorted in by its place at that moment: a covers 100 to 150, so c at
  // 120 goes before it and b at 300 after.
  DockPanel(bar, a);
  DockPanel(bar, b);
  DockPanel(bar, c);
  EXPECT_EQ(bar.Panels, (std::vector<TFrmSkin*>{c, a, b}));

  ArrangeDockedPanels(bar, nullptr, TRect{0, 0, 640, 480});
  // Laid out from 40 down, each 50 high with a gap of 5: 40, 95, 150. The new places are stored
  // too.
  EXPECT_EQ(c->pos(), QPoint(540, 40));
  EXPECT_EQ(a->pos(), QPoint(540, 95));
  EXPECT_EQ(b->pos(), QPoint(540, 150));
  EXPECT_EQ(win::GetPrivateProfileString("b\\s.ini", "Top", "", f.StateFile()), "150");

  // b dragged above a's middle (but below c's) moves before a.
  b->move(540, 80);
  ArrangeDockedPanels(bar, b, TRect{0, 0, 640, 480});
  EXPECT_EQ(bar.Panels, (std::vector<TFrmSkin*>{c, b, a}));
  EXPECT_EQ(a->pos(), QPoint(540, 150));
  // c dragged off the side bar goes to the end.
  c->move(10, 40);
  // Arranged again with c as the dragged panel: its x of 10 is outside the bar, so its height of
  // 40 no longer earns it the first place.
  ArrangeDockedPanels(bar, c, TRect{0, 0, 640, 480});
  EXPECT_EQ(bar.Panels, (std::vector<TFrmSkin*>{b, a, c}));

  UndockPanel(bar, a);
  EXPECT_EQ(bar.Panels, (std::vector<TFrmSkin*>{b, c}));
}

TEST(FormSkinTest, APanelWithNothingToDrawTakesNoInputAndItsSkinIsLogged) {
  // The first skin holds zero bytes, so its length of 16 is passed along; without it the string
  // would end after the first 8 bytes.
  struct Case {
    const char* name;
    std::string skin;
  } cases[] = {
      {"a skin that cannot be read as one", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
      {"an empty file", ""},
      {"no width", "[system]\r\nWidth=0\r\nHeight=50\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPanelFixture f;
    const TLogToFile log;
    f.WriteSkin("bad/bad.ini", c.skin);
    // The opening succeeds and the panel exists. It has an empty input region, so that an
    // invisible window does not catch clicks, and the log says why nothing is seen.
    ASSERT_TRUE(OpenSkin("bad/bad.ini", false));
    const TFrmSkin* panel = f.Panel("bad\\bad.ini");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->InputRegion().isEmpty());
    EXPECT_TRUE(log.WaitFor("Skin unreadable or without anything to draw"));
  }
}

}  // namespace
