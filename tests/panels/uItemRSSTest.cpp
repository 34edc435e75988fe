/*
 * Checks the RSS board item from the feed file to drawn rows, hints and opened links. Most tests
 * write a cache feed, then the skin, then create and paint the item; the rows are taken from the
 * feed at a load, so the order matters. Titles stay raw in the rows and are decoded for display,
 * while hints and double clicks map a panel point to one drawn row. The panel test adds a local
 * HTTP peer and checks that a download replaces the cached rows.
 */
#include <gtest/gtest.h>

#include "panels/FormSkin.h"
#include "panels/uItemRSS.h"
#include "panels/uPanelGlobals.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/xml/SimpleXml.h"
#include "tests/HttpPeer.h"
#include "tests/panels/EventBoardTestSupport.h"
#include "tests/panels/PanelTestSupport.h"

namespace {

struct TFeedItem {
  std::string Title, Link, Description;
};

// Fields are inserted unescaped, so a caller may pass entities or CDATA but must itself write a
// bare ampersand as a reference.
std::string FeedOf(const std::vector<TFeedItem>& Items) {
  std::string feed = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<rss><channel><title>c</title>\r\n";
  for (const TFeedItem& i : Items)
    feed += "<item><title>" + i.Title + "</title><link>" + i.Link + "</link><description>" + i.Description +
            "</description></item>\r\n";
  return feed + "</channel></rss>\r\n";
}

std::vector<TFeedItem> Numbered(int Count) {
  std::vector<TFeedItem> items;
  for (int i = 0; i < Count; ++i) items.push_back({"t" + IntToStr(i), "http://feed/" + IntToStr(i), "d" + IntToStr(i)});
  return items;
}

// An RSS item at (10, 10) on the vertical board of 100 x 60: the title
// piece rows 0..19, the row piece 20..37 (rows at y 30, 48, 66, ...), the
// end piece 38..59. Its cache file is the skin's ".xml" twin.
class ItemRSSTest : public ::testing::Test {
 protected:
  ItemRSSTest() : skin_(Skin("")) {}

  static std::string Skin(const std::string& Keys, const std::string& System = "") {
    return "[system]\r\n" + System + BoardKeys("rss") + Keys;
  }
  void WriteFeed(const std::vector<TFeedItem>& Items, const std::string& Name = "skin.xml") const {
    WriteBytes(skin_ / Name, FeedOf(Items));
  }
  // The item of the skin, painted once on a 200 x 400 bitmap.
  std::unique_ptr<TItemRSS> Painted(const std::string& Keys = "", const std::string& System = "") {
    // Rewriting the ini file lets one fixture run many cases, but the other files of the skin, the
    // feed among them, stay from case to case.
    WriteBytes(skin_.IniFile(), Skin(Keys, System));
    WriteBoard(skin_);
    auto item = skin_.Create<TItemRSS>("Item1", 200, 400);
    picture_ = PaintItem(*item, 200, 400);
    return item;
  }
  static std::vector<std::string> Titles(const TItemRSS& Item) {
    std::vector<std::string> titles;
    for (const TRssRec& r : Item.RssRows) titles.push_back(r.Title);
    return titles;
  }

  TSkinFixture skin_;
  std::unique_ptr<gdiplus::TGPBitmap> picture_;
};

// A limit below 1 counts as 1 and a missing key as 15, but an empty feed still has no row. With 10
// items and MaxRows=3 the rows are t0 to t2.
TEST_F(ItemRSSTest, MaxRowsBoundsTheRowsAndAtLeastOneIsDrawn) {
  struct Case {
    const char* keys;
    int items, rows;
  } cases[] = {
      {"MaxRows=3\r\n", 10, 3}, {"MaxRows=0\r\n", 10, 1}, {"MaxRows=-2147483648\r\n", 10, 1}, {"", 20, 15},
      {"MaxRows=15\r\n", 2, 2}, {"MaxRows=3\r\n", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keys) + IntToStr(c.items));
    WriteFeed(Numbered(c.items));
    auto item = Painted(c.keys);
    ASSERT_EQ(int(item->RssRows.size()), c.rows);
    if (c.rows > 0) {
      EXPECT_EQ(item->RssRows.back().Title, "t" + IntToStr(c.rows - 1));
    }
    EXPECT_EQ(item->Bounds.Bottom, 10 + 20 + 18 * c.rows + 22);
    // RssArea counts from the item's corner, not the panel's: three rows give 0, 20, 100, 74,
    // while on the picture they start at y 30.
    const TRect area = item->RssArea;
    EXPECT_EQ(std::vector<int>({area.Left, area.Top, area.Right, area.Bottom}),
              std::vector<int>({0, 20, 100, 20 + 18 * c.rows}));
    // With three rows y 83 is green and y 84 blue; without rows y 29 still belongs to the title
    // piece, which has no green.
    EXPECT_EQ(picture_->GetPixel(50, 30 + 18 * c.rows - 1) >> 8 & 0xFF, c.rows > 0 ? 255u : 0u);  // the last row piece
    EXPECT_EQ(picture_->GetPixel(50, 30 + 18 * c.rows) & 0xFF, 255u);  // the end piece follows
  }
}

TEST_F(ItemRSSTest, WithoutAFeedOnlyTheTitleAndTheEndPieceAreDrawn) {
  // The empty entry means no file and has to come first, since a file written later stays in the
  // skin. The other two are an unclosed document and an item outside a channel.
  for (const char* cache : {"", "<rss><channel>", "<rss><item><title>x</title></item></rss>"}) {
    SCOPED_TRACE(cache);
    if (*cache) WriteBytes(skin_ / "skin.xml", cache);
    auto item = Painted("", "RSSTitle=News\r\n");
    EXPECT_TRUE(item->RssRows.empty());
    EXPECT_EQ(item->Bounds.Bottom, 10 + 20 + 22);
    EXPECT_EQ(item->FeedTitle, "News");
    EXPECT_TRUE(SamePixels(*picture_, *DrawSections(*item, {{"News" + GetLangString("rsColon"), {}}}, 200, 400)));
  }
}

TEST_F(ItemRSSTest, RowsShowTitlesWithoutEscapedTagsAndWithReferencesDecoded) {
  WriteFeed({{"&lt;b&gt;word&lt;/b&gt;", "", ""},
             {"&lt;b&gt;Title rest", "", ""},
             {"&lt;i&gt;x&lt;/i&gt; &lt;b&gt;y&lt;/b&gt;", "", ""},
             {"a &gt; b &lt; c &amp; d&nbsp;&#x41;&#66;", "", ""},
             {"<![CDATA[one<br>two]]>", "", ""}});
  auto item = Painted();
  // At most two tags go: the third title loses its i pair and keeps the b pair. In the fourth the
  // signs are in the wrong order for a tag, so both remain, and the br in CDATA becomes a line
  // break.
  const std::vector<std::string> shown = {"word", "Title rest", "x <b>y</b>", "a > b < c & d AB", "one\r\ntwo"};
  EXPECT_EQ(item->ShownTitles, shown);
  EXPECT_EQ(Titles(*item)[0], "&lt;b&gt;word&lt;/b&gt;");  // rows keep the titles as read
  EXPECT_TRUE(SamePixels(*picture_, *DrawSections(*item, {{"RSS" + GetLangString("rsColon"), shown}}, 200, 400)));
}

TEST(ItemRSSEntitiesTest, ReferencesDecodeIntoGbkOrStayAsWritten) {
  struct Case {
    const char* text;
    const char* want;
  } cases[] = {
      {"&lt;&gt;&amp;&quot;&apos;&nbsp;", "<>&\"' "},
      {"&#20013;&#x4E2D;&#X4e2d;", "中中中"},
      {"&mdash;&hellip;&ldquo;x&rdquo;", "—…“x”"},
      {"&#128512; &#0; &#xD800; &#99999999999; &#x;", "&#128512; &#0; &#xD800; &#99999999999; &#x;"},
      {"&unknown; &LT; AT&T & ;&amp", "&unknown; &LT; AT&T & ;&amp"},
      {"&amp;lt;", "&lt;"},
      {"中&amp;文", "中&文"},
  };
  // Decoding is a single pass, so &amp;lt; ends as &lt; and is not decoded again. Names are
  // case-sensitive and need their semicolon, the x of a hex number may be a capital, and a number
  // that gives no usable character keeps its text.
  for (const Case& c : cases) EXPECT_EQ(xml::DecodeReferences(c.text), c.want) << c.text;
  EXPECT_EQ(RssShownTitle("&lt;a&gt;&lt;b&gt;&lt;c&gt;d"), "<c>d");
}

TEST_F(ItemRSSTest, HintsNameTheRowUnderThePoint) {
  // The second description is decoded once and keeps its tag in the hint, unlike a leading tag in
  // a title.
  WriteFeed({{"first", "http://1/", "one"}, {"second", "http://2/", "two &lt;b&gt; &amp;amp;"}});
  auto item = Painted();
  struct Case {
    // Points are in panel coordinates; 109, 65 is the last pixel of the second row, from 10 + 100
    // - 1 and 48 + 18 - 1. Row keys begin with Rss_, while points off the rows give RSS_.
    TPoint pt;
    std::string key, hint;
  } cases[] = {
      {{50, 31}, "Rss_first", "one"},
      {{50, 50}, "Rss_second", "two <b> &amp;"},
      {{109, 65}, "Rss_second", "two <b> &amp;"},
      {{50, 66}, "RSS_", "board hint"},  // the end piece
      {{50, 90}, "RSS_", "board hint"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + " " + IntToStr(c.pt.Y));
    std::string key, hint;
    item->GetHint(c.pt, key, hint);
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(hint, c.hint);
  }
}

// The link is trimmed and decoded, and opened only with an http or https scheme in either letter
// case; row h decodes to a file address and stays shut. A row with a blank title opens nothing,
// even with a web link.
TEST_F(ItemRSSTest, ADoubleClickOpensTheRowsWebLinkOnly) {
  struct Case {
    TFeedItem feed;
    const char* opened;  // nullptr: nothing
  } cases[] = {
      {{"a", "http://feed/a", ""}, "http://feed/a"},
      {{"b", "HTTPS://feed/b", ""}, "HTTPS://feed/b"},
      {{"c", "\r\n  http://feed/c  \r\n", ""}, "http://feed/c"},
      {{"d", "http://feed/?x=1&amp;y=2", ""}, "http://feed/?x=1&y=2"},
      {{"e", "file:///etc/passwd", ""}, nullptr},
      {{"f", "/usr/bin/xterm", ""}, nullptr},
      {{"g", "javascript:alert(1)", ""}, nullptr},
      {{"h", "&#x66;ile:///etc/passwd", ""}, nullptr},
      {{"  ", "http://feed/untitled", ""}, nullptr},
      {{"a", "http://feed/a-again", ""}, "http://feed/a-again"},  // the row's own link
  };
  std::vector<TFeedItem> items;
  for (const Case& c : cases) items.push_back(c.feed);
  WriteFeed(items);
  auto item = Painted("MaxRows=20\r\n");
  ASSERT_EQ(item->RssRows.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    TRecordingOpener opener;
    // The click hits the middle of row i: row 0 spans y 30..47 and is hit at 39, row 1 at 57.
    item->DblClick({60, 10 + 20 + 18 * int(i) + 9});
    EXPECT_EQ(opener.Opened, cases[i].opened ? std::vector<std::string>{cases[i].opened} : std::vector<std::string>{});
  }
}

TEST_F(ItemRSSTest, ARowPieceWithoutSizeHasNoRows) {
  WriteFeed(Numbered(3));
  struct Case {
    const char* rect;
    const char* itemRect;
  } cases[] = {{"10/10/100/60/0/0", "0/20/100/0"}, {"10/10/100/60/0/1", "0/20/0/18"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.itemRect);
    WriteBytes(skin_.IniFile(), std::string("[system]\r\n[Item1]\r\nType=rss\r\nRect=") + c.rect +
                                    "\r\nBitmapName=board.png\r\nItemRect=" + c.itemRect + "\r\n");
    auto item = skin_.Create<TItemRSS>("Item1", 200, 400);
    PaintItem(*item, 200, 400);
    // The feed is still read, but a row piece without height or width covers no pixel, so no point
    // may resolve to a row.
    ASSERT_EQ(item->RssRows.size(), 3u);
    TRecordingOpener opener;
    for (int at : {10, 30, 31, 50, 100}) {
      std::string key, hint;
      item->GetHint({at, at}, key, hint);
      EXPECT_EQ(key, "RSS_") << at;
      item->DblClick({at, at});
    }
    EXPECT_TRUE(opener.Opened.empty());
  }
}

TEST_F(ItemRSSTest, ClassTableOneNamesTheCacheFileElseTheSkinsXmlTwin) {
  WriteFeed({{"twin", "", ""}});
  WriteFeed({{"linked", "", ""}}, "feed.xml");
  // The file exists, so the empty result for ../outside.xml comes from its place outside the skin.
  WriteBytes(skin_ / "../outside.xml", FeedOf({{"outside", "", ""}}));
  struct Case {
    // Of the values tried, only 1 makes RssLink the file name; yes counts as not set. With 1 there
    // is no falling back: a missing or refused name gives no rows although the twin lies ready.
    const char* system;
    std::vector<std::string> titles;
  } cases[] = {
      {"ClassTable=1\r\nRssLink=feed.xml\r\n", {"linked"}},
      {"ClassTable=1\r\nRssLink=FEED.XML\r\n", {"linked"}},
      {"ClassTable=0\r\nRssLink=feed.xml\r\n", {"twin"}},
      {"ClassTable=yes\r\nRssLink=feed.xml\r\n", {"twin"}},
      {"RssLink=feed.xml\r\n", {"twin"}},
      {"ClassTable=1\r\nRssLink=../outside.xml\r\n", {}},
      {"ClassTable=1\r\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.system);
    EXPECT_EQ(Titles(*Painted("", c.system)), c.titles);
  }
}

TEST_F(ItemRSSTest, EachLoadReadsTheCacheFileAgain) {
  WriteFeed({{"old", "", ""}});
  auto item = Painted();
  EXPECT_EQ(Titles(*item), std::vector<std::string>{"old"});
  WriteFeed({{"new", "", ""}, {"newer", "", ""}});
  PaintItem(*item, 200, 400);
  EXPECT_EQ(Titles(*item), std::vector<std::string>{"old"});  // the rows change only with a load
  item->LoadFromSkin();
  PaintItem(*item, 200, 400);
  EXPECT_EQ(Titles(*item), (std::vector<std::string>{"new", "newer"}));
  // A cache file that is gone leaves the feed last read.
  DeleteFile(skin_ / "skin.xml");
  item->LoadFromSkin();
  PaintItem(*item, 200, 400);
  EXPECT_EQ(Titles(*item), (std::vector<std::string>{"new", "newer"}));
}

// A panel "feed\feed.ini" whose RSS item shows the feed of a local peer.
TEST(ItemRSSPanelTest, ADownloadRefreshesThePanelsRssItems) {
  const char* utf8Title = "\xE4\xB8\xAD\xE6\x96\x87";  // "中文"
  THttpPeer peer;
  peer.Page("/feed", "\xEF\xBB\xBF" + FeedOf({{utf8Title, "http://feed/1", ""}}));
  peer.Start();
  TPanelFixture f;
  // Without ClassTable the address in RssLink serves only the download; the rows come from
  // feed.xml beside the ini file.
  f.WriteSkin("feed/feed.ini", "[system]\r\nWidth=120\r\nHeight=80\r\nRssLink=" + peer.Url("/feed") + "\r\n" +
                                   BoardKeys("rss") + "[Item2]\r\nType=fill\r\nRect=0/0/1/1\r\n");
  f.WriteSkin("feed/feed.xml", FeedOf({{"old", "", ""}}));
  ASSERT_TRUE(OpenSkin("feed/feed.ini", false));
  TFrmSkin* panel = f.Panel("feed\\feed.ini");
  ASSERT_NE(panel, nullptr);
  // The raw pointer is read again after the download, so a refresh has to reload the item in
  // place, not replace it.
  auto* item = dynamic_cast<TItemRSS*>(panel->Items[0].second.get());
  ASSERT_NE(item, nullptr);
  ASSERT_EQ(item->RssRows.size(), 1u);
  EXPECT_EQ(item->RssRows[0].Title, "old");

  g_FillCalls.clear();
  RequestRssDownload(*item);
  EXPECT_TRUE(ProcessEventsUntil([&] { return !item->RssRows.empty() && item->RssRows[0].Title == "中文"; }, 20000));
  // Item2 is no RSS item but is loaded too, exactly once, so the refresh reaches beyond the item
  // that asked for it.
  EXPECT_EQ(std::count(g_FillCalls.begin(), g_FillCalls.end(), "Load Item2"), 1);
  EXPECT_EQ(peer.Requests().size(), 1u);
  // Downloads stop before the peer and the panel fixture, both locals, are destroyed.
  StopRssDownloads();
}

}  // namespace
