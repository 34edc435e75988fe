/*
 * Checks how a news item takes its lines from a text file under the data folder and steps through
 * them. Each test writes its files into a data folder of its own, builds a skin with a single item
 * and drives that item through LoadFromSkin, Tick and painting. Results are read from Lines, from
 * Current and from the painted pixels.
 */
#include <gtest/gtest.h>

#include "panels/uItemNews.h"
#include "panels/uPanelGlobals.h"
#include "platform/rtl/Files.h"
#include "tests/panels/ItemsTestSupport.h"

namespace {

// A data folder "data/" of its own; the skin's news item is 100 x 20.
class ItemNewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The data path is shared by the whole process, so the old value is kept here for TearDown;
    // without that, later tests would go on using this test's folder.
    savedDataPath_ = g_DataPath;
    g_DataPath = root_ / "data/";
    ForceDirectories(g_DataPath);
  }
  void TearDown() override { g_DataPath = savedDataPath_; }

  static std::string NewsSkin(const std::string& File) {
    return "[Item1]\r\nType=news\r\nRect=0/0/100/20\r\nInterval=5\r\nFont=Arial/12/clRed/0/0/0/0\r\nNewsFile=" + File +
           "\r\n";
  }

  std::string Data(const std::string& Name) const { return root_ / "data/" + Name; }

  TempDir root_;

 private:
  std::string savedDataPath_;
};

TEST_F(ItemNewsTest, EachTickShowsTheNextLineAndTheFirstAfterTheLast) {
  WriteBytes(Data("news.txt"), "i\r\nWWW WWW\r\nii ii ii ii ii ii");
  const TSkinFixture skin(NewsSkin("news.txt"));
  auto item = skin.Create<TItemNews>("Item1", 100, 20);
  const auto first = PaintItem(*item, 100, 20);
  EXPECT_EQ(item->Interval, 5);
  ASSERT_EQ(item->Lines.Count(), 3);
  EXPECT_FALSE(Blank(*first));

  // Holds Current after the first paint and after each of the four ticks: three lines give 0, 1, 2
  // and then 0, 1 again.
  std::vector<int> shown{item->Current};
  std::vector<std::unique_ptr<gdiplus::TGPBitmap>> paints;
  for (int tick = 0; tick < 4; ++tick) {
    item->Tick();
    shown.push_back(item->Current);
    paints.push_back(PaintItem(*item, 100, 20));
  }
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 0, 1}));
  EXPECT_FALSE(SamePixels(*first, *paints[0]));
  EXPECT_FALSE(SamePixels(*paints[0], *paints[1]));
  // The third tick brings Current back to 0, so its paint must equal the first one pixel for
  // pixel.
  EXPECT_TRUE(SamePixels(*first, *paints[2]));
}

TEST_F(ItemNewsTest, AMissingFileKeepsTheLinesAndTheLineShown) {
  WriteBytes(Data("news.txt"), "a\r\nb\r\nc\r\n");
  const TSkinFixture skin(NewsSkin("news.txt"));
  auto item = skin.Create<TItemNews>("Item1", 100, 20);
  item->LoadFromSkin();
  // Leaves the first line, so that a kept position (1) can be told from a reset one (0).
  item->Tick();
  DeleteFile(Data("news.txt"));
  item->LoadFromSkin();
  EXPECT_EQ(item->Lines.Count(), 3);
  EXPECT_EQ(item->Current, 1);

  // An existing file starts again at its first line.
  WriteBytes(Data("news.txt"), "x\r\ny\r\n");
  item->LoadFromSkin();
  EXPECT_EQ(item->Lines.Text(), "x\r\ny\r\n");
  EXPECT_EQ(item->Current, 0);
}

TEST_F(ItemNewsTest, OnlyAFileInsideTheDataFolderIsRead) {
  // This file exists just above the data folder, so the cases that name it get no lines because of
  // where it lies, not because it is absent.
  WriteBytes(root_ / "news.txt", "secret\r\n");
  ForceDirectories(Data("sub"));
  WriteBytes(Data("sub/news.txt"), "inside\r\n");
  struct Case {
    std::string name;
    // Lines expected after loading; a backslash and other letter case still find sub/news.txt,
    // while a folder or an empty name gives none.
    int lines;
  } cases[] = {{"sub/news.txt", 1}, {"sub\\NEWS.TXT", 1}, {root_ / "news.txt", 0}, {"../news.txt", 0}, {"", 0},
               {"sub", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TSkinFixture skin(NewsSkin(c.name));
    auto item = skin.Create<TItemNews>("Item1", 100, 20);
    item->LoadFromSkin();
    EXPECT_EQ(item->Lines.Count(), c.lines);
  }
}

TEST_F(ItemNewsTest, WithoutLinesNothingIsDrawnAndTicksStayAtTheFirst) {
  WriteBytes(Data("empty.txt"), "");
  for (const char* name : {"empty.txt", "missing.txt"}) {
    SCOPED_TRACE(name);
    const TSkinFixture skin(NewsSkin(name));
    auto item = skin.Create<TItemNews>("Item1", 100, 20);
    EXPECT_TRUE(Blank(*PaintItem(*item, 100, 20)));
    item->Tick();
    item->Tick();
    EXPECT_EQ(item->Current, 0);
    EXPECT_TRUE(Blank(*PaintItem(*item, 100, 20)));
  }
}

}  // namespace
