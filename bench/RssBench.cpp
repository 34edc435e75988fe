// The feed reader and the RSS item: TRssXml::Load of a generated 2 MB feed
// cache file (UTF-8, as feeds mostly are, and GBK as declared), and the RSS
// item's paint of 15 rows on its list board.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QImage>
#include <climits>
#include <cstdint>

#include "bench/BenchMain.h"
#include "panels/uItemRSS.h"
#include "panels/uXmlRss.h"
#include "platform/gdiplus/GdiPlus.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"

namespace {

std::string g_Folder;

// A feed of Items items, or of as many as make it Bytes long: each with a
// Chinese title, a link and a description holding references, as news
// feeds carry them.
std::string MakeFeed(size_t Bytes, int Items, bool Utf8) {
  const auto text = [Utf8](const std::string& Gbk) { return Utf8 ? GbkToUtf8(Gbk) : Gbk; };
  std::string feed =
      Utf8 ? "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n" : "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n";
  feed += "<rss version=\"2.0\">\r\n<channel>\r\n<title>" + text("新闻") + "</title>\r\n";
  for (int i = 0; feed.size() < Bytes && i < Items; ++i) {
    const std::string n = IntToStr(i);
    feed += "<item>\r\n<title>" + text("第" + n + "条新闻：今日要闻") + " &lt;b&gt;" + n + "&lt;/b&gt;</title>\r\n";
    feed += "<link>http://news.example.com/a/" + n + "?from=rss&amp;id=" + n + "</link>\r\n";
    feed += "<description><![CDATA[" + text("这是第" + n + "条新闻的摘要，") + "<br>" +
            text("内容包括天气、交通和城市生活。") + "]]></description>\r\n";
    feed += "<pubDate>Mon, 15 Dec 2026 09:30:00 +0800</pubDate>\r\n</item>\r\n";
  }
  return feed + "</channel>\r\n</rss>\r\n";
}

void BM_RssLoad(benchmark::State& state, bool utf8) {
  const std::string file = g_Folder + (utf8 ? "feed-utf8.xml" : "feed-gbk.xml");
  const std::string feed = MakeFeed(2 << 20, INT_MAX, utf8);
  WriteFileAtomic(file, feed);
  int items = 0;
  for (auto _ : state) {
    TRssXml reader;
    if (!reader.Load(file)) {
      state.SkipWithError("the feed did not load");
      return;
    }
    items = reader.ItemCount();
    benchmark::DoNotOptimize(items);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(feed.size()));
  state.SetLabel(IntToStr(items) + " items, " + IntToStr(int64_t(feed.size())) + " bytes");
}
BENCHMARK_CAPTURE(BM_RssLoad, utf8_2MB, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RssLoad, gbk_2MB, false)->Unit(benchmark::kMillisecond);

// A vertical board of 300 x 60 (title 20, row 18, end 22 pixels high) and a
// feed of 40 items, of which the item shows its 15 rows.
void BM_RssPaint(benchmark::State& state) {
  const std::string skin = g_Folder + "rss/";
  ForceDirectories(skin);
  QImage board(300, 60, QImage::Format_ARGB32);
  board.fill(QColor(40, 60, 120));
  for (int y = 20; y < 38; ++y)
    for (int x = 0; x < 300; ++x) board.setPixelColor(x, y, QColor(250, 250, 250, 200));
  board.save(QString::fromStdString(skin + "board.png"), "PNG");
  WriteFileAtomic(
      skin + "rss.ini",
      "[system]\r\nRSSTitle=News\r\n[Item1]\r\nType=rss\r\nRect=10/10/300/60/0/0\r\nBitmapName=board.png\r\n"
      "ItemRect=0/20/300/18\r\nTitleRect=4/2/292/16\r\nItemTextRect=4/1/292/16\r\n"
      "TitleTextFont=Arial/12/clWhite/1/0/0/0\r\nItemTextFont=Arial/12/clBlack/0/0/0/0\r\nMaxRows=15\r\n");
  WriteFileAtomic(skin + "rss.xml", MakeFeed(SIZE_MAX, 40, true));

  TItemRSS item(skin + "rss.ini", 320, 400);
  item.SetSection("Item1");
  gdiplus::TGPBitmap buffer(320, 400);
  gdiplus::TGPGraphics graphics(buffer);
  item.Paint(&graphics);  // loads the keys and the feed
  for (auto _ : state) {
    item.Dirty = true;
    item.Paint(&graphics);
  }
  state.SetLabel(IntToStr(int64_t(item.RssRows.size())) + " rows");
}
BENCHMARK(BM_RssPaint)->Unit(benchmark::kMicrosecond);

}  // namespace

const TBenchSetup setup{[] {
  g_Folder = QDir::tempPath().toStdString() + "/tandrel-rss-bench/";
  ForceDirectories(g_Folder);
}};
