// The page buttons' key, lists and layout: the key read into the program-wide
// lists in the built-in order, written back from rows in any order, and the
// icons' places and opening page made from the lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/uPageButtons.h"
#include "tests/TestSupport.h"
#include "tests/shell/PageButtonsTestSupport.h"

namespace {

using TPlace = TPageButtonLayout::TPlace;

// The icons' pages in the built-in order of the entries.
const std::vector<int> kBuiltInPages = {11, 2, 3, 4, 9, 6, 10, 13, 5, 12, 7, 8, 14};

std::vector<std::string> StringsToVector(const TStringList& list) {
  std::vector<std::string> items;
  for (int i = 0; i < list.Count(); ++i) items.push_back(list[i]);
  return items;
}

// A count of zero or less gives an empty text.
std::string Repeat(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(PageButtonsTest, ListTextsKeepOnlyThePiecesThatASemicolonEnds) {
  struct Case {
    std::string text;
    std::vector<std::string> pieces;
  };
  // A piece counts only once its semicolon has come, so "1;0" gives just "1" and "abc" gives
  // nothing. Empty pieces stay in the list: ";;x;" gives two of them before "x", so the later
  // pieces keep their positions.
  for (const Case& c : {Case{"1;0;", {"1", "0"}}, Case{"1;0", {"1"}}, Case{"", {}}, Case{"abc", {}},
                        Case{";;x;", {"", "", "x"}}, Case{"万年历;提醒列表;", {"万年历", "提醒列表"}}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SplitPageList(c.text), c.pieces);
  }
  // Both texts must split into thirteen pieces. A last caption written without its semicolon would
  // be lost, which the check of the last piece would show.
  EXPECT_EQ(SplitPageList(MainButtonCaptionsText).size(), 13u);
  EXPECT_EQ(SplitPageList(MainButtonCaptionsText).back(), "Vellora电台");
  EXPECT_EQ(SplitPageList(MainButtonImagesText).size(), 13u);
}

TEST(PageButtonsTest, ImageNumbersChooseTheirPages) {
  std::vector<int> pages;
  for (const std::string& image : SplitPageList(MainButtonImagesText)) pages.push_back(PageOfImage(std::stoi(image)));
  EXPECT_EQ(pages, kBuiltInPages);
  // Zero is the answer for an image without a page: 1 is a gap in the numbers, and 14 lies just
  // past the last one, 13.
  for (int image : {-1, 1, 14, 99}) EXPECT_EQ(PageOfImage(image), 0) << image;
}

TEST(PageButtonsTest, TheKeyGivesTheFlagsInTheBuiltInOrderAndTheVisibleCount) {
  struct Case {
    const char* name;
    std::string key;  // "-": no key in the file
    std::string flags;
    int visible;
  };
  // Entries the key doesn't reach are shown; a piece that is there but isn't "1" hides its entry.
  // "x;;1;abc" splits into "x", "" and "1", with "abc" dropped: two entries hidden, the third
  // shown and the other ten shown by default, so 11 are visible. Flags past the thirteenth are
  // ignored.
  const std::vector<Case> cases = {
      {"no key", "-", Repeat("1", 13), 13},
      {"default", Repeat("1;", 13), Repeat("1", 13), 13},
      {"calendar off", "0;" + Repeat("1;", 12), "0" + Repeat("1", 12), 12},
      {"two flags", "1;0;", "10" + Repeat("1", 11), 12},
      {"two flags, no last ';'", "1;0", Repeat("1", 13), 13},
      {"empty", "", Repeat("1", 13), 13},
      {"damaged", "x;;1;abc", "00" + Repeat("1", 11), 11},
      {"all off", Repeat("0;", 13), Repeat("0", 13), 0},
      {"flags after the last entry", Repeat("1;", 12) + "0;1;1;", Repeat("1", 12) + "0", 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPageButtonState state;
    // The "-" case skips this call, which keeps a missing key apart from one that is present but
    // empty.
    if (c.key != "-") state.SetKey(c.key);
    LoadMainFormButtons();
    std::string flags;
    for (const TPageButton& button : MainButtons()) flags += button.Shown ? "1" : "0";
    EXPECT_EQ(flags, c.flags);
    EXPECT_EQ(g_NavVisibleCount, c.visible);
    // Hiding an entry changes only its flag: both lists hold all thirteen entries in every case.
    EXPECT_EQ(StringsToVector(*g_MainButtonCaptions), SplitPageList(MainButtonCaptionsText));
    EXPECT_EQ(StringsToVector(*g_MainButtonImages), SplitPageList(MainButtonImagesText));
  }
}

TEST(PageButtonsTest, TheDefaultKeyPlacesAllThirteenIconsFromTheCalendarDown) {
  TPageButtonState state;
  LoadMainFormButtons();
  const TPageButtonLayout layout = LayoutPageButtons(MainButtons());
  ASSERT_EQ(layout.Shown.size(), 13u);
  // Each shown icon sits 42 below the one before it, so the thirteenth is at 12 * 42 = 504.
  for (size_t i = 0; i < layout.Shown.size(); ++i) EXPECT_EQ(layout.Shown[i], (TPlace{kBuiltInPages[i], int(i) * 42}));
  EXPECT_EQ(layout.Shown.back(), (TPlace{14, 504}));
  // The opening page is one less than the first icon's page: the calendar's place names page 11
  // and the opening page is 10.
  EXPECT_EQ(layout.OpeningPage, 10);
  EXPECT_TRUE(layout.Hidden.empty());
}

TEST(PageButtonsTest, TheFirstShownEntryGivesTheOpeningPageAndHiddenOnesTakeNoPlace) {
  struct Case {
    const char* name;
    std::vector<TPageButton> rows;
    std::vector<TPlace> shown;
    int opening;
    std::vector<int> hidden;
  };
  // With the calendar hidden, page 2 moves up to 0 and the opening page is 1. With no entry shown
  // it is -1. A shown row whose image has no page goes into neither list and takes no place, so
  // page 14 starts at 0.
  const std::vector<Case> cases = {
      {"calendar off", {{false, "", 0}, {true, "", 2}, {true, "", 3}}, {{2, 0}, {3, 42}}, 1, {11}},
      {"TV guide first", {{true, "", 9}, {true, "", 0}, {false, "", 2}}, {{5, 0}, {11, 42}}, 4, {2}},
      {"none shown", {{false, "", 0}, {false, "", 13}}, {}, -1, {11, 14}},
      {"unknown image", {{true, "", 1}, {true, "", 13}}, {{14, 0}}, 13, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TPageButtonLayout layout = LayoutPageButtons(c.rows);
    EXPECT_EQ(layout.Shown, c.shown);
    EXPECT_EQ(layout.OpeningPage, c.opening);
    EXPECT_EQ(layout.Hidden, c.hidden);
  }
}

TEST(PageButtonsTest, SavingWritesTheFlagsInTheBuiltInOrderWhateverTheRowsOrder) {
  TPageButtonState state;
  state.SetKey(Repeat("1;", 13));
  LoadMainFormButtons();
  std::vector<TPageButton> rows = MainButtons();
  // The TV guide (entry 9) dragged to the top and unchecked, the trains (entry 12) unchecked.
  TPageButton tv = rows[8];
  // The row was copied before this erase. Putting it back at the top moves only the eight rows
  // that stood before it, so the trains keep index 11, as the assertion below confirms.
  rows.erase(rows.begin() + 8);
  tv.Shown = false;
  rows.insert(rows.begin(), tv);
  rows[11].Shown = false;
  ASSERT_EQ(rows[11].Image, 12);
  // Any value but zero will do here: it lets the test see that saving resets the offset.
  g_NavScrollOffset = -3;
  SaveMainFormButtons(rows);
  // The ninth and twelfth flags are 0, the two entries' built-in positions, although the TV guide
  // is now the first row.
  EXPECT_EQ(ReadBytes(g_IniFile), "[MainFormMenu]\r\nisVisible=1;1;1;1;1;1;1;1;0;1;1;0;1;\r\n");
  EXPECT_EQ(MainButtons(), rows) << "the lists keep the rows' order";
  EXPECT_EQ(g_NavVisibleCount, 11);
  EXPECT_EQ(g_NavScrollOffset, 0);
  // A restart reads the built-in order again, the two entries still hidden.
  LoadMainFormButtons();
  const TPageButtonLayout layout = LayoutPageButtons(MainButtons());
  // Pages 5 and 8 belong to images 9 and 12.
  EXPECT_EQ(layout.Hidden, (std::vector<int>{5, 8}));
  EXPECT_EQ(layout.Shown.front(), (TPlace{11, 0}));
  EXPECT_EQ(g_NavVisibleCount, 11);
}

TEST(PageButtonsTest, AnEntryMissingFromTheRowsIsWrittenHidden) {
  std::vector<TPageButton> rows;
  // The rows carry no captions, so the image number alone ties a row to its flag. Leaving out
  // image 7 clears the seventh flag and shifts none of the later ones.
  for (const std::string& image : SplitPageList(MainButtonImagesText))
    if (image != "7") rows.push_back({true, "", std::stoi(image)});
  EXPECT_EQ(MainButtonsKey(rows), "1;1;1;1;1;1;0;1;1;1;1;1;1;");
}

}  // namespace
