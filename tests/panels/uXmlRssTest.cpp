/*
 * Tests reading RSS files and downloading feeds into a cache file. The reading tests assemble a
 * feed from small text helpers, write it to a temp folder, load it and walk its items with
 * ForEachItem and ReadRssItem. The download tests point the global g_SkinsPath at a temp folder,
 * register pages on a local web peer, start it, and compare the cache file with what was there
 * before. Downloads run on their own threads, so the tests process events until a thread has
 * finished.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <vector>

#include "panels/uPanelGlobals.h"
#include "panels/uXmlRss.h"
#include "platform/rtl/Files.h"
#include "tests/HttpPeer.h"
#include "tests/TestSupport.h"

namespace {

// "中文" in UTF-8; the literal "中文" of this file is GBK.
const char* const kUtf8Chinese = "\xE4\xB8\xAD\xE6\x96\x87";

// With an empty Declaration the text begins with a line break, so those cases also cover a leading
// empty line. Line ends are CR LF throughout, including the last, so a download stores this text
// byte for byte.
std::string Feed(const std::string& Items, const std::string& Declaration = "<?xml version=\"1.0\"?>") {
  return Declaration + "\r\n<rss version=\"2.0\"><channel><title>T</title>" + Items + "</channel></rss>\r\n";
}

// Nothing is escaped, so a caller can pass references or markup and have them stand in the file
// exactly as given.
std::string Item(const std::string& Title, const std::string& Link = "http://a/", const std::string& Description = "") {
  return "<item><title>" + Title + "</title><link>" + Link + "</link><description>" + Description +
         "</description></item>";
}

// The titles of the reader's items in document order.
std::vector<std::string> Titles(const TRssXml& Reader) {
  std::vector<std::string> titles;
  Reader.ForEachItem([&](const xml::TXmlElem& Elem) {
    // A fresh record for each item keeps one item's text from showing up in the next. Returning
    // true continues the walk.
    TRssRec rec;
    ReadRssItem(&Elem, rec);
    titles.push_back(rec.Title);
    return true;
  });
  return titles;
}

TEST(XmlRssTest, LoadDecodesByTheDeclarationAndSkipsLeadingEmptyLines) {
  // Bytes that are not valid UTF-8 and carry no declaration are read as GBK. Element names differ
  // in strictness: "channel" matches in any case, "item" in lower case alone. A document without a
  // channel still counts as loaded, with no items.
  struct Case {
    const char* name;
    std::string file;
    bool loaded;
    std::vector<std::string> titles;
  } cases[] = {
      {"utf-8 with a byte-order mark",
       "\xEF\xBB\xBF" + Feed(Item(kUtf8Chinese), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
       true,
       {"中文"}},
      {"utf-8 without a declaration", Feed(Item(kUtf8Chinese), ""), true, {"中文"}},
      {"gbk declared gb2312", Feed(Item("中文"), "<?xml version=\"1.0\" encoding=\"gb2312\"?>"), true, {"中文"}},
      {"undeclared bytes that are no utf-8", Feed(Item("中文"), ""), true, {"中文"}},
      {"empty lines first", "\r\n\n\r\n" + Feed(Item("a") + Item("b")), true, {"a", "b"}},
      {"only empty lines", "\r\n\r\n\n", false, {}},
      {"an empty file", "", false, {}},
      {"capital Item is no item", Feed(Item("a") + "<Item><title>b</title></Item>" + Item("c")), true, {"a", "c"}},
      {"channel in any case", "<rss><CHANNEL>" + Item("a") + "</CHANNEL></rss>", true, {"a"}},
      {"any root", "<feed><channel>" + Item("a") + "</channel></feed>", true, {"a"}},
      {"no channel", "<rss><item><title>a</title></item></rss>", true, {}},
      {"not well-formed", "<rss><channel>" + Item("a"), false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    WriteBytes(dir / "feed.xml", c.file);
    TRssXml reader;
    EXPECT_EQ(reader.Load(dir / "feed.xml"), c.loaded);
    EXPECT_EQ(reader.Loaded(), c.loaded);
    // The name is kept for failed loads too, so it says what was asked for, not what was read.
    EXPECT_EQ(reader.FileName(), dir / "feed.xml");
    EXPECT_EQ(Titles(reader), c.titles);
    EXPECT_EQ(reader.ItemCount(), int(c.titles.size()));
    EXPECT_EQ(reader.CountItems(), int(c.titles.size()));
  }
}

TEST(XmlRssTest, AFailedLoadDropsTheItemsOfTheLastOne) {
  const TempDir dir;
  WriteBytes(dir / "good.xml", Feed(Item("a")));
  WriteBytes(dir / "bad.xml", "<rss>");
  TRssXml reader;
  ASSERT_TRUE(reader.Load(dir / "good.xml"));
  for (const std::string& name : {dir / "bad.xml", dir / "missing.xml"}) {
    SCOPED_TRACE(name);
    // Loaded again in each round, so both failures start from a reader that holds an item.
    ASSERT_TRUE(reader.Load(dir / "good.xml"));
    EXPECT_FALSE(reader.Load(name));
    EXPECT_EQ(reader.CountItems(), 0);
    EXPECT_EQ(reader.GetItemByTitle("a").Link, "");
  }
}

TEST(XmlRssTest, ReadRssItemTakesSectionsAndKeepsReferencesAsWritten) {
  // In a description outside a section &lt;, &gt; and &nbsp; are replaced in any case, while &amp;
  // stays as written. Titles and sections keep their references, but a <br> in a section becomes
  // CR LF.
  struct Case {
    const char* name;
    std::string item;
    TRssRec want;
  } cases[] = {
      {"plain", Item("t", "http://x/", "d"), {"t", "http://x/", "d"}},
      {"title and link in sections with <br>",
       "<item><title><![CDATA[one<br>two<BR>three]]></title><link><![CDATA[http://x/]]></link></item>",
       {"one\r\ntwo\r\nthree", "http://x/", ""}},
      {"the three references of a description",
       Item("t", "l", "&lt;b&gt;bold&lt;/B&gt;&NBSP;x&amp;y"),
       {"t", "l", "<b>bold</B> x&amp;y"}},
      {"references of a title stay", Item("&lt;b&gt;a&amp;b&#65;", "l"), {"&lt;b&gt;a&amp;b&#65;", "l", ""}},
      {"a description section keeps its references",
       "<item><description><![CDATA[a&lt;<br>b]]></description></item>",
       {"", "", "a&lt;\r\nb"}},
      {"children in any case", "<item><TITLE>t</TITLE><Link>l</Link></item>", {"t", "l", ""}},
      {"missing children", "<item/>", {"", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    WriteBytes(dir / "feed.xml", Feed(c.item));
    TRssXml reader;
    ASSERT_TRUE(reader.Load(dir / "feed.xml"));
    // Old text in the fields proves that a missing child empties its field instead of leaving it.
    TRssRec rec{"old", "old", "old"};
    reader.ForEachItem([&](const xml::TXmlElem& Elem) {
      ReadRssItem(&Elem, rec);
      // False ends the walk after the first item.
      return false;
    });
    EXPECT_EQ(rec.Title, c.want.Title);
    EXPECT_EQ(rec.Link, c.want.Link);
    EXPECT_EQ(rec.Description, c.want.Description);
  }
  // A null element leaves the record as it was.
  TRssRec untouched{"a", "b", "c"};
  ReadRssItem(nullptr, untouched);
  EXPECT_EQ(untouched.Title + untouched.Link + untouched.Description, "abc");
}

TEST(XmlRssTest, EntitiesOfTheDocumentTypeAreNotExpanded) {
  const TempDir dir;
  // The document type has to precede the root element, so the declaration is written here and Feed
  // gets an empty one.
  WriteBytes(dir / "feed.xml", "<?xml version=\"1.0\"?>\r\n<!DOCTYPE rss [<!ENTITY boom \"BOOM\">]>\r\n" +
                                   Feed(Item("&boom;&boom;"), ""));
  TRssXml reader;
  ASSERT_TRUE(reader.Load(dir / "feed.xml"));
  EXPECT_EQ(Titles(reader), std::vector<std::string>{"&boom;&boom;"});
}

TEST(XmlRssTest, GetItemByTitleTakesTheLastExactMatch) {
  const TempDir dir;
  WriteBytes(dir / "feed.xml",
             Feed(Item("a", "http://1/") + Item("b", "http://2/", "d2") + Item("a", "http://3/", "d3") +
                  "<Item><title>a</title><link>http://4/</link></Item>"));
  TRssXml reader;
  EXPECT_EQ(reader.GetItemByTitle("a").Link, "");  // nothing loaded
  ASSERT_TRUE(reader.Load(dir / "feed.xml"));
  struct Case {
    const char* title;
    TRssRec want;
  } cases[] = {{"a", {"a", "http://3/", "d3"}}, {"b", {"b", "http://2/", "d2"}}, {"A", {}}, {"", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const TRssRec rec = reader.GetItemByTitle(c.title);
    EXPECT_EQ(rec.Title, c.want.Title);
    EXPECT_EQ(rec.Link, c.want.Link);
    EXPECT_EQ(rec.Description, c.want.Description);
  }
}

// --- Downloads ---

const char* const kOldCache = "old cache";

// A skins folder "skins/" with the cache file "feed/feed.xml" holding
// kOldCache, and a web peer with the feeds of the cases.
class RssDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedSkinsPath_ = g_SkinsPath;
    g_SkinsPath = Skins();
    ForceDirectories(Skins() + "feed");
    WriteBytes(Cache(), kOldCache);
  }
  // Downloads are stopped first, while the peer, the temp folder and the redirected path are still
  // in place.
  void TearDown() override {
    StopRssDownloads();
    g_SkinsPath = savedSkinsPath_;
  }

  std::string Skins() const { return root_ / "skins/"; }
  std::string Cache() const { return Skins() + "feed/feed.xml"; }

  // One download of Url into FileName, waited for to its end.
  void Download(const std::string& Url, const std::string& FileName) {
    // Stays false for the whole download. It is declared before the thread, which refers to it,
    // and so outlives it.
    const std::atomic<bool> stop{false};
    TGetRSSThread thread({Url, FileName, "feed\\feed.ini"}, stop);
    EXPECT_TRUE(ProcessEventsUntil([&] { return thread.Finished(); }, 20000));
  }

  TempDir root_;
  THttpPeer peer_;

 private:
  std::string savedSkinsPath_;
};

TEST_F(RssDownloadTest, OnlyAWholeFeedThatIsNotBlankReplacesTheCache) {
  const std::string feed = Feed(Item("a"));
  // The two tags take 5 + 6 = 11 characters, so the body is exactly MaxRssFeedBytes long. One more
  // byte is refused. The limit applies to the body received, since the saved file is two bytes
  // longer.
  const std::string limit = "<rss>" + std::string(MaxRssFeedBytes - 11, 'x') + "</rss>";
  struct Case {
    const char* path;
    std::string body;
    int status;
    // Each kind of line break is stored as CR LF and the last line gets one if it had none:
    // "a\nb\rc\r\n" becomes three CR LF lines. A byte-order mark is kept.
    std::string saved;
  } cases[] = {
      {"/feed", "\xEF\xBB\xBF<?xml?>\n<rss>\n</rss>", 200, "\xEF\xBB\xBF<?xml?>\r\n<rss>\r\n</rss>\r\n"},
      {"/lines", "a\nb\rc\r\n", 200, "a\r\nb\r\nc\r\n"},
      {"/empty", "", 200, kOldCache},
      {"/blank", " \r\n\t \n", 200, kOldCache},
      {"/missing", feed, 404, kOldCache},
      {"/error", feed, 500, kOldCache},
      {"/oversized", limit + "x", 200, kOldCache},
      {"/limit", limit, 200, limit + "\r\n"},
  };
  for (const Case& c : cases) peer_.Page(c.path, c.body, c.status);
  peer_.Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Put back before each download, so that a refused feed is recognised by the old text.
    WriteBytes(Cache(), kOldCache);
    Download(peer_.Url(c.path), Cache());
    const std::string saved = ReadBytes(Cache());
    // Comparing the size and then a bool keeps the whole feed text out of a failure message.
    EXPECT_EQ(saved.size(), c.saved.size());
    EXPECT_TRUE(saved == c.saved);
  }
  // One request per case: an error status or a refused body is not tried again.
  EXPECT_EQ(peer_.Requests().size(), std::size(cases));
}

TEST_F(RssDownloadTest, TheCacheFileStaysInsideTheSkinsFolder) {
  peer_.Page("/feed", Feed(Item("a")));
  peer_.Start();
  // The link lies inside the skins folder but leads out of it, so checking the name alone would
  // not be enough.
  std::filesystem::create_symlink(root_ / "escape.xml", Skins() + "feed/link.xml");
  // Refused are paths outside the folder, the link, an empty name and a folder. A relative name
  // counts from the skins folder, so "feed/feed.xml" is the cache file itself.
  struct Case {
    std::string name;
    bool saved;
  } cases[] = {
      {root_ / "escape.xml", false}, {"../escape.xml", false}, {"feed/link.xml", false}, {"", false},
      {Skins() + "feed", false},     {"feed/feed.xml", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(Cache(), kOldCache);
    Download(peer_.Url("/feed"), c.name);
    EXPECT_FALSE(FileExists(root_ / "escape.xml"));
    EXPECT_EQ(ReadBytes(Cache()) != kOldCache, c.saved);
  }
  // The address is fetched even when the file name is then refused.
  EXPECT_EQ(peer_.Requests().size(), std::size(cases));
}

TEST_F(RssDownloadTest, AnAddressHoldingParameterTextIsFetchedAsItStands) {
  peer_.Page("/feed", Feed(Item("a")));
  peer_.Start();
  // The / binds before the +, so the full path of escape.xml ends up inside the query. The text
  // after each semicolon must neither change the cache file nor be cut from the request.
  const std::string target = "/feed?x=1;FileName=" + root_ / "escape.xml" + ";SkinName=other";
  Download(peer_.Url(target), Cache());
  EXPECT_FALSE(FileExists(root_ / "escape.xml"));
  EXPECT_EQ(ReadBytes(Cache()), Feed(Item("a")));
  ASSERT_EQ(peer_.Requests().size(), 1u);
  EXPECT_EQ(peer_.Requests()[0].Target, target);
}

TEST_F(RssDownloadTest, AHeldFeedIsWaitedFor) {
  peer_.HeldPage("/held", Feed(Item("late")));
  peer_.Start();
  const std::atomic<bool> stop{false};
  TGetRSSThread thread({peer_.Url("/held"), Cache(), "feed\\feed.ini"}, stop);
  // Once the request has arrived the thread is known to be waiting for the answer; before that,
  // "not finished" would prove little.
  ASSERT_TRUE(peer_.WaitForRequests(1));
  EXPECT_FALSE(thread.Finished());
  EXPECT_EQ(ReadBytes(Cache()), kOldCache);
  peer_.Release();
  EXPECT_TRUE(ProcessEventsUntil([&] { return thread.Finished(); }, 20000));
  EXPECT_EQ(ReadBytes(Cache()), Feed(Item("late")));
}

TEST_F(RssDownloadTest, StoppingGivesUpHeldFeedsPromptly) {
  peer_.HeldPage("/held", Feed(Item("late")));
  peer_.Start();
  StartRssDownload({peer_.Url("/held"), Cache(), "feed\\feed.ini"});
  StartRssDownload({peer_.Url("/held"), Cache(), "feed\\feed.ini"});
  // Both downloads must be waiting on the peer, or stopping would not be tested against a blocked
  // transfer.
  ASSERT_TRUE(peer_.WaitForRequests(2));
  const auto start = std::chrono::steady_clock::now();
  StopRssDownloads();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  // Released after the stop, so an answer that comes late must not reach the cache file.
  peer_.Release();
  EXPECT_EQ(ReadBytes(Cache()), kOldCache);
}

}  // namespace
