/*
 * Checks the base panel item and its helpers: how the keys of a skin section become a rectangle, a
 * date, a command and a hint, and how properties set later change them. The fixture writes a skin
 * file, builds an item and names its section; a test then calls LoadFromSkin directly, or Paint,
 * which loads when a reload is due and works out the item's date again each time. The panel date,
 * the reload flag and the hooks are globals, so they are set before the call under test and put
 * back afterwards. Rectangle parsing, date shifting, rounding, the item registry and the kind set
 * are tested without the fixture.
 */
#include "panels/uItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "panels/uPanelGlobals.h"
#include "panels/uReplaceMacros.h"
#include "platform/rtl/SysUtils.h"
#include "tests/TestSupport.h"
#include "wkUnits/wkHolidays.h"

namespace {

// The date part counts whole days and the time part is a fraction of a day, so their sum is one
// moment.
TDateTime At(int y, int m, int d, int h = 0, int n = 0) { return EncodeDate(y, m, d) + EncodeTime(h, n, 0, 0); }

// A skin file with one section [Item1] holding Keys, and the panel date set.
class ItemTest : public testing::Test {
 protected:
  // The date is pinned to 15 March 2024, 9:30, so that expected dates can be written as constants.
  // The reload flag is cleared because a set flag makes Paint read the skin again, which would
  // upset the reload counts.
  void SetUp() override {
    savedDate_ = g_CurDate;
    g_CurDate = At(2024, 3, 15, 9, 30);
    g_ReloadSkins = false;
  }
  // Clearing the hooks also drops callbacks that captured a test's local variables by reference.
  // The weather hook is not reset here, so a test that replaces it has to put it back itself.
  void TearDown() override {
    g_CurDate = savedDate_;
    g_ReloadSkins = false;
    g_PanelHooks = {};
  }

  // Each call rewrites the one skin file, so an item made earlier would read the new keys at its
  // next load. The returned item has a section but no loaded keys: its fields hold their
  // construction values until LoadFromSkin or Paint runs.
  std::unique_ptr<TItem> Item(const std::string& keys, int panelWidth = 200, int panelHeight = 100) {
    WriteBytes(IniFile(), "[Item1]\r\n" + keys);
    auto item = std::make_unique<TItem>(IniFile(), panelWidth, panelHeight);
    item->SetSection("Item1");
    return item;
  }
  std::string IniFile() const { return dir_ / "skin.ini"; }

  TempDir dir_;
  TDateTime savedDate_ = 0;
};

// Counts the reloads of its keys.
class CountingItem : public TItem {
 public:
  using TItem::TItem;
  // Paint reaches the load through this virtual method, so the counter also sees the loads that
  // Paint starts by itself.
  void LoadFromSkin() override {
    TItem::LoadFromSkin();
    ++Loads;
  }
  int Loads = 0;
};

}  // namespace

// A missing field and an unreadable one differ. Without a sixth field the direction is horizontal,
// but "yes" gives false; without a seventh the draw mode is 1, but "z" gives 0. An alignment
// outside 0 to 8 becomes 0, as 12 and -1 show, while 8 is kept. The sixth field is not trimmed: "
// 1" with its leading blank reads as false.
TEST(ParseRect, FieldsAndTheirDefaults) {
  struct Case {
    const char* text;
    TRectRec expected;
  };
  const Case cases[] = {
      {"10/20", {10, 20, 0, 0, 0, true, 1}},
      {"", {0, 0, 0, 0, 0, true, 1}},
      {"   ", {0, 0, 0, 0, 0, true, 1}},
      {"0/0/0/0/0/0", {0, 0, 0, 0, 0, false, 1}},
      {"1/2/3/4/4/1/2", {1, 2, 3, 4, 4, true, 2}},
      {"1/2/3/4/12/0/0", {1, 2, 3, 4, 0, false, 0}},
      {"-5/2/30/4/8/ 1/3", {-5, 2, 30, 4, 8, false, 3}},
      {"a/2/x/4/-1/yes/z", {0, 2, 0, 4, 0, false, 0}},
      // Pixel values are kept to +-1,000,000.
      {"2147483647/-2147483648/1000001/-1000000", {1000000, -1000000, 1000000, -1000000, 0, true, 1}},
      {"999999/-999999/99999999/-99999999", {999999, -999999, 1000000, -1000000, 0, true, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const TRectRec r = ParseRectRec(c.text);
    EXPECT_EQ(r.Left, c.expected.Left);
    EXPECT_EQ(r.Top, c.expected.Top);
    EXPECT_EQ(r.Width, c.expected.Width);
    EXPECT_EQ(r.Height, c.expected.Height);
    EXPECT_EQ(r.Align, c.expected.Align);
    EXPECT_EQ(r.Horizontal, c.expected.Horizontal);
    EXPECT_EQ(r.DrawMode, c.expected.DrawMode);

    // The outputs start at values that no case expects, and the direction at the opposite of the
    // expected one, so an output that ParseRect left unwritten would show up in the comparison.
    int left = -1, top = -1, width = -1, height = -1;
    uint8_t align = 99;
    bool horizontal = !c.expected.Horizontal;
    uint16_t drawMode = 99;
    ParseRect(c.text, left, top, width, height, align, horizontal, drawMode);
    EXPECT_EQ(std::vector<int>({left, top, width, height, align, horizontal, drawMode}),
              std::vector<int>({r.Left, r.Top, r.Width, r.Height, r.Align, r.Horizontal, r.DrawMode}));
    left = top = width = height = -1;
    // This variant reads the same text but has no draw mode output; the first six fields must
    // agree with the record form.
    ParseRectNoMode(c.text, left, top, width, height, align, horizontal);
    EXPECT_EQ(std::vector<int>({left, top, width, height, align, horizontal}),
              std::vector<int>({r.Left, r.Top, r.Width, r.Height, r.Align, r.Horizontal}));
  }
}

// Units 1 to 5 are year, month, week, day and hour; 0 and 6 leave the date alone. A year or month
// step keeps the time of day and falls back to the last day of a shorter month: 31 January 2024
// 12:00 plus one month is 29 February 12:00, and 29 February 2024 plus one year is 28 February
// 2025. Hours carry into days: 30 hours after 1 January 0:00 is 2 January 6:00.
TEST(ShiftDate, UnitsAndMonthEnds) {
  struct Case {
    uint8_t unit;
    int n;
    TDateTime from, expected;
  };
  const Case cases[] = {
      {1, 1, At(2024, 2, 29, 6), At(2025, 2, 28, 6)},
      {1, -4, At(2024, 2, 29), At(2020, 2, 29)},
      {2, 1, At(2024, 1, 31, 12), At(2024, 2, 29, 12)},
      {2, -1, At(2023, 3, 31, 23, 59), At(2023, 2, 28, 23, 59)},
      {2, 13, At(2023, 12, 15), At(2025, 1, 15)},
      {2, -12, At(2024, 1, 10), At(2023, 1, 10)},
      {3, 2, At(2024, 1, 1, 8), At(2024, 1, 15, 8)},
      {4, -1, At(2024, 3, 1), At(2024, 2, 29)},
      {5, 30, At(2024, 1, 1), At(2024, 1, 2, 6)},
      {0, 5, At(2024, 1, 1), At(2024, 1, 1)},
      {6, 5, At(2024, 1, 1), At(2024, 1, 1)},
      {1, 9000, At(2024, 1, 1), At(2024, 1, 1)},  // past the calendar: unchanged
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(DateTimeToStr(c.from) + " unit " + IntToStr(c.unit) + " n " + IntToStr(c.n));
    EXPECT_EQ(CompareDateTime(ShiftDate(c.unit, c.n, c.from), c.expected), 0)
        << DateTimeToStr(ShiftDate(c.unit, c.n, c.from));
  }
}

// The constructor only stores the file name and the panel size, the latter as the extent; Width
// stays 0 until a load. Dirty and NeedReload start true so that the first paint reads the skin.
TEST_F(ItemTest, CreationSetsTheDefaults) {
  TItem item("/skins/a/skin.ini", 300, 120);
  EXPECT_TRUE(item.Dirty);
  EXPECT_TRUE(item.NeedReload);
  EXPECT_EQ(item.SectionIndex, -1);
  EXPECT_EQ(item.ExtentWidth, 300);
  EXPECT_EQ(item.ExtentHeight, 120);
  EXPECT_EQ(item.Width, 0);
  EXPECT_EQ(item.IniFile, "/skins/a/skin.ini");
  item.SetSection("Item3");
  EXPECT_EQ(item.Section, "Item3");
  // The folder keeps its closing slash, so a file name can be appended to it directly.
  EXPECT_EQ(item.SkinPath, "/skins/a/");
}

// A width or height of 0 means "up to the panel's edge": on the 200 x 100 panel, left 10 gives
// width 190 and top 20 gives height 80.
TEST_F(ItemTest, RectWithoutSizeExtendsToThePanelEdges) {
  auto item = Item("Rect=10/20\r\n");
  item->LoadFromSkin();
  EXPECT_EQ(item->Left, 10);
  EXPECT_EQ(item->Top, 20);
  EXPECT_EQ(item->Width, 190);
  EXPECT_EQ(item->Height, 80);
  EXPECT_EQ(item->Align, 0);
  EXPECT_TRUE(item->Horizontal);
  EXPECT_EQ(item->DrawMode, 1);
  EXPECT_EQ(item->Bounds.Left, 10);
  EXPECT_EQ(item->Bounds.Top, 20);
  EXPECT_EQ(item->Bounds.Right, 200);
  EXPECT_EQ(item->Bounds.Bottom, 100);

  // An absent Rect key is not the same as an empty rectangle text. The item fills the panel in
  // both directions, but Horizontal is false here, while ParseRectRec("") answers true.
  auto whole = Item("Hint=x\r\n");
  whole->LoadFromSkin();
  EXPECT_EQ(whole->Width, 200);
  EXPECT_EQ(whole->Height, 100);
  EXPECT_FALSE(whole->Horizontal);
  EXPECT_EQ(whole->DrawMode, 1);
}

TEST_F(ItemTest, LoadFromSkinReadsTheCommonKeys) {
  auto item = Item("Rect=5/6/7/8/4/1/2\r\nInterval=70000\r\nShowMode=Active Window\r\nHint=Today\r\n");
  item->LoadFromSkin();
  // The interval is kept in 16 bits, so 70000 wraps to 70000 - 65536 = 4464.
  EXPECT_EQ(item->Interval, 70000 & 0xFFFF);
  // The mode is stored in lower case, so code that compares it must use lower-case names; the hint
  // keeps its case.
  EXPECT_EQ(item->ShowMode, "active window");
  EXPECT_EQ(item->Hint, "Today");
  EXPECT_EQ(item->Width, 7);
  EXPECT_EQ(item->Align, 4);
  EXPECT_EQ(item->DrawMode, 2);
  // Right and bottom are the position plus the size: 5 + 7 = 12 and 6 + 8 = 14.
  EXPECT_EQ(item->Bounds.Right, 12);
  EXPECT_EQ(item->Bounds.Bottom, 14);
  EXPECT_EQ(item->ItemDate, g_CurDate);
}

// Enable=0 stops the load before any of these fields is written. They show zeros and an empty hint
// only because the item is new.
TEST_F(ItemTest, DisabledSectionKeepsEveryField) {
  auto item = Item("Enable=0\r\nRect=5/6/7/8\r\nInterval=3\r\nHint=x\r\n");
  item->LoadFromSkin();
  EXPECT_EQ(item->Left, 0);
  EXPECT_EQ(item->Width, 0);
  EXPECT_EQ(item->Interval, 0);
  EXPECT_EQ(item->Hint, "");
}

// The value is a unit name in any case, a slash and a count. An unknown unit is stored as 0 with
// its count, and a count that is not a number as 0; both leave the date unshifted. Without the
// slash neither field is set.
TEST_F(ItemTest, DateIntervalShiftsTheItemDateAtEveryPaint) {
  struct Case {
    const char* value;
    uint8_t unit;
    int count;
    TDateTime expected;
  };
  const Case cases[] = {
      {"month/-1", 2, -1, At(2024, 2, 15, 9, 30)},
      {"Day/2", 4, 2, At(2024, 3, 17, 9, 30)},
      {"YEAR/1", 1, 1, At(2025, 3, 15, 9, 30)},
      {"hour/x", 5, 0, At(2024, 3, 15, 9, 30)},
      {"fortnight/3", 0, 3, At(2024, 3, 15, 9, 30)},
      {"day", 0, 0, At(2024, 3, 15, 9, 30)},  // one field: ignored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    auto item = Item(std::string("Interval=0\r\nDateInterval=") + c.value + "\r\n");
    item->Paint(nullptr);
    EXPECT_EQ(item->DateUnit, c.unit);
    EXPECT_EQ(item->DateCount, c.count);
    EXPECT_EQ(CompareDateTime(item->ItemDate, c.expected), 0) << DateTimeToStr(item->ItemDate);
  }

  // The shift starts from the panel date at each paint, not from the item's previous date. The
  // first paint gives 16 March; if shifts added up, the second would give 17 March instead of
  // following the panel to 1 January 2025.
  auto item = Item("DateInterval=day/1\r\n");
  item->Paint(nullptr);
  g_CurDate = At(2024, 12, 31);  // the panel date moves: the item follows
  item->Paint(nullptr);
  EXPECT_EQ(CompareDateTime(item->ItemDate, At(2025, 1, 1)), 0);
}

TEST_F(ItemTest, ShiftedItemsRebuildTheSolarTermsUnlessTheyTickEverySecond) {
  // "m.d=name(hh:nn)": the winter solstice of 2023 falls on 12-22, of 2025 on 12-21.
  const auto solstice = [] {
    for (int i = 0; i < SolarTermList.Count(); ++i)
      if (SolarTermList[i].rfind("12.2", 0) == 0) return SolarTermList[i].substr(0, 5);
    return std::string();
  };
  g_CurDate = At(2024, 6, 1);
  // The list is shared by all items. It is first filled for 2023 because that year's solstice
  // falls on another day than the one in the shifted year 2025, so a rebuild can be seen.
  LoadSolarTermsOfYear(At(2023, 6, 1));
  ASSERT_EQ(solstice(), "12.22");

  // This item is shifted to 2025 too, but with an interval of 1 it leaves the shared list as it
  // was.
  auto everySecond = Item("Interval=1\r\nDateInterval=year/1\r\n");
  everySecond->Paint(nullptr);
  EXPECT_EQ(solstice(), "12.22");

  auto everyMinute = Item("Interval=60\r\nDateInterval=year/1\r\n");
  everyMinute->Paint(nullptr);
  EXPECT_EQ(solstice(), "12.21");
}

// A new item has NeedReload set, so its first paint loads once and clears both flags.
TEST_F(ItemTest, PaintReloadsOnlyWhenAskedAndClearsDirty) {
  WriteBytes(IniFile(), "[Item1]\r\nRect=1/2/3/4\r\n");
  CountingItem item(IniFile(), 200, 100);
  item.SetSection("Item1");
  item.Paint(nullptr);
  EXPECT_EQ(item.Loads, 1);
  EXPECT_FALSE(item.NeedReload);
  EXPECT_FALSE(item.Dirty);
  EXPECT_EQ(item.Width, 3);

  // A name the item does not know still marks it dirty. Dirty alone asks for a repaint, not for a
  // reload, so the count stays at 1 and values set by code are not overwritten from the skin.
  item.SetStrProp("anything", "x");
  EXPECT_TRUE(item.Dirty);
  item.Paint(nullptr);
  EXPECT_EQ(item.Loads, 1);

  // The global flag forces a load although the item's own NeedReload is false.
  g_ReloadSkins = true;
  item.Paint(nullptr);
  EXPECT_EQ(item.Loads, 2);
}

// The command is read from the file at each paint, even when the paint does not reload the other
// keys. That is why b.exe replaces a.exe here with no reload flag set, and why removing the key
// leaves the third double click without a command. A click never reads the file itself.
TEST_F(ItemTest, DoubleClickRunsTheCommandReadAtTheLastPaint) {
  std::vector<std::string> ran;
  g_PanelHooks.RunCommand = [&](const std::string& command) { ran.push_back(command); };
  auto item = Item("DBClick=<!Run=a.exe>\r\n");
  item->DblClick({0, 0});  // not painted yet: no command
  item->Paint(nullptr);
  item->DblClick({1, 1});
  WriteBytes(IniFile(), "[Item1]\r\nDBClick=<!Run=b.exe>\r\n");
  item->Paint(nullptr);
  item->DblClick({1, 1});
  WriteBytes(IniFile(), "[Item1]\r\n");
  item->Paint(nullptr);
  item->DblClick({1, 1});
  EXPECT_EQ(ran, std::vector<std::string>({"<!Run=a.exe>", "<!Run=b.exe>"}));

  g_PanelHooks = {};
  WriteBytes(IniFile(), "[Item1]\r\nDBClick=<!Run=c.exe>\r\n");
  item->Paint(nullptr);
  item->DblClick({1, 1});  // no hook: nothing happens
}

// Macros are filled in from the shifted item date, so 15 March less one month shows as 2024-2-15,
// without leading zeros. The key returned is the section name.
TEST_F(ItemTest, HintExpandsMacrosForTheItemDate) {
  auto item = Item("Hint=Day <#Year>-<#Month>-<#Day>\r\nDateInterval=month/-1\r\n");
  item->Paint(nullptr);
  std::string key, hint;
  item->GetHint({0, 0}, key, hint);
  EXPECT_EQ(key, "Item1");
  EXPECT_EQ(hint, "Day 2024-2-15");
  // The stored hint keeps its macros; an expanded copy written back would freeze the text at one
  // date.
  EXPECT_EQ(item->Hint, "Day <#Year>-<#Month>-<#Day>");
}

TEST_F(ItemTest, HintShowsTheWeatherAfterThePanelMacros) {
  std::vector<std::string> seen;
  // The hook records what it is given, which proves the order: <#Day> is already 15 when the
  // weather text is asked for, and the hook runs once for the one GetHint call.
  g_ExpandWeatherMacros = [&seen](const std::string& Text) {
    seen.push_back(Text);
    return ReplaceFirst("<#0TmpHigh>", Text, "31");
  };
  auto item = Item("Hint=Day <#Day>, high <#0TmpHigh>\r\n");
  item->Paint(nullptr);
  std::string key, hint;
  item->GetHint({0, 0}, key, hint);
  // The replaced hook refers to the local list, so it must be gone before the test returns. The
  // pass-through also keeps later tests free of the fake weather.
  g_ExpandWeatherMacros = [](const std::string& Text) { return Text; };
  EXPECT_EQ(hint, "Day 15, high 31");
  EXPECT_EQ(seen, std::vector<std::string>({"Day 15, high <#0TmpHigh>"}));
}

// Property names ignore case. Setting a size also updates the extent, and each change recomputes
// the edges: left 10 with width 50 ends at 60, and moving left to 5 keeps the width and ends at
// 55.
TEST_F(ItemTest, IntegerPropertiesMoveAndSizeTheBounds) {
  auto item = Item("Rect=10/20/30/40\r\n");
  item->LoadFromSkin();
  item->Dirty = false;
  item->SetIntProp("WiDtH", 50);
  EXPECT_TRUE(item->Dirty);
  EXPECT_EQ(item->Width, 50);
  EXPECT_EQ(item->ExtentWidth, 50);
  EXPECT_EQ(item->Bounds.Right, 60);
  EXPECT_EQ(item->GetIntProp("WIDTH"), 50);

  item->SetIntProp("left", 5);
  item->SetIntProp("Top", 6);
  item->SetIntProp("HEIGHT", 7);
  EXPECT_EQ(item->GetIntProp("left"), 5);
  EXPECT_EQ(item->GetIntProp("top"), 6);
  EXPECT_EQ(item->GetIntProp("height"), 7);
  EXPECT_EQ(item->ExtentHeight, 7);
  EXPECT_EQ(item->Bounds.Left, 5);
  EXPECT_EQ(item->Bounds.Right, 55);
  EXPECT_EQ(item->Bounds.Top, 6);
  EXPECT_EQ(item->Bounds.Bottom, 13);

  item->Dirty = false;
  // An unknown integer property changes no field and reads back as 0, but it still marks the item
  // dirty. Integer properties are not visible through GetStrProp, which answers with an empty
  // text.
  item->SetIntProp("depth", 9);
  EXPECT_TRUE(item->Dirty);
  EXPECT_EQ(item->GetIntProp("depth"), 0);
  EXPECT_EQ(item->GetStrProp("left"), "");
  EXPECT_EQ(item->Width, 50);
}

// Rectangles and properties at the ends of the int range, on panels of any
// size: every edge is kept within the coordinate range and sums stay ints.
TEST_F(ItemTest, HostileRectanglesAreKeptToTheCoordinateRange) {
  // Position and size are limited separately, then added. For "5/5" on the narrowest panel the
  // width would be far below the range, so it is held at -1,000,000 and the right edge is 5 -
  // 1,000,000 = -999,995. A far position without a size gets a negative width: 200 - 1,000,000 =
  // -999,800, which brings the right edge back to 200. The expression -2147483647 - 1 is the
  // smallest int.
  struct Case {
    const char* rect;
    int panelWidth, panelHeight;
    TRect bounds;
  } cases[] = {
      {"-5/7/30/40", 200, 100, {-5, 7, 25, 47}},
      {"-2147483648/-2147483648", 200, 100, {-1000000, -1000000, 0, 0}},
      {"2147483647/2147483647/2147483647/2147483647", 200, 100, {1000000, 1000000, 2000000, 2000000}},
      {"2147483647/2147483647", 200, 100, {1000000, 1000000, 200, 100}},
      {"5/5", -2147483647 - 1, 2147483647, {5, 5, -999995, 1000005}},
      {"-1000000/1000000", 2147483647, -2147483647 - 1, {-1000000, 1000000, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rect);
    auto item = Item(std::string("Rect=") + c.rect + "\r\n", c.panelWidth, c.panelHeight);
    item->LoadFromSkin();
    EXPECT_EQ((std::vector<int>{item->Bounds.Left, item->Bounds.Top, item->Bounds.Right, item->Bounds.Bottom}),
              (std::vector<int>{c.bounds.Left, c.bounds.Top, c.bounds.Right, c.bounds.Bottom}));
    // Size and edges must stay consistent after limiting, since a later property change computes
    // the edges from position and size again.
    EXPECT_EQ(item->Left + item->Width, item->Bounds.Right);
    EXPECT_EQ(item->Top + item->Height, item->Bounds.Bottom);
  }

  // A property is limited in the same way as a key: width 2147483647 becomes 1,000,000, so the
  // right edge is 10 + 1,000,000.
  struct Prop {
    const char* name;
    int value;
    TRect bounds;
  } props[] = {
      {"left", 2147483647, {1000000, 20, 1000030, 60}},  {"left", -2147483647 - 1, {-1000000, 20, -999970, 60}},
      {"top", 2147483647, {10, 1000000, 40, 1000040}},   {"width", 2147483647, {10, 20, 1000010, 60}},
      {"height", -2147483647 - 1, {10, 20, 40, -999980}},
  };
  for (const Prop& p : props) {
    SCOPED_TRACE(std::string(p.name) + " " + std::to_string(p.value));
    auto item = Item("Rect=10/20/30/40\r\n");
    item->LoadFromSkin();
    item->SetIntProp(p.name, p.value);
    EXPECT_EQ((std::vector<int>{item->Bounds.Left, item->Bounds.Top, item->Bounds.Right, item->Bounds.Bottom}),
              (std::vector<int>{p.bounds.Left, p.bounds.Top, p.bounds.Right, p.bounds.Bottom}));
    EXPECT_EQ(item->GetIntProp(p.name), std::clamp(p.value, -1000000, 1000000));
  }
}

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Huge values must be limited while
// still doubles, because converting an out-of-range double to int is undefined in C++;
// not-a-number gives 0.
TEST(RoundCoord, RoundsToTheNearestPixelWithinTheRange) {
  struct Case {
    double value;
    int expected;
  } cases[] = {{2.5, 2},          {3.5, 4},           {-2.5, -2},          {999999.6, 1000000},
               {1e300, 1000000}, {-1e300, -1000000}, {-1000000.4, -1000000}, {std::nan(""), 0}};
  for (const Case& c : cases) EXPECT_EQ(RoundCoord(c.value), c.expected) << c.value;
}

// Names are compared without case and outer blanks, so "  factoryPROBE " finds "FactoryProbe". The
// factory receives the type text from the caller, not the registered spelling, which lets one
// factory serve several types.
TEST(ItemFactory, FindsRegisteredTypesWithoutCaseAndBlanks) {
  EXPECT_EQ(FindItemClass("no such type"), nullptr);
  RegisterItemClass("FactoryProbe", {ikLabel, [](const std::string& type, const std::string& ini, int w, int h) {
                                       auto item = std::make_unique<TItem>(ini, w, h);
                                       item->Hint = type;
                                       return item;
                                     }});
  const TItemClass* found = FindItemClass("  factoryPROBE ");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Kind, ikLabel);
  const auto item = found->Create("factoryprobe", "x.ini", 11, 12);
  EXPECT_EQ(item->Hint, "factoryprobe");
  EXPECT_EQ(item->ExtentWidth, 11);

  // The entry is looked up again after this call rather than through the earlier pointer. An entry
  // may have no factory, so a caller has to test Create before calling it.
  RegisterItemClass("factoryprobe", {ikGoto, nullptr});  // a later registration replaces
  ASSERT_NE(FindItemClass("FactoryProbe"), nullptr);
  EXPECT_EQ(FindItemClass("FactoryProbe")->Kind, ikGoto);
  EXPECT_FALSE(FindItemClass("FactoryProbe")->Create);
}

// Kind 40 is dropped by Include without an error, and Contains answers false for it instead of
// mapping it onto a kind within the range.
TEST(ItemKinds, SetHoldsKindsBelow32Only) {
  TItemKinds kinds;
  kinds.Include(ikAny);
  kinds.Include(ikRSS);
  kinds.Include(40);
  EXPECT_TRUE(kinds.Contains(ikAny));
  EXPECT_TRUE(kinds.Contains(ikRSS));
  EXPECT_FALSE(kinds.Contains(ikEvent));
  EXPECT_FALSE(kinds.Contains(40));
  kinds.Clear();
  EXPECT_FALSE(kinds.Contains(ikAny));
}
